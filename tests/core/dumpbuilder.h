/*
 * Values go into a DumpBuilder and collect in one growing byte buffer. Its header sets the version
 * that decides the layout of the records after it, so a header has to come before its own records.
 * RecordFields carries the values of one record, either picked by a test or filled by anyRecord
 * from an Lcg, and FixedClock gives the code under test a time that does not move.
 */
#pragma once

// Builds instrument dumps byte by byte for tests, fuzz seeds and benchmarks.

#include "clock.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vexo::testing {

// The defaults make an STD shot full of zeros, so a caller names just the fields that matter, in
// the order declared here, as designated initializers require.
struct RecordFields {
    std::uint8_t kind = 2;
    std::int16_t headingIn = 0;
    std::int16_t headingOut = 0;
    std::int16_t lengthCm = 0;
    std::int16_t depthInCm = 0;
    std::int16_t depthOutCm = 0;
    std::int16_t pitchIn = 0;
    std::int16_t pitchOut = 0;
    std::int16_t temperature = 0; // version 3 only
    std::uint8_t hr = 0, min = 0, sec = 0;
    std::uint8_t marker = 0;
};

// A repeatable stream of pseudo-random numbers for generated dumps.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed)
        : m_seed(seed) {}
    // A number below `range`.
    std::uint32_t operator()(std::uint32_t range) {
        // Unsigned arithmetic wraps at 32 bits, which keeps the sequence repeatable. The low eight
        // bits are dropped below because they repeat soonest in such a generator; 24 bits remain,
        // so a range above 2^24 is not fully reached, and a range of 0 would divide by zero.
        m_seed = m_seed * 1664525u + 1013904223u;
        return (m_seed >> 8) % range;
    }

private:
    std::uint32_t m_seed;
};

// A record of kind CSA, CSB or STD whose other fields take any value they can hold.
inline RecordFields anyRecord(Lcg& next) {
    // A draw of 0 becomes -32768 and 65535 becomes 32767, the whole int16 range.
    const auto any16 = [&] { return static_cast<std::int16_t>(next(1u << 16) - (1u << 15)); };
    const auto any8 = [&] { return static_cast<std::uint8_t>(next(256)); };
    return {.kind = std::uint8_t(next(3)),
            .headingIn = any16(),
            .headingOut = any16(),
            .lengthCm = any16(),
            .depthInCm = any16(),
            .depthOutCm = any16(),
            .pitchIn = any16(),
            .pitchOut = any16(),
            .temperature = any16(),
            .hr = any8(),
            .min = any8(),
            .sec = any8(),
            .marker = any8()};
}

class DumpBuilder {
public:
    DumpBuilder& byte(std::uint8_t b) {
        m_bytes.push_back(b);
        return *this;
    }
    DumpBuilder& bytes(std::initializer_list<std::uint8_t> bs) {
        m_bytes.insert(m_bytes.end(), bs);
        return *this;
    }
    DumpBuilder& int16(std::int16_t v) {
        // High byte first: -10 becomes 0xFFF6 and is written as FF, then F6.
        const auto u = static_cast<std::uint16_t>(v);
        return byte(static_cast<std::uint8_t>(u >> 8)).byte(static_cast<std::uint8_t>(u & 0xFF));
    }
    DumpBuilder& header(std::uint8_t version, std::uint8_t year, std::uint8_t month,
                        std::uint8_t day, std::uint8_t hour, std::uint8_t minute,
                        std::string_view name, std::uint8_t direction) {
        // Kept for the records that follow. The name below goes in without a length or padding, so
        // its size shifts every byte behind it.
        m_version = version;
        bytes({version, year, month, day, hour, minute});
        for (char c : name)
            byte(static_cast<std::uint8_t>(c));
        return byte(direction);
    }
    // A record in the layout of the version of the last header.
    DumpBuilder& record(const RecordFields& r) {
        byte(r.kind).int16(r.headingIn).int16(r.headingOut).int16(r.lengthCm);
        int16(r.depthInCm).int16(r.depthOutCm).int16(r.pitchIn).int16(r.pitchOut);
        // These five bytes make a version 3 record 21 bytes long instead of 16; before any header,
        // version 2 applies.
        if (m_version == 3)
            int16(r.temperature).byte(r.hr).byte(r.min).byte(r.sec);
        return byte(r.marker);
    }
    DumpBuilder& eoc() { return record(RecordFields{.kind = 3}); }

    const std::vector<std::uint8_t>& data() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint8_t m_version = 2;
};

// The 42-byte version-2 example: section AB1, 20 May 2024 10:45, one STD shot and EOC.
inline std::vector<std::uint8_t> workedExample() {
    return {0x02, 0x18, 0x05, 0x14, 0x0A, 0x2D, 0x41, 0x42, 0x31, 0x00, 0x02, 0x03, 0x84, 0x03,
            0x86, 0x01, 0xF4, 0x00, 0x96, 0x00, 0xC8, 0xFF, 0xF6, 0xFF, 0xF4, 0x00, 0x03, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime now)
        : m_now(now) {}
    LocalDateTime now() const override {
        // Counted inside a const method, hence the mutable field; a test can then see how often
        // the time was asked for.
        ++m_calls;
        return m_now;
    }
    int calls() const { return m_calls; }

private:
    LocalDateTime m_now;
    mutable int m_calls = 0;
};

} // namespace vexo::testing
