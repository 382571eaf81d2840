// Products at the shapes of mul_shapes.h (rows x inner x cols, square or
// not): mama (A_k * B_k), mma (A * B_k) and mam (A_k * B) on dense packed
// row-major matrices in the strided form, 32f and 64f, 1000 objects (in
// cache), one thread. Beside ours: Eigen fixed-size products in a loop built
// with the library's flags (SSE3, no FMA) and for this machine's own
// instruction set (the native twin), and where it is installed libxsmm's
// kernel of the shape, made once and called per object. Ours also runs in
// the object-pointer form (GROUP_TYPE_L) on the same objects, each operand's
// list shuffled alike, as a program that gathers its objects calls it.
// Items are products, timed by the thread's CPU time (one thread on a shared
// machine). Names are GROUP_TYPE/RxKxC/WHO; bench/ratios.py prints peer time
// over ours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mul_shapes.h"
#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_XSMM
#include <libxsmm.h>
#endif

#ifdef QELM_HAVE_NATIVE
extern "C" void* eigenNativeShape(int bytes, int r, int k, int c);
#endif

namespace {

using qb::kMam;
using qb::kMama;
using qb::kMma;
const char* kGroupNames[] = {"mama", "mam", "mma"};
constexpr int kCount = 1000;

struct Shape {
    int r, k, c;
    std::string name() const { return std::to_string(r) + "x" + std::to_string(k) + "x" + std::to_string(c); }
};

// The sources and destination of `count` products, each array operand packed
// densely, a single source one matrix. The three start at different offsets
// within a page, so that loads do not wait on earlier stores whose addresses
// match in the low 12 bits.
template <class T>
struct Operands {
    static constexpr std::size_t kStagger = (1024 + 64) / sizeof(T);
    Operands(int op, Shape s, int count)
        : op(op), s(s), count(count), na(std::size_t(s.r) * s.k * (op != kMma ? count : 1)),
          nb(std::size_t(s.k) * s.c * (op != kMam ? count : 1)), nd(std::size_t(s.r) * s.c * count),
          mem(na + nb + nd + 3 * kStagger) {
        for (std::size_t i = 0; i < na; ++i) a()[i] = T(0.5 + (i % 13) * 0.25);
        for (std::size_t i = 0; i < nb; ++i) b()[i] = T(1.5 - (i % 7) * 0.25);
        for (std::size_t i = 0; i < nd; ++i) d()[i] = T(7);  // no product: a peer that adds to d fails the check
        // the object lists, entry j naming product order[j]
        std::vector<int> order(count);
        for (int k = 0; k < count; ++k) order[k] = k;
        std::shuffle(order.begin(), order.end(), std::mt19937(12345));
        for (int k : order) la.push_back(ak(k)), lb.push_back(bk(k)), ld.push_back(dk(k));
    }
    T* a() { return mem.data(); }
    T* b() { return mem.data() + na + kStagger; }
    T* d() { return mem.data() + na + nb + 2 * kStagger; }
    // The sources of product k.
    const T* ak(int k) { return a() + (op == kMma ? 0 : std::ptrdiff_t(k) * s.r * s.k); }
    const T* bk(int k) { return b() + (op == kMam ? 0 : std::ptrdiff_t(k) * s.k * s.c); }
    T* dk(int k) { return d() + std::ptrdiff_t(k) * s.r * s.c; }
    int op;
    Shape s;
    int count;
    std::size_t na, nb, nd;
    std::vector<T> mem;
    std::vector<const T*> la, lb;
    std::vector<T*> ld;
};

template <class T>
struct Exports;
template <>
struct Exports<float> {
    static constexpr auto mama = qelmMul_mama_32f;
    static constexpr auto mam = qelmMul_mam_32f;
    static constexpr auto mma = qelmMul_mma_32f;
    static constexpr auto mamaL = qelmMul_mama_32f_L;
    static constexpr auto mamL = qelmMul_mam_32f_L;
    static constexpr auto mmaL = qelmMul_mma_32f_L;
    static constexpr const char* name = "32f";
};
template <>
struct Exports<double> {
    static constexpr auto mama = qelmMul_mama_64f;
    static constexpr auto mam = qelmMul_mam_64f;
    static constexpr auto mma = qelmMul_mma_64f;
    static constexpr auto mamaL = qelmMul_mama_64f_L;
    static constexpr auto mamL = qelmMul_mam_64f_L;
    static constexpr auto mmaL = qelmMul_mma_64f_L;
    static constexpr const char* name = "64f";
};

// One call over the whole array; each source's sizes as stored (width =
// columns, height = rows).
template <class T>
QelResult library(Operands<T>& x) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    const Shape s = x.s;
    const int ar = s.k * e, ao = s.r * ar, br = s.c * e, bo = s.k * br, dr = s.c * e, dob = s.r * dr;
    if (x.op == kMama) return X::mama(x.a(), ao, ar, e, s.k, s.r, x.b(), bo, br, e, s.c, s.k, x.d(), dob, dr, e, x.count);
    if (x.op == kMam) return X::mam(x.a(), ao, ar, e, s.k, s.r, x.b(), br, e, s.c, s.k, x.d(), dob, dr, e, x.count);
    return X::mma(x.a(), ar, e, s.k, s.r, x.b(), bo, br, e, s.c, s.k, x.d(), dob, dr, e, x.count);
}
// The same products through the object lists.
template <class T>
QelResult listed(Operands<T>& x) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    const Shape s = x.s;
    const int ar = s.k * e, br = s.c * e, dr = s.c * e;
    if (x.op == kMama)
        return X::mamaL(x.la.data(), 0, ar, e, s.k, s.r, x.lb.data(), 0, br, e, s.c, s.k, x.ld.data(), 0, dr, e, x.count);
    if (x.op == kMam) return X::mamL(x.la.data(), 0, ar, e, s.k, s.r, x.b(), br, e, s.c, s.k, x.ld.data(), 0, dr, e, x.count);
    return X::mmaL(x.a(), ar, e, s.k, s.r, x.lb.data(), 0, br, e, s.c, s.k, x.ld.data(), 0, dr, e, x.count);
}

// Whether every product in d is the plain one within a few roundings, so that
// no peer is timed on a job other than ours.
template <class T>
bool plausible(Operands<T>& x) {
    const Shape s = x.s;
    const double tol = sizeof(T) == 4 ? 1e-5 : 1e-13;
    for (int k = 0; k < x.count; ++k)
        for (int i = 0; i < s.r; ++i)
            for (int j = 0; j < s.c; ++j) {
                double sum = 0, mag = 0;
                for (int q = 0; q < s.k; ++q) {
                    const double t = double(x.ak(k)[i * s.k + q]) * double(x.bk(k)[q * s.c + j]);
                    sum += t, mag += std::fabs(t);
                }
                if (std::fabs(double(x.dk(k)[i * s.c + j]) - sum) > tol * mag) return false;
            }
    return true;
}

template <class T>
using Body = std::function<void(Operands<T>&)>;

template <class T>
void run(benchmark::State& st, int op, Shape s, const Body<T>& peer, bool viaLists = false) {
    Operands<T> x(op, s, kCount);
    qb::Threads one(false);
    auto once = [&] {
        if (peer) return peer(x), true;
        return (viaLists ? listed(x) : library(x)) == qelOk;
    };
    if (!once() || !plausible(x)) return st.SkipWithError("wrong products");
    for (auto _ : st) {
        once();
        benchmark::ClobberMemory();
    }
    qb::report(st, kCount);
}

#ifdef QELM_HAVE_EIGEN
template <class T>
Body<T> loop(void (*f)(int, const T*, const T*, T*, int, int)) {
    return [f](Operands<T>& x) { f(x.op, x.a(), x.b(), x.d(), 0, x.count); };
}
#endif

#ifdef QELM_HAVE_XSMM
// libxsmm is column-major: the row-major D = A B is D^T = B^T A^T there, an
// m = C, n = R, k = K product of B (leading dimension C) by A (K).
template <class T>
Body<T> xsmm(Shape s) {
    static const bool ready = (libxsmm_init(), true);
    (void)ready;
    const libxsmm_blasint m = s.c, n = s.r, k = s.k, lda = s.c, ldb = s.k, ldc = s.c;
    const T alpha = 1, beta = 0;
    auto kernel = [&] {
        if constexpr (sizeof(T) == 4) return libxsmm_smmdispatch(m, n, k, &lda, &ldb, &ldc, &alpha, &beta, nullptr, nullptr);
        else return libxsmm_dmmdispatch(m, n, k, &lda, &ldb, &ldc, &alpha, &beta, nullptr, nullptr);
    }();
    if (kernel == nullptr) return {};
    return [kernel](Operands<T>& x) {
        for (int i = 0; i < x.count; ++i) kernel(x.bk(i), x.ak(i), x.dk(i));
    };
}
#endif

template <class T, int R, int K, int C>
void registerShape() {
    const Shape s{R, K, C};
    for (int op : {kMama, kMma, kMam}) {
        const std::string head = std::string(kGroupNames[op]) + "_" + Exports<T>::name + "/" + s.name() + "/";
        auto add = [&](const char* who, Body<T> peer) {
            benchmark::RegisterBenchmark((head + who).c_str(), [=](benchmark::State& st) { run<T>(st, op, s, peer); });
        };
        add("library", {});
        benchmark::RegisterBenchmark((std::string(kGroupNames[op]) + "_" + Exports<T>::name + "_L/" + s.name() + "/library").c_str(),
                                     [=](benchmark::State& st) { run<T>(st, op, s, {}, true); });
#ifdef QELM_HAVE_EIGEN
        add("eigen_sse3", loop<T>(&qb::eigenShapeLoop<T, R, K, C>));
#endif
#ifdef QELM_HAVE_NATIVE
        add("eigen_native",
            loop<T>(reinterpret_cast<void (*)(int, const T*, const T*, T*, int, int)>(eigenNativeShape(sizeof(T), R, K, C))));
#endif
#ifdef QELM_HAVE_XSMM
        if (Body<T> peer = xsmm<T>(s)) add("xsmm", peer);
#endif
    }
}

const int registered = [] {
#define QB_REGISTER(R, K, C) registerShape<float, R, K, C>();
    QB_PRODUCT_SHAPES(QB_REGISTER)
    QB_BLOCKED_SHAPES(QB_REGISTER)
#undef QB_REGISTER
#define QB_REGISTER(R, K, C) registerShape<double, R, K, C>();
    QB_PRODUCT_SHAPES(QB_REGISTER)
    QB_BLOCKED_SHAPES(QB_REGISTER)
#undef QB_REGISTER
    return 0;
}();

}  // namespace
