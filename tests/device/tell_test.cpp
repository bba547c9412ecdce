#include "notices.h"
#include "rig.h"

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

// The one way to tell the user: the text goes to each place named, and nowhere else.
TEST(Tell, TheTextGoesWhereItIsSent) {
    const struct {
        Where where;
        bool console;
        bool dataLine;
        bool notice;
        bool scroll;
    } cases[] = {
        {Where::Console, true, false, false, false},
        {Where::Notice, false, false, true, false},
        {Where::DataLine, false, true, false, false},
        {Where::Console | Where::Notice, true, false, true, false},
        {Where::DataLine | Where::Notice, false, true, true, false},
        {Where::Console | Where::ScrollToEnd, true, false, false, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        QSignalSpy told(rig.state.get(), &MyHomePageState::notice);
        QSignalSpy redrawn(rig.state.get(), &MyHomePageState::refreshRequested);
        const QString text = QStringLiteral("Saved <b>cave</b>.svx");
        rig.state->tell(text, c.where);
        const auto where = static_cast<unsigned>(c.where);
        EXPECT_EQ(rig.state->consoleLines.contains(text), c.console) << where;
        EXPECT_EQ(rig.state->dataNotice == text, c.dataLine) << where;
        EXPECT_EQ(notices(told), c.notice ? QStringList{text} : QStringList{}) << where;
        EXPECT_EQ(rig.state->scrollToEnd, c.scroll) << where;
        EXPECT_EQ(redrawn.count(), 1) << where;
    }
}

} // namespace
} // namespace vexo::test
