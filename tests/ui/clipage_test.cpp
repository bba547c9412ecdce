#include "windowrig.h"

#include "cardlist.h"
#include "clipage.h"
#include "consoletext.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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
    // Keyboard focus is given only within the active window, so without these two calls the tests
    // that wait for the field's focus could fail.
    rig.page->activateWindow();
    QApplication::setActiveWindow(rig.page.get());
    // The tabs are Data, Settings and CLI, so the CLI tab has index 2.
    rig.page->tabBar()->setCurrentIndex(2);
    return *rig.page->cliPage();
}

void submit(QLineEdit* field, const QString& text) {
    // Replaces the whole text, so a command left in the field from before is not joined to this
    // one.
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
    // Focus arrives through the event loop, so it is waited for and not read at once.
    EXPECT_TRUE(processUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->placeholderText(), "[Enter Command or type listcommands]");

    submit(field, "  getclickthreshold ");
    ASSERT_TRUE(rig.idle());
    // The spaces are trimmed from what is sent and from the card, while the field keeps the text
    // as typed.
    EXPECT_EQ(rig.sim->commandsReceived().back(), "getclickthreshold");
    EXPECT_EQ(cardTexts(cli), rig.state().consoleLines);
    // Skips the three cards present from the start: the empty entry, "getname" and its reply.
    EXPECT_EQ(cardTexts(cli).mid(3), (QStringList{"getclickthreshold", "30\r\n"}));
    EXPECT_EQ(field->text(), "  getclickthreshold "); // kept, to send again

    // The hint belongs to the focused field only.
    rig.page->tabBar()->setCurrentIndex(0);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(field->placeholderText().isEmpty());
}

// A console tall enough to scroll, in a small window, with no jump pending.
struct ScrollingConsole {
    // The checks are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    ScrollingConsole() {
        rig.page->resize(600, 400);
        EXPECT_TRUE(rig.start());
        cli = &openCli(rig);
        for (int i = 0; i < 3; ++i) {
            submit(cli->commandField(), "listcommands");
            EXPECT_TRUE(rig.idle());
        }
        bar = cli->console()->verticalScrollBar();
        // With a range of more than ten steps, the middle is at least five steps from either end,
        // so a single step from there is not cut short.
        EXPECT_GT(bar->maximum(), 10 * bar->singleStep());
        bar->setValue(bar->maximum() / 2); // the pending jump is spent here
        EXPECT_FALSE(rig.state().scrollToEnd);
        // The first setValue was turned into the jump to the end, so the bar is put in the middle
        // a second time, now with no jump pending.
        bar->setValue(bar->maximum() / 2);
    }
    // Goes through the slider's action, as a user's step does, rather than setting a value
    // directly.
    void stepUp() { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }

    WindowRig rig;
    // Both pointers lead into the window owned by rig and are valid only as long as it lives.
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

    // Return is pressed without setting the text again, so the second command can only come from
    // the text that stayed.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(rig.idle());
    const auto& sent = rig.sim->commandsReceived();
    // Guards the index size() - 2 below.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "getclickthreshold");
    EXPECT_EQ(sent.back(), "getclickthreshold");

    // keyClicks types without clearing the field. Had the selection been lost, the result would be
    // "getclickthresholdgetname".
    QTest::keyClicks(field, "getname");
    EXPECT_EQ(field->text(), "getname");
}

// Every exchange that asks for it ends with the console at its end, wherever it was scrolled
// and from whichever tab the exchange started; the next step scrolls normally again.
TEST(CliTab, EveryExchangeThatAsksJumpsToTheEnd) {
    const struct {
        const char* what;
        std::function<void(ScrollingConsole&)> run;
    } cases[] = {
        {"a command typed here",
         [](ScrollingConsole& c) { submit(c.cli->commandField(), "listcommands"); }},
        {"a command the instrument does not know",
         [](ScrollingConsole& c) { submit(c.cli->commandField(), "nosuchcommand"); }},
        {"a command that is refused before sending",
         [](ScrollingConsole& c) { submit(c.cli->commandField(), "getname caf\u00e9"); }},
        {"a reading from the Settings tab, shown when the console comes back",
         [](ScrollingConsole& c) {
             c.rig.page->tabBar()->setCurrentIndex(1);
             c.rig.state().launch(c.rig.state().getCurrentStabilizationFactor());
             ASSERT_TRUE(c.rig.idle());
             c.rig.page->tabBar()->setCurrentIndex(2);
         }},
    };
    for (const auto& c : cases) {
        ScrollingConsole console;
        QScrollBar* bar = console.bar;
        const int oldMaximum = bar->maximum();
        ASSERT_LT(bar->value(), oldMaximum) << c.what;
        c.run(console);
        ASSERT_TRUE(console.rig.idle()) << c.what;
        EXPECT_GT(bar->maximum(), oldMaximum) << c.what;
        EXPECT_EQ(bar->value(), bar->maximum()) << c.what;
        EXPECT_FALSE(console.rig.state().scrollToEnd) << c.what;
        console.stepUp();
        EXPECT_EQ(bar->value(), bar->maximum() - bar->singleStep()) << c.what;
    }
}

// Home, End, Page Up and Down move the console from the console itself and from an entry;
// from the command field Page Up and Down do, and Ctrl+Home and Ctrl+End, while Home and End
// stay the field's own.
TEST(CliTab, KeysMoveTheConsole) {
    ScrollingConsole console;
    QScrollBar* bar = console.bar;
    QWidget* field = console.cli->commandField();
    QWidget* area = console.cli->console();
    QWidget* entry = console.cli->consoleCards().back();
    const int page = bar->pageStep();
    const struct {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int from;     // -1: the middle
        int expected; // -1: the middle, -2: unchanged, -3: the end
    } cases[] = {
        {area, Qt::Key_End, Qt::NoModifier, -1, -3},
        {area, Qt::Key_Home, Qt::NoModifier, -1, 0},
        {area, Qt::Key_PageDown, Qt::NoModifier, 0, page},
        {area, Qt::Key_PageUp, Qt::NoModifier, page, 0},
        {entry, Qt::Key_End, Qt::NoModifier, -1, -3},
        {entry, Qt::Key_Home, Qt::NoModifier, -1, 0},
        {field, Qt::Key_PageDown, Qt::NoModifier, 0, page},
        {field, Qt::Key_PageUp, Qt::NoModifier, page, 0},
        {field, Qt::Key_End, Qt::ControlModifier, -1, -3},
        {field, Qt::Key_Home, Qt::ControlModifier, -1, 0},
        {field, Qt::Key_End, Qt::NoModifier, -1, -2},
        {field, Qt::Key_Home, Qt::NoModifier, -1, -2},
    };
    for (const auto& c : cases) {
        const int middle = bar->maximum() / 2;
        bar->setValue(c.from == -1 ? middle : c.from);
        const int before = bar->value();
        c.target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(c.target, c.key, c.modifiers);
        const int expected = c.expected == -1   ? middle
                             : c.expected == -2 ? before
                             : c.expected == -3 ? bar->maximum()
                                                : c.expected;
        EXPECT_EQ(bar->value(), expected) << c.target->metaObject()->className() << " key " << c.key
                                          << " mods " << c.modifiers.toInt();
    }
}

// A screen reader tells a command from an answer.
TEST(CliTab, EntriesAreNamedCommandOrAnswer) {
    WindowRig rig;
    ASSERT_TRUE(rig.start());
    CliPage& cli = openCli(rig);
    submit(cli.commandField(), "getclickthreshold");
    ASSERT_TRUE(rig.idle());
    submit(cli.commandField(), "listcommands");
    ASSERT_TRUE(rig.idle());
    QStringList names;
    for (ConsoleText* entry : cli.consoleCards()) {
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(entry);
        ASSERT_NE(heard, nullptr);
        names << heard->text(QAccessible::Name);
    }
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.mid(0, 5), (QStringList{"empty entry", "command getname", "answer: Vexo-0042",
                                            "command getclickthreshold", "answer: 30"}));
    EXPECT_EQ(names[5], "command listcommands");
    EXPECT_TRUE(names[6].startsWith("answer: ")) << names[6].toStdString();
    EXPECT_TRUE(names[6].contains("getname")) << "the answer lists the commands";

    const struct {
        QString line, name;
    } lines[] = {
        {"setclickthreshold 40", "command setclickthreshold 40"},
        {"VEXO-7731\r\n", "answer: VEXO-7731"},
        {"getname\ngetdata\n", "answer: getname\ngetdata"},
        {"Error Opening Port", "answer: Error Opening Port"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(CliPage::entryName(l.line), l.name) << l.line.toStdString();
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
    // Leaving for Settings must detach the console again, not only the start on the Data tab.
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
