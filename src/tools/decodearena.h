#pragma once

#include <cstddef>
#include <cstdint>

namespace vexo {

// While one lives, every allocation of the process is carved in turn from one block reserved
// up front, which the system is asked to back with large pages (on Linux; elsewhere it does
// nothing). A 16 MiB dump decodes into some 36 MiB of records in hundreds of thousands of small
// vectors; touched page by page, that memory costs more in page faults than the decoding
// itself, while a few large pages cost almost nothing. Blocks freed inside it are not reused,
// so it serves only a process's short load-and-decode phase; a request that no longer fits
// goes to the ordinary heap. One at a time, on one thread.
class DecodeArena {
public:
    explicit DecodeArena(std::size_t capacity);
    // Stops serving new blocks; the memory stays for the records that live in it.
    ~DecodeArena();
    DecodeArena(const DecodeArena&) = delete;
    DecodeArena& operator=(const DecodeArena&) = delete;

    // Room for the file's bytes and everything decoded from them, even the densest dump; 0 (no
    // arena) when that is more than the address space holds.
    static std::size_t capacityFor(std::uintmax_t fileSize);
};

} // namespace vexo
