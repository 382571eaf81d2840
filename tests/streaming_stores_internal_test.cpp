// Dense destinations past the last-level cache share, stored with
// non-temporal stores: the scripted core reports a small last-level cache so
// that arrays of tens of kilobytes take that path. Every result must equal
// the ordinary stores' bit for bit, nothing outside the destination may be
// written, and a destination equal to a source keeps ordinary stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core_api.h"
#include "lane_widths.h"
#include "parallel.h"
#include "qelm.h"
#include "scripted_core.h"
#include "streaming.h"

namespace {

// A dense call over count objects of `elems` elements: d from a (and b).
struct Call {
    const char* name;
    int e;      // element bytes
    int elems;  // elements per object
    std::function<QelResult(const void* a, const void* b, void* d, int count)> run;
    int aElems = 0;  // elements per object of a, where not elems (a product's matrices)
    int bElems = 0;  // elements per object of b, where not elems (a product's vectors)
    // The widths whose kernel keeps ordinary stores (never asks the share):
    // the matrix-vector groups' own fixed-order loops, whose sums leave the
    // order of two NaNs' operands to the compiler in each place they are
    // compiled, and kernels whose outputs are parts of registers.
    bool ordinaryAtSse = false, ordinaryAtAvx2 = false;
};

template <class T>
const T* c(const void* p) {
    return static_cast<const T*>(p);
}
template <class T>
T* m(void* p) {
    return static_cast<T*>(p);
}

// dst_k = A_k x_k (mava) or A_k x (mav, one vector): h outputs of w
// products, every operand dense.
template <class T>
Call matVec(const char* name, int w, int h, bool vectorArray) {
    const int e = int(sizeof(T));
    Call call{name, e, h, nullptr, w * h, w};
    call.ordinaryAtSse = w == h && w >= 3;
    call.run = [=](const void* a, const void* b, void* d, int n) {
        if constexpr (sizeof(T) == 4) {
            if (vectorArray)
                return qelmMul_mava_32f(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), w * e, e, w, m<T>(d), h * e, e, n);
            return qelmMul_mav_32f(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), e, w, m<T>(d), h * e, e, n);
        } else {
            if (vectorArray)
                return qelmMul_mava_64f(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), w * e, e, w, m<T>(d), h * e, e, n);
            return qelmMul_mav_64f(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), e, w, m<T>(d), h * e, e, n);
        }
    };
    return call;
}

// The stored matrix h rows of w, every operand dense: 'm' one matrix A for
// every vector (mva, A x_k), 'v' the same transposed (tva), 't' a matrix
// array with one vector (tav, transpose(A_k) x), 'a' with a vector each
// (tava). Outputs of whole 16-byte registers stream at both widths; the
// fixed orders run the group's own loop and other outputs keep ordinary
// stores.
template <class T>
Call matVecOf(const char* name, int w, int h, char form) {
    const int e = int(sizeof(T));
    const bool held = form == 'm' || form == 'v';
    const int outs = form == 'm' ? h : w, inner = form == 'm' ? w : h;
    Call call{name, e, outs, nullptr, w * h, inner};
    call.ordinaryAtSse = call.ordinaryAtAvx2 = (outs * e) % 16 != 0 || (w == h && w >= 3 && w <= 6);
    struct Exports {
        decltype(&qelmMul_mva_32f) mva, tva;
        decltype(&qelmMul_tav_32f) tav;
        decltype(&qelmMul_tava_32f) tava;
    };
    struct Exports64 {
        decltype(&qelmMul_mva_64f) mva, tva;
        decltype(&qelmMul_tav_64f) tav;
        decltype(&qelmMul_tava_64f) tava;
    };
    using X = std::conditional_t<sizeof(T) == 4, Exports, Exports64>;
    X f;
    if constexpr (sizeof(T) == 4) f = {qelmMul_mva_32f, qelmMul_tva_32f, qelmMul_tav_32f, qelmMul_tava_32f};
    else f = {qelmMul_mva_64f, qelmMul_tva_64f, qelmMul_tav_64f, qelmMul_tava_64f};
    call.run = [=](const void* a, const void* b, void* d, int n) {
        if (held)
            return (form == 'm' ? f.mva : f.tva)(c<T>(a), w * e, e, w, h, c<T>(b), inner * e, e, inner, m<T>(d),
                                                 outs * e, e, n);
        if (form == 't') return f.tav(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), e, inner, m<T>(d), outs * e, e, n);
        return f.tava(c<T>(a), w * h * e, w * e, e, w, h, c<T>(b), inner * e, e, inner, m<T>(d), outs * e, e, n);
    };
    return call;
}

// dst_k = A_k B_k (mama) or A_k B (mam, one matrix) of order n, dense.
template <class T>
Call matMat(const char* name, int n, bool arrays) {
    const int e = int(sizeof(T)), o = n * n * e, r = n * e;
    Call call{name, e, n * n, nullptr};
    call.ordinaryAtSse = true, call.ordinaryAtAvx2 = sizeof(T) == 4 && n == 3;
    call.run = [=](const void* a, const void* b, void* d, int count) {
        if constexpr (sizeof(T) == 4) {
            if (arrays) return qelmMul_mama_32f(c<T>(a), o, r, e, n, n, c<T>(b), o, r, e, n, n, m<T>(d), o, r, e, count);
            return qelmMul_mam_32f(c<T>(a), o, r, e, n, n, c<T>(b), r, e, n, n, m<T>(d), o, r, e, count);
        } else {
            if (arrays) return qelmMul_mama_64f(c<T>(a), o, r, e, n, n, c<T>(b), o, r, e, n, n, m<T>(d), o, r, e, count);
            return qelmMul_mam_64f(c<T>(a), o, r, e, n, n, c<T>(b), r, e, n, n, m<T>(d), o, r, e, count);
        }
    };
    return call;
}

// dst_k = A_k op2(B_k): A_k m x k, op2(B_k) k x n, every operand dense;
// form 'a' B an array, 'm' one matrix B, 't' B_k stored n x k and
// transposed. Past the fixed orders: the shape, lanes and packed kernels,
// streamed at AVX2 only.
template <class T>
Call product(const char* name, int mRows, int k, int n, char form) {
    const int e = int(sizeof(T));
    const int bw = form == 't' ? k : n, bh = form == 't' ? n : k;
    Call call{name, e, mRows * n, nullptr, mRows * k, k * n};
    call.ordinaryAtSse = true;
    call.run = [=](const void* a, const void* b, void* d, int count) {
        const int ao = mRows * k * e, ar = k * e, bo = k * n * e, br = bw * e, dobj = mRows * n * e, dr = n * e;
        if constexpr (sizeof(T) == 4) {
            if (form == 'm')
                return qelmMul_mam_32f(c<T>(a), ao, ar, e, k, mRows, c<T>(b), br, e, bw, bh, m<T>(d), dobj, dr, e, count);
            return (form == 't' ? qelmMul_mata_32f : qelmMul_mama_32f)(c<T>(a), ao, ar, e, k, mRows, c<T>(b), bo, br, e,
                                                                       bw, bh, m<T>(d), dobj, dr, e, count);
        } else {
            if (form == 'm')
                return qelmMul_mam_64f(c<T>(a), ao, ar, e, k, mRows, c<T>(b), br, e, bw, bh, m<T>(d), dobj, dr, e, count);
            return (form == 't' ? qelmMul_mata_64f : qelmMul_mama_64f)(c<T>(a), ao, ar, e, k, mRows, c<T>(b), bo, br, e,
                                                                       bw, bh, m<T>(d), dobj, dr, e, count);
        }
    };
    return call;
}

// A product the blocked kernel takes: ordinary stores at both widths
// (bench/stream_bench.md gives why).
template <class T>
Call blocked(const char* name, int mRows, int k, int n, char form) {
    Call call = product<T>(name, mRows, k, n, form);
    call.ordinaryAtAvx2 = true;
    return call;
}

const std::vector<Call>& calls() {
    static const std::vector<Call> all = {
        {"Add_mama_32f 4x4", 4, 16,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_mama_32f(c<float>(a), 64, 16, 4, c<float>(b), 64, 16, 4, m<float>(d), 64, 16, 4, 4, 4, n);
         }},
        {"Add_mama_32f 7 wide, 2 high", 4, 14,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_mama_32f(c<float>(a), 56, 28, 4, c<float>(b), 56, 28, 4, m<float>(d), 56, 28, 4, 7, 2, n);
         }},
        {"Sub_mama_64f 3x3", 8, 9,
         [](const void* a, const void* b, void* d, int n) {
             return qelmSub_mama_64f(c<double>(a), 72, 24, 8, c<double>(b), 72, 24, 8, m<double>(d), 72, 24, 8, 3, 3, n);
         }},
        {"Add_vava_32f length 5", 4, 5,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_vava_32f(c<float>(a), 20, 4, c<float>(b), 20, 4, m<float>(d), 20, 4, 5, n);
         }},
        {"Sub_vava_64f length 2", 8, 2,
         [](const void* a, const void* b, void* d, int n) {
             return qelmSub_vava_64f(c<double>(a), 16, 8, c<double>(b), 16, 8, m<double>(d), 16, 8, 2, n);
         }},
        {"Add_vac_32f length 4", 4, 4,
         [](const void* a, const void*, void* d, int n) {
             return qelmAdd_vac_32f(c<float>(a), 16, 4, 0.375f, m<float>(d), 16, 4, 4, n);
         }},
        {"Mul_vac_32f length 4", 4, 4,
         [](const void* a, const void*, void* d, int n) {
             return qelmMul_vac_32f(c<float>(a), 16, 4, -1.0f / 3.0f, m<float>(d), 16, 4, 4, n);
         }},
        {"Mul_vac_64f length 7", 8, 7,
         [](const void* a, const void*, void* d, int n) {
             return qelmMul_vac_64f(c<double>(a), 56, 8, 0.1, m<double>(d), 56, 8, 7, n);
         }},
        {"Mul_mac_64f 3x3", 8, 9,
         [](const void* a, const void*, void* d, int n) {
             return qelmMul_mac_64f(c<double>(a), 72, 24, 8, 1e-3, m<double>(d), 72, 24, 8, 3, 3, n);
         }},
        {"Saxpy_vava_32f length 4", 4, 4,
         [](const void* a, const void* b, void* d, int n) {
             return qelmSaxpy_vava_32f(c<float>(a), 16, 4, 0.7f, c<float>(b), 16, 4, m<float>(d), 16, 4, 4, n);
         }},
        {"LComb_vava_64f length 3", 8, 3,
         [](const void* a, const void* b, void* d, int n) {
             return qelmLComb_vava_64f(c<double>(a), 24, 8, 1.5, c<double>(b), 24, 8, -0.3, m<double>(d), 24, 8, 3, n);
         }},
        {"Transpose_ma_32f 4x4", 4, 16,
         [](const void* a, const void*, void* d, int n) {
             return qelmTranspose_ma_32f(c<float>(a), 64, 16, 4, 4, 4, m<float>(d), 64, 16, 4, n);
         }},
        {"Mul_mava_32f 4x4", 4, 4,
         [](const void* a, const void* b, void* d, int n) {
             return qelmMul_mava_32f(c<float>(a), 64, 16, 4, 4, 4, c<float>(b), 16, 4, 4, m<float>(d), 16, 4, n);
         },
         16, 0, true},
        {"Mul_mava_64f 3x3", 8, 3,
         [](const void* a, const void* b, void* d, int n) {
             return qelmMul_mava_64f(c<double>(a), 72, 24, 8, 3, 3, c<double>(b), 24, 8, 3, m<double>(d), 24, 8, n);
         },
         9, 0, true},
        // the fixed orders' tree kernels (at the SSE width where the destination streams), the lanes
        // kernels' packed steps and register transposes, a vector for all objects
        matVec<float>("Mul_mava_32f 3x3", 3, 3, true),
        matVec<double>("Mul_mava_64f 4x4", 4, 4, true),
        matVec<double>("Mul_mava_64f 6x6", 6, 6, true),
        matVec<float>("Mul_mava_32f 2x2", 2, 2, true),
        matVec<float>("Mul_mava_32f 3 rows of 2", 2, 3, true),
        matVec<float>("Mul_mava_32f 2 rows of 3", 3, 2, true),
        matVec<float>("Mul_mava_32f 3 rows of 4", 4, 3, true),
        matVec<float>("Mul_mava_32f 5 rows of 3", 3, 5, true),
        matVec<float>("Mul_mava_32f 7 rows of 5", 5, 7, true),
        matVec<double>("Mul_mava_64f 2x2", 2, 2, true),
        matVec<double>("Mul_mava_64f 3 rows of 4", 4, 3, true),
        matVec<double>("Mul_mava_64f 5 rows of 2", 2, 5, true),
        matVec<float>("Mul_mav_32f 4x4", 4, 4, false),
        matVec<float>("Mul_mav_32f 3 rows of 2", 2, 3, false),
        matVec<double>("Mul_mav_64f 3 rows of 4", 4, 3, false),
        // one matrix held for every vector (its columns side by side, 32f inner size 8 by each
        // vector's alignment, 64f two outputs two vectors a register), transposed matrix arrays
        // (each stored row along the outputs)
        matVecOf<float>("Mul_mva_32f 4 rows of 3", 3, 4, 'm'),
        matVecOf<float>("Mul_mva_32f 8x8", 8, 8, 'm'),
        matVecOf<float>("Mul_mva_32f 3 rows of 5", 5, 3, 'm'),
        matVecOf<double>("Mul_mva_64f 2x2", 2, 2, 'm'),
        matVecOf<double>("Mul_mva_64f 6 rows of 4", 4, 6, 'm'),
        matVecOf<double>("Mul_mva_64f 4x4", 4, 4, 'm'),
        matVecOf<float>("Mul_tva_32f 5 rows of 4", 4, 5, 'v'),
        matVecOf<double>("Mul_tva_64f 2 rows of 3", 3, 2, 'v'),
        matVecOf<float>("Mul_tav_32f 3 rows of 8", 8, 3, 't'),
        matVecOf<double>("Mul_tav_64f 5 rows of 2", 2, 5, 't'),
        matVecOf<float>("Mul_tava_32f 6 rows of 4", 4, 6, 'a'),
        matVecOf<float>("Mul_tava_32f 4 rows of 3", 3, 4, 'a'),
        matVecOf<double>("Mul_tava_64f 3 rows of 4", 4, 3, 'a'),
        matVecOf<double>("Mul_tava_64f 2 rows of 6", 6, 2, 'a'),
        // the fixed orders of the matrix products
        matMat<float>("Mul_mama_32f 3x3", 3, true),
        matMat<float>("Mul_mama_32f 4x4", 4, true),
        matMat<float>("Mul_mama_32f 5x5", 5, true),
        matMat<float>("Mul_mama_32f 6x6", 6, true),
        matMat<double>("Mul_mama_64f 3x3", 3, true),
        matMat<double>("Mul_mama_64f 4x4", 4, true),
        matMat<double>("Mul_mama_64f 6x6", 6, true),
        matMat<float>("Mul_mam_32f 4x4", 4, false),
        matMat<double>("Mul_mam_64f 5x5", 5, false),
        // the shape kernels (rows of the product laid out whole, a loop over the rows, rows of
        // op2(B) gathered, 64f rows of two in pairs), the lanes kernels, the packed results
        product<float>("Mul_mama_32f 3x4 by 4x5", 3, 4, 5, 'a'),
        product<double>("Mul_mama_64f 5x3 by 3x2", 5, 3, 2, 'a'),
        product<float>("Mul_mata_32f 3x4 by 4x5", 3, 4, 5, 't'),
        product<double>("Mul_mata_64f 4x3 by 3x2", 4, 3, 2, 't'),
        product<double>("Mul_mama_64f 7x7", 7, 7, 7, 'a'),
        product<float>("Mul_mama_32f 2x3 by 3x2", 2, 3, 2, 'a'),
        product<float>("Mul_mama_32f 6x6 by 6x2", 6, 6, 2, 'a'),
        [] {  // a lanes result of 36 bytes keeps ordinary stores at both widths
            Call call = product<float>("Mul_mama_32f 3x2 by 2x3", 3, 2, 3, 'a');
            call.ordinaryAtAvx2 = true;
            return call;
        }(),
        [] {  // a packed result of 24 bytes keeps ordinary stores at both widths
            Call call = product<float>("Mul_mam_32f 2x3 by 3x3", 2, 3, 3, 'm');
            call.ordinaryAtAvx2 = true;
            return call;
        }(),
        product<float>("Mul_mata_32f 4x4 by 4x3", 4, 4, 3, 't'),
        product<double>("Mul_mata_64f 6x3 by 3x3", 6, 3, 3, 't'),
        // past the shape kernels (inner size or columns above 8): the blocked kernel keeps
        // ordinary stores at both widths
        blocked<float>("Mul_mama_32f 7x4 by 4x13", 7, 4, 13, 'a'),
        blocked<double>("Mul_mata_64f 5x10 by 10x3", 5, 10, 3, 't'),
        // A matrix array with one matrix: the matrix repeated over a dense run.
        {"Add_mam_32f 3x3", 4, 9,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_mam_32f(c<float>(a), 36, 12, 4, c<float>(b), 12, 4, m<float>(d), 36, 12, 4, 3, 3, n);
         }},
        {"Add_mat_32f 4x4", 4, 16,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_mat_32f(c<float>(a), 64, 16, 4, c<float>(b), 16, 4, m<float>(d), 64, 16, 4, 4, 4, n);
         }},
        {"Add_mam_64f 7 wide, 2 high", 8, 14,
         [](const void* a, const void* b, void* d, int n) {
             return qelmAdd_mam_64f(c<double>(a), 112, 56, 8, c<double>(b), 56, 8, m<double>(d), 112, 56, 8, 7, 2, n);
         }},
        {"Sub_mma_64f 5x5", 8, 25,
         [](const void* a, const void* b, void* d, int n) {
             return qelmSub_mma_64f(c<double>(b), 40, 8, c<double>(a), 200, 40, 8, m<double>(d), 200, 40, 8, 5, 5, n);
         }},
        {"Sub_tma_32f 6x6", 4, 36,
         [](const void* a, const void* b, void* d, int n) {
             return qelmSub_tma_32f(c<float>(b), 24, 4, c<float>(a), 144, 24, 4, m<float>(d), 144, 24, 4, 6, 6, n);
         }},
    };
    return all;
}

constexpr unsigned char kGuard = 0xA7;
constexpr std::size_t kLead = 128;

// One operand: `bytes` usable bytes `offset` bytes past a 64-byte boundary,
// guard bytes before and after.
struct Buffer {
    Buffer(std::size_t bytes, std::size_t offset) : raw(bytes + 2 * kLead + 128, kGuard) {
        const auto at = reinterpret_cast<std::uintptr_t>(raw.data()) + kLead;
        begin = kLead + (64 - at % 64) % 64 + offset;
    }
    void* data() { return raw.data() + begin; }
    std::vector<unsigned char> raw;
    std::size_t begin;
};

// Values of graded magnitudes and signs, scaled by powers of two, from one
// pool drawn once.
void fill(Buffer& b, int e, std::size_t count, unsigned seed) {
    static const std::vector<double> pool = [] {
        std::mt19937 g(5);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::uniform_int_distribution<int> p(-20, 20);
        std::vector<double> v(4093);
        for (double& x : v) x = std::ldexp(u(g), p(g));
        // NaNs of several payloads and both signs: where two meet, the one
        // that comes through must not depend on the stores
        for (std::size_t i = 0; i < v.size(); i += 89)
            v[i] = std::bit_cast<double>(0x7FF8000000000000ull | std::uint64_t(i % 2) << 63 | std::uint64_t(i) << 32);
        return v;
    }();
    for (std::size_t i = 0; i < count; ++i) {
        const double v = pool[(i * 7 + seed * 131) % pool.size()];
        if (e == 4) m<float>(b.data())[i] = static_cast<float>(v);
        else m<double>(b.data())[i] = v;
    }
}

struct Layout {
    std::size_t dst, src;  // bytes past a 64-byte boundary
    const char* what;
};

// The destination's bytes (and its guards) after one call: cache 0 never
// streams, 1024 bytes streams every slice above the smallest size.
struct Outcome {
    std::vector<unsigned char> bytes;
    int queries;
};
Outcome runOnce(const Call& call, int count, const Layout& l, std::int32_t cache, bool inPlace) {
    const std::size_t n = std::size_t(count) * std::size_t(call.elems), bytes = n * std::size_t(call.e);
    const std::size_t nA = std::size_t(count) * std::size_t(call.aElems ? call.aElems : call.elems);
    const std::size_t nB = std::size_t(count) * std::size_t(call.bElems ? call.bElems : call.elems);
    Buffer a(nA * std::size_t(call.e), l.src), b(nB * std::size_t(call.e), l.src == 0 ? 8 : 0), d(bytes, l.dst);
    fill(a, call.e, nA, 1), fill(b, call.e, nB, 2);
    qt::core::ScopedLastCacheSize scripted(cache);
    qel::forgetLastCacheSize();  // the library keeps the size it was told
    qt::core::resetCounts();
    void* dst = inPlace ? a.data() : d.data();
    EXPECT_EQ(call.run(a.data(), b.data(), dst, count), qelOk);
    qel::forgetLastCacheSize();
    const Buffer& out = inPlace ? a : d;
    const auto from = out.raw.begin() + std::ptrdiff_t(out.begin - kLead);
    return {std::vector<unsigned char>(from, from + std::ptrdiff_t(bytes + 2 * kLead)), qt::core::lastCacheQueries()};
}

// Through every call: odd counts, bases on and off lines (a run whose
// destination is off a 16-byte boundary streams its whole lines all the
// same), one thread and four, both register widths.
void bitsEqualOrdinaryStores(bool avx2) {
    const Layout layouts[] = {
        {0, 0, "all on lines"},
        {16, 4, "destination 16 bytes past a line, sources off"},
        {24, 0, "destination off 16 bytes"},
        {48, 8, "destination 48 bytes past a line"},
    };
    for (const Call& call : calls()) {
        for (int threads : {1, 4}) {
            qt::core::ScopedThreads team(threads);
            // About 72 and 100 KB: every slice of four above the largest size that never streams.
            const int object = call.elems * call.e;
            for (int count : {73728 / object | 1, 102400 / object | 1}) {
                for (const Layout& l : layouts) {
                    if (call.e == 8 && (l.dst % 8 != 0 || l.src % 8 != 0)) continue;  // doubles on their own boundary
                    SCOPED_TRACE(std::string(call.name) + ", " + std::to_string(threads) + " threads, " +
                                 std::to_string(count) + " objects, " + l.what);
                    const Outcome ordinary = runOnce(call, count, l, 0, false);
                    const Outcome streamed = runOnce(call, count, l, 1024, false);
                    EXPECT_TRUE(ordinary.bytes == streamed.bytes);
                    // The 4x4 blocks of the transposition stream only from 16-byte boundaries.
                    const bool transpose = std::string(call.name).rfind("Transpose", 0) == 0;
                    if (transpose && (l.dst % 16 != 0 || l.src % 16 != 0)) EXPECT_EQ(streamed.queries, 0);
                    else if (avx2 ? call.ordinaryAtAvx2 : call.ordinaryAtSse) EXPECT_EQ(streamed.queries, 0);
                    else EXPECT_GE(streamed.queries, 1);
                }
            }
        }
    }
}

TEST(StreamingStores, BitsEqualOrdinaryStoresAndNothingOutside) {
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            bitsEqualOrdinaryStores(w.avx2);
        });
}

// A destination equal to its first source is never streamed (the share is
// not even asked) and gets the in-place results; small destinations never
// ask either.
TEST(StreamingStores, InPlaceAndSmallDestinationsKeepOrdinaryStores) {
    const Layout on{0, 0, "on lines"};
    for (const Call& call : calls()) {
        if (std::string(call.name).rfind("Transpose", 0) == 0) continue;  // no in-place transposition
        for (int threads : {1, 4}) {
            qt::core::ScopedThreads team(threads);
            SCOPED_TRACE(std::string(call.name) + ", " + std::to_string(threads) + " threads");
            if (call.aElems == 0) {  // a product's vectors are not its matrices' size
                const Outcome ordinary = runOnce(call, 3001, on, 0, true);
                const Outcome inPlace = runOnce(call, 3001, on, 1024, true);
                EXPECT_TRUE(ordinary.bytes == inPlace.bytes);
                EXPECT_EQ(inPlace.queries, 0);
            }
            const int small = 16384 / (call.elems * call.e);  // exactly the size that never streams
            EXPECT_EQ(runOnce(call, small, on, 1024, false).queries, 0);
        }
    }
}

// General shapes of 32-bit transpositions stream where the array rule says
// so (moved bytes against the largest cache, asked once): into a dense
// destination as gathered registers, otherwise through the band kernels.
// Both give the cached stores' bytes and touch nothing outside.
TEST(StreamingStores, TransposeGeneralShapesByTheArrayRule) {
    const struct {
        int height, width, srcRow, dstRow, dstObj;
        const char* what;
    } shapes[] = {
        {3, 4, 16, 12, 48, "3 x 4, dense"},
        {2, 2, 8, 8, 16, "2 x 2, dense"},
        {7, 5, 24, 28, 140, "7 x 5, source rows 24 bytes apart, dense"},
        {1, 9, 36, 4, 36, "one row of 9, dense"},
        {3, 4, 16, 16, 64, "3 x 4 into rows of 16 bytes: not dense, band kernels"},
    };
    for (const auto& sh : shapes) {
        const int srcObj = sh.height * sh.srcRow;
        const int count = 50000 / (sh.width * sh.height) | 1;  // more than 131072 bytes moved
        for (std::size_t offset : {std::size_t(0), std::size_t(4), std::size_t(24)}) {
            SCOPED_TRACE(std::string(sh.what) + ", destination " + std::to_string(offset) + " bytes past a line");
            const std::size_t bytes = std::size_t(count) * std::size_t(sh.dstObj);
            auto once = [&](std::int32_t cache) {
                Buffer a(std::size_t(count) * std::size_t(srcObj), 0), d(bytes, offset);
                fill(a, 4, std::size_t(count) * std::size_t(srcObj) / 4, 3);
                qt::core::ScopedCacheSize scripted(cache);
                qt::core::resetCounts();
                EXPECT_EQ(qelmTranspose_ma_32f(c<float>(a.data()), srcObj, sh.srcRow, 4, sh.width, sh.height,
                                               m<float>(d.data()), sh.dstObj, sh.dstRow, 4, count),
                          qelOk);
                EXPECT_EQ(qt::core::cacheQueries(), 1);
                // The destination and its guards on either side.
                const auto from = d.raw.begin() + std::ptrdiff_t(d.begin - kLead);
                return std::vector<unsigned char>(from, from + std::ptrdiff_t(bytes + 2 * kLead));
            };
            EXPECT_TRUE(once(0) == once(1024));
        }
    }
}

// Strided copies run on the calling thread whatever the team, and a dense
// block apart from the source streams its whole lines past the cache share
// (never below 1 MiB, the share not even asked). Each case runs in one arena holding both operands, against a
// plain element-order copy of the same arena: every byte of the arena must
// agree, so overlapping operands keep what the element order gives and no
// byte outside the destination's elements is written.
struct CopyCase {
    int e, width, height;  // height 0: a vector array of width elements
    int srcObj, srcRow, dstObj, dstRow, count;
    std::size_t srcAt, dstAt;  // bytes into the arena (a line boundary)
    std::int32_t cache;
    int threads;
    bool asks;  // the cache is asked
    const char* what;
};

void copyAsTheElementOrder(const CopyCase& k, const qt::Width& w) {
    const bool vec = k.height == 0;
    const int h = vec ? 1 : k.height;
    auto span = [&](int obj, int row) {
        return std::size_t(k.count - 1) * std::size_t(obj) + std::size_t(h - 1) * std::size_t(row) +
               std::size_t(k.width * k.e);
    };
    const std::size_t size = std::max(k.srcAt + span(k.srcObj, k.srcRow), k.dstAt + span(k.dstObj, k.dstRow)) + 256;
    Buffer arena(size, 0);
    fill(arena, 4, size / 4, 9);
    std::vector<unsigned char> expected(arena.raw);
    unsigned char* at = expected.data() + arena.begin;
    for (int o = 0; o < k.count; ++o)  // element order, one word at a time
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < k.width; ++col)
                std::memmove(at + k.dstAt + std::size_t(o) * std::size_t(k.dstObj) + std::size_t(r * k.dstRow + col * k.e),
                             at + k.srcAt + std::size_t(o) * std::size_t(k.srcObj) + std::size_t(r * k.srcRow + col * k.e),
                             std::size_t(k.e));
    qt::core::ScopedThreads team(k.threads);
    qt::core::ScopedLastCacheSize scripted(k.cache);
    qel::forgetLastCacheSize();
    qt::core::resetCounts();
    char* base = static_cast<char*>(arena.data());
    const void* src = base + k.srcAt;
    void* dst = base + k.dstAt;
    QelResult st = qelOk;
    qt::atWidth(w, [&] {
        if (k.e == 4)
            st = vec ? qelmCopy_va_32f_SS(c<float>(src), k.srcObj, 4, m<float>(dst), k.dstObj, 4, k.width, k.count)
                     : qelmCopy_ma_32f_SS(c<float>(src), k.srcObj, k.srcRow, 4, m<float>(dst), k.dstObj, k.dstRow, 4,
                                          k.width, h, k.count);
        else
            st = vec ? qelmCopy_va_64f_SS(c<double>(src), k.srcObj, 8, m<double>(dst), k.dstObj, 8, k.width, k.count)
                     : qelmCopy_ma_64f_SS(c<double>(src), k.srcObj, k.srcRow, 8, m<double>(dst), k.dstObj, k.dstRow, 8,
                                          k.width, h, k.count);
    });
    EXPECT_EQ(st, qelOk);
    EXPECT_EQ(qt::core::lastCacheQueries() > 0, k.asks);
    qel::forgetLastCacheSize();
    EXPECT_TRUE(arena.raw == expected);
}

TEST(StreamingStores, StridedCopiesStreamAsTheElementOrder) {
    constexpr int kMiB = 1 << 20;
    const CopyCase cases[] = {
        {4, 4, 4, 64, 16, 64, 16, 2 * kMiB / 64, 0, 4 * kMiB, 2 * kMiB, 1, true, "4x4 at the share"},
        {4, 4, 4, 64, 16, 64, 16, 2 * kMiB / 64 + 1, 0, 4 * kMiB, 2 * kMiB, 1, true, "4x4 one object past"},
        {4, 4, 4, 64, 16, 64, 16, 4 * kMiB / 64, 0, 5 * kMiB, 4 * kMiB, 4, true, "4 slices at the share"},
        {4, 4, 4, 64, 16, 64, 16, 4 * kMiB / 64 + 7, 0, 5 * kMiB, 4 * kMiB, 4, true, "4 slices past, uneven"},
        {4, 4, 4, 64, 16, 64, 16, 4 * kMiB / 64 + 7, 8, 5 * kMiB + 4, 1024, 4, true, "destination 4 past a line"},
        {8, 3, 3, 72, 24, 72, 24, 5 * kMiB / 72, 0, 6 * kMiB + 40, 1024, 4, true, "64f 3x3, 40 past a line"},
        {8, 5, 0, 40, 0, 40, 0, 3 * kMiB / 40, 16, 4 * kMiB + 8, 1024, 1, true, "64f vectors of 5, one thread"},
        {4, 3, 0, 12, 0, 12, 0, 5 * kMiB / 12, 0, 6 * kMiB + 60, 1024, 4, true, "32f vectors of 3, 60 past"},
        {4, 4, 4, 64, 16, 64, 16, kMiB / 64 - 1, 0, 2 * kMiB, 1024, 1, false, "below 1 MiB: never asked"},
        {4, 3, 3, 48, 16, 36, 12, kMiB / 36 * 3, 0, 4 * kMiB, 1024, 4, false, "rows of 16 bytes into dense"},
        {4, 4, 4, 64, 16, 64, 16, 4 * kMiB / 64 + 7, 0, 5 * kMiB, 9 * kMiB, 4, true, "both within the cache"},
        {4, 4, 4, 64, 16, 32, 16, kMiB / 32 * 3, 0, 4 * kMiB, 1024, 4, false, "destination objects overlap"},
        {4, 4, 4, 64, 16, 64, 16, kMiB / 64 * 3, 0, 64, 1024, 4, false, "destination over the source"},
        {4, 4, 4, 64, 16, 64, 16, kMiB / 64 * 3, 64, 0, 1024, 4, false, "source over the destination"},
    };
    for (const qt::Width& w : qt::kWidths)
        for (const CopyCase& k : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + k.what + ", " + std::to_string(k.threads) + " threads");
            copyAsTheElementOrder(k, w);
        }
}

// The share question at its edges: nothing asked up to the smallest size,
// the size asked once and kept, past the whole cache streams at any team
// size, and within it the destination must pass its thread's share of the
// team actually running.
TEST(StreamingStores, CacheShareAtItsEdges) {
    const std::size_t never = qel::kStreamAbove;
    const struct {
        std::int32_t cache;
        std::size_t bytes;
        bool streams;
        int queries;
    } cases[] = {
        {1 << 20, never, false, 0},
        {1 << 20, never + 1, false, 1},
        {1 << 20, 1 << 20, false, 1},
        {1 << 20, (1 << 20) + 1, true, 1},
        {1024, never + 1, true, 1},  // a cache below the smallest size
        {0, std::size_t(1) << 40, false, 1},
        {-8, std::size_t(1) << 40, false, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("cache " + std::to_string(k.cache) + ", " + std::to_string(k.bytes) + " bytes");
        qt::core::ScopedLastCacheSize scripted(k.cache);
        qel::forgetLastCacheSize();
        qt::core::resetCounts();
        EXPECT_EQ(qel::pastCacheShare(k.bytes), k.streams);
        EXPECT_EQ(qel::pastCacheShare(k.bytes), k.streams);
        EXPECT_EQ(qt::core::lastCacheQueries(), k.queries);
    }
    // Each thread of a team against the cache over the team's size.
    {
        const std::int32_t cache = 1 << 22;
        qt::core::ScopedLastCacheSize scripted(cache);
        qt::core::ScopedThreads team(4);
        qel::forgetLastCacheSize();
        std::atomic<int> wrong{0}, teams{0};
        auto slice = [&](int, int) {
            const int n = qel::regionThreads();
            const std::size_t share = std::size_t(cache) / std::size_t(n);
            teams += n > 1;
            if (qel::pastCacheShare(share) || !qel::pastCacheShare(share + 1)) ++wrong;
        };
        EXPECT_EQ(qel::parallelSplit(4, slice), qelOk);
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(teams, 0);
    }
    qel::forgetLastCacheSize();
}

}  // namespace
