// The parallel split of array operations: one thread-count question, a static
// balanced split into contiguous slices, one kernel call per thread.
#pragma once
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core_api.h"
#include "qelm.h"

namespace qel {

// Worker threads do not inherit the caller's SSE control state; each worker
// runs its slice under the caller's rounding mode, flush-to-zero,
// denormals-are-zero and exception masks, then gets its own state back.
class FpControl {
public:
    static constexpr unsigned kFlags = 0x3Fu;  // sticky exception flags
    static FpControl capture() { return FpControl{_mm_getcsr() & ~kFlags}; }
    unsigned bits() const { return control_; }

private:
    explicit FpControl(unsigned c) : control_(c) {}
    unsigned control_;
};

class FpScope {
public:
    explicit FpScope(FpControl c) : saved_(_mm_getcsr()) {
        _mm_setcsr(c.bits() | (saved_ & FpControl::kFlags));
    }
    ~FpScope() { _mm_setcsr(saved_); }
    FpScope(const FpScope&) = delete;
    FpScope& operator=(const FpScope&) = delete;

private:
    unsigned saved_;
};

// Slice of thread t in a team of T over `count` objects.
struct Slice {
    int first;
    int count;
};
inline Slice sliceOf(int t, int chunk, int rem) {
    if (t < rem) return {t * (chunk + 1), chunk + 1};
    return {rem * (chunk + 1) + (t - rem) * chunk, chunk};
}

namespace detail {
// One thread's part of a region: body(ctx, first, count, t) for its slice,
// check(ctx, first, count) for a call whose every slice must pass first.
using SliceBody = QelResult (*)(void* ctx, int first, int count, int t);
using SliceCheck = QelResult (*)(const void* ctx, int first, int count);

// The region itself (parallel.cpp, the one unit built with OpenMP): `n`
// threads requested, chunk and rem from the team size actually started,
// then body once per thread; the lowest failing thread's status is kept. With a
// check, each thread first checks its own slice and the team meets once: no
// slice is worked unless every slice passed.
QelResult runRegion(int n, int count, SliceBody body, void* bodyCtx, SliceCheck check, const void* checkCtx);

struct NoCheck {};
template <class Body, class Check = NoCheck>
QelResult runRegion(int n, int count, Body& body, const Check& check = {}) {
    using R = std::invoke_result_t<Body&, int, int, int>;
    const SliceBody run = [](void* ctx, int first, int cnt, int t) -> QelResult {
        Body& b = *static_cast<Body*>(ctx);
        if constexpr (std::is_void_v<R>) {
            b(first, cnt, t);
            return qelOk;
        } else {
            return b(first, cnt, t);
        }
    };
    if constexpr (std::is_same_v<Check, NoCheck>) {
        return runRegion(n, count, run, static_cast<void*>(&body), nullptr, nullptr);
    } else {
        const SliceCheck scan = [](const void* ctx, int first, int cnt) -> QelResult {
            return (*static_cast<const Check*>(ctx))(first, cnt);
        };
        return runRegion(n, count, run, static_cast<void*>(&body), scan, static_cast<const void*>(&check));
    }
}
}  // namespace detail

// Asks the core library once. Below two threads, or with fewer objects than
// threads, runs single(count) on the calling thread; otherwise runs
// slice(first, n) on each thread. Either callable may return void or a
// status; the status of the lowest failing slice is returned.
template <class Single, class SliceFn>
QelResult parallelSplit(int count, Single&& single, SliceFn&& slice) {
    const int n = ownGetNumThreads();
    if (n <= 1 || count < n) {
        if constexpr (std::is_void_v<std::invoke_result_t<Single&, int>>) {
            single(count);
            return qelOk;
        } else {
            return single(count);
        }
    }
    auto body = [&](int first, int cnt, int) { return slice(first, cnt); };
    return detail::runRegion(n, count, body);
}

// The usual case: the same callable serves the whole array and each slice.
template <class SliceFn>
QelResult parallelSplit(int count, SliceFn&& slice) {
    const int n = ownGetNumThreads();
    if (n <= 1 || count < n) {
        if constexpr (std::is_void_v<std::invoke_result_t<SliceFn&, int, int>>) {
            slice(0, count);
            return qelOk;
        } else {
            return slice(0, count);
        }
    }
    auto body = [&](int first, int cnt, int) { return slice(first, cnt); };
    return detail::runRegion(n, count, body);
}

// As parallelSplit, for a call whose data every slice must pass check(first,
// n) before any of it is worked: a rejected call writes nothing, as with a
// check of the whole call on the calling thread, but each thread scans its
// own slice.
template <class Check, class SliceFn>
QelResult parallelSplitChecked(int count, Check&& check, SliceFn&& slice) {
    const int n = ownGetNumThreads();
    if (n <= 1 || count < n) {
        const QelResult s = check(0, count);
        return s != qelOk ? s : slice(0, count);
    }
    auto body = [&](int first, int cnt, int) { return slice(first, cnt); };
    return detail::runRegion(n, count, body, check);
}

// Threads of the team running the caller (1 outside a region).
int regionThreads();

// Scratch from the OpenMP runtime's allocator, one block for the whole team
// (the standard allocator where the runtime has none).
void* scratchAlloc(std::size_t bytes);
void scratchFree(void* p);

// Scratch slices start on a boundary of their own and are whole units long:
// a kernel rewrites its working copy many times per object, and a
// neighbour's writes near it cost every thread a miss per access. The unit is
// measured, not the line size: slices 128 bytes apart still slowed each
// thread by half (the prefetchers pair lines), 256 apart ran as separate
// blocks do.
inline constexpr std::size_t kScratchLine = 256;

inline std::size_t scratchPitch(std::size_t bytes) {
    return (bytes + (kScratchLine - 1)) / kScratchLine * kScratchLine;
}

// For drivers with per-thread scratch: the block holds `n` slices of
// `bytesPerThread` (each padded to whole lines), sized for the same n that
// is requested for the region; thread t gets slice t. single(count) serves
// the single-thread path (the caller's own buffer), and also a call whose
// scratch cannot be had.
template <class Single, class SliceFn>
QelResult parallelSplitScratch(int count, std::size_t bytesPerThread, Single&& single, SliceFn&& slice) {
    const int n = ownGetNumThreads();
    if (n <= 1 || count < n) return single(count);
    // A block whose size cannot be formed is a block that cannot be had.
    if (bytesPerThread > (SIZE_MAX - kScratchLine) / static_cast<std::size_t>(n) - kScratchLine)
        return single(count);
    const std::size_t pitch = scratchPitch(bytesPerThread);
    char* block = static_cast<char*>(scratchAlloc(pitch * static_cast<std::size_t>(n) + kScratchLine));
    if (block == nullptr) return single(count);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    char* first = block + (kScratchLine - at % kScratchLine) % kScratchLine;
    auto body = [&](int firstObj, int cnt, int t) {
        return slice(firstObj, cnt, static_cast<void*>(first + pitch * static_cast<std::size_t>(t)));
    };
    QelResult s = detail::runRegion(n, count, body);
    scratchFree(block);
    return s;
}

}  // namespace qel
