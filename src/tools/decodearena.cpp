#include "decodearena.h"

#include "section.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace vexo {
namespace {

// Under AddressSanitizer every block comes from the checked heap, so overruns are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnabled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kEnabled = false;
#else
constexpr bool kEnabled = true;
#endif
#else
constexpr bool kEnabled = true;
#endif

constexpr std::size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::uintptr_t g_begin = 0;
std::uintptr_t g_next = 0;
std::uintptr_t g_end = 0;
bool g_serving = false;

// Address space only: pages are backed when first touched. Null when the system refuses.
void* reserve(std::size_t size) {
#ifdef _WIN32
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block works as ordinary memory.
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
#endif
}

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
    if (!kEnabled || capacity == 0 || g_end != 0)
        return; // g_end: an earlier arena's block still holds records
    // Large pages need aligned addresses: reserve one more and start at the first boundary.
    void* block = reserve(capacity + kLargePage);
    if (!block)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    g_begin = (address + kLargePage - 1) & ~(kLargePage - 1);
    g_next = g_begin;
    g_end = g_begin + capacity;
    g_serving = true;
}

DecodeArena::~DecodeArena() {
    g_serving = false;
}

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
