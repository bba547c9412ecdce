// The .dmp reader on arbitrary text: it accepts or names an offset inside the text, and whatever
// it accepts is written back and read again unchanged. Any bytes survive writing and reading.

#include "dmpfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
void check(bool ok) {
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = vexo::readDmpText(text);
    if (const auto* error = std::get_if<vexo::DmpError>(&read)) {
        check(error->offset < size && !error->message.empty());
    } else {
        const auto& bytes = std::get<std::vector<std::uint8_t>>(read);
        const auto again = vexo::readDmpText(vexo::toDmpText(bytes));
        check(std::get<std::vector<std::uint8_t>>(again) == bytes);
    }

    const std::vector<std::uint8_t> raw(data, data + size);
    const auto roundTrip = vexo::readDmpText(vexo::toDmpText(raw));
    check(std::holds_alternative<std::vector<std::uint8_t>>(roundTrip) &&
          std::get<std::vector<std::uint8_t>>(roundTrip) == raw);
    return 0;
}
