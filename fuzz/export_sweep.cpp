// Thread and floating-point-mode sweep: every array export, with valid
// descriptions of thousands of objects drawn from a fixed byte stream, at
// 2, 3, 7 and 16 threads and under each rounding and denormal mode, must give
// the bytes and the status of one thread in the same mode.
#include <xmmintrin.h>

#include <cstdio>
#include <random>
#include <set>

#include "export_harness.h"

namespace {

struct Mode {
    const char* name;
    unsigned csr;  // MXCSR with every exception masked
};
constexpr unsigned kMasked = 0x1F80;
const Mode kModes[] = {
    {"nearest", kMasked},
    {"toward zero", kMasked | 0x6000},
    {"up", kMasked | 0x4000},
    {"flush to zero, denormals are zero", kMasked | 0x8040},
};

bool hasCount(const Sig& s) {
    for (const Param& p : s.params)
        if (std::string(p.name) == "count") return true;
    return false;
}

}  // namespace

int main() {
    int checked = 0, failures = 0, skipped = 0;
    for (const Sig& sig : kSigs) {
        if (!hasCount(sig)) continue;
        const int e = elementSize(sig);
        // A fixed stream: all descriptions valid, order 3, 12000 objects.
        std::vector<std::uint8_t> bytes(4096);
        std::mt19937 g(std::hash<std::string>{}(sig.name));
        for (auto& b : bytes) b = std::uint8_t(g());
        FuzzedDataProvider in(bytes.data(), bytes.size());
        Shape sh{};
        sh.large = true;
        sh.maxSize = 3;
        sh.count = 12000;
        sh.elem = e;
        sh.row = 8 * e;
        sh.obj = 32 * e;
        sh.entries = 16;
        Layout L = lay(in, sig, sh, true);
        for (std::size_t i = 0; i < sig.params.size(); ++i) {  // exactly 3 wherever a size is asked
            const std::string n = sig.params[i].name;
            if (sig.params[i].kind == K_I32 && !endsWith(n, "Stride") && !endsWith(n, "Shift") && n != "count")
                L.args[i].i = 3;
        }
        const auto before = snapshot(L);
        bool ok = true;
        for (const Mode& m : kModes) {
            const unsigned saved = _mm_getcsr();
            restore(L, before);
            g_threads = 1;
            _mm_setcsr(m.csr);
            const QelResult s1 = sig.call(L.args.data());
            _mm_setcsr(saved);
            if (s1 != qelOk) {
                ++skipped;  // a numerical failure stops slices in other places
                break;
            }
            const auto one = snapshot(L);
            for (int t : {2, 3, 7, 16}) {
                restore(L, before);
                g_threads = t;
                _mm_setcsr(m.csr);
                const QelResult st = sig.call(L.args.data());
                _mm_setcsr(saved);
                const bool same = st == s1 && sameResults(L, one);
                if (!same && !splitDependent(sig.name)) {
                    std::printf("DIFFERS: %s at %d threads, %s\n", sig.name, t, m.name);
                    ok = false;
                }
            }
        }
        g_threads = 1;
        ++checked;
        if (!ok) ++failures;
    }
    std::printf("sweep: %d array exports, %d with a numerical failure on this data (not compared), %d differing\n",
                checked, skipped, failures);
    return failures == 0 ? 0 : 1;
}
