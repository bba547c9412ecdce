// The Cave tab: adding the shown sections to a cave, ties from the cave's plan and from a
// section's, undo and redo, the quality of the loops, the exports and the print, a read-only
// cave's notice.

#include "windowrig.h"

#include "cavefile.h"
#include "cavepage.h"
#include "caveplaces.h"
#include "caveplanview.h"
#include "cavesession.h"
#include "cavestationmenu.h"
#include "datapage.h"
#include "placedialog.h"
#include "planview.h"
#include "process.h"
#include "recentdownloadsmenu.h"
#include "sectionview.h"
#include "stationchooser.h"
#include "surveymemory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace vexo::test {
namespace {

struct CaveInWindow : WithDumpFiles {
    void SetUp() override {
        WithDumpFiles::SetUp();
        dump = sampleDump(3);
        dumpPath = writeDmp("three.dmp", dump);
        cavePath = dir.filePath("cave.vxcave");
    }
    // A cave file of the sample's sections, made without the window.
    std::vector<cave::AddedSection> makeCave() {
        cave::CaveFile file = cave::CaveFile::create(cavePath.toStdString());
        return file.add({{dump, {"three.dmp", std::nullopt, ""}}});
    }
    cave::CaveContents stored() const {
        return cave::CaveFile::open(cavePath.toStdString()).contents();
    }
    // The window showing the cave on its tab.
    void openCave(WindowRig& rig) {
        // Active, so that the keys reach the page's shortcuts.
        ASSERT_TRUE(startActive(rig));
        rig.page->openFile(cavePath);
        ASSERT_TRUE(rig.idle());
        ASSERT_NE(rig.page->cavePage(), nullptr);
        // The pages are shown with the next events, as a widget laid out in a shown window is.
        ASSERT_TRUE(processUntil([&] { return rig.page->cavePage()->isVisible(); }));
    }
    std::vector<std::uint8_t> dump;
    QString dumpPath;
    QString cavePath;
};

// The menu the last station request opened, and its action named `text`.
QAction* menuAction(QWidget* parent, const QString& text) {
    for (QMenu* menu : parent->findChildren<QMenu*>())
        if (menu->isVisible())
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
    return nullptr;
}

QAction* findAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = findAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

std::size_t stationIndex(const CavePlanView& plan, std::string name) {
    const auto& names = plan.drawing()->stations();
    // "SURVEY.end": its last station, the one named with the highest number.
    if (name.ends_with(".end")) {
        const std::string survey = name.substr(0, name.size() - 3);
        std::size_t last = 0;
        for (const std::string& n : names)
            if (n.starts_with(survey))
                last = std::max<std::size_t>(last, std::stoul(n.substr(survey.size())));
        name = survey + std::to_string(last);
    }
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

QStringList column(const QTreeWidget* list, int c) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(c);
    return texts;
}

TEST_F(CaveInWindow, AddToCaveAsksForACaveFirstAndKeepsTheDumpAsReceived) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    rig.page->openFile(dumpPath);
    ASSERT_TRUE(rig.idle());
    QToolButton* add = rig.page->dataPage()->addToCaveButton();
    EXPECT_EQ(add->accessibleName(), "Add to cave");
    ASSERT_TRUE(add->isEnabled());

    // No cave open: the question, "New cave…" chosen, then where.
    rig.dialog->confirmAnswers.push_back(true);
    rig.dialog->answers.push_back(cavePath);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    ASSERT_EQ(rig.dialog->confirmations.size(), 1u);
    EXPECT_TRUE(rig.dialog->confirmations[0].contains("No cave is open"));

    const cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
    ASSERT_EQ(file.contents().surveys.size(), rig.state().sectionList.sections.size());
    ASSERT_EQ(file.dumps().size(), 1u);
    EXPECT_EQ(file.dumps()[0].bytes, dump);
    EXPECT_EQ(file.dumps()[0].origin.fileName, "three.dmp");

    // The Cave tab, last, lists them; adding again adds nothing and says so.
    QTabBar* tabs = rig.page->tabBar();
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Cave");
    CavePage* cave = rig.page->cavePage();
    EXPECT_EQ(cave->surveyList()->topLevelItemCount(), 3);
    EXPECT_EQ(column(cave->surveyList(), 4), QStringList({"not tied", "not tied", "not tied"}));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.dialog->confirmations.size(), 1u);
    EXPECT_EQ(stored().surveys.size(), 3u);
    EXPECT_EQ(cave::CaveFile::open(cavePath.toStdString()).dumps().size(), 1u);
}

TEST_F(CaveInWindow, ARecentDownloadGoesIntoTheCaveWithItsTimeAndInstrument) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    rig.state().onReadData();
    ASSERT_TRUE(rig.idle());
    const std::size_t sections = rig.state().sectionList.sections.size();
    auto* menu = qobject_cast<RecentDownloadsMenu*>(rig.page->dataPage()->recentButton()->menu());
    ASSERT_NE(menu, nullptr);
    menu->fill();
    QMenu* toCave = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu())
            toCave = action->menu();
    ASSERT_NE(toCave, nullptr);
    ASSERT_EQ(toCave->actions().size(), 1);
    rig.dialog->confirmAnswers.push_back(true);
    rig.dialog->answers.push_back(cavePath);
    toCave->actions()[0]->trigger();
    ASSERT_TRUE(processUntil([&] { return rig.state().cave().isOpen(); }));
    ASSERT_TRUE(rig.idle());
    const cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
    EXPECT_EQ(file.contents().surveys.size(), sections);
    ASSERT_EQ(file.dumps().size(), 1u);
    EXPECT_EQ(file.dumps()[0].bytes, rig.sim->dump());
    EXPECT_EQ(file.dumps()[0].origin.serialNumber, "E6614C311B4A7D29");
    ASSERT_TRUE(file.dumps()[0].origin.downloadedAt.has_value());
    EXPECT_EQ(formatDate(*file.dumps()[0].origin.downloadedAt), "2024-05-20");
}

TEST_F(CaveInWindow, AnExistingCaveChosenInsteadOfANewOneGetsTheSections) {
    { cave::CaveFile::create(cavePath.toStdString()); }
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    rig.page->openFile(dumpPath);
    ASSERT_TRUE(rig.idle());
    rig.dialog->confirmAnswers.push_back(false); // not a new one: open one
    rig.dialog->answers.push_back(cavePath);
    QTest::mouseClick(rig.page->dataPage()->addToCaveButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    ASSERT_FALSE(rig.dialog->filters.empty());
    EXPECT_TRUE(rig.dialog->filters.back().contains("*.vxcave"));
    EXPECT_EQ(stored().surveys.size(), 3u);
}

TEST_F(CaveInWindow, TieFromThePlansStationCursorUndoAndRedo) {
    const auto added = makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    CavePlanView* plan = page->planView();
    EXPECT_EQ(plan->accessibleName(), "Cave plan");
    EXPECT_TRUE(plan->accessibleDescription().contains("3 surveys, 0 ties"))
        << plan->accessibleDescription().toStdString();
    EXPECT_EQ(plan->focusPolicy(), Qt::StrongFocus);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(plan);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::Graphic);
    EXPECT_EQ(told->text(QAccessible::Name), "Cave plan");

    // The arrows put the cursor on a station; then Enter at the one wanted.
    plan->setFocus();
    QTest::keyClick(plan, Qt::Key_Right);
    EXPECT_TRUE(plan->stationCursor().has_value());
    const std::string at = added[0].survey + ".3";
    plan->setStationCursor(stationIndex(*plan, at));
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), at);
    QTest::keyClick(plan, Qt::Key_Return);
    QAction* tie = menuAction(page, "Tie a station here…");
    ASSERT_NE(tie, nullptr);
    tie->trigger();
    StationChooser* chooser = page->stations()->chooser();
    ASSERT_NE(chooser, nullptr);
    chooser->surveyBox()->setCurrentIndex(1);
    chooser->stationBox()->setValue(0);
    chooser->accept();
    ASSERT_TRUE(rig.idle());

    const auto tied = [&] {
        const cave::CaveContents contents = stored();
        std::vector<std::pair<std::string, std::string>> ties;
        for (const cave::CaveTie& t : contents.ties)
            ties.push_back({cave::stationName(contents, t.a), cave::stationName(contents, t.b)});
        return ties;
    };
    const std::vector<std::pair<std::string, std::string>> one{{at, added[1].survey + ".0"}};
    EXPECT_EQ(tied(), one);
    EXPECT_EQ(page->tieList()->topLevelItemCount(), 1);
    EXPECT_TRUE(page->tieList()->topLevelItem(0)->text(0).startsWith(QString::fromStdString(at)));
    EXPECT_TRUE(plan->accessibleDescription().contains("3 surveys, 1 ties"));
    EXPECT_EQ(column(page->surveyList(), 4), QStringList({"tied", "tied", "not tied"}));

    // Ctrl+Z takes it back, Ctrl+Shift+Z makes it again: in the file each time.
    QApplication::setActiveWindow(rig.page.get());
    plan->setFocus();
    ASSERT_TRUE(processUntil([&] { return plan->hasFocus(); }));
    QTest::keyClick(plan, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(tied().empty());
    EXPECT_EQ(page->tieList()->topLevelItemCount(), 0);
    QTest::keyClick(plan, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(tied(), one);
    EXPECT_FALSE(page->redoButton()->isEnabled());
    EXPECT_TRUE(page->undoButton()->isEnabled());

    // Delete in the ties list unties the one chosen.
    QTreeWidget* ties = page->tieList();
    ties->setFocus();
    ties->setCurrentItem(ties->topLevelItem(0));
    QTest::keyClick(ties, Qt::Key_Delete);
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(tied().empty());
    EXPECT_EQ(ties->topLevelItemCount(), 0);
}

TEST_F(CaveInWindow, StartAnotherSurveyFromASectionsStation) {
    const auto added = makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.state().cave().openCave(cavePath));
    rig.page->openFile(dumpPath);
    ASSERT_TRUE(rig.idle());
    DataPage* data = rig.page->dataPage();
    data->showSection(0);
    PlanView* plan = data->sectionView()->planView();
    plan->setFocus();
    // Page Down steps the cursor along the traverse: stations 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(plan, Qt::Key_PageDown);
    ASSERT_EQ(plan->stationCursor(), std::optional<std::size_t>(2));
    QTest::keyClick(plan, Qt::Key_Return);
    QAction* start = menuAction(data, "Start another survey here…");
    ASSERT_NE(start, nullptr);
    start->trigger();
    StationChooser* chooser = data->caveStations()->chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->stationBox(), nullptr);
    chooser->surveyBox()->setCurrentIndex(2);
    chooser->accept();
    ASSERT_TRUE(rig.idle());
    const cave::CaveContents contents = stored();
    ASSERT_EQ(contents.ties.size(), 1u);
    EXPECT_EQ(cave::stationName(contents, contents.ties[0].a), added[0].survey + ".2");
    EXPECT_EQ(cave::stationName(contents, contents.ties[0].b), added[2].survey + ".0");
}

TEST_F(CaveInWindow, ASectionNotInTheCaveOffersNoTie) {
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    rig.page->openFile(dumpPath);
    ASSERT_TRUE(rig.idle());
    rig.page->dataPage()->showSection(0);
    QMenu* menu = rig.page->dataPage()->sectionStationMenu(1);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[0]->text().contains("No cave is open"));
}

TEST_F(CaveInWindow, AFlaggedLoopNamesItsBlunderAndDeleteExcludesIt) {
    const auto added = makeCave();
    {
        // Two different traverses joined at both ends: a loop that cannot close.
        cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
        file.tie(added[0].survey + ".0", added[1].survey + ".0");
        file.tie(added[0].survey + ".end", added[1].survey + ".end");
    }
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    QTreeWidget* quality = page->qualityList();
    ASSERT_EQ(quality->topLevelItemCount(), 1);
    EXPECT_EQ(quality->topLevelItem(0)->text(5), "flagged");

    // Adjusted, the two ends tied are one place; raw, they stand apart by the misclosure.
    CavePlanView* plan = page->planView();
    const auto apart = [&] {
        const auto points = plan->drawing()->points();
        const Point a = points[stationIndex(*plan, added[0].survey + ".end")];
        const Point b = points[stationIndex(*plan, added[1].survey + ".end")];
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    ASSERT_TRUE(page->adjustedSwitch()->isEnabled());
    ASSERT_TRUE(page->adjustedSwitch()->isChecked());
    EXPECT_LT(apart(), 1e-6);
    page->adjustedSwitch()->setChecked(false);
    ASSERT_TRUE(rig.idle());
    const double horizontal = quality->topLevelItem(0)->text(1).split(' ').first().toDouble();
    EXPECT_NEAR(apart(), horizontal, 0.01);
    page->adjustedSwitch()->setChecked(true);
    ASSERT_TRUE(rig.idle());
    quality->setFocus();
    quality->setCurrentItem(quality->topLevelItem(0));
    EXPECT_TRUE(page->blunderLabel()->text().startsWith("likely blunder: "))
        << page->blunderLabel()->text().toStdString();
    ASSERT_TRUE(page->excludeButton()->isEnabled());
    QSignalSpy told(&rig.state(), &MyHomePageState::notice);
    QTest::keyClick(quality, Qt::Key_Delete);
    ASSERT_TRUE(rig.idle());
    // Both surveys still hang together by their two ties: one piece, and the window says so.
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().at(0).toString().endsWith("the stations after it hang on the next tie"))
        << told.last().at(0).toString().toStdString();
    std::size_t excluded = 0;
    for (const cave::CaveSurvey& s : stored().surveys)
        excluded += s.edits.excludedLegs.size();
    EXPECT_EQ(excluded, 1u);
    // The leg gone, the loop is open.
    EXPECT_EQ(quality->topLevelItemCount(), 0);
    // The survey's menu takes it in again.
    std::string excludedFrom;
    for (const cave::CaveSurvey& s : stored().surveys)
        for (const auto& [leg, reason] : s.edits.excludedLegs)
            excludedFrom = s.name + "." + std::to_string(leg);
    const QString survey = QString::fromStdString(cave::surveyOfStation(excludedFrom));
    QMenu* menu = page->surveyMenu(survey);
    QAction* include = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Include the leg from " + QString::fromStdString(excludedFrom)))
            include = a;
    ASSERT_NE(include, nullptr);
    include->trigger();
    delete menu;
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(quality->topLevelItemCount(), 1);
    rig.state().cave().undo(); // the exclusion is back, for the undo below
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(quality->topLevelItemCount(), 0);
    QTest::keyClick(quality, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(quality->topLevelItemCount(), 1);
}

TEST_F(CaveInWindow, SurvexExportReadByCavernWithoutAWarning) {
    const auto added = makeCave();
    {
        cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
        file.tie(added[0].survey + ".end", added[1].survey + ".0");
    }
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    const QString svx = dir.filePath("cave.svx");
    rig.dialog->answers.push_back(svx);
    QAction* survex = findAction(page->exportMenu(), "Survex (.svx)");
    ASSERT_NE(survex, nullptr);
    survex->trigger();
    ASSERT_TRUE(rig.idle());
    const std::string text = readText(svx.toStdString());
    EXPECT_NE(text.find("*equate " + added[0].survey + "."), std::string::npos);
    const Outcome cavern = runProcess("cavern", {"cave.svx"}, dir.path().toStdString());
    EXPECT_EQ(cavern.exitCode, 0) << cavern.out << cavern.err;
    EXPECT_EQ(cavern.out.find("warning"), std::string::npos) << cavern.out;
    EXPECT_EQ(cavern.err.find("warning"), std::string::npos) << cavern.err;

    // Therion's configuration beside it exists: the question names it, declined nothing is
    // written.
    std::ofstream(dir.filePath("cave.thconfig").toStdString()) << "mine\n";
    rig.dialog->answers.push_back(dir.filePath("cave.th"));
    rig.dialog->replaceAnswers.push_back(false);
    findAction(page->exportMenu(), "Therion (.th + .thconfig)")->trigger();
    ASSERT_TRUE(rig.idle());
    ASSERT_FALSE(rig.dialog->questions.empty());
    EXPECT_EQ(rig.dialog->questions.back(), QStringList{dir.filePath("cave.thconfig")});
    EXPECT_FALSE(QFile::exists(dir.filePath("cave.th")));
    EXPECT_EQ(readText(dir.filePath("cave.thconfig").toStdString()), "mine\n");
}

TEST_F(CaveInWindow, PrintTheCaveAsAPdfWithItsSurveysNamed) {
    makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    const QString pdf = dir.filePath("cave.pdf");
    rig.dialog->answers.push_back(pdf);
    QAction* fit = findAction(page->exportMenu(), "Fit to page");
    ASSERT_NE(fit, nullptr);
    fit->trigger();
    ASSERT_TRUE(rig.idle());
    const Outcome info = runProcess("pdfinfo", {pdf.toStdString()}, dir.path().toStdString());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The plan on one page at the fitting scale, then a profile per survey.
    EXPECT_NE(info.out.find("Pages:"), std::string::npos);
    const Outcome text =
        runProcess("pdftotext", {pdf.toStdString(), "-"}, dir.path().toStdString());
    ASSERT_EQ(text.exitCode, 0) << text.err;
    for (const cave::CaveSurvey& s : stored().surveys)
        EXPECT_NE(text.out.find(s.name), std::string::npos) << s.name;
}

TEST_F(CaveInWindow, APlacedStationGivesTheDeclinationAndAGeoJsonThatOgrinfoReads) {
    const auto added = makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    CavePlanView* plan = page->planView();
    plan->setStationCursor(stationIndex(*plan, added[0].survey + ".0"));
    plan->setFocus();
    QTest::keyClick(plan, Qt::Key_Return);
    QAction* place = menuAction(page, "Place this station…");
    ASSERT_NE(place, nullptr);
    place->trigger();
    PlaceDialog* dialog = page->stations()->placeDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->firstField()->setText("47.5");
    dialog->secondField()->setText("13.25");
    dialog->surfaceField()->setText("520");
    dialog->accept();
    ASSERT_TRUE(rig.idle());
    {
        const cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
        const cave::StoredPlaces places = cave::storedPlaces(file, file.contents());
        ASSERT_EQ(places.fixes.size(), 1u);
        EXPECT_EQ(places.fixes[0].station, added[0].survey + ".0");
        EXPECT_DOUBLE_EQ(places.fixes[0].latitude, 47.5);
        EXPECT_DOUBLE_EQ(places.fixes[0].surface, 520.0);
    }
    // The fixed piece's survey now takes its declination from the magnetic model.
    EXPECT_TRUE(page->surveyList()->topLevelItem(0)->text(5).contains("WMM"))
        << page->surveyList()->topLevelItem(0)->text(5).toStdString();

    const QString geojson = dir.filePath("cave.geojson");
    rig.dialog->answers.push_back(geojson);
    QAction* geo = findAction(page->exportMenu(), "GeoJSON (.geojson)");
    ASSERT_NE(geo, nullptr);
    geo->trigger();
    ASSERT_TRUE(rig.idle());
    const Outcome info = runProcess("ogrinfo", {"-ro", "-al", "-so", geojson.toStdString()},
                                    dir.path().toStdString());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.err.find("Warning"), std::string::npos) << info.err;
    EXPECT_EQ(info.err.find("ERROR"), std::string::npos) << info.err;
    EXPECT_NE(info.out.find("Feature Count"), std::string::npos) << info.out;
}

TEST_F(CaveInWindow, ASurveysDeclinationAndNameSetFromItsMenu) {
    const auto added = makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    QTreeWidget* surveys = page->surveyList();
    surveys->setCurrentItem(surveys->topLevelItem(0));
    const QString first = QString::fromStdString(added[0].survey);
    // Unknown without a fix; set by hand it is used and says so.
    EXPECT_TRUE(surveys->topLevelItem(0)->text(5).startsWith("unknown"));
    const auto answer = [&](const QString& action, const QString& text) {
        QMenu* menu = page->surveyMenu(surveys->currentItem()->text(0));
        QAction* chosen = findAction(menu, action);
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        delete menu;
        ASSERT_NE(page->textDialog(), nullptr);
        page->textDialog()->setTextValue(text);
        page->textDialog()->accept();
        ASSERT_TRUE(rig.idle());
    };
    ASSERT_NO_FATAL_FAILURE(answer("Declination…", " 2.5 "));
    EXPECT_EQ(surveys->topLevelItem(0)->text(5), "2.50° (set by hand)");
    // A text that is no declination changes nothing.
    ASSERT_NO_FATAL_FAILURE(answer("Declination…", "east-ish"));
    EXPECT_EQ(surveys->topLevelItem(0)->text(5), "2.50° (set by hand)");

    ASSERT_NO_FATAL_FAILURE(answer("Rename…", "ENTRY"));
    EXPECT_EQ(surveys->topLevelItem(0)->text(0), "ENTRY");
    EXPECT_EQ(stored().surveys[0].name, "ENTRY");
    // Undone, the name is the one the cave gave.
    QApplication::setActiveWindow(rig.page.get());
    surveys->setFocus();
    ASSERT_TRUE(processUntil([&] { return surveys->hasFocus(); }));
    QTest::keyClick(surveys, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(stored().surveys[0].name, added[0].survey);
    EXPECT_EQ(surveys->topLevelItem(0)->text(0), first);
}

TEST_F(CaveInWindow, TabGoesFromListToListAndOnToThePlan) {
    makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    page->surveyList()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processUntil([&] { return page->surveyList()->hasFocus(); }));
    // "Exclude this leg" is skipped while no loop is chosen.
    const QWidget* expected[] = {page->tieList(), page->qualityList(), page->planView()};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next)
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->accessibleName().toStdString()
                    : std::string("none"));
    }
    // Each names itself.
    EXPECT_EQ(page->surveyList()->accessibleName(), "Surveys");
    EXPECT_EQ(page->tieList()->accessibleName(), "Ties");
    EXPECT_EQ(page->qualityList()->accessibleName(), "Quality");
    EXPECT_EQ(page->excludeButton()->accessibleName(), "Exclude this leg");
    EXPECT_EQ(page->newButton()->accessibleName(), "New cave…");
    EXPECT_EQ(page->openButton()->accessibleName(), "Open cave…");
}

TEST_F(CaveInWindow, ASuggestedPairIsPairedFromTheQualityList) {
    // In, then out along the same legs two hours later.
    SurveyMemoryOptions options;
    options.now = kNow;
    options.sections = 1;
    options.maxShots = 12;
    std::vector<SimSection> memory = generateSurveyMemory(options);
    memory[0].section.direction = SurveyDirection::SURVEY_IN;
    SimSection back = memory[0];
    back.section.name = "OUT";
    back.section.direction = SurveyDirection::SURVEY_OUT;
    const LocalDateTime& in = memory[0].section.dateSurvey;
    back.section.dateSurvey =
        LocalDateTime::fromComponents(in.year, in.month, in.day, in.hour, in.minute, 0);
    back.section.dateSurvey.hour = (in.hour + 2) % 24;
    std::reverse(back.section.shots.begin(), back.section.shots.end() - 1);
    for (Shot& shot : back.section.shots)
        shot.headingOut = static_cast<std::int16_t>((shot.headingOut + 1800) % 3600);
    memory.push_back(back);
    std::vector<cave::AddedSection> added;
    {
        cave::CaveFile file = cave::CaveFile::create(cavePath.toStdString());
        added = file.add({{encodeDump(memory), {"pair.dmp", std::nullopt, ""}}});
    }
    ASSERT_EQ(added.size(), 2u);
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    QTreeWidget* quality = rig.page->cavePage()->qualityList();
    ASSERT_TRUE(processUntil([&] { return quality->topLevelItemCount() == 1; }));
    QTreeWidgetItem* suggestion = quality->topLevelItem(0);
    EXPECT_EQ(suggestion->text(5), "suggested pair");
    quality->setFocus();
    quality->setCurrentItem(suggestion);
    EXPECT_TRUE(rig.page->cavePage()->blunderLabel()->text().contains("may resurvey"));
    QTest::keyClick(quality, Qt::Key_Return);
    ASSERT_TRUE(rig.idle());
    const cave::CaveContents contents = stored();
    EXPECT_TRUE(contents.surveys[1].edits.duplicate);
    std::vector<std::pair<std::string, std::string>> ties;
    for (const cave::CaveTie& t : contents.ties)
        ties.push_back({cave::stationName(contents, t.a), cave::stationName(contents, t.b)});
    const std::string a = added[0].survey, b = added[1].survey;
    const auto last = [&](std::size_t s) {
        return std::to_string(contents.surveys[s].section.shots.size());
    };
    const std::vector<std::pair<std::string, std::string>> both{{b + ".0", a + "." + last(0)},
                                                                {b + "." + last(1), a + ".0"}};
    EXPECT_EQ(ties, both);
    // The same from the out-survey's menu, after an undo.
    rig.state().cave().undo();
    ASSERT_TRUE(rig.idle());
    QMenu* menu = rig.page->cavePage()->surveyMenu(QString::fromStdString(b));
    QAction* resurvey = findAction(menu, QString::fromStdString(a));
    ASSERT_NE(resurvey, nullptr);
    resurvey->trigger();
    delete menu;
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(stored().ties.size(), 2u);
    // Paired, the pair is a loop of the list: it closes, the legs being the same.
    ASSERT_TRUE(processUntil([&] { return quality->topLevelItemCount() == 1; }));
    EXPECT_NE(quality->topLevelItem(0)->text(5), "suggested pair");
}

TEST_F(CaveInWindow, AReadOnlyCaveSaysSoAndOffersNoChange) {
    makeCave();
    {
        cave::CaveFile file = cave::CaveFile::open(cavePath.toStdString());
        file.database().exec("PRAGMA user_version = 99");
    }
    WindowRig rig(withoutInstrument());
    ASSERT_NO_FATAL_FAILURE(openCave(rig));
    CavePage* page = rig.page->cavePage();
    ASSERT_TRUE(page->noticeLabel()->isVisible());
    EXPECT_EQ(page->noticeLabel()->text(), rig.state().cave().readOnlyNotice());
    EXPECT_FALSE(page->noticeLabel()->text().isEmpty());
    EXPECT_FALSE(page->undoButton()->isEnabled());
    QMenu* menu = page->stations()->menu("X.0");
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    delete menu;
}

TEST_F(CaveInWindow, OpenCaveFromTheWindowWithoutAnythingShown) {
    makeCave();
    WindowRig rig(withoutInstrument());
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.page->tabBar(), nullptr);
    QPushButton* open = rig.page->openCaveButton();
    ASSERT_TRUE(open->isVisible());
    EXPECT_EQ(open->accessibleName(), "Open cave…");
    rig.dialog->answers.push_back(cavePath);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(rig.idle());
    ASSERT_NE(rig.page->tabBar(), nullptr);
    EXPECT_EQ(rig.page->selectedTab(), 1);
    EXPECT_EQ(rig.page->cavePage()->surveyList()->topLevelItemCount(), 3);
}

TEST_F(CaveInWindow, ACaveFileNamedOnTheCommandLineOpensOnTheCaveTab) {
    makeCave();
    WindowRig rig; // with the instrument: Data, Settings, CLI, then Cave
    ASSERT_TRUE(rig.start());
    rig.page->openFile(cavePath);
    ASSERT_TRUE(rig.idle());
    QTabBar* tabs = rig.page->tabBar();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(3), "Cave");
    EXPECT_EQ(rig.page->selectedTab(), 3);
    EXPECT_EQ(rig.page->cavePage()->caveLabel()->text(), "cave.vxcave");
}

} // namespace
} // namespace vexo::test
