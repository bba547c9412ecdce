#pragma once

// The 16 MiB dump the decoding benchmarks share.

#include "dumpbuilder.h"

#include <cstdint>
#include <vector>

namespace vexo::bench {

inline constexpr std::size_t kDumpSize = 16u << 20;

// Sections of 20 to 299 shots with plausible values, alternating versions 2 and 3.
inline std::vector<std::uint8_t> makeDump() {
    vexo::testing::DumpBuilder b;
    vexo::testing::Lcg next(12345);
    for (int s = 0; b.data().size() < kDumpSize - 8000; ++s) {
        const std::uint8_t version = s % 2 == 0 ? 2 : 3;
        const char name[3] = {char('A' + s % 26), char('A' + s / 26 % 26), char('0' + s % 10)};
        b.header(version, 20 + s % 5, 1 + s % 12, 1 + s % 28, s % 24, s % 60, {name, 3}, s % 2);
        const std::uint32_t shots = 20 + next(280);
        for (std::uint32_t i = 0; i < shots; ++i) {
            const auto heading = static_cast<std::int16_t>(next(3600));
            b.record({.kind = std::uint8_t(next(3)),
                      .headingIn = heading,
                      .headingOut = static_cast<std::int16_t>((heading + next(20)) % 3600),
                      .lengthCm = static_cast<std::int16_t>(50 + next(2000)),
                      .depthInCm = static_cast<std::int16_t>(next(5000)),
                      .depthOutCm = static_cast<std::int16_t>(next(5000)),
                      .pitchIn = static_cast<std::int16_t>(int(next(1800)) - 900),
                      .pitchOut = static_cast<std::int16_t>(int(next(1800)) - 900),
                      .temperature = static_cast<std::int16_t>(100 + next(100)),
                      .hr = std::uint8_t(next(24)),
                      .min = std::uint8_t(next(60)),
                      .sec = std::uint8_t(next(60)),
                      .marker = std::uint8_t(next(4))});
        }
        b.eoc();
    }
    return b.data();
}

// Sections of 5 to 300 shots whose fields take any value the record can hold, alternating
// versions 2 and 3: nothing in the values lets the decoder or the output take a short cut.
inline std::vector<std::uint8_t> makeRandomDump() {
    vexo::testing::DumpBuilder b;
    vexo::testing::Lcg next(2026);
    for (int s = 0; b.data().size() < kDumpSize - 8000; ++s) {
        const std::uint8_t version = s % 2 == 0 ? 2 : 3;
        const char name[3] = {char(next(128)), char(next(128)), char(next(128))};
        b.header(version, std::uint8_t(16 + next(9)), std::uint8_t(next(14)),
                 std::uint8_t(next(32)), std::uint8_t(next(25)), std::uint8_t(next(61)), {name, 3},
                 std::uint8_t(next(2)));
        const std::uint32_t shots = 4 + next(296); // with the closing record, 5 to 300
        for (std::uint32_t i = 0; i < shots; ++i)
            b.record(vexo::testing::anyRecord(next));
        b.eoc();
    }
    return b.data();
}

} // namespace vexo::bench
