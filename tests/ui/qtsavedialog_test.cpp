#include "rig.h"

#include "qtsavedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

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

TEST(QtSaveDialog, AsksWithTheTitleOnlyAndReturnsThePathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = QDir(dir.path()).filePath("survey");
    const struct {
        bool accept;
        std::optional<QString> expected;
    } cases[] = {{true, chosen}, {false, std::nullopt}};
    for (const auto& c : cases) {
        QWidget window;
        QtSaveDialog saveDialog(&window);
        auto task = saveDialog.getSaveFileName("Save as DMP");

        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save as DMP");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);

        // The event loop keeps running while the dialog waits.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        EXPECT_TRUE(processUntil([&] { return ticked; }));

        // As a user would: type the name and press Enter, or Escape.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        if (c.accept) {
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
        } else {
            QTest::keyClick(name, Qt::Key_Escape);
        }
        const std::optional<QString> result = QCoro::waitFor(std::move(task));
        EXPECT_EQ(result, c.expected);
    }
}

} // namespace
} // namespace vexo::test
