// Matrix-vector products at the shapes real pipelines have (a 3 x 6
// Jacobian, a 6 x 3 gain, 2 x 3 and 4 x 3 measurement matrices ...), 1000
// packed objects in cache, one thread: mava (a matrix per vector), mav (one
// vector), mva (one matrix) and tava (transposed matrices), 32f and 64f,
// beside Eigen fixed-size products in a loop built with the library's flags
// (SSE3, no FMA) and for this machine's own instruction set.
#include <string>
#include <vector>

#define QB_OWN_THREAD_COUNT 1
#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include "mv_shapes_eigen.h"
#else
#define QB_MV_SHAPES(X)
#endif

#ifdef QELM_HAVE_NATIVE
// DECLARE(3, 6) declares eigenMvNative_32f_3x6 and eigenMvNative_64f_3x6. C linkage keeps these
// names unmangled, so they must match the exported ones letter for letter.
#define DECLARE(H, W)                                                                  \
    extern "C" void eigenMvNative_32f_##H##x##W(int, const float*, const float*, float*, int); \
    extern "C" void eigenMvNative_64f_##H##x##W(int, const double*, const double*, double*, int);
QB_MV_SHAPES(DECLARE)
#undef DECLARE
#endif

namespace {

using namespace qb::mv;
// Indexed by the group number g, so the order must follow the values of kMava, kMav, kMva and
// kTava.
const char* kGroupNames[] = {"mava", "mav", "mva", "tava"};
constexpr int kCount = 1000;

// Packed operands of count objects; the three arrays start at different
// offsets within a page.
template <class T>
struct Operands {
    static constexpr std::size_t kStagger = (1024 + 64) / sizeof(T);
    // For 3 x 6 and 1000 objects, mava needs 18,000 matrix elements, 6000 in x and 3000 in d.
    // Transposing swaps the vector lengths, so tava has 3000 in x and 6000 in d. The operand that
    // mav or mva shares is stored once. The sizes must stay declared before mem, which is
    // allocated from them.
    Operands(int g, int h, int w, int count)
        : na(std::size_t(h) * w * (g == kMva ? 1 : count)), nx(std::size_t(g == kTava ? h : w) * (g == kMav ? 1 : count)),
          nd(std::size_t(g == kTava ? w : h) * count), mem(na + nx + nd + 3 * kStagger) {
        // The remainders are scaled as doubles before the subtraction, so negative values come out
        // right despite the unsigned index.
        for (std::size_t i = 0; i < na; ++i) a()[i] = T(0.5 + (i % 13) * 0.25 - (i % 7) * 0.5);
        for (std::size_t i = 0; i < nx; ++i) x()[i] = T((i % 11) * 0.125 - 0.5);
    }
    T* a() { return mem.data(); }
    T* x() { return mem.data() + na + kStagger; }
    T* d() { return mem.data() + na + nx + 2 * kStagger; }
    std::size_t na, nx, nd;
    std::vector<T> mem;
};

// Expands inside library() and uses its local names, so renaming one there means changing it here.
// Width is passed before height, and the shared operand of mav or mva has no object stride.
#define QB_MV_CALLS(tn)                                                                                     \
    switch (g) {                                                                                            \
        case kMava: return qelmMul_mava_##tn(o.a(), os, rs, e, w, h, o.x(), xl * e, e, xl, o.d(), dl * e, e, count); \
        case kMav: return qelmMul_mav_##tn(o.a(), os, rs, e, w, h, o.x(), e, xl, o.d(), dl * e, e, count);       \
        case kMva: return qelmMul_mva_##tn(o.a(), rs, e, w, h, o.x(), xl * e, e, xl, o.d(), dl * e, e, count);   \
        default: return qelmMul_tava_##tn(o.a(), os, rs, e, w, h, o.x(), xl * e, e, xl, o.d(), dl * e, e, count); \
    }
template <class T>
QelResult library(int g, int h, int w, Operands<T>& o, int count) {
    constexpr int e = sizeof(T);
    // rs, os and e are in bytes, while xl and dl count elements. A 3 x 6 float matrix has rs = 24
    // and os = 72, with xl = 6 and dl = 3, or 3 and 6 for tava.
    const int rs = w * e, os = h * w * e, xl = g == kTava ? h : w, dl = g == kTava ? w : h;
    if constexpr (e == 4) {
        QB_MV_CALLS(32f)
    } else {
        QB_MV_CALLS(64f)
    }
}
#undef QB_MV_CALLS

template <class T>
using PeerFn = void (*)(int, const T*, const T*, T*, int);

template <class T>
void registerShape(int h, int w, PeerFn<T> sse, PeerFn<T> native) {
    const std::string tn = sizeof(T) == 4 ? "32f" : "64f";
    for (int g = 0; g < kGroups; ++g) {
        const std::string base = std::string(kGroupNames[g]) + "_" + tn + "/" + std::to_string(h) + "x" + std::to_string(w);
        // The lambda runs after registerShape has returned, so it must capture by value. Building
        // the operands inside it means each case holds its memory only while it runs.
        benchmark::RegisterBenchmark(("qelm/" + base).c_str(), [=](benchmark::State& st) {
            Operands<T> o(g, h, w, kCount);
            for (auto _ : st) {
                benchmark::DoNotOptimize(library<T>(g, h, w, o, kCount));
                benchmark::ClobberMemory();
            }
            qb::report(st, kCount);
        });
        auto peer = [=](const char* name, PeerFn<T> fn) {
            // A null function means that this peer was not built, so no case is registered for it.
            if (fn == nullptr) return;
            benchmark::RegisterBenchmark((std::string(name) + "/" + base).c_str(), [=](benchmark::State& st) {
                Operands<T> o(g, h, w, kCount);
                for (auto _ : st) {
                    fn(g, o.a(), o.x(), o.d(), kCount);
                    benchmark::ClobberMemory();
                }
                qb::report(st, kCount);
            });
        };
        peer("eigen", sse);
        peer("eigen_native", native);
    }
}

#ifdef QELM_HAVE_NATIVE
// Must paste the same name as DECLARE. Without the native library it yields nullptr, which peer()
// skips.
#define NATIVE_FN(tn, H, W) eigenMvNative_##tn##_##H##x##W
#else
#define NATIVE_FN(tn, H, W) nullptr
#endif

// The initializer runs before main, so the cases are already registered when main starts; the
// value itself carries no information.
const bool registered = [] {
#define REGISTER(H, W)                                                                          \
    registerShape<float>(H, W, eigenShapes<float, H, W>, NATIVE_FN(32f, H, W));                 \
    registerShape<double>(H, W, eigenShapes<double, H, W>, NATIVE_FN(64f, H, W));
    // Each shape in the list is registered for both float and double, so a new shape needs no
    // change here.
    QB_MV_SHAPES(REGISTER)
#undef REGISTER
    return true;
}();

}  // namespace
