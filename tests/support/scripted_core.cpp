/*
 * Answers the thread-count and cache-size questions from process-wide atomics: the scripted value
 * while its flag is set, otherwise a value asked of the system at that moment. Each question is
 * counted before its argument is looked at, so a call rejected for a null pointer counts too. The
 * scoped classes save flag and value together and put both back, so nested scopes must end in
 * reverse order.
 */
#include "scripted_core.h"

#include <omp.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<bool> g_threadsScripted{false};
std::atomic<int> g_threads{1};
std::atomic<bool> g_cacheScripted{false};
std::atomic<std::int32_t> g_cache{0};
std::atomic<bool> g_lastCacheScripted{false};
std::atomic<std::int32_t> g_lastCache{0};
std::atomic<int> g_threadQueries{0};
std::atomic<int> g_cacheQueries{0};
std::atomic<int> g_lastCacheQueries{0};

std::int32_t systemCache() {
    // Starting from 0 drops the -1 or 0 that sysconf gives for a level it cannot report; with no
    // level known the result is 0.
    long best = 0;
    for (int name : {_SC_LEVEL1_DCACHE_SIZE, _SC_LEVEL2_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL4_CACHE_SIZE}) {
        const long v = sysconf(name);
        if (v > best) best = v;
    }
    // Clamped because a bare cast would wrap: 4 GiB, 4294967296, would turn into 0.
    return best > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(best);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int ownGetNumThreads(void) {
    ++g_threadQueries;
    return g_threadsScripted ? g_threads.load() : omp_get_max_threads();
}

extern "C" __attribute__((visibility("default"))) int qelGetMaxCacheSizeB(std::int32_t* sizeBytes) {
    ++g_cacheQueries;
    if (sizeBytes == nullptr) return -8;
    *sizeBytes = g_cacheScripted ? g_cache.load() : systemCache();
    return 0;
}

extern "C" __attribute__((visibility("default"))) int ownGetLastCacheSizeB(std::int32_t* sizeBytes) {
    ++g_lastCacheQueries;
    if (sizeBytes == nullptr) return -8;
    *sizeBytes = g_lastCacheScripted ? g_lastCache.load() : systemCache();
    return 0;
}

namespace qt::core {

void scriptThreads(int n) {
    // Value before flag, so a query on another thread that sees the flag newly set reads the new
    // count.
    g_threads = n;
    g_threadsScripted = true;
}
void scriptCacheSize(std::int32_t bytes) {
    g_cache = bytes;
    g_cacheScripted = true;
}
void reset() {
    // Clearing the flags is enough: the stored values stay but go unread, and the counters keep
    // their totals.
    g_threadsScripted = false;
    g_cacheScripted = false;
    g_lastCacheScripted = false;
}
int threadQueries() { return g_threadQueries; }
int cacheQueries() { return g_cacheQueries; }
int lastCacheQueries() { return g_lastCacheQueries; }
void resetCounts() {
    g_threadQueries = 0;
    g_cacheQueries = 0;
    g_lastCacheQueries = 0;
}

// The initializers read the old flag and value before the body overwrites them.
ScopedThreads::ScopedThreads(int n) : hadScript_(g_threadsScripted), previous_(g_threads) { scriptThreads(n); }
ScopedThreads::~ScopedThreads() {
    g_threads = previous_;
    g_threadsScripted = hadScript_;
}
ScopedCacheSize::ScopedCacheSize(std::int32_t bytes) : hadScript_(g_cacheScripted), previous_(g_cache) {
    scriptCacheSize(bytes);
}
ScopedCacheSize::~ScopedCacheSize() {
    g_cache = previous_;
    g_cacheScripted = hadScript_;
}
ScopedLastCacheSize::ScopedLastCacheSize(std::int32_t bytes)
    : hadScript_(g_lastCacheScripted), previous_(g_lastCache) {
    g_lastCache = bytes;
    g_lastCacheScripted = true;
}
ScopedLastCacheSize::~ScopedLastCacheSize() {
    g_lastCache = previous_;
    g_lastCacheScripted = hadScript_;
}

}  // namespace qt::core
