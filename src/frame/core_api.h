// The questions the library asks of its sibling core library.
#pragma once
#include <atomic>
#include <cstdint>

extern "C" {
int ownGetNumThreads(void);
int qelGetMaxCacheSizeB(std::int32_t* sizeBytes);
int ownGetLastCacheSizeB(std::int32_t* sizeBytes);
}

namespace qel {
// Size in bytes of the largest processor cache, or 0 when none is reported.
inline std::int32_t maxCacheSize() {
    std::int32_t size = 0;
    (void)qelGetMaxCacheSizeB(&size);
    return size;
}
// Size in bytes of the last-level cache, or 0 when none is reported. The
// core library's answer holds for the life of the process and a call that
// decides its stores asks it each time, so it is asked once and kept (-1:
// not asked yet; threads that ask at once keep the same answer).
namespace detail {
inline std::atomic<std::int32_t> keptLastCache{-1};
}
inline std::int32_t lastCacheSize() {
    std::int32_t size = detail::keptLastCache.load(std::memory_order_relaxed);
    if (size < 0) [[unlikely]] {
        size = 0;
        (void)ownGetLastCacheSizeB(&size);
        size = size > 0 ? size : 0;
        detail::keptLastCache.store(size, std::memory_order_relaxed);
    }
    return size;
}
// The next lastCacheSize() asks the core library again: for a core library
// whose answer is scripted (the tests').
inline void forgetLastCacheSize() { detail::keptLastCache.store(-1, std::memory_order_relaxed); }
}  // namespace qel
