#include "cavepage.h"

#include "blunder.h"
#include "caveedits.h"
#include "caveplanview.h"
#include "caveprint.h"
#include "cavesession.h"
#include "cavestationmenu.h"
#include "drawnnorth.h"
#include "loops.h"
#include "myhomepagestate.h"
#include "planprofileexport.h"
#include "profileview.h"
#include "sectiontext.h"
#include "text.h"
#include "theme.h"
#include "toolbar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace vexo {
namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QString metres(double value) {
    return QString::number(value, 'f', 2);
}

QTreeWidget* makeList(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setAccessibleName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setFocusPolicy(Qt::StrongFocus);
    // Measured on the first rows only: a cave of thousands of surveys fills its list at once.
    list->header()->setResizeContentsPrecision(50);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

// The Delete key on the quality list excludes the chosen loop's likely blunder.
class KeyFilter final : public QObject {
public:
    KeyFilter(int key, std::function<void()> act, QObject* parent)
        : QObject(parent)
        , m_key(key)
        , m_act(std::move(act)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != m_key)
            return false;
        m_act();
        return true;
    }

private:
    int m_key;
    std::function<void()> m_act;
};

} // namespace

CavePage::CavePage(MyHomePageState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_cave(state.cave()) {
    auto* bar = new ToolBar(this);
    m_caveName = new QLabel(bar);
    m_caveName->setTextFormat(Qt::PlainText);
    bar->layout()->addWidget(m_caveName, 1);
    m_new = bar->addIconButton(MaterialIcon::CreateNewFolder, QStringLiteral("New cave…"));
    m_open = bar->addIconButton(MaterialIcon::FolderOpen, QStringLiteral("Open cave…"));
    m_undo = bar->addIconButton(MaterialIcon::Undo, QStringLiteral("Undo"));
    m_redo = bar->addIconButton(MaterialIcon::Redo, QStringLiteral("Redo"));
    // The keys act at once anywhere on the page (a button's own shortcut clicks it later).
    const std::pair<QKeySequence, bool> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false}};
    for (const auto& [key, undo] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, undo = undo] { undo ? m_cave.undo() : m_cave.redo(); });
    }
    m_export = bar->addIconButton(MaterialIcon::Map, QStringLiteral("Export the cave"));
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_exportMenu = new QMenu(m_export);
    const std::pair<const char*, cave::CaveFormat> formats[] = {
        {"Survex (.svx)", cave::CaveFormat::Survex},
        {"Therion (.th + .thconfig)", cave::CaveFormat::Therion},
        {"Compass (.dat + .mak)", cave::CaveFormat::Compass},
        {"CSV (.csv)", cave::CaveFormat::Csv},
        {"JSON (.json)", cave::CaveFormat::Json}};
    for (const auto& [text, format] : formats)
        connect(m_exportMenu->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, format] { m_state.launch(m_cave.onExport(format)); });
    m_exportMenu->addSeparator();
    const std::pair<const char*, const char*> geo[] = {
        {"GeoJSON (.geojson)", "geojson"}, {"KML (.kml)", "kml"}, {"GPX (.gpx)", "gpx"}};
    for (const auto& [text, kind] : geo)
        connect(m_exportMenu->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, kind] { m_state.launch(m_cave.onExportGeo(QString::fromLatin1(kind))); });
    m_exportMenu->addSeparator();
    QMenu* print = makePlanProfileMenu(m_exportMenu, [this](PrintOptions options) {
        options.declination = cave::drawnNorth(m_cave.map().declinations);
        const cave::Network network = m_cave.map().network;
        const StationPositions positions = positionsByName(network, m_cave.shownPositions());
        const QString name = m_cave.name();
        std::function<MyHomePageState::PagedExport()> layOut = [=] {
            auto job =
                std::make_shared<const PrintJob>(cavePrintJob(network, positions, options, name));
            return MyHomePageState::PagedExport{
                job->pageCount(), [job](const std::filesystem::path& path, const auto& progress) {
                    return writePrintJob(*job, path, progress);
                }};
        };
        m_state.launch(m_state.onExportPaged(QStringLiteral("Print the cave (PDF)"),
                                             QStringLiteral("PDF files (*.pdf)"),
                                             QStringLiteral("pdf"), std::move(layOut)));
    });
    print->setTitle(QStringLiteral("Print the cave (PDF)"));
    m_exportMenu->addMenu(print);
    m_export->setMenu(m_exportMenu);
    m_adjusted = new QCheckBox(QStringLiteral("&Adjusted plan"), bar);
    m_adjusted->setChecked(m_cave.showAdjusted());
    m_adjusted->setToolTip(QStringLiteral("The loops' misclosures shared out by least squares; "
                                          "off: the plan as the legs lay it"));
    bar->layout()->addWidget(m_adjusted);
    m_errorColours = new QCheckBox(QStringLiteral("&Colour legs by error"), bar);
    m_errorColours->setToolTip(QStringLiteral("Each leg by how far the adjustment moved it: blue "
                                              "none, red the most"));
    bar->layout()->addWidget(m_errorColours);

    connect(m_new, &QToolButton::clicked, this, [this] { m_state.launch(m_cave.onNewCave()); });
    connect(m_open, &QToolButton::clicked, this, [this] { m_state.launch(m_cave.onOpenCave()); });
    connect(m_undo, &QToolButton::clicked, this, [this] { m_cave.undo(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { m_cave.redo(); });
    connect(m_adjusted, &QCheckBox::toggled, this, [this](bool on) { m_cave.setShowAdjusted(on); });
    connect(m_errorColours, &QCheckBox::toggled, this, [this] {
        m_shown = 0;
        rebuild();
    });

    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setContentsMargins(16, 8, 16, 8);
    m_notice->hide();

    m_empty = new QLabel(QStringLiteral("No cave is open. Make one with \"New cave…\" or open one "
                                        "with \"Open cave…\"; \"Add to cave\" on the Data tab "
                                        "adds the shown sections."),
                         this);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);

    m_surveys =
        makeList(QStringLiteral("Surveys"),
                 {QStringLiteral("Survey"), QStringLiteral("Direction"), QStringLiteral("Date"),
                  QStringLiteral("Length"), QStringLiteral("Tied"), QStringLiteral("Declination")},
                 this);
    m_ties = makeList(QStringLiteral("Ties"),
                      {QStringLiteral("Tie"), QStringLiteral("Vertical difference")}, this);
    m_quality = makeList(QStringLiteral("Quality"),
                         {QStringLiteral("Loop"), QStringLiteral("Horizontal"), QStringLiteral("%"),
                          QStringLiteral("Vertical"), QStringLiteral("E"), QStringLiteral("Flag")},
                         this);
    m_blunder = new QLabel(this);
    m_blunder->setWordWrap(true);
    m_blunder->setTextFormat(Qt::PlainText);
    m_exclude = new QToolButton(this);
    m_exclude->setText(QStringLiteral("Exclude this leg"));
    m_exclude->setToolTip(QStringLiteral("Exclude this leg (Delete in the quality list)"));
    m_exclude->setAccessibleName(m_exclude->text());
    m_exclude->setFocusPolicy(Qt::StrongFocus);
    m_exclude->setEnabled(false);
    m_quality->installEventFilter(new KeyFilter(
        Qt::Key_Delete, [this] { excludeBlunder(); }, this));
    m_ties->setToolTip(QStringLiteral("Delete unties the chosen tie"));
    m_ties->installEventFilter(new KeyFilter(
        Qt::Key_Delete, [this] { untieChosen(); }, this));
    connect(m_exclude, &QToolButton::clicked, this, &CavePage::excludeBlunder);
    connect(m_surveys, &QTreeWidget::currentItemChanged, this, &CavePage::showProfile);
    connect(m_surveys, &QTreeWidget::itemActivated, this, &CavePage::askDeclination);
    m_surveys->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_surveys, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = m_surveys->currentItem())
            surveyMenu(item->text(0))->popup(m_surveys->viewport()->mapToGlobal(at));
    });
    connect(m_quality, &QTreeWidget::currentItemChanged, this, &CavePage::qualityChosen);
    connect(m_quality, &QTreeWidget::itemActivated, this, &CavePage::qualityActivated);

    m_plan = new CavePlanView(this);
    m_stations = new CaveStationMenu(state, this);
    connect(m_plan, &CavePlanView::stationMenuRequested, this,
            [this](std::size_t station, const QPoint& at) {
                m_stations->menu(fromStd(m_cave.map().network.stations[station]))->popup(at);
            });
    m_profileBox = new QWidget(this);
    auto* profileLayout = new QVBoxLayout(m_profileBox);
    profileLayout->setContentsMargins(0, 0, 0, 0);

    auto* lists = new QWidget(this);
    auto* listLayout = new QVBoxLayout(lists);
    listLayout->setContentsMargins(0, 0, 0, 0);
    const auto caption = [lists](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, lists);
        label->setBuddy(buddy);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setContentsMargins(8, 6, 8, 2);
        return label;
    };
    listLayout->addWidget(caption(QStringLiteral("&Surveys"), m_surveys));
    listLayout->addWidget(m_surveys, 3);
    listLayout->addWidget(caption(QStringLiteral("&Ties"), m_ties));
    listLayout->addWidget(m_ties, 1);
    listLayout->addWidget(caption(QStringLiteral("&Quality"), m_quality));
    listLayout->addWidget(m_quality, 2);
    auto* blunderRow = new QHBoxLayout;
    blunderRow->addWidget(m_blunder, 1);
    blunderRow->addWidget(m_exclude);
    listLayout->addLayout(blunderRow);

    auto* drawings = new QSplitter(Qt::Vertical, this);
    drawings->addWidget(m_plan);
    drawings->addWidget(m_profileBox);
    drawings->setStretchFactor(0, 3);
    drawings->setStretchFactor(1, 1);
    auto* body = new QSplitter(Qt::Horizontal, this);
    body->addWidget(lists);
    body->addWidget(drawings);
    body->setStretchFactor(0, 2);
    body->setStretchFactor(1, 3);
    body->setSizes({460, 740});

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(body);
    setTabOrder(m_surveys, m_ties);
    setTabOrder(m_ties, m_quality);
    setTabOrder(m_quality, m_exclude);
    setTabOrder(m_exclude, m_plan);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_stack, 1);
    refreshFromState();
}

CavePage::~CavePage() = default;

void CavePage::refreshFromState() {
    const bool open = m_cave.isOpen();
    const bool writable = open && !m_cave.readOnly();
    const cave::CaveFile* file = m_cave.file();
    const QString undoLabel = file ? fromStd(file->undoLabel()) : QString();
    const QString redoLabel = file ? fromStd(file->redoLabel()) : QString();
    m_undo->setEnabled(writable && !undoLabel.isEmpty());
    m_redo->setEnabled(writable && !redoLabel.isEmpty());
    m_undo->setToolTip(undoLabel.isEmpty() ? QStringLiteral("Undo (Ctrl+Z)")
                                           : QStringLiteral("Undo %1 (Ctrl+Z)").arg(undoLabel));
    m_redo->setToolTip(redoLabel.isEmpty()
                           ? QStringLiteral("Redo (Ctrl+Shift+Z)")
                           : QStringLiteral("Redo %1 (Ctrl+Shift+Z)").arg(redoLabel));
    m_export->setEnabled(open && !m_cave.contents().surveys.empty());
    m_adjusted->setEnabled(open && !m_cave.loops().empty());
    m_errorColours->setEnabled(open && !m_cave.loops().empty());
    m_caveName->setText(open ? m_cave.name() : QStringLiteral("No cave open"));
    const QString notice = m_cave.readOnlyNotice();
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_stack->setCurrentIndex(open ? 1 : 0);
    if (m_shown != m_cave.generation())
        rebuild();
}

void CavePage::rebuild() {
    m_shown = m_cave.generation();
    if (!m_cave.isOpen())
        return;
    const cave::CaveMap& map = m_cave.map();
    m_plan->setCave(map.network, m_cave.shownPositions());
    if (m_errorColours->isChecked() && !m_cave.loops().empty()) {
        const std::vector<double>& corrections = m_cave.adjustment().legCorrections;
        double largest = 0.0;
        for (double c : corrections)
            largest = std::max(largest, std::abs(c));
        const auto index = cave::stationIndex(map.network);
        std::vector<std::pair<std::size_t, std::size_t>> legs;
        std::vector<double> shares;
        for (std::size_t i = 0; i < map.network.legs.size() && i < corrections.size(); ++i) {
            const cave::NetworkLeg& leg = map.network.legs[i];
            legs.push_back({index.at(leg.from), index.at(leg.to)});
            shares.push_back(largest > 0.0 ? std::abs(corrections[i]) / largest : 0.0);
        }
        m_plan->setLegShares(std::move(legs), std::move(shares));
    }
    fillSurveys();
    fillTies();
    fillQuality();
    showProfile();
}

void CavePage::fillSurveys() {
    const QString chosen = m_surveys->currentItem() ? m_surveys->currentItem()->text(0) : QString();
    const cave::CaveContents& contents = m_cave.contents();
    std::vector<bool> tied(contents.surveys.size(), false);
    for (const cave::CaveTie& tie : contents.ties) {
        tied[tie.a.survey] = true;
        tied[tie.b.survey] = true;
    }
    m_surveys->clear();
    QList<QTreeWidgetItem*> rows;
    for (std::size_t s = 0; s < contents.surveys.size(); ++s) {
        const cave::CaveSurvey& survey = contents.surveys[s];
        double length = 0.0;
        for (const Shot& shot : survey.section.shots)
            length += std::abs(shot.length);
        const cave::SurveyDeclination& d = m_cave.map().declinations[s];
        const QString declination =
            d.degrees ? QStringLiteral("%1° (%2)")
                            .arg(QString::number(*d.degrees, 'f', 2), fromStd(d.source))
                      : QStringLiteral("unknown (%1)").arg(fromStd(d.source));
        auto* row = new QTreeWidgetItem(
            {fromStd(survey.name), directionText(survey.section.direction),
             QString::fromStdString(formatDate(survey.section.dateSurvey)),
             QStringLiteral("%1 m").arg(QString::number(length, 'f', 1)),
             tied[s] ? QStringLiteral("tied") : QStringLiteral("not tied"), declination});
        if (survey.edits.duplicate)
            row->setToolTip(0, QStringLiteral("%1: a duplicate, not counted in the cave's length")
                                   .arg(row->text(0)));
        rows << row;
    }
    m_surveys->addTopLevelItems(rows);
    for (QTreeWidgetItem* row : rows)
        if (row->text(0) == chosen)
            m_surveys->setCurrentItem(row);
    if (!m_surveys->currentItem() && !rows.isEmpty())
        m_surveys->setCurrentItem(rows.first());
}

void CavePage::fillTies() {
    const cave::CaveContents& contents = m_cave.contents();
    const cave::Layout& layout = m_cave.map().layout;
    m_ties->clear();
    for (std::size_t t = 0; t < contents.ties.size(); ++t) {
        const cave::CaveTie& tie = contents.ties[t];
        const QString a = fromStd(cave::stationName(contents, tie.a));
        const QString b = fromStd(cave::stationName(contents, tie.b));
        const double difference =
            t < layout.tieDepthDifferences.size() ? layout.tieDepthDifferences[t] : 0.0;
        // The gauges' two readings of one place are shown, never hidden: which reads deeper.
        const QString vertical =
            std::abs(difference) < 0.005
                ? QStringLiteral("gauges agree")
                : QStringLiteral("%1 m, %2 reads deeper")
                      .arg(metres(std::abs(difference)), difference > 0 ? b : a);
        m_ties->addTopLevelItem(new QTreeWidgetItem({a + QStringLiteral(" = ") + b, vertical}));
    }
}

void CavePage::fillQuality() {
    m_quality->clear();
    const cave::Network& network = m_cave.map().network;
    for (const cave::LoopQuality& q : m_cave.quality()) {
        QStringList surveys;
        for (const std::string& station : q.stations)
            if (const QString s = fromStd(cave::surveyOfStation(station)); !surveys.contains(s))
                surveys << s;
        auto* row = new QTreeWidgetItem(
            {surveys.join(u", "), QStringLiteral("%1 m").arg(metres(q.horizontal)),
             QString::number(q.horizontalPercent, 'f', 1),
             QStringLiteral("%1 m").arg(QString::number(q.vertical + 0.0, 'f', 2)),
             QString::number(q.E, 'f', 1), q.flagged ? QStringLiteral("flagged") : QString()});
        if (q.likelyBlunder)
            row->setToolTip(0, fromStd(cave::blunderText(network, *q.likelyBlunder)));
        m_quality->addTopLevelItem(row);
    }
    m_blunder->setText(m_cave.quality().empty() ? QStringLiteral("No loop in the cave yet")
                                                : QString());
    m_exclude->setEnabled(false);
    m_plan->setHighlight({});
    // After the first frame: comparing every out-survey with every in-survey takes a while in
    // a cave of thousands.
    QTimer::singleShot(0, this, [this, shown = m_shown] {
        if (shown == m_cave.generation())
            addSuggestions();
    });
}

void CavePage::addSuggestions() {
    const cave::CaveContents& contents = m_cave.contents();
    for (const cave::PairSuggestion& pair : cave::suggestPairs(contents)) {
        const QString out = fromStd(contents.surveys[pair.out].name);
        const QString in = fromStd(contents.surveys[pair.in].name);
        auto* row =
            new QTreeWidgetItem({QStringLiteral("%1, %2").arg(out, in), QString(), QString(),
                                 QString(), QString(), QStringLiteral("suggested pair")});
        row->setData(0, Qt::UserRole, QStringList{out, in});
        row->setToolTip(0,
                        QStringLiteral("%1 may resurvey %2's line: Enter pairs them").arg(out, in));
        m_quality->addTopLevelItem(row);
    }
}

void CavePage::qualityActivated(QTreeWidgetItem* item) {
    const QStringList pair = item ? item->data(0, Qt::UserRole).toStringList() : QStringList();
    if (pair.size() == 2 && !m_cave.readOnly())
        m_cave.pairSurveys(pair[0], pair[1]);
}

void CavePage::qualityChosen() {
    const int row =
        m_quality->currentItem() ? m_quality->indexOfTopLevelItem(m_quality->currentItem()) : -1;
    const auto& all = m_cave.quality();
    if (row < 0 || static_cast<std::size_t>(row) >= all.size()) {
        m_exclude->setEnabled(false);
        m_plan->setHighlight({});
        if (row >= 0)
            m_blunder->setText(m_quality->currentItem()->toolTip(0));
        return;
    }
    const cave::LoopQuality& q = all[static_cast<std::size_t>(row)];
    const cave::Network& network = m_cave.map().network;
    const auto index = cave::stationIndex(network);
    std::vector<std::size_t> stations;
    for (const std::string& s : q.stations)
        stations.push_back(index.at(s));
    std::optional<std::pair<std::size_t, std::size_t>> leg;
    if (q.likelyBlunder) {
        const cave::NetworkLeg& l = network.legs[q.likelyBlunder->leg];
        leg = std::pair{index.at(l.from), index.at(l.to)};
        m_blunder->setText(fromStd(cave::blunderText(network, *q.likelyBlunder)));
    } else {
        m_blunder->setText(q.flagged ? QStringLiteral("No single reading explains this loop")
                                     : QStringLiteral("This loop closes well"));
    }
    m_exclude->setEnabled(q.likelyBlunder.has_value() && !m_cave.readOnly());
    m_plan->setHighlight(std::move(stations), leg);
}

void CavePage::excludeBlunder() {
    const int row =
        m_quality->currentItem() ? m_quality->indexOfTopLevelItem(m_quality->currentItem()) : -1;
    const auto& all = m_cave.quality();
    if (row < 0 || static_cast<std::size_t>(row) >= all.size() ||
        !all[static_cast<std::size_t>(row)].likelyBlunder)
        return;
    const cave::NetworkLeg& leg =
        m_cave.map().network.legs[all[static_cast<std::size_t>(row)].likelyBlunder->leg];
    m_cave.excludeLeg(fromStd(leg.from), QStringLiteral("likely blunder of a loop"));
}

void CavePage::untieChosen() {
    const int row = m_ties->currentItem() ? m_ties->indexOfTopLevelItem(m_ties->currentItem()) : -1;
    const cave::CaveContents& contents = m_cave.contents();
    if (row < 0 || static_cast<std::size_t>(row) >= contents.ties.size() || m_cave.readOnly())
        return;
    const cave::CaveTie& tie = contents.ties[static_cast<std::size_t>(row)];
    m_cave.untie(fromStd(cave::stationName(contents, tie.a)),
                 fromStd(cave::stationName(contents, tie.b)));
}

void CavePage::showProfile() {
    delete m_profile;
    m_profile = nullptr;
    QTreeWidgetItem* current = m_surveys->currentItem();
    if (!current || !m_cave.isOpen())
        return;
    const cave::Network& network = m_cave.map().network;
    // Only the chosen survey's stations: naming all of a big cave's would cost a frame.
    const std::string survey = current->text(0).toStdString();
    const std::vector<cave::Position>& positions = m_cave.shownPositions();
    StationPositions own;
    for (std::size_t i = 0; i < network.stations.size() && i < positions.size(); ++i)
        if (network.stations[i].starts_with(survey) && network.stations[i].size() > survey.size() &&
            network.stations[i][survey.size()] == '.')
            own.emplace(network.stations[i], positions[i]);
    m_profileGeometry = std::make_unique<SectionGeometry>(surveyProfile(network, own, survey));
    // Depths summed leg by leg carry the sums' binary noise: the gauge reads to the millimetre.
    for (ProfilePoint& p : m_profileGeometry->profile)
        p.depth = std::round(p.depth * 1000.0) / 1000.0;
    m_profileGeometry->maxDepth = std::round(m_profileGeometry->maxDepth * 1000.0) / 1000.0;
    m_profile = new ProfileView(*m_profileGeometry, m_profileBox);
    m_profile->setAccessibleName(QStringLiteral("Profile of %1").arg(current->text(0)));
    m_profileBox->layout()->addWidget(m_profile);
}

QMenu* CavePage::surveyMenu(const QString& survey) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Survey %1").arg(survey));
    const bool writable = !m_cave.readOnly();
    QAction* declination = menu->addAction(QStringLiteral("Declination…"));
    declination->setEnabled(writable);
    connect(declination, &QAction::triggered, this, &CavePage::askDeclination);
    QAction* rename = menu->addAction(QStringLiteral("Rename…"));
    rename->setEnabled(writable);
    connect(rename, &QAction::triggered, this, &CavePage::askRename);
    const cave::CaveContents& contents = m_cave.contents();
    const auto index = cave::findSurvey(contents, survey.toStdString());
    if (!index)
        return menu;
    // The legs left out, each to be taken in again.
    for (const auto& [leg, reason] : contents.surveys[*index].edits.excludedLegs) {
        const QString from = survey + u'.' + QString::number(leg);
        QAction* include = menu->addAction(
            QStringLiteral("Include the leg from %1 again%2")
                .arg(from,
                     reason.empty() ? QString() : QStringLiteral(" (%1)").arg(fromStd(reason))));
        include->setEnabled(writable);
        connect(include, &QAction::triggered, this, [this, from] { m_cave.includeLeg(from); });
    }
    if (contents.surveys[*index].section.direction != SurveyDirection::SURVEY_OUT)
        return menu;
    QMenu* of = menu->addMenu(QStringLiteral("Resurvey of"));
    of->setEnabled(writable);
    for (const cave::CaveSurvey& s : contents.surveys)
        if (s.section.direction == SurveyDirection::SURVEY_IN) {
            const QString in = fromStd(s.name);
            connect(of->addAction(in), &QAction::triggered, this,
                    [this, survey, in] { m_cave.pairSurveys(survey, in); });
        }
    return menu;
}

void CavePage::askText(const QString& title, const QString& label, const QString& initial,
                       std::function<void(const QString&)> chosen) {
    delete m_textDialog;
    m_textDialog = new QInputDialog(this);
    m_textDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_textDialog->setWindowTitle(title);
    m_textDialog->setLabelText(label);
    m_textDialog->setTextValue(initial);
    connect(m_textDialog, &QInputDialog::textValueSelected, this,
            [chosen = std::move(chosen)](const QString& text) { chosen(text.trimmed()); });
    m_textDialog->open();
}

QInputDialog* CavePage::textDialog() const {
    return m_textDialog;
}

void CavePage::askDeclination() {
    QTreeWidgetItem* current = m_surveys->currentItem();
    if (!current || m_cave.readOnly())
        return;
    const QString survey = current->text(0);
    askText(QStringLiteral("Declination of %1").arg(survey),
            QStringLiteral("Declination in degrees, east positive; \"auto\" from the magnetic "
                           "model at the cave's fix; \"unknown\" for none."),
            QStringLiteral("auto"), [this, survey](const QString& text) {
                if (const auto choice = cave::parseDeclinationChoice(text.toStdString()))
                    m_cave.setDeclination(survey, *choice);
                else
                    emit m_state.notice(QStringLiteral(
                        "Declination not changed: give degrees, \"auto\" or \"unknown\""));
            });
}

void CavePage::askRename() {
    QTreeWidgetItem* current = m_surveys->currentItem();
    if (!current || m_cave.readOnly())
        return;
    const QString survey = current->text(0);
    askText(QStringLiteral("Rename %1").arg(survey),
            QStringLiteral("New name of %1 (letters, digits, _ and -); the section's own name "
                           "stays in the file.")
                .arg(survey),
            survey, [this, survey](const QString& name) { m_cave.rename(survey, name); });
}

} // namespace vexo
