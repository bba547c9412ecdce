#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// A double of the libserialport functions the application may call, linked into the test in
// place of the library: a call to any other (a baud rate, data bits, parity, stop bits) does not
// link. It records every call with its arguments and plays a scripted port.
namespace fakesp {

// A call that fails: its result, and what sp_last_error_code/message then report.
struct Failure {
    int result = -2; // SP_ERR_FAIL
    int code = 0;
    std::string message;
};

struct FakePort {
    std::string name;
    std::optional<std::string> product;
    std::optional<std::string> serial;
};

struct Library {
    std::vector<FakePort> ports;
    // Calls by name that fail the next time they are made.
    std::vector<std::pair<std::string, Failure>> failures;
    // What the port delivers: each entry is one chunk of bytes, or a read that fails.
    std::deque<std::variant<std::vector<std::uint8_t>, Failure>> incoming;
    // How many bytes each non-blocking write takes; all when the list runs out.
    std::deque<std::size_t> nonblockingAccepts;

    std::vector<std::string> calls; // "sp_open(/dev/ttyACM0, 3)"
    std::vector<std::uint8_t> written;
    std::set<char*> messagesNotFreed;
    int portsNotFreed = 0;
    int configsNotFreed = 0;
};

// The library the double plays; reset by each test.
Library& library();
void reset();

// The calls whose name starts with `prefix`.
std::vector<std::string> callsTo(const std::string& prefix);

} // namespace fakesp
