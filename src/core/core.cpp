// Stand-in for the sibling core library: the thread count the library may use,
// the size of the largest processor cache and that of the last-level cache.
#include <omp.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

extern "C" __attribute__((visibility("default"))) int ownGetNumThreads(void) { return omp_get_max_threads(); }

namespace {
std::int32_t largestCache() {
    long best = 0;
    for (int name : {_SC_LEVEL1_DCACHE_SIZE, _SC_LEVEL2_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE,
                     _SC_LEVEL4_CACHE_SIZE}) {
        const long v = sysconf(name);
        if (v > best) best = v;
    }
    if (best > INT32_MAX) best = INT32_MAX;
    return static_cast<std::int32_t>(best);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int qelGetMaxCacheSizeB(std::int32_t* sizeBytes) {
    if (sizeBytes == nullptr) return -8;
    *sizeBytes = largestCache();
    return 0;
}

// The last level is the largest one; it is asked by every large element-wise
// call, so the system is asked once.
extern "C" __attribute__((visibility("default"))) int ownGetLastCacheSizeB(std::int32_t* sizeBytes) {
    if (sizeBytes == nullptr) return -8;
    static const std::int32_t size = largestCache();
    *sizeBytes = size;
    return 0;
}
