// Traces, Frobenius norms and determinants through the exports: every form
// and type against references that follow each result's order of operations,
// check precedence, limits, page ends, the parallel split and a scratch
// allocation that fails.
#include <gtest/gtest.h>
#include <omp.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "reduce_reference.h"
#include "scripted_core.h"

// The scratch allocator of the OpenMP runtime, answered here so that a test
// can make it fail; otherwise the runtime's own one serves.
#if defined(KMP_VERSION_MAJOR)
#define QT_CAN_FAIL_SCRATCH 1
namespace {
bool g_failScratch = false;
int g_scratchCalls = 0;
}  // namespace
extern "C" __attribute__((visibility("default"))) void* kmp_malloc(size_t n) {
    ++g_scratchCalls;
    if (g_failScratch) return nullptr;
    static auto real = reinterpret_cast<void* (*)(size_t)>(dlsym(RTLD_NEXT, "kmp_malloc"));
    return real(n);
}
#endif

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

enum class Op { Trace, Frob, Det };

struct Export {
    std::string name;
    Op op;
    int bytes;
    Form form;
    bool single;
    std::function<QelResult(const Desc&, int w, int h, void* buf, void* dst, int n)> call;
};

#define SZ_Trace(T, w, h) w
#define SZ_Frob(T, w, h) w, h
#define SZ_Det(T, w, h) w, static_cast<T*>(buf)
#define ONE(op, name, T, tn, grp, sfx, F, single, ...)                                                    \
    Export{#name "_" #grp "_" #tn #sfx, Op::op, sizeof(T), Form::F, single,                                \
           [](const Desc& s, int w, int h, void* buf, void* dst, int n) {                                 \
               (void)h, (void)buf, (void)n;                                                               \
               return qelm##name##_##grp##_##tn##sfx(__VA_ARGS__);                                        \
           }}
#define TYPE(op, name, T, tn)                                                                              \
    ONE(op, name, T, tn, m, , S, true, QT_ARG_MAT_S(const T, s), SZ_##op(T, w, h), static_cast<T*>(dst)),  \
        ONE(op, name, T, tn, m, _P, P, true, QT_ARG_MAT_P(const T, s), SZ_##op(T, w, h), static_cast<T*>(dst)), \
        ONE(op, name, T, tn, ma, , S, false, QT_ARG_MARR_S(const T, s), SZ_##op(T, w, h),                  \
            static_cast<T*>(dst), n),                                                                      \
        ONE(op, name, T, tn, ma, _L, L, false, QT_ARG_MARR_L(const T, s), SZ_##op(T, w, h),                \
            static_cast<T*>(dst), n),                                                                      \
        ONE(op, name, T, tn, ma, _P, P, false, QT_ARG_MARR_P(const T, s), SZ_##op(T, w, h), static_cast<T*>(dst), n)
#define OPS(op, name) TYPE(op, name, float, 32f), TYPE(op, name, double, 64f)

const std::vector<Export>& exports() {
    static const std::vector<Export> all = {OPS(Trace, Trace), OPS(Frob, FrobNorm), OPS(Det, Det)};
    return all;
}
std::vector<Export> exportsOf(Op op) {
    std::vector<Export> v;
    for (const auto& x : exports())
        if (x.op == op) v.push_back(x);
    return v;
}

bool generalStride(const Export& x, const Desc& d) { return x.form != Form::P && d.elem != x.bytes; }

template <class T>
std::vector<T> buffer(int order) {
    return std::vector<T>(static_cast<std::size_t>(order) * order + order + 1, T(-77));
}

// Runs an export over an operand, one scalar per matrix.
template <class T>
std::vector<T> run(const Export& x, Operand<T>& o, int w, int h, QelResult expect = qelOk) {
    std::vector<T> out(o.count + 1, T(-555));
    auto buf = buffer<T>(w);
    EXPECT_EQ(x.call(qt::desc(o), w, h, buf.data(), out.data(), o.count), expect) << x.name;
    EXPECT_EQ(qt::bits(out[o.count]), qt::bits(T(-555))) << x.name << ": wrote past the results";
    EXPECT_TRUE(o.guardsIntact()) << x.name;
    out.pop_back();
    return out;
}

std::vector<Gaps> layouts() {
    Gaps plain = qt::dense();
    Gaps wide;  // element gaps: the general-stride kernels
    wide.elem = 1;
    wide.row = 2;
    wide.obj = 3;
    wide.shift = 1;
    wide.misalign = 1;
    Gaps rows;  // rows padded, unit element stride
    rows.row = 3;
    rows.obj = 1;
    rows.shift = 2;
    rows.misalign = 3;
    return {plain, wide, rows};
}

// Values of very different magnitude, so that sums in another order round
// differently.
template <class T>
void fillSpread(Operand<T>& o, unsigned seed) {
    o.fill([seed](int k, int r, int c) {
        const unsigned v = (seed * 2654435761u) ^ (k * 40503u + r * 977u + c * 131u);
        const int e = static_cast<int>(v % 23) - 11;
        const T m = T(1) + T(static_cast<int>((v >> 8) % 1000)) / T(1024);
        return ((v >> 20) & 1 ? -m : m) * std::ldexp(T(1), e);
    });
}

// ---- trace -----------------------------------------------------------------

template <class T>
void traceCase(const Export& x, int order, int count, const Gaps& g) {
    Operand<T> o(x.form, x.single ? 1 : count, order, order, g);
    fillSpread(o, order * 7 + count);
    const auto got = run(x, o, order, order);
    const bool gs = generalStride(x, qt::desc(o));
    for (int k = 0; k < o.count; ++k) {
        const T want = qt::ref::trace<T>([&](int i, int j) { return o.at(k, i, j); }, order, gs);
        ASSERT_EQ(qt::bits(got[k]), qt::bits(want)) << x.name << " order " << order << " k " << k;
    }
}

TEST(Trace, EveryFormAndOrderBitForBit) {
    for (const auto& x : exportsOf(Op::Trace))
        for (int order : {1, 2, 3, 4, 5, 6, 7, 8, 13})
            for (const Gaps& g : layouts()) {
                if (x.bytes == 4)
                    traceCase<float>(x, order, 5, g);
                else
                    traceCase<double>(x, order, 5, g);
            }
}

// (2^24 + 1) - 2^24 is 0 in the contiguous order, 1 in the general-stride one.
TEST(Trace, SummationOrderOfTheKernels) {
    for (const auto& x : exportsOf(Op::Trace)) {
        if (x.bytes != 4) continue;
        for (const Gaps& g : layouts()) {
            Operand<float> o(x.form, 1, 3, 3, g);
            o.fill([](int, int r, int c) { return r != c ? 5.0f : r == 0 ? 16777216.0f : r == 1 ? 1.0f : -16777216.0f; });
            const float want = generalStride(x, qt::desc(o)) ? 1.0f : 0.0f;
            EXPECT_EQ(run(x, o, 3, 3)[0], want) << x.name;
        }
    }
    // A sum from +0.0 turns a negative zero into +0.0; the unrolled sums do not.
    for (const auto& x : exportsOf(Op::Trace)) {
        if (x.bytes != 8) continue;
        for (int order : {1, 3}) {
            Operand<double> o(x.form, 1, order, order, qt::dense());
            o.fill([](int, int, int) { return -0.0; });
            EXPECT_EQ(qt::bits(run(x, o, order, order)[0]), qt::bits(order == 1 ? 0.0 : -0.0)) << x.name;
        }
    }
}

// ---- Frobenius norm ---------------------------------------------------------

template <class T>
void frobCase(const Export& x, int w, int h, int count, const Gaps& g) {
    Operand<T> o(x.form, x.single ? 1 : count, h, w, g);
    fillSpread(o, w * 31 + h);
    const auto got = run(x, o, w, h);
    for (int k = 0; k < o.count; ++k) {
        long double s = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) s += static_cast<long double>(o.at(k, r, c)) * o.at(k, r, c);
        const long double want = std::sqrt(s);
        // each square and sum rounds once: at most n+1 roundings of the sum
        const long double tol = want * (w * h + 2) * std::numeric_limits<T>::epsilon();
        ASSERT_NEAR(static_cast<long double>(got[k]), want, tol) << x.name << " " << w << "x" << h << " k " << k;
    }
}

TEST(FrobNorm, EveryFormAndSizeWithinRounding) {
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8},
                                                    {3, 5}, {4, 2}, {5, 3}, {6, 7}, {9, 9}, {17, 1}, {1, 19}, {12, 3}};
    for (const auto& x : exportsOf(Op::Frob))
        for (auto [w, h] : sizes)
            for (const Gaps& g : layouts())
                for (int count : {1, 6}) {
                    if (x.bytes == 4)
                        frobCase<float>(x, w, h, count, g);
                    else
                        frobCase<double>(x, w, h, count, g);
                }
}

// Groupings written out for the kernels where the last bits are given.
template <class T>
T sq(T v) {
    return v * v;
}

TEST(FrobNorm, GroupingsOfTheKernels) {
    // Squares near 2^24 beside small ones: sums in another order round
    // differently. The first of a few seeds that tells the groupings apart.
    for (unsigned seed = 1; seed < 200; ++seed) {
        auto cell = [seed](int r, int c) {
            const unsigned v = (seed * 2654435761u) ^ (r * 7919u + c * 104729u);
            return v % 3 == 0 ? 4096.0f + float(v % 5) : float(v % 7 + 1) * 0.5f;
        };
        auto s = [&](int r, int c) { return sq(cell(r, c)); };
        auto col = [&](int j) { return (s(0, j) + s(1, j)) + s(2, j); };
        const float columns = std::sqrt((col(0) + col(1)) + col(2));
        const float grouped = std::sqrt((((s(0, 0) + s(0, 1)) + s(2, 2)) + (s(0, 2) + s(1, 0))) +
                                        ((s(1, 1) + s(1, 2)) + (s(2, 0) + s(2, 1))));
        float pairs = 0, seq = 0;
        for (int e = 0; e + 1 < 9; e += 2) pairs = pairs + (s(e / 3, e % 3) + s((e + 1) / 3, (e + 1) % 3));
        pairs = std::sqrt(pairs + s(2, 2));
        for (int e = 0; e < 9; ++e) seq = seq + s(e / 3, e % 3);
        seq = std::sqrt(seq);
        if (qt::bits(columns) == qt::bits(grouped) || qt::bits(pairs) == qt::bits(seq)) continue;

        // single matrix, 32f, order 3: column sums
        Operand<float> one(Form::S, 1, 3, 3, qt::dense());
        one.fill([&](int, int r, int c) { return cell(r, c); });
        float got = 0;
        ASSERT_EQ(qelmFrobNorm_m_32f(one.base, one.rowStride, one.elemStride, 3, 3, &got), qelOk);
        EXPECT_EQ(qt::bits(got), qt::bits(columns));
        // strided array of five equal 3x3 matrices: four in a group, one after
        Operand<float> five(Form::S, 5, 3, 3, qt::dense());
        five.fill([&](int, int r, int c) { return cell(r, c); });
        std::vector<float> out(5);
        ASSERT_EQ(qelmFrobNorm_ma_32f(five.base, five.objStride, five.rowStride, five.elemStride, 3, 3, out.data(), 5),
                  qelOk);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(qt::bits(out[k]), qt::bits(grouped)) << k;
        EXPECT_EQ(qt::bits(out[4]), qt::bits(columns));
        // element pointers: pairs first, except 3x3 arrays (sequential)
        Operand<float> p(Form::P, 2, 3, 3, Gaps{});
        p.fill([&](int, int r, int c) { return cell(r, c); });
        ASSERT_EQ(qelmFrobNorm_m_32f_P(p.cpp(), p.shift, 3, 3, &got), qelOk);
        EXPECT_EQ(qt::bits(got), qt::bits(pairs));
        ASSERT_EQ(qelmFrobNorm_ma_32f_P(p.cpp(), p.shift, p.objStride, 3, 3, out.data(), 2), qelOk);
        EXPECT_EQ(qt::bits(out[0]), qt::bits(seq));
        return;
    }
    FAIL() << "no data told the groupings apart";
}

// Strided arrays with element strides e: the fixed groupings of orders 3 to
// 6 give each matrix what a call for that matrix alone gives it, except
// where the grouping depends on the position (32f orders 3 and 4 in groups
// of four, 64f order 3 in pairs): there the written-out groupings hold.
template <class T>
void arrayMatchesAlone(int n) {
    const int count = 11;
    Gaps g = qt::dense();
    g.row = 1;
    Operand<T> o(Form::S, count, n, n, g);
    fillSpread(o, 17 * n);
    std::vector<T> all(count);
    auto call = [&](const T* base, T* out, int cnt) {
        if constexpr (sizeof(T) == 4) return qelmFrobNorm_ma_32f(base, o.objStride, o.rowStride, 4, n, n, out, cnt);
        else return qelmFrobNorm_ma_64f(base, o.objStride, o.rowStride, 8, n, n, out, cnt);
    };
    ASSERT_EQ(call(o.base, all.data(), count), qelOk);
    for (int k = 0; k < count; ++k) {
        auto s = [&](int r, int c) { return sq(o.at(k, r, c)); };
        T want;
        const bool f32 = sizeof(T) == 4;
        if (f32 && n == 4 && k < 8) {
            auto cp = [&](int j) { return (s(0, j) + s(1, j)) + (s(2, j) + s(3, j)); };
            want = std::sqrt((cp(0) + cp(1)) + (cp(2) + cp(3)));
        } else if (!f32 && n == 3 && k < 10) {
            want = std::sqrt((((s(0, 0) + s(0, 1)) + s(2, 2)) + (s(0, 2) + s(1, 2))) +
                             ((s(1, 0) + s(1, 1)) + (s(2, 0) + s(2, 1))));
        } else if (f32 && n == 3 && k < 8) {
            want = std::sqrt((((s(0, 0) + s(0, 1)) + s(2, 2)) + (s(0, 2) + s(1, 0))) +
                             ((s(1, 1) + s(1, 2)) + (s(2, 0) + s(2, 1))));
        } else {
            ASSERT_EQ(call(o.addr(k, 0, 0), &want, 1), qelOk);
        }
        EXPECT_EQ(qt::bits(all[k]), qt::bits(want)) << n << " k " << k;
    }
}

TEST(FrobNorm, ArrayGroupingsMatchTheOneMatrixValues) {
    for (int n : {3, 4, 5, 6}) {
        arrayMatchesAlone<float>(n);
        arrayMatchesAlone<double>(n);
    }
}

// Four lanes over the packed element sequence, after the alignment peel:
// the result depends on where the matrix lies.
TEST(FrobNorm, AlignmentPeelOfThePackedSequence) {
    const int w = 5, h = 7, n = w * h;
    std::vector<float> vals(n);
    for (int i = 0; i < n; ++i) vals[i] = float((i * 7) % 11 + 1) * (i % 3 ? 1.0f : 1000.5f);
    for (int mis = 0; mis < 4; ++mis) {
        Gaps g = qt::dense();
        g.misalign = mis;
        Operand<float> o(Form::S, 1, h, w, g);
        o.fill([&](int, int r, int c) { return vals[r * w + c]; });
        float lanes[4] = {0, 0, 0, 0};
        const int peel = std::min(n, mis == 0 ? 0 : 4 - mis);
        int m = 0;
        for (; m < peel; ++m) lanes[0] = lanes[0] + sq(vals[m]);
        for (; n - m >= 8; m += 8)
            for (int q = 0; q < 8; ++q) lanes[q % 4] = lanes[q % 4] + sq(vals[m + q]);
        for (; m < n; ++m) lanes[0] = lanes[0] + sq(vals[m]);
        const float want = std::sqrt((lanes[0] + lanes[2]) + (lanes[1] + lanes[3]));
        float got = 0, gotArr = 0;
        ASSERT_EQ(qelmFrobNorm_m_32f(o.base, o.rowStride, o.elemStride, w, h, &got), qelOk);
        ASSERT_EQ(qelmFrobNorm_ma_32f(o.base, o.objStride, o.rowStride, o.elemStride, w, h, &gotArr, 1), qelOk);
        EXPECT_EQ(qt::bits(got), qt::bits(want)) << mis;
        EXPECT_EQ(qt::bits(gotArr), qt::bits(want)) << mis;
    }
}

// A square that overflows or underflows does not lose the norm: the sum is
// formed again on the matrix scaled by a power of two, here exactly.
TEST(FrobNorm, OutOfRangeSumsAreScaled) {
    for (float big : {1e20f, 1e-30f}) {
        float v[4] = {big, 0, 0, 0}, out = 0, outArr = 0;
        ASSERT_EQ(qelmFrobNorm_m_32f(v, 8, 4, 2, 2, &out), qelOk);
        ASSERT_EQ(qelmFrobNorm_ma_32f(v, 16, 8, 4, 2, 2, &outArr, 1), qelOk);
        EXPECT_EQ(out, big);
        EXPECT_EQ(outArr, big);
    }
}

// ---- determinant ------------------------------------------------------------

template <class T>
void detCase(const Export& x, int order, int count, const Gaps& g, bool singular) {
    Operand<T> o(x.form, x.single ? 1 : count, order, order, g);
    o.fillRandom(order * 13 + count, 4.0);
    if (singular)  // matrix 1: two equal rows
        for (int c = 0; c < order && o.count > 1; ++c) o.at(1, order - 1, c) = o.at(1, 0, c);
    const auto got = run(x, o, order, order);
    const bool gs = generalStride(x, qt::desc(o));
    for (int k = 0; k < o.count; ++k) {
        auto a = [&](int i, int j) { return o.at(k, i, j); };
        if (order == 3 || order == 4) {
            const T want = order == 3 ? qt::ref::det3<T>(a, 0, 1, 2, 0, 1, 2) : qt::ref::det4<T>(a, gs);
            ASSERT_EQ(qt::bits(got[k]), qt::bits(want)) << x.name << " order " << order << " k " << k;
        } else if (order == 5 || order == 6) {
            const long double want = qt::ref::detWide([&](int i, int j) { return (long double)a(i, j); }, order);
            long double bound = 1;  // Hadamard's bound on the terms
            for (int i = 0; i < order; ++i) {
                long double r = 0;
                for (int j = 0; j < order; ++j) r += (long double)a(i, j) * a(i, j);
                bound *= std::sqrt(r);
            }
            ASSERT_NEAR((long double)got[k], want, 64 * std::numeric_limits<T>::epsilon() * bound)
                << x.name << " order " << order;
        } else {
            const T want = qt::ref::detGeneral<T>(a, order, !x.single);
            ASSERT_EQ(qt::bits(got[k]), qt::bits(want)) << x.name << " order " << order << " k " << k;
        }
    }
}

TEST(Det, EveryFormAndOrder) {
    for (const auto& x : exportsOf(Op::Det))
        for (int order : {1, 2, 3, 4, 5, 6, 7, 8, 11})
            for (const Gaps& g : layouts())
                for (bool singular : {false, true}) {
                    if (x.bytes == 4)
                        detCase<float>(x, order, 4, g, singular);
                    else
                        detCase<double>(x, order, 4, g, singular);
                }
}

// The closed forms of orders 5 and 6 use one evaluation order in every
// kernel; order 4 has a sum of its own in the general-stride kernels.
TEST(Det, ClosedFormsAgreeAcrossKernels) {
    for (int order : {3, 4, 5, 6}) {
        Gaps wide;
        wide.elem = 1;
        Operand<float> a(Form::S, 64, order, order, qt::dense()), b(Form::S, 64, order, order, wide);
        a.fillRandom(order, 1000.0);
        b.fill([&](int k, int r, int c) { return a.at(k, r, c); });
        std::vector<float> buf(64), ra(64), rb(64);
        ASSERT_EQ(qelmDet_ma_32f(a.base, a.objStride, a.rowStride, a.elemStride, order, buf.data(), ra.data(), 64), qelOk);
        ASSERT_EQ(qelmDet_ma_32f(b.base, b.objStride, b.rowStride, b.elemStride, order, buf.data(), rb.data(), 64), qelOk);
        if (order == 4)
            EXPECT_NE(qt::firstBitMismatch(ra, rb), -1) << "data does not tell the order-4 sums apart";
        else
            EXPECT_EQ(qt::firstBitMismatch(ra, rb), -1) << order;
        // several matrices at once give each what a call for it alone gives
        for (int k = 0; k < 64; ++k) {
            float one = 0;
            ASSERT_EQ(qelmDet_m_32f(&a.at(k, 0, 0), a.rowStride, 4, order, buf.data(), &one), qelOk);
            ASSERT_EQ(qt::bits(one), qt::bits(ra[k])) << order << " " << k;
        }
    }
}

TEST(Det, GeneralPathCases) {
    float buf[16], d = 0;
    // order 1 against T(1) = 2^-125
    float a1 = 3.0f;
    ASSERT_EQ(qelmDet_m_32f(&a1, 4, 4, 1, buf, &d), qelOk);
    EXPECT_EQ(d, 3.0f);
    a1 = 1e-38f;
    ASSERT_EQ(qelmDet_m_32f(&a1, 4, 4, 1, buf, &d), qelOk);
    EXPECT_EQ(qt::bits(d), 0u);
    a1 = std::ldexp(1.0f, -125);  // at the threshold: zero; just above: kept
    ASSERT_EQ(qelmDet_m_32f(&a1, 4, 4, 1, buf, &d), qelOk);
    EXPECT_EQ(qt::bits(d), 0u);
    a1 = std::nextafter(a1, 1.0f);
    ASSERT_EQ(qelmDet_m_32f(&a1, 4, 4, 1, buf, &d), qelOk);
    EXPECT_EQ(d, a1);
    // order 2: an exchange, the multiplier 1/3 rounded
    float a2[4] = {1, 2, 3, 4};
    ASSERT_EQ(qelmDet_m_32f(a2, 8, 4, 2, buf, &d), qelOk);
    EXPECT_EQ(d, ((2.0f - 4.0f * (1.0f / 3.0f)) * -1.0f) * 3.0f);
    EXPECT_EQ(buf[2], 3.0f) << "the copy keeps its rows in source order";
    EXPECT_EQ(buf[3], 4.0f);
    float a3[4] = {-2, 1, 2, 5};  // equal magnitudes: no exchange
    ASSERT_EQ(qelmDet_m_32f(a3, 8, 4, 2, buf, &d), qelOk);
    EXPECT_EQ(d, -12.0f);
    // order 7, zero first column: +0.0 for one matrix, a signed zero or NaN
    // for an array (the last element times 0 times the partial product)
    for (double last : {-5.0, 5.0, double(INFINITY), double(NAN)}) {
        double m[49] = {}, b7[64], one = 1, arr = 1;
        for (int i = 1; i < 7; ++i) m[i * 7 + i] = 1;
        m[48] = last;
        ASSERT_EQ(qelmDet_m_64f(m, 56, 8, 7, b7, &one), qelOk);
        ASSERT_EQ(qelmDet_ma_64f(m, 392, 56, 8, 7, b7, &arr, 1), qelOk);
        EXPECT_EQ(qt::bits(one), qt::bits(0.0)) << last;
        if (last == -5.0) EXPECT_EQ(qt::bits(arr), qt::bits(-0.0));
        if (last == 5.0 || std::isnan(last)) EXPECT_EQ(qt::bits(arr), qt::bits(0.0)) << last;
        if (std::isinf(last)) EXPECT_TRUE(std::isnan(arr));
    }
    // a NaN pivot passes its test and stays the pivot; the NaN last element
    // then counts as below the threshold
    double n2[4] = {NAN, 1, 2, 3}, b2[8], r2 = 1;
    ASSERT_EQ(qelmDet_m_64f(n2, 16, 8, 2, b2, &r2), qelOk);
    EXPECT_EQ(qt::bits(r2), qt::bits(0.0));
    EXPECT_EQ(qt::bits(b2[2]), qt::bits(2.0)) << "no exchange for a NaN in the first position";
    double i2[4] = {INFINITY, 1, 2, 3};  // an infinite pivot: 3 - 1*0, times inf
    ASSERT_EQ(qelmDet_m_64f(i2, 16, 8, 2, b2, &r2), qelOk);
    EXPECT_TRUE(std::isinf(r2));
}

// A pivot below the threshold on a row that still holds non-zero entries:
// the rescaled elimination decides. [[-2, 1], [-2, -1]] with rows scaled by
// 2^-125 and 2^-76 and columns by 2^112 and 2^1 has the determinant 2^-86,
// though its last element 2^-123 is below T(2) = 2^-122. Where the scaled
// matrix is singular too the result stays the plain one: +0.0 for one
// matrix, the array finish of a matrix singular at its first step (the last
// element's sign) for an array.
template <class T, class Single, class Arr>
void smallPivotCases(Single single, Arr arr) {
    const int e = int(sizeof(T));
    T buf[64];
    struct Case {
        const char* what;
        int n;
        std::vector<T> a;
        T one, array;
    };
    std::vector<Case> cases;
    {
        const int r[2] = {-125, -76}, c[2] = {112, 1};
        const double b[4] = {-2, 1, -2, -1};
        std::vector<T> a(4);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) a[i * 2 + j] = std::ldexp(T(b[i * 2 + j]), r[i] + c[j]);
        cases.push_back({"scaled 2x2", 2, a, std::ldexp(T(1), -86), std::ldexp(T(1), -86)});
        T d = 0;
        ASSERT_EQ(single(a.data(), 2 * e, e, 2, buf, &d), qelOk);
        EXPECT_EQ(buf[1], std::ldexp(T(1), -123)) << "the buffer holds the plain run, its last element";
    }
    const T tiny = std::ldexp(T(1), std::numeric_limits<T>::min_exponent + 2);
    cases.push_back({"equal tiny rows", 2, {tiny, tiny, tiny, tiny}, T(0), T(0)});
    std::vector<T> z(49, T(0));  // first column zero, row 0 not zero
    for (int i = 1; i < 7; ++i) z[i * 7 + i] = T(1);
    z[1] = T(3);
    z[48] = T(-5);
    cases.push_back({"order 7, first column zero", 7, z, T(0), -T(0)});
    for (const Case& x : cases) {
        T one = T(-1), three[3] = {T(-1), T(-1), T(-1)};
        std::vector<T> a3;
        for (int k = 0; k < 3; ++k) a3.insert(a3.end(), x.a.begin(), x.a.end());
        ASSERT_EQ(single(x.a.data(), x.n * e, e, x.n, buf, &one), qelOk);
        ASSERT_EQ(arr(a3.data(), x.n * x.n * e, x.n * e, e, x.n, buf, three, 3), qelOk);
        EXPECT_EQ(qt::bits(one), qt::bits(x.one)) << x.what << ": " << one;
        for (T v : three) EXPECT_EQ(qt::bits(v), qt::bits(x.array)) << x.what << ": " << v;
    }
}

TEST(Det, SmallPivotOnScaledRows) {
    smallPivotCases<float>(qelmDet_m_32f, qelmDet_ma_32f);
    smallPivotCases<double>(qelmDet_m_64f, qelmDet_ma_64f);
}

// The threshold of order 7: a pivot equal to it passes, a last element
// equal to it gives zero; one step below and above decide the other way.
TEST(Det, ThresholdOfOrderSeven) {
    const double t7 = 686.0 * std::numeric_limits<double>::min();
    const double below = std::nextafter(t7, 0.0), above = std::nextafter(t7, 1.0);
    struct Case {
        int at;
        double v;
        bool zero;
    };
    for (const Case& c : {Case{3, t7, false}, Case{3, below, true}, Case{6, t7, true}, Case{6, above, false}})
        for (bool array : {false, true}) {
            double m[49] = {}, b[64], d = 0;
            for (int i = 0; i < 7; ++i) m[i * 7 + i] = 1;
            m[c.at * 7 + c.at] = c.v;
            ASSERT_EQ(array ? qelmDet_ma_64f(m, 392, 56, 8, 7, b, &d, 1) : qelmDet_m_64f(m, 56, 8, 7, b, &d), qelOk);
            if (c.zero)
                EXPECT_EQ(qt::bits(d), qt::bits(0.0)) << c.at << " " << array;
            else
                EXPECT_EQ(d, c.v) << c.at << " " << array;
        }
}

// Rows and columns of very different scale push the plain minors, products
// of pivots and elimination steps out of the range although the determinant
// is representable; those matrices are evaluated again on rows and columns
// scaled by powers of two. A well-conditioned integer matrix B scaled by
// 2^r(i) on row i and 2^c(j) on column j has the determinant
// 2^(sum r + sum c) det(B) exactly. Every form, orders 2 to 8; each array
// holds every scaling of one order, the unscaled matrix included.
struct Scaling {
    const char* name;
    std::vector<int> row, col;  // exponents in units of the type's step, cycled
};

// Clear of the general path's zero threshold and of overflow.
template <class T>
bool representable(long double v) {
    v = std::fabs(v);
    return v >= std::ldexp(1.0L, std::numeric_limits<T>::min_exponent + 16) &&
           v <= std::ldexp(1.0L, std::numeric_limits<T>::max_exponent - 2);
}

template <class T>
void scaledDetCases(const Export& x) {
    int checked = 0;
    const int step = sizeof(T) == 4 ? 50 : 300;  // 2^100 / 2^600 apart
    const std::vector<Scaling> scalings = {
        {"none", {0}, {0}},
        {"rows up, up, down, down", {2, 2, -2, -2}, {0}},
        {"rows down, down, up, up", {-2, -2, 2, 2}, {0}},
        {"rows up, up, down", {2, 2, -2}, {0}},
        {"columns up, down", {0}, {2, -2}},
        {"columns down, down, up, up", {0}, {-2, -2, 2, 2}},
        {"block: first half up, second half down, rows and columns", {1, 1, 1, 1, -1, -1, -1, -1}, {1, 1, 1, 1, -1, -1, -1, -1}},
        {"rows up, down; columns down, up", {1, -1}, {-1, 1}},
        {"rows and columns mixed", {1, 0, -1}, {-1, 1, 0, 1}},
    };
    for (int n = 2; n <= 8; ++n) {
        const int count = x.single ? 1 : static_cast<int>(scalings.size());
        for (std::size_t first = 0; first < scalings.size(); first += count) {
            Operand<T> o(x.form, count, n, n, layouts()[n % 3]);
            auto exps = [&](int k, int i, int j) {
                const Scaling& sc = scalings[first + k];
                int r = sc.row[i % sc.row.size()], c = sc.col[j % sc.col.size()];
                if (std::string(sc.name).rfind("block", 0) == 0) r = i < (n + 1) / 2 ? 1 : -1, c = j < (n + 1) / 2 ? 1 : -1;
                return std::pair<int, int>{r * step, c * step};
            };
            auto base = [n](int i, int j) {
                return T(i == j ? 3 * n : ((i * 7 + j * 3) % 5) - 2);
            };
            o.fill([&](int k, int i, int j) {
                const auto [r, c] = exps(k, i, j);
                return std::ldexp(base(i, j), r + c);
            });
            const auto got = run(x, o, n, n);
            const long double plain = qt::ref::detWide([&](int i, int j) { return (long double)base(i, j); }, n);
            for (int k = 0; k < count; ++k) {
                long total = 0;
                for (int i = 0; i < n; ++i) total += exps(k, i, 0).first + exps(k, 0, i).second;
                const long double want = std::ldexp(plain, static_cast<int>(total));
                if (!representable<T>(want)) continue;
                ++checked;
                ASSERT_LE(std::fabs((long double)got[k] - want), 8 * n * std::numeric_limits<T>::epsilon() * std::fabs(want))
                    << x.name << " order " << n << ", " << scalings[first + k].name << ": " << got[k] << " for "
                    << (double)want;
            }
        }
    }
    EXPECT_GT(checked, 40) << x.name;
}

TEST(Det, RowAndColumnScalingsOutOfTheRange) {
    for (const auto& x : exportsOf(Op::Det)) {
        if (x.bytes == 4)
            scaledDetCases<float>(x);
        else
            scaledDetCases<double>(x);
    }
}

// Diagonal matrices whose minors or running products
// overflow or underflow, and a matrix whose plain runs stay in range beside
// them, its bits those of the plain computation.
TEST(Det, ScaledDiagonalsAndTheCallersFlags) {
    for (int n = 3; n <= 8; ++n)
        for (bool up : {true, false}) {
            std::vector<float> m(n * n * 2, 0.0f), buf(n * n + n), out(2);
            for (int i = 0; i < n; ++i) {
                m[i * n + i] = i < 4 ? std::ldexp(1.0f, (i < 2) == up ? 100 : -100) : 1.0f;
                m[n * n + i * n + i] = float(i + 2);
            }
            if (n == 3) m[8] = std::ldexp(1.0f, up ? -100 : 100);  // diag(2^100, 2^100, 2^-100): 2^100
            // the caller's flags come back as they were, with what the
            // arithmetic itself raised
            const unsigned saved = _mm_getcsr();
            _mm_setcsr(saved | _MM_EXCEPT_INEXACT);
            ASSERT_EQ(qelmDet_ma_32f(m.data(), 4 * n * n, 4 * n, 4, n, buf.data(), out.data(), 2), qelOk);
            const unsigned after = _mm_getcsr();
            _mm_setcsr(saved);
            EXPECT_TRUE(after & _MM_EXCEPT_INEXACT);
            EXPECT_TRUE(after & (_MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW)) << "the plain run's flags";
            const float want = n == 3 ? std::ldexp(1.0f, up ? 100 : -100) : 1.0f;
            EXPECT_EQ(out[0], want) << n << " " << up;
            float one = 0;
            ASSERT_EQ(qelmDet_m_32f(m.data() + n * n, 4 * n, 4, n, buf.data(), &one), qelOk);
            EXPECT_EQ(qt::bits(out[1]), qt::bits(one));
            float fact = 1;
            for (int i = 0; i < n; ++i) fact *= float(i + 2);
            EXPECT_EQ(one, fact);
        }
}

// ---- shared: checks, limits, page ends, the split ---------------------------

struct Bad {
    const char* what;
    QelResult expect;
    bool nullSrc = false, nullDst = false, nullBuf = false;
    int count = 3, w = 3, h = 3, obj = 0, row = 0, elem = 0, shift = 0;  // 0: valid value
};

// Runs in range leave the caller's overflow and underflow flags as they
// were: none where it had none, its own where it had them, at every order
// a kernel family serves (elimination lanes, closed forms, single matrices).
template <class T>
void callersRangeFlags() {
    constexpr unsigned kRange = _MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW;
    for (int n : {2, 3, 4, 5, 7})
        for (int count : {1, 3, 40})
            for (unsigned had : {0u, unsigned(_MM_EXCEPT_OVERFLOW), unsigned(_MM_EXCEPT_UNDERFLOW), kRange}) {
                std::vector<T> m(std::size_t(n * n * count)), buf(std::size_t(n * n + n));
                std::vector<T> out(static_cast<std::size_t>(count));
                for (int k = 0; k < count; ++k)
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            m[std::size_t((k * n + i) * n + j)] = T(i == j ? n + 1 + k % 5 : (i + 2 * j + k) % 3);
                const int e = int(sizeof(T));
                const unsigned saved = _mm_getcsr();
                _mm_setcsr((saved & ~kRange) | had);
                QelResult r;
                if constexpr (sizeof(T) == 4)
                    r = qelmDet_ma_32f(m.data(), e * n * n, e * n, e, n, buf.data(), out.data(), count);
                else
                    r = qelmDet_ma_64f(m.data(), e * n * n, e * n, e, n, buf.data(), out.data(), count);
                const unsigned after = _mm_getcsr();
                _mm_setcsr(saved);
                ASSERT_EQ(r, qelOk);
                EXPECT_EQ(after & kRange, had) << "order " << n << ", " << count << " objects, " << sizeof(T);
                EXPECT_NE(out[0], T(0));
            }
}

// Long arrays share range tests over many lane groups: matrices that leave
// the range at the ends of such spans and inside them take their scaled
// values, the others keep their plain bits, each as the one-matrix call.
template <class T>
void spansWithScaledMatrices() {
    const int count = 1100, e = int(sizeof(T));
    const std::vector<int> scaled = {0, 255, 256, 511, 512, 700, 1099};
    for (int n : {3, 4, 5, 6}) {
        std::vector<T> m(std::size_t(n * n * count)), buf(std::size_t(n * n + n));
        std::vector<T> out(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    m[std::size_t((k * n + i) * n + j)] = T(i == j ? 2 + (k + i) % 3 : ((i * 5 + j + k) % 7) * 0.125);
        // diagonal: minors far out of the range, an even order's determinant 2^40
        const int hi = sizeof(T) == 4 ? 90 : 600, lo = sizeof(T) == 4 ? -70 : -580;
        for (int k : scaled)
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    m[std::size_t((k * n + i) * n + j)] = i == j ? std::ldexp(T(1), i % 2 ? lo : hi) : T(0);
        if constexpr (sizeof(T) == 4)
            ASSERT_EQ(qelmDet_ma_32f(m.data(), e * n * n, e * n, e, n, buf.data(), out.data(), count), qelOk);
        else
            ASSERT_EQ(qelmDet_ma_64f(m.data(), e * n * n, e * n, e, n, buf.data(), out.data(), count), qelOk);
        for (int k = 0; k < count; ++k) {
            T one = 0;
            if constexpr (sizeof(T) == 4)
                ASSERT_EQ(qelmDet_m_32f(m.data() + k * n * n, e * n, e, n, buf.data(), &one), qelOk);
            else
                ASSERT_EQ(qelmDet_m_64f(m.data() + k * n * n, e * n, e, n, buf.data(), &one), qelOk);
            ASSERT_EQ(qt::bits(out[std::size_t(k)]), qt::bits(one)) << "order " << n << ", matrix " << k;
        }
        if (n == 4)
            for (int k : scaled) EXPECT_EQ(out[std::size_t(k)], std::ldexp(T(1), 2 * (hi + lo))) << k;
    }
}

TEST(Det, LongArraysRescueTheMatricesThatLeaveTheRange) {
    spansWithScaledMatrices<float>();
    spansWithScaledMatrices<double>();
}

TEST(Det, RunsInRangeKeepTheCallersRangeFlags) {
    callersRangeFlags<float>();
    callersRangeFlags<double>();
}

TEST(Reductions, CheckPrecedence) {
    const std::vector<Bad> table = {
        {"null source before count", qelErrNullPointer, true, false, false, 0},
        {"null result before size", qelErrNullPointer, false, true, false, 3, 0},
        {"count before size", qelErrBadCount, false, false, false, 0, 0},
        {"size before strides", qelErrBadSize, false, false, false, 3, 0, 3, -4, -4, -4, 2},
        {"height too", qelErrBadSize, false, false, false, 3, 3, 0},
        {"negative element stride", qelErrBadStride, false, false, false, 3, 3, 3, 0, 0, -8},
        {"row stride not a multiple", qelErrBadStride, false, false, false, 3, 3, 3, 0, 2, 0, 1},
        {"object stride 0 also for one matrix", qelErrBadStride, false, false, false, 1, 3, 3, -1},
        {"strides before shift", qelErrBadShift, false, false, false, 3, 3, 3, 0, 0, 0, 2},
        {"negative shift", qelErrBadShift, false, false, false, 3, 3, 3, 0, 0, 0, -1},
        {"null buffer", qelErrNullPointer, false, false, true},
    };
    for (const auto& x : exports())
        for (const Bad& b : table) {
            Operand<double> o(x.form, 3, 3, 3, qt::dense());
            Desc d = qt::desc(o);
            const int e = x.bytes;
            // what each form tests, in its order
            const bool strided = x.form == Form::S, tested_obj = !x.single && x.form != Form::L,
                       tested_row = x.form != Form::P, tested_shift = x.form != Form::S;
            if (b.nullSrc) d.ptr = nullptr;
            if (b.obj) d.obj = b.obj < 0 ? 0 : b.obj;
            if (b.row) d.row = b.row * e / 4 + (b.row == 2 ? 1 : 0);
            if (b.elem) d.elem = b.elem;
            if (b.shift) d.shift = b.shift == 1 ? -e : 2 - (e == 8 ? 0 : 0) + 1;
            std::vector<char> out(64, 0x5A);
            std::vector<double> buf(64);
            const int w = b.w, h = x.op == Op::Frob ? b.h : b.w;
            const bool heightOnly = b.h == 0 && b.w != 0;
            if (heightOnly && x.op != Op::Frob) continue;
            if (b.nullBuf && x.op != Op::Det) continue;
            QelResult want = b.expect;
            // adjust for what this form does not test
            if (x.single && want == qelErrBadCount) want = qelErrBadSize;
            if (want == qelErrBadStride) {
                const bool objBad = b.obj != 0, others = b.row != 0 || b.elem != 0;
                const bool seen = (objBad && tested_obj) || (others && tested_row);
                if (!seen) want = (b.shift && tested_shift) ? qelErrBadShift : qelOk;
            }
            if (want == qelErrBadShift && !tested_shift) want = qelOk;
            if (want == qelErrBadSize && b.count == 0 && !x.single) want = qelErrBadCount;
            (void)strided;
            if (want == qelOk) continue;
            const QelResult got = x.call(d, w, h, b.nullBuf ? nullptr : buf.data(), b.nullDst ? nullptr : out.data(),
                                         b.count);
            EXPECT_EQ(got, want) << x.name << ": " << b.what;
            for (char c : out) ASSERT_EQ(c, 0x5A) << x.name << ": rejected call wrote";
        }
}

// Up to the limit the call stays on the calling thread and asks nothing; one
// object more goes to the driver, which asks for the thread count.
TEST(Reductions, WorkMeasureLimits) {
    for (const auto& x : exports()) {
        if (x.single) continue;
        for (bool unit : {true, false}) {
            if (x.form == Form::P && !unit) continue;
            const int limit = (x.form == Form::L && unit && x.bytes == 4) ? 40000 : 20000;
            const int w = 4, h = x.op == Op::Frob ? 4 : 4;
            const int per = x.op == Op::Frob ? w * h : w;
            for (int count : {limit / per, limit / per + 1}) {
                Gaps g = qt::dense();
                g.elem = unit ? 0 : 1;
                Operand<float> o32(x.form, count, h, w, g);
                Operand<double> o64(x.form, x.bytes == 8 ? count : 1, h, w, g);
                Desc d = x.bytes == 4 ? qt::desc(o32) : qt::desc(o64);
                std::vector<double> out(count), buf(64);
                ScopedThreads one(1);
                qt::core::resetCounts();
                ASSERT_EQ(x.call(d, w, h, buf.data(), out.data(), count), qelOk);
                EXPECT_EQ(qt::core::threadQueries(), count * per > limit ? 1 : 0) << x.name << " " << count;
            }
        }
    }
}

// Results at the very end of a page, and the determinant's buffer too.
TEST(Reductions, PageEnds) {
    for (const auto& x : exports())
        for (int order : {2, 4, 7}) {
            const int count = x.single ? 1 : 3;
            Operand<double> o(x.form, count, order, order, qt::dense());
            o.fillRandom(order);
            qt::PageTail out(static_cast<std::size_t>(count) * x.bytes);
            // the buffer's size, rounded up to whole elements so that it stays aligned
            const std::size_t need = static_cast<std::size_t>(x.bytes) * order * order + 4 * order;
            qt::PageTail buf((need + x.bytes - 1) / x.bytes * x.bytes);
            Operand<float> o32(x.form, count, order, order, qt::dense());
            o32.fillRandom(order);
            const Desc d = x.bytes == 4 ? qt::desc(o32) : qt::desc(o);
            EXPECT_EQ(x.call(d, order, order, buf.data(), out.data(), count), qelOk) << x.name;
        }
}

// A split over 3 threads (uneven slices) gives each slice what one thread
// gives it; where no result depends on the position, the whole array equals
// the single-thread one.
TEST(Reductions, ParallelSplitEqualsOneThreadPerSlice) {
    for (const auto& x : exports()) {
        if (x.single) continue;
        for (int order : {3, 4, 7}) {
            const int count = x.op == Op::Frob ? 20000 / (order * order) + 2 : 20000 / order + 2;
            Gaps g;
            g.scatter = false;
            g.shuffle = false;
            Operand<float> o32(x.form, x.bytes == 4 ? count : 1, order, order, g);
            Operand<double> o64(x.form, x.bytes == 8 ? count : 1, order, order, g);
            o32.fillRandom(5);
            o64.fillRandom(5);
            const Desc d = x.bytes == 4 ? qt::desc(o32) : qt::desc(o64);
            std::vector<double> one(count), many(count), buf(64);
            {
                ScopedThreads t(3);
                ASSERT_EQ(x.call(d, order, order, buf.data(), many.data(), count), qelOk);
            }
            // the slices of 3 threads, each as a call of its own
            const int chunk = count / 3, rem = count % 3;
            for (int t = 0, first = 0; t < 3; ++t) {
                const int n = chunk + (t < rem);
                Desc s = d;
                const int step = x.bytes;
                if (x.form == Form::S) s.ptr = static_cast<char*>(d.ptr) + static_cast<std::ptrdiff_t>(first) * d.obj;
                if (x.form == Form::L) s.ptr = static_cast<void**>(d.ptr) + first;
                if (x.form == Form::P) s.shift = d.shift + first * d.obj;
                ASSERT_EQ(x.call(s, order, order, buf.data(), reinterpret_cast<char*>(one.data()) + first * step, n),
                          qelOk);
                first += n;
            }
            const auto bytes = static_cast<std::size_t>(count) * x.bytes;
            EXPECT_EQ(std::memcmp(one.data(), many.data(), bytes), 0) << x.name << " order " << order;
            if (x.op != Op::Frob) {  // no position dependence: one call for all equals the split
                std::vector<double> whole(count);
                ScopedThreads t(1);
                ASSERT_EQ(x.call(d, order, order, buf.data(), whole.data(), count), qelOk);
                EXPECT_EQ(std::memcmp(whole.data(), many.data(), bytes), 0) << x.name;
            }
        }
    }
}

// Without its scratch block the parallel determinant runs on the calling
// thread with the caller's buffer, with the same results.
TEST(Det, ScratchAllocationFailure) {
#ifndef QT_CAN_FAIL_SCRATCH
    GTEST_SKIP() << "this runtime's scratch allocator cannot be replaced by the test";
#else
    const int order = 7, count = 20000 / order + 5;
    Operand<double> o(Form::S, count, order, order, qt::dense());
    o.fillRandom(3);
    std::vector<double> want(count), got(count), buf(order * order + order, 0.0);
    {
        ScopedThreads t(1);
        ASSERT_EQ(qelmDet_ma_64f(o.base, o.objStride, o.rowStride, o.elemStride, order, buf.data(), want.data(), count),
                  qelOk);
    }
    std::fill(buf.begin(), buf.end(), 0.0);
    ScopedThreads t(4);
    g_failScratch = true;
    g_scratchCalls = 0;
    const QelResult s =
        qelmDet_ma_64f(o.base, o.objStride, o.rowStride, o.elemStride, order, buf.data(), got.data(), count);
    g_failScratch = false;
    ASSERT_EQ(s, qelOk);
    EXPECT_EQ(g_scratchCalls, 1);
    EXPECT_EQ(qt::firstBitMismatch(want, got), -1);
    EXPECT_NE(buf[0], 0.0) << "the caller's buffer served";
#endif
}

}  // namespace
