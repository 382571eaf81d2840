// The register width the lane kernels take, decided once.
#include "simd.h"

#include <atomic>
#include <cpuid.h>

namespace qel::simd {
namespace {

// AVX2 as the processor reports it, and the operating system saving the
// upper register halves (OSXSAVE, and XCR0 with the SSE and AVX state).
bool detectAvx2() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool osxsave = (c >> 27) & 1u, avx = (c >> 28) & 1u;
    if (!osxsave || !avx) return false;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6u) != 6u) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b >> 5) & 1u;
}

std::atomic<bool> g_forceSse{false};

}  // namespace

bool hasAvx2() {
    static const bool has = detectAvx2();
    return has;
}

bool useAvx2() { return hasAvx2() && !g_forceSse.load(std::memory_order_relaxed); }

void forceSse(bool on) { g_forceSse.store(on, std::memory_order_relaxed); }

}  // namespace qel::simd
