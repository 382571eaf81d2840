// Stand-in for the sibling core library: the thread count the library may use,
// the size of the largest processor cache and that of the last-level cache.
#include <omp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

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

namespace {
// The data or unified cache of the highest level the kernel lists for the
// first processor, or 0. The kernel's tables come before the processor
// identification that sysconf reads: under some hypervisors the latter gives
// a third level many times larger than the one a core reaches.
std::int32_t lastLevelFromSystem() {
    int bestLevel = 0;
    long best = 0;
    for (int index = 0; index < 8; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(dir + "level"), typeFile(dir + "type"), sizeFile(dir + "size");
        int level = 0;
        std::string type, size;
        if (!(levelFile >> level) || !(typeFile >> type) || !(sizeFile >> size)) continue;
        if (type == "Instruction" || level < bestLevel) continue;
        char* end = nullptr;
        long bytes = std::strtol(size.c_str(), &end, 10);
        if (*end == 'K') bytes *= 1024;
        else if (*end == 'M') bytes *= 1024 * 1024;
        if (bytes > 0) bestLevel = level, best = bytes;
    }
    if (best > INT32_MAX) best = INT32_MAX;
    return static_cast<std::int32_t>(best);
}
}  // namespace

// Asked by every large element-wise call, so the system is asked once.
extern "C" __attribute__((visibility("default"))) int ownGetLastCacheSizeB(std::int32_t* sizeBytes) {
    if (sizeBytes == nullptr) return -8;
    static const std::int32_t size = [] {
        const std::int32_t listed = lastLevelFromSystem();
        return listed > 0 ? listed : largestCache();
    }();
    *sizeBytes = size;
    return 0;
}
