// A scripted core library for tests. The test program defines the core
// library's functions itself, so the library under test asks these instead
// of the real ones; answers can be fixed and calls counted.
#pragma once
#include <cstdint>

namespace qt::core {

// Fix the thread-count answer (any value, 0 and negatives included).
void scriptThreads(int n);
// Fix the cache-size answer in bytes (0: no size reported).
void scriptCacheSize(std::int32_t bytes);
// Back to the defaults: the OpenMP maximum and the system's largest cache
// (for both cache questions).
void reset();

int threadQueries();
int cacheQueries();
int lastCacheQueries();
void resetCounts();

// Scoped script of the thread count; restores the previous answer.
class ScopedThreads {
public:
    explicit ScopedThreads(int n);
    ~ScopedThreads();
    ScopedThreads(const ScopedThreads&) = delete;
    ScopedThreads& operator=(const ScopedThreads&) = delete;

private:
    bool hadScript_;
    int previous_;
};

class ScopedCacheSize {
public:
    explicit ScopedCacheSize(std::int32_t bytes);
    ~ScopedCacheSize();
    ScopedCacheSize(const ScopedCacheSize&) = delete;
    ScopedCacheSize& operator=(const ScopedCacheSize&) = delete;

private:
    bool hadScript_;
    std::int32_t previous_;
};

// Scoped script of the last-level cache size (0: no size reported), the
// size whose share a large dense destination must exceed to stream.
class ScopedLastCacheSize {
public:
    explicit ScopedLastCacheSize(std::int32_t bytes);
    ~ScopedLastCacheSize();
    ScopedLastCacheSize(const ScopedLastCacheSize&) = delete;
    ScopedLastCacheSize& operator=(const ScopedLastCacheSize&) = delete;

private:
    bool hadScript_;
    std::int32_t previous_;
};

}  // namespace qt::core
