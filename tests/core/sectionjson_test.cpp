/*
 * Compares the JSON export with exact text, so field order, number format and escaping are all
 * fixed. It starts with single strings, then takes the empty list with and without a stop message,
 * and ends with complete sections.
 */
#include "sectionjson.h"

#include <gtest/gtest.h>

using namespace vexo;

TEST(SectionJson, StringsEscapeQuotesBackslashesAndControls) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"AB1", "\"AB1\""},
        {std::string("\0b!", 3), "\"\\u0000b!\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\t\x1f\x7f", "\"\\u000a\\u0009\\u001f\x7f\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonString(c.text), c.json);
}

TEST(SectionJson, EmptyListAndStopMessage) {
    SectionList list;
    EXPECT_EQ(sectionsToJson(list, std::nullopt), "{\"sections\":[],\"error\":null}");
    // Only the message reaches the output; the 7 does not appear.
    EXPECT_EQ(sectionsToJson(list, DecodeStop{7, "Name byte \"x\""}),
              "{\"sections\":[],\"error\":\"Name byte \\\"x\\\"\"}");
}

TEST(SectionJson, SectionFieldsInOrder) {
    SectionList list;
    Section s;
    s.name = "Q\x01Z";
    s.direction = SurveyDirection::SURVEY_OUT;
    s.dateSurvey = LocalDateTime::fromComponents(2025, 1, 2, 3, 4, 0);
    Shot shot;
    shot.typeShot = TypeShot::CSB;
    shot.length = -0.01;
    shot.headingIn = -1;
    shot.headingOut = 3599;
    shot.pitchIn = 5;
    shot.pitchOut = -5;
    shot.temperature = 225;
    shot.hr = 14;
    shot.min = 30;
    shot.sec = 5;
    shot.marker = 255;
    shot.depthIn = 327.67;
    shot.depthOut = -327.68;
    // The default shot shows that zero lengths and depths are written as 0.0 but integer fields as
    // 0.
    s.shots = {shot, Shot{}};
    // Two equal sections show the comma between entries.
    list.sections = {s, s};
    const std::string one =
        "{\"name\":\"Q\\u0001Z\",\"direction\":\"SURVEY_OUT\",\"date\":\"2025-01-02T03:04:00\","
        "\"shots\":[{\"typeShot\":\"CSB\",\"length\":-0.01,\"headingIn\":-1,\"headingOut\":3599,"
        "\"pitchIn\":5,\"pitchOut\":-5,\"temperature\":225,\"hr\":14,\"min\":30,\"sec\":5,"
        "\"marker\":255,\"depthIn\":327.67,\"depthOut\":-327.68},{\"typeShot\":\"STD\","
        "\"length\":0.0,\"headingIn\":0,\"headingOut\":0,\"pitchIn\":0,\"pitchOut\":0,"
        "\"temperature\":0,\"hr\":0,\"min\":0,\"sec\":0,\"marker\":0,\"depthIn\":0.0,"
        "\"depthOut\":0.0}]}";
    EXPECT_EQ(sectionsToJson(list, std::nullopt),
              "{\"sections\":[" + one + "," + one + "],\"error\":null}");
}
