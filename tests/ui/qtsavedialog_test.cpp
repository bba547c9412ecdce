#include "rig.h"

#include "qtsavedialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

// The message box on the screen, once it shows.
QMessageBox* shownQuestion() {
    QMessageBox* box = nullptr;
    processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        return box != nullptr;
    });
    return box;
}

// Searches the top-level widgets because the call under test hands back only a task, not the
// dialog. Hidden file dialogs are passed over, and the result stays null if none became visible,
// so callers assert on it before use.
QFileDialog* openDialog() {
    QFileDialog* found = nullptr;
    processUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

TEST(QtSaveDialog, AsksWithTheTitleAndFileTypeAndReturnsThePathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The typed name has no extension. With the suffix "dmp" the dialog must turn "survey" into
    // "survey.dmp", which is `existing`; with an empty suffix it must return "survey" as typed.
    const QString typed = QDir(dir.path()).filePath("survey");
    const QString existing = QDir(dir.path()).filePath("survey.dmp");
    const struct {
        const char* name;
        bool accept;
        bool exists;    // survey.dmp is there already
        QString suffix; // the file type's default suffix
        // An empty optional stands for a cancelled dialog, which keeps it distinct from any path.
        std::optional<QString> expected;
    } cases[] = {
        {"accepted with the suffix", true, false, "dmp", existing},
        {"an existing file is left to the caller's question", true, true, "dmp", existing},
        {"no file type", true, false, "", typed},
        {"cancelled", false, false, "dmp", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.exists) {
            // The temporary QFile creates an empty file and closes it again at the end of this
            // statement.
            ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
        }
        QWidget window;
        QtSaveDialog saveDialog(&window);
        auto task = saveDialog.getSaveFileName(
            "Save as DMP", c.suffix.isEmpty() ? "" : "Dump files (*.dmp)", c.suffix);

        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save as DMP");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->defaultSuffix(), c.suffix);

        // The event loop keeps running while the dialog waits.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        EXPECT_TRUE(processUntil([&] { return ticked; }));

        // The dialog asks nothing itself: a question would come up inside its own loop.
        QString question;
        // A modal question would run its own event loop inside the key press below, which would
        // then not return. The timer still fires in that loop, records the text and answers Yes,
        // so an unwanted question fails the check on `question` instead of hanging the test.
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        answerer.start(10);

        // As a user would: type the name and press Enter, or Escape.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        if (c.accept) {
            // The full path is typed, so the directory the dialog happens to show does not matter.
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            QTest::keyClick(name, Qt::Key_Escape);
        }
        const std::optional<QString> result = QCoro::waitFor(std::move(task));
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_TRUE(question.isEmpty()) << c.name << ": " << question.toStdString();
        // Clears the file for the next case, since the ones after "exists" expect it absent.
        // Removing a file that is not there merely returns false.
        QFile::remove(existing);
    }
}

// The open dialog takes an existing file only, offering the filters it is given.
TEST(QtSaveDialog, OpenDialogTakesAnExistingFileWithTheFilters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = QDir(dir.path()).filePath("cave.dmp");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QWidget window;
    QtSaveDialog dialogs(&window);
    auto task = dialogs.getOpenFileName("Open DMP", "Vexo dumps (*.dmp);;All files (*)");
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open DMP");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // The single filter string is split at ";;" into one entry per file type.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"Vexo dumps (*.dmp)", "All files (*)"}));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(existing);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QCoro::waitFor(std::move(task)), std::optional<QString>(existing));
}

// One question names every file that exists; only "Replace" goes on, Escape and "No" do not.
TEST(QtSaveDialog, TheReplaceQuestionNamesEveryFileAndDefaultsToNo) {
    const QStringList files{"/tmp/caves/cave.dat", "/tmp/caves/cave.mak"};
    const struct {
        const char* name;
        QStringList existing;
        std::optional<QMessageBox::StandardButton> press; // nothing: Escape
        bool expected;
    } cases[] = {
        {"replace both", files, QMessageBox::Yes, true},
        {"no", files, QMessageBox::No, false},
        {"escape", files, std::nullopt, false},
        {"one file", {files[0]}, QMessageBox::Yes, true},
    };
    for (const auto& c : cases) {
        QWidget window;
        QtSaveDialog dialogs(&window);
        auto task = dialogs.confirmReplace("Export for Compass", c.existing);
        QMessageBox* box = shownQuestion();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->windowTitle(), "Export for Compass");
        for (const QString& file : c.existing)
            EXPECT_TRUE(box->text().contains(QFileInfo(file).fileName()))
                << box->text().toStdString();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        if (c.press)
            box->button(*c.press)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.expected) << c.name;
    }
}

// A question of its own (a long print): the text as given, plain, the button that goes on
// named, No by default; only that button goes on.
TEST(QtSaveDialog, AQuestionGoesOnOnlyByItsButton) {
    const struct {
        const char* name;
        std::optional<QMessageBox::StandardButton> press; // nothing: Escape
        bool expected;
    } cases[] = {{"write", QMessageBox::Yes, true},
                 {"no", QMessageBox::No, false},
                 {"escape", std::nullopt, false}};
    for (const auto& c : cases) {
        QWidget window;
        QtSaveDialog dialogs(&window);
        auto task = dialogs.confirm("Export plan and profile (PDF)",
                                    "The PDF has 1,234 pages. Write <b>all</b> of them?",
                                    "Write 1,234 pages");
        QMessageBox* box = shownQuestion();
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(box->windowTitle(), "Export plan and profile (PDF)");
        EXPECT_EQ(box->text(), "The PDF has 1,234 pages. Write <b>all</b> of them?");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Write 1,234 pages");
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        if (c.press)
            box->button(*c.press)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(QCoro::waitFor(std::move(task)), c.expected) << c.name;
    }
}

} // namespace
} // namespace vexo::test
