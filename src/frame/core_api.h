// The questions the library asks of its sibling core library.
#pragma once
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
// Size in bytes of the last-level cache, or 0 when none is reported.
inline std::int32_t lastCacheSize() {
    std::int32_t size = 0;
    (void)ownGetLastCacheSizeB(&size);
    return size;
}
}  // namespace qel
