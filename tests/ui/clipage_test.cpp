#include "windowrig.h"

#include "cardlist.h"
#include "clipage.h"
#include "consoletext.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

QStringList cardTexts(const CliPage& cli) {
    QStringList texts;
    for (const ConsoleText* card : cli.consoleCards())
        texts << card->text();
    return texts;
}

// Opens the CLI tab of a started window.
CliPage& openCli(WindowRig& rig) {
    rig.page->activateWindow();
    QApplication::setActiveWindow(rig.page.get());
    rig.page->tabBar()->setCurrentIndex(2);
    return *rig.page->cliPage();
}

void submit(QLineEdit* field, const QString& text) {
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST(CliTab, ConsoleStartsWithTheEmptyEntryAndTheNameQuery) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    CliPage& cli = openCli(rig);
    EXPECT_EQ(cardTexts(cli), rig.state().consoleLines);
    EXPECT_EQ(cardTexts(cli), (QStringList{"", "getname", "Vexo-0042\r\n"}));
}

TEST(CliTab, FieldHasLabelHintAndFocusAndSubmitsWithEnter) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    CliPage& cli = openCli(rig);
    QLineEdit* field = cli.commandField();
    EXPECT_EQ(cli.commandLabel()->text(), "Command");
    EXPECT_TRUE(processUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->placeholderText(), "[Enter Command or type listcommands]");

    submit(field, "  getclickthreshold ");
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.sim->commandsReceived().back(), "getclickthreshold");
    EXPECT_EQ(cardTexts(cli), rig.state().consoleLines);
    EXPECT_EQ(cardTexts(cli).mid(3), (QStringList{"getclickthreshold", "30\r\n"}));
    EXPECT_EQ(field->text(), "  getclickthreshold "); // kept, to send again

    // The hint belongs to the focused field only.
    rig.page->tabBar()->setCurrentIndex(0);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(field->placeholderText().isEmpty());
}

// A console tall enough to scroll, in a small window, with no jump pending.
struct ScrollingConsole {
    ScrollingConsole() {
        rig.page->resize(600, 400);
        EXPECT_TRUE(rig.start());
        cli = &openCli(rig);
        for (int i = 0; i < 3; ++i) {
            submit(cli->commandField(), "listcommands");
            EXPECT_TRUE(rig.idle());
        }
        bar = cli->console()->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 10 * bar->singleStep());
        bar->setValue(bar->maximum() / 2); // the pending jump is spent here
        EXPECT_FALSE(rig.state().scrollToEnd);
        bar->setValue(bar->maximum() / 2);
    }
    void stepUp() { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }

    WindowRig rig;
    CliPage* cli = nullptr;
    QScrollBar* bar = nullptr;
};

// The text stays after a command, selected: Enter sends it again, typing replaces it.
TEST(CliTab, AfterACommandTheTextIsSelectedForTheNext) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    CliPage& cli = openCli(rig);
    QLineEdit* field = cli.commandField();
    ASSERT_TRUE(processUntil([&] { return field->hasFocus(); }));
    submit(field, "getclickthreshold");
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(field->text(), "getclickthreshold");
    EXPECT_EQ(field->selectedText(), "getclickthreshold");

    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(rig.idle());
    const auto& sent = rig.sim->commandsReceived();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "getclickthreshold");
    EXPECT_EQ(sent.back(), "getclickthreshold");

    QTest::keyClicks(field, "getname");
    EXPECT_EQ(field->text(), "getname");
}

TEST(CliTab, FirstScrollAfterNewOutputJumpsToTheEnd) {
    ScrollingConsole console;
    QScrollBar* bar = console.bar;
    const int middle = bar->value();
    const int oldMaximum = bar->maximum();

    submit(console.cli->commandField(), "listcommands");
    ASSERT_TRUE(console.rig.idle());
    // New output does not move the console by itself.
    EXPECT_GT(bar->maximum(), oldMaximum);
    EXPECT_EQ(bar->value(), middle);
    EXPECT_TRUE(console.rig.state().scrollToEnd);

    // The first step, even upwards, lands on the very end; the next one scrolls normally.
    console.stepUp();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(console.rig.state().scrollToEnd);
    console.stepUp();
    EXPECT_EQ(bar->value(), bar->maximum() - bar->singleStep());
}

TEST(CliTab, WithoutNewOutputScrollingIsNormal) {
    ScrollingConsole console;
    const int middle = console.bar->value();
    console.stepUp();
    EXPECT_EQ(console.bar->value(), middle - console.bar->singleStep());
}

TEST(CliTab, ConsoleIsAttachedOnlyWhileShown) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.state().cliScrollController.hasClients()); // the Data tab is open
    openCli(rig);
    EXPECT_TRUE(rig.state().cliScrollController.hasClients());
    rig.page->tabBar()->setCurrentIndex(1);
    EXPECT_FALSE(rig.state().cliScrollController.hasClients());
}

// A command whose answer never ends is stopped from the CLI tab with Esc, as a download is.
TEST(CliTab, EscStopsACommandWhoseAnswerNeverEnds) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    CliPage& cli = openCli(rig);
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.page.get()));
    rig.sim->faults().trickle = std::chrono::milliseconds(50);
    rig.sim->faults().onlyFor = "listcommands";
    submit(cli.commandField(), "listcommands");
    ASSERT_TRUE(processUntil([&] { return rig.state().transferBuffer.size() > 5; }));
    ASSERT_TRUE(rig.state().cancellable());
    QTest::keyClick(cli.commandField(), Qt::Key_Escape);
    ASSERT_TRUE(processUntil([&] { return !rig.state().busy; }, 3000)) << "stopped at once";
    EXPECT_TRUE(rig.state().consoleLines.filter("Cancelled listcommands after").size() == 1);
    rig.sim->faults().trickle.reset();
}

} // namespace
} // namespace vexo::test
