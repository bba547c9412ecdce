#pragma once

#include <atomic>
#include <cstddef>

namespace vexo {

// What an export on a worker and the thread showing it share: how far it has come (sheets,
// pages), and the user's wish to stop it.
struct ExportShare {
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancel{false};
};

} // namespace vexo
