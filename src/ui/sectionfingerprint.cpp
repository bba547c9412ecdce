#include "sectionfingerprint.h"

#include <bit>
#include <string_view>
#include <type_traits>

namespace vexo {
namespace {

class Fingerprint {
public:
    template <typename T> Fingerprint& add(T value) {
        if constexpr (std::is_enum_v<T>)
            return add(static_cast<std::underlying_type_t<T>>(value));
        else if constexpr (std::is_same_v<T, double>)
            return add(std::bit_cast<std::uint64_t>(value));
        else {
            mix(static_cast<std::uint64_t>(value));
            return *this;
        }
    }
    Fingerprint& add(std::string_view text) {
        add(text.size());
        for (const char c : text)
            mix(static_cast<unsigned char>(c));
        return *this;
    }
    std::uint64_t value() const { return m_hash; }

private:
    // A whole value at a time, not byte by byte: the list fingerprints every row's header at each
    // repaint. Each step is a bijection, so one field that differs always changes the result.
    void mix(std::uint64_t value) {
        m_hash ^= value;
        m_hash *= 0x100000001b3ULL;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

Fingerprint header(const Section& section) {
    Fingerprint f;
    const LocalDateTime& d = section.dateSurvey;
    f.add(section.direction).add(std::string_view(section.name));
    f.add(d.year).add(d.month).add(d.day).add(d.hour).add(d.minute).add(d.second);
    f.add(d.millisecond).add(d.microsecond);
    return f;
}

} // namespace

std::uint64_t headerFingerprint(const Section& section) {
    return header(section).value();
}

std::uint64_t sectionFingerprint(const Section& section) {
    Fingerprint f = header(section);
    f.add(section.shots.size());
    for (const Shot& s : section.shots) {
        f.add(s.typeShot).add(s.length).add(s.headingIn).add(s.headingOut).add(s.pitchIn);
        f.add(s.pitchOut).add(s.temperature).add(s.hr).add(s.min).add(s.sec).add(s.marker);
        f.add(s.depthIn).add(s.depthOut);
    }
    return f.value();
}

} // namespace vexo
