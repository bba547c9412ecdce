// The cave open in the page state: what a download tells of a new section that resurveys a
// line of the cave and closes badly against it.

#include "rig.h"

#include "cavefile.h"
#include "cavesession.h"
#include "surveymemory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

// A survey of legs on the level, each on its heading (tenths of a degree) and of its length,
// closed as the instrument closes a section.
SimSection traverse(const char* name, SurveyDirection direction, int hour,
                    const std::vector<std::int16_t>& headings, const std::vector<double>& lengths) {
    SimSection s;
    s.section.name = name;
    s.section.direction = direction;
    s.section.dateSurvey = LocalDateTime::fromComponents(2024, 5, 1, hour, 0, 0);
    for (std::size_t i = 0; i < headings.size(); ++i) {
        Shot shot;
        shot.headingIn = headings[i];
        shot.headingOut = headings[i];
        shot.length = lengths[i];
        s.section.shots.push_back(shot);
    }
    // The record that closes every section the instrument sends: a leg of no length.
    Shot end;
    end.typeShot = TypeShot::EOC;
    s.section.shots.push_back(end);
    return s;
}

struct CaveSessionTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(rig.start());
    }
    // A cave holding ENT, east 44 m, open in the page state.
    void openCaveWithEntrance() {
        const QString path = dir.filePath("c.vxcave");
        cave::CaveFile::create(path.toStdString())
            .add({{encodeDump({entrance}), {"ent.dmp", std::nullopt, ""}}});
        ASSERT_TRUE(rig.state->cave().openCave(path));
    }
    // Downloads `memory` and gives the Data notice.
    QString download(std::vector<SimSection> memory) {
        rig.sim->memory() = std::move(memory);
        rig.state->onReadData();
        EXPECT_TRUE(rig.idle());
        EXPECT_EQ(rig.state->sectionList.sections.size(), rig.sim->memory().size())
            << rig.state->dataNotice.toStdString();
        return rig.state->dataNotice;
    }
    QTemporaryDir dir;
    Rig rig;
    const SimSection entrance =
        traverse("ENT", SurveyDirection::SURVEY_IN, 10, {900, 900, 900, 900}, {10, 12, 8, 14});
    // Back west two hours later; with `wrong`, its second leg read north instead.
    static SimSection back(bool wrong) {
        return traverse("GAL", SurveyDirection::SURVEY_OUT, 12,
                        {2700, static_cast<std::int16_t>(wrong ? 0 : 2700), 2700, 2700},
                        {14, 8, 12, 10});
    }
};

TEST_F(CaveSessionTest, ADownloadedResurveyThatClosesBadlyNamesItsBlunder) {
    ASSERT_NO_FATAL_FAILURE(openCaveWithEntrance());
    // Paired GAL.0 = ENT.end and GAL.end = ENT.0, the walk ends 8 m east and 8 m north of where
    // it began: 8√2 m over 88 m of legs, 12.9 %. Turning GAL.1–2 west closes it, and so does
    // turning the same stretch's in-leg ENT.2–3 (8 m too) south: either is named.
    const QString notice = download({entrance, back(true)});
    EXPECT_TRUE(notice.endsWith("GAL closes to 12.9 % against ENT: likely blunder GAL.1–2") ||
                notice.endsWith("GAL closes to 12.9 % against ENT: likely blunder ENT.2–3"))
        << notice.toStdString();
}

TEST_F(CaveSessionTest, NoWordOfLoopsWithoutACaveOrWhenTheResurveyCloses) {
    EXPECT_FALSE(download({entrance, back(true)}).contains("closes"));
    ASSERT_NO_FATAL_FAILURE(openCaveWithEntrance());
    EXPECT_FALSE(download({entrance, back(false)}).contains("closes"));
    // A day and more later it is no resurvey of this line: nothing is said either.
    SimSection later = back(true);
    later.section.dateSurvey = LocalDateTime::fromComponents(2024, 5, 3, 12, 0, 0);
    EXPECT_FALSE(download({entrance, later}).contains("closes"));
}

} // namespace
} // namespace vexo::test
