#include "decodearena.h"

#include "section.h"

// The arena pays only where the system can be asked for large pages for it; elsewhere, and under
// AddressSanitizer (whose checked heap should see every block), the process allocates as usual.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define VEXO_DECODE_ARENA 1
#endif
#else
#define VEXO_DECODE_ARENA 1
#endif
#endif

#ifdef VEXO_DECODE_ARENA
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#endif

namespace vexo {

#ifdef VEXO_DECODE_ARENA
namespace {

constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::uintptr_t g_begin = 0;
std::uintptr_t g_next = 0;
std::uintptr_t g_end = 0;
bool g_serving = false;

void* allocate(std::size_t size) {
    if (g_serving) {
        const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (rounded <= g_end - g_next) {
            const std::uintptr_t block = g_next;
            g_next += rounded;
            return reinterpret_cast<void*>(block);
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void release(void* block) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    if (address >= g_begin && address < g_end)
        return;
    std::free(block);
}

} // namespace

DecodeArena::DecodeArena(std::size_t capacity) {
    if (capacity == 0 || g_end != 0)
        return; // g_end: an earlier arena's block still holds records
    // Address space only, backed when first touched. Large pages need aligned addresses:
    // reserve one more and start at the first boundary.
    void* block = mmap(nullptr, capacity + kLargePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    g_begin = (address + kLargePage - 1) & ~(kLargePage - 1);
    g_next = g_begin;
    g_end = g_begin + capacity;
    // Only advice: without large pages the block works as ordinary memory.
    madvise(reinterpret_cast<void*>(g_begin), capacity, MADV_HUGEPAGE);
    g_serving = true;
}

DecodeArena::~DecodeArena() {
    g_serving = false;
}
#else
DecodeArena::DecodeArena(std::size_t) {}

DecodeArena::~DecodeArena() = default;
#endif

std::size_t DecodeArena::capacityFor(std::uintmax_t fileSize) {
    // Per byte of the file at worst: the file itself, .dmp text's bytes (half a byte), a shot per
    // 16-byte record, and a section per 42 bytes in a list that may have grown to twice that.
    constexpr std::size_t kMinRecord = 16;
    constexpr std::size_t kMinSection = 42;
    const std::size_t perByte = 2 + sizeof(Shot) / kMinRecord + 3 * sizeof(Section) / kMinSection;
    constexpr std::size_t kSlack = std::size_t(16) << 20;
    constexpr std::size_t kMax = std::size_t(1) << (sizeof(void*) * 8 - 2);
    if (fileSize > (kMax - kSlack) / perByte)
        return 0;
    return static_cast<std::size_t>(fileSize) * perByte + kSlack;
}

} // namespace vexo

#ifdef VEXO_DECODE_ARENA
// The process's allocation functions, so that the records the decoder makes in standard
// containers land in the arena while it serves.
void* operator new(std::size_t size) {
    return vexo::allocate(size);
}
void* operator new[](std::size_t size) {
    return vexo::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return vexo::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return vexo::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    vexo::release(block);
}
void operator delete[](void* block) noexcept {
    vexo::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    vexo::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    vexo::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    vexo::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    vexo::release(block);
}
#endif
