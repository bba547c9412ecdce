/*
 * Checks the decoder that turns the bytes of a dump into sections and shots, and the scan that
 * walks the same bytes without building them. The tests assemble dumps with DumpBuilder, often
 * joining several sections with concat, and run them through decode, which fixes the clock and
 * gathers the list, the stop and the callback count in one Decoded. The clock matters because the
 * decoder accepts a year byte only up to the clock's year. The later tests cut dumps at every
 * length to pin down where decoding stops and where it can resume.
 */
#include "decoder.h"
#include "dumpbuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using vexo::testing::DumpBuilder;
using vexo::testing::FixedClock;
using vexo::testing::RecordFields;
using vexo::testing::workedExample;

namespace {

// Result of one decoding run. An empty stop means that no problem was reported, which does not
// imply that all the bytes were consumed: a bad direction byte also ends decoding without a stop.
// sectionsDone counts callback calls, and these include sections dropped from the list.
struct Decoded {
    SectionList list;
    std::optional<DecodeStop> stop;
    int sectionsDone = 0;
};

Decoded decode(const std::vector<std::uint8_t>& bytes, int year = 2024) {
    Decoded d;
    // The year is the part that tests vary: with the default 2024, year byte 24 is accepted and 25
    // is skipped.
    const FixedClock clock(LocalDateTime::fromComponents(year, 6, 1, 12, 0));
    d.stop = analyzeTransferBuffer(bytes, d.list, clock, [&] { ++d.sectionsDone; });
    return d;
}

// The first argument is taken by value, so it can be extended and returned while the caller's
// vector stays as it was.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A complete two-shot section with a recognisable name.
std::vector<std::uint8_t> section(std::uint8_t version, std::string_view name,
                                  std::uint8_t direction = 0) {
    // Kind 0 decodes as CSA and 250 cm as 2.5 m; the EOC record counts as the second shot, which
    // is what keeps the section in the list. The size follows the version: 10 + 2 * 16 = 42 bytes
    // for version 2, and 10 + 2 * 21 = 52 for version 3.
    return DumpBuilder()
        .header(version, 24, 3, 9, 8, 30, name, direction)
        .record({.kind = 0, .headingOut = 100, .lengthCm = 250})
        .eoc()
        .data();
}

} // namespace

TEST(Decoder, WorkedExampleDecodesEveryField) {
    const auto d = decode(workedExample());
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 1u);
    const Section& s = d.list.sections[0];
    EXPECT_EQ(s.name, "AB1");
    EXPECT_EQ(s.direction, SurveyDirection::SURVEY_IN);
    EXPECT_EQ(s.dateSurvey, LocalDateTime::fromComponents(2024, 5, 20, 10, 45, 0));
    ASSERT_EQ(s.shots.size(), 2u);

    const Shot& a = s.shots[0];
    EXPECT_EQ(a.typeShot, TypeShot::STD);
    EXPECT_EQ(a.headingIn, 900);
    EXPECT_EQ(a.headingOut, 902);
    EXPECT_EQ(a.length, 5.0);
    EXPECT_EQ(a.depthIn, 1.5);
    EXPECT_EQ(a.depthOut, 2.0);
    EXPECT_EQ(a.pitchIn, -10);
    EXPECT_EQ(a.pitchOut, -12);
    // The example is a version 2 dump, whose records carry no temperature or time, so these fields
    // stay at zero. The marker is present in both versions.
    EXPECT_EQ(a.temperature, 0);
    EXPECT_EQ(a.hr, 0);
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.sec, 0);
    EXPECT_EQ(a.marker, 0);

    const Shot& e = s.shots[1];
    EXPECT_EQ(e.typeShot, TypeShot::EOC);
    EXPECT_EQ(e.length, 0.0);
    EXPECT_EQ(e.headingOut, 0);
    EXPECT_EQ(e.depthOut, 0.0);
    EXPECT_EQ(d.sectionsDone, 1);
}

TEST(Decoder, VersionThreeRecordCarriesTemperatureTimeAndMarker) {
    const auto bytes = DumpBuilder()
                           .header(3, 24, 5, 20, 10, 45, "XY9", 1)
                           .record({.kind = 1,
                                    .headingIn = 900,
                                    .headingOut = 902,
                                    .lengthCm = 500,
                                    .depthInCm = 150,
                                    .depthOutCm = 200,
                                    .pitchIn = -10,
                                    .pitchOut = -12,
                                    .temperature = 225,
                                    .hr = 14,
                                    .min = 30,
                                    .sec = 5,
                                    .marker = 200})
                           .eoc()
                           .data();
    // A 10-byte header and two 21-byte records. The EOC record takes the full record size too.
    ASSERT_EQ(bytes.size(), 10u + 21u + 21u);
    const auto d = decode(bytes);
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 1u);
    const Section& s = d.list.sections[0];
    EXPECT_EQ(s.direction, SurveyDirection::SURVEY_OUT);
    const Shot& a = s.shots.at(0);
    EXPECT_EQ(a.typeShot, TypeShot::CSB);
    EXPECT_EQ(a.length, 5.0);
    EXPECT_EQ(a.temperature, 225);
    EXPECT_EQ(a.hr, 14);
    EXPECT_EQ(a.min, 30);
    EXPECT_EQ(a.sec, 5);
    EXPECT_EQ(a.marker, 200);
    EXPECT_EQ(s.shots.at(1).typeShot, TypeShot::EOC);
}

TEST(Decoder, SixteenBitFieldsAreSignedBigEndian) {
    // Each pair is one big-endian two's complement value: 0x01F4 is 500, read as 5.0 m where the
    // field is a length or depth, and 0xFF9C is -100, read as -1.0 m. The rows include both ends
    // of the range, 32767 and -32768.
    const struct {
        std::uint8_t hi, lo;
        double metres;
        std::int64_t raw;
    } cases[] = {
        {0x7F, 0xFF, 327.67, 32767}, {0xFF, 0xFF, -0.01, -1}, {0x80, 0x00, -327.68, -32768},
        {0x01, 0xF4, 5.0, 500},      {0x00, 0x00, 0.0, 0},    {0xFF, 0x9C, -1.0, -100},
    };
    for (const auto& c : cases) {
        DumpBuilder b;
        b.header(2, 24, 1, 1, 0, 0, "abc", 0).byte(0);
        // A version 2 record is the kind byte, seven 16-bit fields and the marker, 16 bytes in
        // all. All seven fields get the same value, so this test checks sign and scale but would
        // not notice two fields swapped.
        for (int field = 0; field < 7; ++field)
            b.byte(c.hi).byte(c.lo);
        b.byte(7).eoc();
        const auto d = decode(b.data());
        ASSERT_FALSE(d.stop);
        ASSERT_EQ(d.list.sections.size(), 1u);
        const Shot& s = d.list.sections[0].shots[0];
        const std::string what = std::to_string(c.raw);
        EXPECT_EQ(s.headingIn, c.raw) << what;
        EXPECT_EQ(s.headingOut, c.raw) << what;
        EXPECT_EQ(s.pitchIn, c.raw) << what;
        EXPECT_EQ(s.pitchOut, c.raw) << what;
        // The comparison is exact, without a tolerance, so the metres must come out as the very
        // double that the literal denotes.
        EXPECT_EQ(s.length, c.metres) << what;
        EXPECT_EQ(s.depthIn, c.metres) << what;
        EXPECT_EQ(s.depthOut, c.metres) << what;
        EXPECT_EQ(s.marker, 7) << what;
    }
}

TEST(Decoder, MixedVersionsUseTheirOwnRecordSize) {
    // A version 3 section between two of version 2 makes the record size change in both
    // directions. Carrying the previous size over would put the next header at the wrong offset.
    const auto d = decode(concat(concat(section(2, "AAA"), section(3, "BBB")), section(2, "CCC")));
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Section& s = d.list.sections[i];
        // Builds AAA, BBB and CCC from the index, matching the order in which the sections were
        // joined.
        EXPECT_EQ(s.name, std::string(3, static_cast<char>('A' + i)));
        ASSERT_EQ(s.shots.size(), 2u);
        EXPECT_EQ(s.shots[0].typeShot, TypeShot::CSA);
        EXPECT_EQ(s.shots[0].headingOut, 100);
        EXPECT_EQ(s.shots[0].length, 2.5);
        EXPECT_EQ(s.shots[1].typeShot, TypeShot::EOC);
    }
}

TEST(Decoder, AppendsToTheListWithoutEmptyingIt) {
    SectionList list;
    list.sections.emplace_back().name = "old";
    const FixedClock clock(LocalDateTime::fromComponents(2024, 1, 1));
    // The callback is left out here; it is an optional argument.
    EXPECT_FALSE(analyzeTransferBuffer(workedExample(), list, clock));
    ASSERT_EQ(list.sections.size(), 2u);
    EXPECT_EQ(list.sections[0].name, "old");
    EXPECT_EQ(list.sections[1].name, "AB1");
}

TEST(Decoder, BytesBeforeTheVersionAreSkipped) {
    // None of the four leading bytes is 2 or 3, so the search for a version byte passes over them
    // and finds the real one.
    auto d = decode(concat({0x0D, 0x0A, 0xFF, 0x00}, workedExample()));
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 1u);
    EXPECT_EQ(d.list.sections[0].name, "AB1");

    // A stray 3 is a version byte: the real version byte 02 is then skipped by the year scan
    // (below 16) and the section decodes with 21-byte records, which runs out of data.
    d = decode(concat({0x0D, 0x03}, workedExample()));
    EXPECT_TRUE(d.stop);
    EXPECT_TRUE(d.list.sections.empty());
}

// A year byte below 16 is skipped outright. For 16 and above the clock is asked, and the byte is
// skipped when 2000 plus its value lies after the clock's year. With the clock in 2024, the bytes
// 0, 1, 200, 16 cost two calls: 0 and 1 need none, 200 is refused as 2200, and 16 is taken as
// 2016.
TEST(Decoder, YearScanSkipsBytesOutsideTheRangeAndAsksTheClockForEach) {
    const struct {
        std::vector<std::uint8_t> yearBytes;
        int clockYear;
        int expectedYear;
        int expectedClockCalls;
    } cases[] = {
        {{24}, 2024, 2024, 1},
        {{16}, 2024, 2016, 1},
        {{15, 24}, 2024, 2024, 1}, // 15 is below the range and needs no clock
        {{25, 24}, 2024, 2024, 2}, // next year is in the future
        {{25}, 2025, 2025, 1},     // ...until the clock says otherwise
        {{0, 1, 200, 16}, 2024, 2016, 2},
    };
    for (const auto& c : cases) {
        DumpBuilder b;
        b.byte(2);
        for (auto y : c.yearBytes)
            b.byte(y);
        // The rest of the header is written by hand, since the number of bytes before the month
        // varies: month, day, hour and minute, then the three name bytes and direction 0.
        b.bytes({7, 4, 9, 15}).bytes({'Q', 'R', 'S', 0}).record({.lengthCm = 100}).eoc();
        SectionList list;
        const FixedClock clock(LocalDateTime::fromComponents(c.clockYear, 12, 31, 23, 59));
        EXPECT_FALSE(analyzeTransferBuffer(b.data(), list, clock));
        ASSERT_EQ(list.sections.size(), 1u);
        EXPECT_EQ(list.sections[0].dateSurvey,
                  LocalDateTime::fromComponents(c.expectedYear, 7, 4, 9, 15));
        EXPECT_EQ(clock.calls(), c.expectedClockCalls);
    }
}

TEST(Decoder, YearOutOfRangeShiftsTheLaterFields) {
    // Year byte 15 is skipped and the month byte 24 becomes the year.
    const auto bytes = DumpBuilder()
                           .bytes({2, 15, 24, 5, 20, 10, 45, 'A', 'B', '1', 0})
                           .record({.lengthCm = 100})
                           .eoc()
                           .data();
    // The header here is eleven bytes long instead of ten; after the skip the remaining bytes line
    // up again as month 5, day 20, 10:45 and the name AB1.
    const auto d = decode(bytes);
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 1u);
    EXPECT_EQ(d.list.sections[0].dateSurvey, LocalDateTime::fromComponents(2024, 5, 20, 10, 45));
}

TEST(Decoder, DateComponentsCarryOverLikeCalendarArithmetic) {
    // Values outside the calendar are carried, not refused. Month 0 is December of the year
    // before, day 0 is the last day of the previous month (29 February, as 2024 is a leap year),
    // and 30 February becomes 1 March. The last row takes its expected value from fromComponents
    // itself, so it checks agreement with that function and not a date worked out by hand.
    const struct {
        std::uint8_t month, day, hour, minute;
        LocalDateTime expected;
    } cases[] = {
        {13, 1, 0, 0, {2025, 1, 1, 0, 0}},
        {0, 15, 0, 0, {2023, 12, 15, 0, 0}},
        {3, 0, 0, 0, {2024, 2, 29, 0, 0}},
        {5, 20, 24, 0, {2024, 5, 21, 0, 0}},
        {5, 20, 10, 60, {2024, 5, 20, 11, 0}},
        {2, 30, 0, 0, {2024, 3, 1, 0, 0}},
        {255, 255, 255, 255, LocalDateTime::fromComponents(2024, 255, 255, 255, 255)},
    };
    for (const auto& c : cases) {
        const auto bytes = DumpBuilder()
                               .header(2, 24, c.month, c.day, c.hour, c.minute, "abc", 0)
                               .record({})
                               .eoc()
                               .data();
        const auto d = decode(bytes);
        ASSERT_EQ(d.list.sections.size(), 1u);
        EXPECT_EQ(d.list.sections[0].dateSurvey, c.expected)
            << int(c.month) << "/" << int(c.day) << " " << int(c.hour) << ":" << int(c.minute);
    }
}

TEST(Decoder, SectionsWithFewerThanTwoShotsAreDroppedAndDecodingGoesOn) {
    // Three ways to end up with too few shots: an EOC record alone, one record closed by byte 9,
    // and a header closed by byte 4 before any record. Their versions are mixed, so the decoder
    // must also find the next header after each of them.
    const auto eocOnly = DumpBuilder().header(2, 24, 1, 1, 0, 0, "EEE", 0).eoc().data();
    const auto oneShotThenStop =
        DumpBuilder().header(3, 24, 1, 1, 0, 0, "OOO", 0).record({}).byte(9).data();
    const auto noShots = DumpBuilder().header(2, 24, 1, 1, 0, 0, "NNN", 0).byte(4).data();
    const auto d =
        decode(concat(concat(concat(eocOnly, oneShotThenStop), concat(noShots, section(2, "KEP"))),
                      section(3, "END")));
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 2u);
    EXPECT_EQ(d.list.sections[0].name, "KEP");
    EXPECT_EQ(d.list.sections[1].name, "END");
    // The callback runs for the three dropped sections as well as for the two that are kept.
    EXPECT_EQ(d.sectionsDone, 5);
}

TEST(Decoder, KindByteAboveThreeClosesTheSectionWithoutEoc) {
    // The closing byte stands where a kind byte would and takes up one byte, so the next header
    // follows directly after it. It adds no shot, unlike an EOC record, and the section is kept
    // because its two records already make two shots.
    const auto closed = DumpBuilder()
                            .header(2, 24, 1, 1, 0, 0, "K4a", 0)
                            .record({.kind = 0, .lengthCm = 100})
                            .record({.kind = 2, .lengthCm = 200})
                            .byte(4)
                            .data();
    const auto d = decode(concat(closed, section(2, "nxt")));
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 2u);
    const Section& s = d.list.sections[0];
    ASSERT_EQ(s.shots.size(), 2u);
    EXPECT_EQ(s.shots[1].typeShot, TypeShot::STD);
    EXPECT_EQ(s.shots[1].length, 2.0);
    EXPECT_EQ(d.list.sections[1].name, "nxt");
}

TEST(Decoder, DirectionOtherThanZeroOrOneEndsQuietly) {
    // The sound section after the bad one shows that decoding ends for good instead of searching
    // for the next version byte. The section with the bad direction is neither listed nor counted
    // by the callback.
    for (std::uint8_t direction : {2, 3, 0xFF}) {
        const auto d = decode(
            concat(concat(section(2, "ok1"), section(3, "bad", direction)), section(2, "ok2")));
        EXPECT_FALSE(d.stop) << int(direction);
        ASSERT_EQ(d.list.sections.size(), 1u);
        EXPECT_EQ(d.list.sections[0].name, "ok1");
        EXPECT_EQ(d.sectionsDone, 1);
    }
}

TEST(Decoder, NameBytes) {
    // The length is given because the name starts with a NUL byte. Name bytes from 0x00 to 0x7F
    // are kept as they are, control characters included.
    auto d =
        decode(DumpBuilder().header(2, 24, 1, 1, 0, 0, {"\0b\x7F", 3}, 1).record({}).eoc().data());
    ASSERT_FALSE(d.stop);
    ASSERT_EQ(d.list.sections.size(), 1u);
    EXPECT_EQ(d.list.sections[0].name, std::string("\0b\x7F", 3));

    const auto first = section(2, "AB1");
    // The name follows version, year, month, day, hour and minute, so its bytes sit at offsets 6
    // to 8 of the header. The stop must point at the offending byte itself, counted from the start
    // of the whole buffer, and the section decoded before it is kept.
    for (std::size_t at = 0; at < 3; ++at) {
        std::string name = "xyz";
        name[at] = '\xC3';
        d = decode(concat(first, section(3, name)));
        ASSERT_TRUE(d.stop);
        EXPECT_EQ(d.stop->offset, first.size() + 6 + at);
        EXPECT_NE(d.stop->message.find("0xC3"), std::string::npos) << d.stop->message;
        ASSERT_EQ(d.list.sections.size(), 1u);
        EXPECT_EQ(d.list.sections[0].name, "AB1");
    }

    // A bad name byte is reported even when the data ends right after it.
    d = decode(concat(first, {2, 24, 1, 1, 0, 0, 'a', 0x80}));
    ASSERT_TRUE(d.stop);
    EXPECT_EQ(d.stop->offset, first.size() + 7);
}

TEST(Decoder, ShortBuffersYieldNothing) {
    // Fewer than three bytes is not treated as an interrupted section, so no stop is reported,
    // whether or not the bytes could begin a header.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, {2}, {2, 24}, {0xFF, 0xFF}}) {
        const auto d = decode(bytes);
        EXPECT_FALSE(d.stop);
        EXPECT_TRUE(d.list.sections.empty());
        EXPECT_EQ(d.sectionsDone, 0);
    }
}

TEST(Decoder, TextWithoutVersionByteRunsOut) {
    const std::string text = "Unknown command\r\n";
    // The text contains neither byte 2 nor byte 3, so the search for a version reaches the end,
    // and the stop offset equals the length.
    const auto d = decode({text.begin(), text.end()});
    ASSERT_TRUE(d.stop);
    EXPECT_EQ(d.stop->offset, text.size());
    EXPECT_TRUE(d.list.sections.empty());
}

// Cutting a two-section dump at every length: the first section is kept once complete, the
// second never; a stop is reported whenever three or more bytes of an incomplete section remain.
TEST(Decoder, EveryTruncationStopsWithoutReadingPastTheEnd) {
    const auto first = workedExample();
    const auto second = section(3, "TWO");
    const auto whole = concat(first, second);
    for (std::size_t len = 0; len < whole.size(); ++len) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + len);
        const auto d = decode(cut);
        const bool firstDone = len >= first.size();
        // Counts the bytes beyond the last complete section. The first section is 42 bytes long,
        // so lengths 42 to 44 leave 0 to 2 bytes and give no stop, while length 45 leaves 3 and
        // stops at offset 45.
        const std::size_t rest = firstDone ? len - first.size() : len;
        EXPECT_EQ(d.list.sections.size(), firstDone ? 1u : 0u) << len;
        if (rest >= 3) {
            ASSERT_TRUE(d.stop) << len;
            EXPECT_EQ(d.stop->offset, len);
            EXPECT_FALSE(d.stop->message.empty());
        } else {
            EXPECT_FALSE(d.stop) << len;
        }
    }
    // The loop ends one byte short of the whole dump; the complete one is checked here.
    const auto d = decode(whole);
    EXPECT_FALSE(d.stop);
    EXPECT_EQ(d.list.sections.size(), 2u);
}

TEST(Decoder, NoYearInRangeRunsOut) {
    // The clock's year is before any the instrument can write.
    const auto d = decode(workedExample(), 2015);
    ASSERT_TRUE(d.stop);
    EXPECT_EQ(d.stop->offset, 42u);
    EXPECT_TRUE(d.list.sections.empty());
}

// The walk that builds nothing stops where the decoder stops, and a dump still arriving can be
// walked on from where it says: what lies before that point decodes whole, and the rest, once it
// has come, decodes to the sections that follow.
TEST(Decoder, ScanStopsWhereTheDecoderStopsAndResumesAtASectionStart) {
    const std::vector<std::uint8_t> garbage{0x0D, 0x0A, 0xFF};
    // The dump mixes the cases that could upset a resume point: stray bytes between sections, a
    // section dropped for having one shot, and one closed by byte 4 instead of an EOC record.
    const auto whole = concat(
        concat(concat(workedExample(), garbage),
               DumpBuilder().header(3, 24, 1, 2, 3, 4, "one", 1).eoc().data()), // dropped
        concat(DumpBuilder().header(2, 24, 1, 2, 3, 4, "k4x", 0).record({}).record({}).data(),
               concat({4}, section(3, "TWO"))));
    const FixedClock clock(LocalDateTime::fromComponents(2024, 6, 1, 12, 0));
    // Reduces each section to its name and shot count, such as AB1/2, so that two decodings can be
    // compared as lists of strings.
    const auto names = [](const SectionList& list) {
        std::vector<std::string> out;
        for (const Section& s : list.sections)
            out.push_back(s.name + "/" + std::to_string(s.shots.size()));
        return out;
    };
    // Copies the half-open range from one offset up to, but not including, the other.
    const auto sub = [](const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(from),
                                         b.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const auto all = names(decode(whole).list);
    ASSERT_EQ(all, (std::vector<std::string>{"AB1/2", "k4x/2", "TWO/2"}));
    // Unlike the truncation test above, this loop includes the full length, where the cut and the
    // whole dump are the same.
    for (std::size_t len = 0; len <= whole.size(); ++len) {
        const auto cut = sub(whole, 0, len);
        const DumpScan scan = scanDump(cut, clock);
        const auto d = decode(cut);
        ASSERT_EQ(scan.stop.has_value(), d.stop.has_value()) << len;
        if (d.stop) {
            EXPECT_EQ(scan.stop->offset, d.stop->offset) << len;
            EXPECT_EQ(scan.stop->message, d.stop->message) << len;
        }
        // Checked before the next line uses resumeAt as the end of a copy from the cut bytes; a
        // larger value would run past them.
        ASSERT_LE(scan.resumeAt, len);
        // Two properties make resuming sound. The bytes before resumeAt give the same sections as
        // the whole cut, with no stop, so nothing decoded is lost. The rest of the full dump then
        // adds exactly the missing sections, so none is repeated or skipped.
        const auto before = decode(sub(cut, 0, scan.resumeAt));
        EXPECT_FALSE(before.stop) << len;
        EXPECT_EQ(names(before.list), names(d.list)) << len;
        auto joined = names(before.list);
        const auto rest = names(decode(sub(whole, scan.resumeAt, whole.size())).list);
        joined.insert(joined.end(), rest.begin(), rest.end());
        EXPECT_EQ(joined, all) << len;
    }

    // A direction byte that ends the decoding quietly ends the walk there for good.
    const auto ended = concat(section(2, "ok1"), section(3, "bad", 2));
    const DumpScan scan = scanDump(ended, clock);
    EXPECT_FALSE(scan.stop);
    // The resume point is the start of the section with the bad direction, not the direction byte
    // inside it.
    EXPECT_EQ(scan.resumeAt, section(2, "ok1").size());
}
