/*
 * Stands in for libserialport by defining its C functions over state held in memory, so code that
 * talks to a serial port can be tested with no device. A test fills the Library with ports,
 * incoming chunks and failures, runs its code, then looks at the recorded calls, the written bytes
 * and the counts of what was not freed. Each sp_ function records its call before anything else,
 * so failed calls show up too. All of it is global and without locks, so reset() belongs between
 * tests.
 */
#include "fakelibserialport.h"

#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// libserialport's header only declares this type, which leaves its content to the fake. The
// strings are copies, so an open port outlives changes to the library's port list.
struct sp_port {
    std::string name;
    std::optional<std::string> product;
    std::optional<std::string> serial;
};

struct sp_port_config {
    int flowcontrol = -1;
};

namespace fakesp {
namespace {

Library g_library;
// As with errno, success does not clear the last error; it stays until the next failure or
// reset().
int g_errorCode = 0;
std::string g_errorMessage;

void record(std::string call) {
    g_library.calls.push_back(std::move(call));
}

// The scripted failure of this call, if any; sets the last error as the library would.
std::optional<int> failure(const std::string& name) {
    // Each scripted failure is used once, first match first. One entry for sp_open makes the first
    // open fail and the second succeed; two entries make both fail.
    auto& failures = g_library.failures;
    const auto it = std::find_if(failures.begin(), failures.end(),
                                 [&](const auto& f) { return f.first == name; });
    if (it == failures.end())
        return std::nullopt;
    // Copied before the erase, which would leave a reference into the container dangling.
    const Failure f = it->second;
    failures.erase(it);
    g_errorCode = f.code;
    g_errorMessage = f.message;
    return f.result;
}

// Lets a call with a null port be recorded like any other, as in "sp_close(null)".
std::string nameOf(const sp_port* port) {
    return port ? port->name : "null";
}

} // namespace

Library& library() {
    return g_library;
}

// Assigns to the same object, so a reference obtained from library() stays valid and sees the
// fresh state.
void reset() {
    g_library = Library{};
    g_errorCode = 0;
    g_errorMessage.clear();
}

// Matches the start of the recorded text only. "sp_set_config" also finds the calls to
// sp_set_config_flowcontrol; "sp_set_config(" does not.
std::vector<std::string> callsTo(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : g_library.calls) {
        if (call.rfind(prefix, 0) == 0)
            found.push_back(call);
    }
    return found;
}

} // namespace fakesp

using fakesp::failure;
using fakesp::g_library;
using fakesp::nameOf;
using fakesp::record;

extern "C" {

sp_return sp_list_ports(sp_port*** list) {
    record("sp_list_ports");
    if (const auto f = failure("sp_list_ports"))
        return static_cast<sp_return>(*f);
    // One slot more than there are ports, for the null that ends the list; with no ports the list
    // is just that null. These ports are not counted in portsNotFreed, which follows
    // sp_get_port_by_name alone.
    auto** ports = new sp_port*[g_library.ports.size() + 1];
    for (std::size_t i = 0; i < g_library.ports.size(); ++i) {
        const auto& p = g_library.ports[i];
        ports[i] = new sp_port{p.name, p.product, p.serial};
    }
    ports[g_library.ports.size()] = nullptr;
    *list = ports;
    return SP_OK;
}

char* sp_get_port_name(const sp_port* port) {
    record("sp_get_port_name(" + nameOf(port) + ")");
    // The text belongs to the port and is gone once the port or its list is freed, so callers must
    // copy what they keep.
    return port ? const_cast<char*>(port->name.c_str()) : nullptr;
}

void sp_free_port_list(sp_port** ports) {
    record("sp_free_port_list");
    for (sp_port** p = ports; *p; ++p)
        delete *p;
    delete[] ports;
}

sp_return sp_get_port_by_name(const char* name, sp_port** port) {
    record(std::string("sp_get_port_by_name(") + name + ")");
    *port = nullptr;
    if (const auto f = failure("sp_get_port_by_name"))
        return static_cast<sp_return>(*f);
    for (const auto& p : g_library.ports) {
        if (p.name == name) {
            *port = new sp_port{p.name, p.product, p.serial};
            // Counted up here and down in sp_free_port, so anything but zero at the end of a test
            // means a port was leaked.
            ++g_library.portsNotFreed;
            return SP_OK;
        }
    }
    // An unknown name fails without being scripted, and sets the error that callers then read
    // through sp_last_error_code and sp_last_error_message.
    fakesp::g_errorCode = ENOENT;
    fakesp::g_errorMessage = "No such file or directory";
    return SP_ERR_FAIL;
}

void sp_free_port(sp_port* port) {
    record("sp_free_port(" + nameOf(port) + ")");
    // Null is recorded but not counted, or the balance would go below zero.
    if (port)
        --g_library.portsNotFreed;
    delete port;
}

char* sp_get_port_usb_product(const sp_port* port) {
    record("sp_get_port_usb_product(" + nameOf(port) + ")");
    // A port without a product string gives null, which is how a port that is not a USB device
    // looks to the caller.
    return port && port->product ? const_cast<char*>(port->product->c_str()) : nullptr;
}

char* sp_get_port_usb_serial(const sp_port* port) {
    record("sp_get_port_usb_serial(" + nameOf(port) + ")");
    return port && port->serial ? const_cast<char*>(port->serial->c_str()) : nullptr;
}

sp_return sp_open(sp_port* port, sp_mode mode) {
    // The mode is recorded as its number. No open or closed state is kept, so tests judge the
    // order of opening and closing from the recorded calls.
    record("sp_open(" + nameOf(port) + ", " + std::to_string(mode) + ")");
    if (const auto f = failure("sp_open"))
        return static_cast<sp_return>(*f);
    return SP_OK;
}

sp_return sp_close(sp_port* port) {
    record("sp_close(" + nameOf(port) + ")");
    return SP_OK;
}

sp_return sp_flush(sp_port* port, sp_buffer buffers) {
    record("sp_flush(" + nameOf(port) + ", " + std::to_string(buffers) + ")");
    return SP_OK;
}

sp_return sp_new_config(sp_port_config** config) {
    record("sp_new_config");
    *config = nullptr;
    if (const auto f = failure("sp_new_config"))
        return static_cast<sp_return>(*f);
    *config = new sp_port_config;
    ++g_library.configsNotFreed;
    return SP_OK;
}

sp_return sp_get_config(sp_port* port, sp_port_config*) {
    record("sp_get_config(" + nameOf(port) + ")");
    if (const auto f = failure("sp_get_config"))
        return static_cast<sp_return>(*f);
    return SP_OK;
}

sp_return sp_set_config_flowcontrol(sp_port_config* config, sp_flowcontrol flowcontrol) {
    record("sp_set_config_flowcontrol(" + std::to_string(flowcontrol) + ")");
    if (const auto f = failure("sp_set_config_flowcontrol"))
        return static_cast<sp_return>(*f);
    // Reached only when no failure was scripted, so a failed call leaves the configuration as it
    // was.
    config->flowcontrol = flowcontrol;
    return SP_OK;
}

sp_return sp_set_config(sp_port* port, const sp_port_config*) {
    record("sp_set_config(" + nameOf(port) + ")");
    if (const auto f = failure("sp_set_config"))
        return static_cast<sp_return>(*f);
    return SP_OK;
}

void sp_free_config(sp_port_config* config) {
    record("sp_free_config");
    if (config)
        --g_library.configsNotFreed;
    delete config;
}

// Takes everything or fails, never a part. The text is recorded even when the write fails, but
// only accepted bytes reach written.
sp_return sp_blocking_write(sp_port* port, const void* buf, size_t count, unsigned timeout) {
    const std::string text(static_cast<const char*>(buf), count);
    record("sp_blocking_write(" + nameOf(port) + ", \"" + text + "\", " + std::to_string(timeout) +
           ")");
    if (const auto f = failure("sp_blocking_write"))
        return static_cast<sp_return>(*f);
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    g_library.written.insert(g_library.written.end(), bytes, bytes + count);
    return static_cast<sp_return>(count);
}

sp_return sp_nonblocking_write(sp_port* port, const void* buf, size_t count) {
    record("sp_nonblocking_write(" + nameOf(port) + ", " + std::to_string(count) + ")");
    if (const auto f = failure("sp_nonblocking_write"))
        return static_cast<sp_return>(*f);
    std::size_t taken = count;
    // Each entry limits one call: with 2 queued, a write of 5 bytes takes 2 and returns 2, and the
    // caller must send the other 3. An entry of 0 acts as a full buffer. Once the queue is empty,
    // writes are taken whole. A scripted failure returns earlier and uses up no entry.
    if (!g_library.nonblockingAccepts.empty()) {
        taken = std::min(count, g_library.nonblockingAccepts.front());
        g_library.nonblockingAccepts.pop_front();
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buf);
    g_library.written.insert(g_library.written.end(), bytes, bytes + taken);
    return static_cast<sp_return>(taken);
}

sp_return sp_input_waiting(sp_port* port) {
    record("sp_input_waiting(" + nameOf(port) + ")");
    if (g_library.incoming.empty())
        return static_cast<sp_return>(0);
    // A hang-up makes the port readable: the read then fails.
    const auto* chunk = std::get_if<std::vector<std::uint8_t>>(&g_library.incoming.front());
    // Reports the first chunk only, not the sum of all that are queued, so a test decides how the
    // data is split up.
    return static_cast<sp_return>(chunk ? chunk->size() : 1);
}

// Never waits: the timeout is only recorded, and an empty queue returns 0 at once, as a timeout
// would. Each call takes one entry off the queue, either a chunk or a failure.
sp_return sp_blocking_read(sp_port* port, void* buf, size_t count, unsigned timeout) {
    record("sp_blocking_read(" + nameOf(port) + ", " + std::to_string(count) + ", " +
           std::to_string(timeout) + ")");
    if (g_library.incoming.empty())
        return static_cast<sp_return>(0);
    auto front = std::move(g_library.incoming.front());
    g_library.incoming.pop_front();
    if (const auto* f = std::get_if<fakesp::Failure>(&front)) {
        fakesp::g_errorCode = f->code;
        fakesp::g_errorMessage = f->message;
        return static_cast<sp_return>(f->result);
    }
    const auto& chunk = std::get<std::vector<std::uint8_t>>(front);
    const std::size_t n = std::min(count, chunk.size());
    std::memcpy(buf, chunk.data(), n);
    return static_cast<sp_return>(n);
}

int sp_last_error_code(void) {
    record("sp_last_error_code");
    return fakesp::g_errorCode;
}

char* sp_last_error_message(void) {
    record("sp_last_error_message");
    // Allocated afresh for each call, with one byte for the terminating zero, and owned by the
    // caller. The pointer stays in messagesNotFreed until sp_free_error_message takes it out, so a
    // forgotten message can be seen.
    char* message = static_cast<char*>(std::malloc(fakesp::g_errorMessage.size() + 1));
    std::memcpy(message, fakesp::g_errorMessage.c_str(), fakesp::g_errorMessage.size() + 1);
    g_library.messagesNotFreed.insert(message);
    return message;
}

void sp_free_error_message(char* message) {
    record("sp_free_error_message");
    g_library.messagesNotFreed.erase(message);
    std::free(message);
}

} // extern "C"
