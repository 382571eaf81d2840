// The LU lane kernels against the one-matrix kernels, bit for bit, at both
// register widths: every byte of the memory a call may touch (destinations,
// the gaps between them, untouched matrices), the pivot entries and the
// status, after the same call ran one matrix at a time on a copy of that
// memory (a NaN matching any NaN). Counts from 1 to beyond three groups, a failing matrix in every
// position, in-place and overlapping arrays, both dense forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "lu/lu_elim.h"
#include "lu/lu_solve.h"
#include "qelm.h"
#include "lane_widths.h"
#include "scripted_core.h"
#include "simd.h"

namespace {

using namespace qel;

using qt::atWidth;
using qt::kWidths;
using qt::lanesOf;
using qt::step;
using qt::uniform;
using qt::Width;

// ---- values ----------------------------------------------------------------

enum Kind { kRandom, kTies, kSingular, kScaled, kSpecial, kDiagonal, kKinds };
const char* const kKindNames[] = {"random", "ties", "singular", "scaled", "special", "diagonal"};

// Element (r, c) of matrix k of a case.
template <class T>
T valueOf(Kind kind, std::uint64_t& s, int r, int c, int n) {
    switch (kind) {
        case kRandom: return T(uniform(s) * 4.0);
        case kTies: return T(int(step(s) % 7) - 3);  // ties, zeros, exact singular ones
        case kSingular: return T(int(step(s) % 3) - 1) * T(r == n - 1 ? 0 : 1);  // a zero last row
        case kScaled: {  // magnitudes around the fixed threshold and far above it
            const int e = sizeof(T) == 4 ? int(step(s) % 60) - 140 : int(step(s) % 60) - 1040;
            return T(std::ldexp(uniform(s), step(s) % 2 ? e : int(step(s) % 40)));
        }
        case kSpecial: {
            const auto u = step(s) % 24;
            if (u == 0) return std::numeric_limits<T>::quiet_NaN();
            if (u == 1) return std::numeric_limits<T>::infinity();
            if (u == 2) return -T(0);
            if (u == 3) return -std::numeric_limits<T>::quiet_NaN();  // NaNs meeting NaNs of the other sign
            if (u == 4) return -std::numeric_limits<T>::infinity();
            return T(uniform(s));
        }
        default: return T(r == c ? 1 + int(step(s) % 3) : 0) * T(step(s) % 5 ? 1 : 0x1p-20);
    }
}

// Makes matrix m (row-major, pitch n) fail at step 0, at a middle step or at
// the last pivot of the fixed-size path, by variant.
template <class T>
void makeFailing(T* m, int pitch, int n, int variant) {
    const T small = T(sizeof(T) == 4 ? 0x1p-126 : 0x1p-1022);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m[r * pitch + c] = T(r == c);
    switch (variant % 3) {
        case 0:
            for (int r = 0; r < n; ++r) m[r * pitch] = 0;
            break;
        case 1: m[(n / 2) * pitch + n / 2] = small; break;
        default: m[(n - 1) * pitch + n - 1] = small; break;
    }
}

// ---- memory of a call ---------------------------------------------------------

// One block holds the source and destination arrays (or one array in place,
// or two that overlap), with padded rows and a gap between matrices; the
// object-pointer form reaches the matrices in shuffled order.
enum class Layout { Separate, InPlace, PaddedRows, Overlap, ObjectPointers };
const char* const kLayoutNames[] = {"separate", "in place", "padded rows", "overlap", "object pointers"};

template <class T>
struct Block {
    int n, count, pitch, objElems;
    Layout layout;
    std::vector<T> mem;
    std::size_t srcAt, dstAt;
    std::vector<int> order;  // object-pointer form: slot of matrix k

    Block(int n_, int count_, Layout l, std::uint64_t seed) : n(n_), count(count_), layout(l) {
        pitch = n + (l == Layout::PaddedRows ? 3 : 0);
        objElems = n * pitch + (l == Layout::Separate ? 0 : 2);
        const std::size_t arr = std::size_t(objElems) * std::size_t(count + 1);
        mem.assign(2 * arr + 16, T(-777.25));
        srcAt = 4;
        dstAt = l == Layout::InPlace ? srcAt : l == Layout::Overlap ? srcAt + std::size_t(objElems) : srcAt + arr + 4;
        order.resize(std::size_t(count));
        for (int k = 0; k < count; ++k) order[std::size_t(k)] = k;
        if (l == Layout::ObjectPointers)
            for (int k = count - 1; k > 0; --k) std::swap(order[std::size_t(k)], order[step(seed) % std::size_t(k + 1)]);
    }
    T* src(std::vector<T>& m, int k) { return m.data() + srcAt + std::size_t(order[std::size_t(k)]) * objElems; }
    T* dst(std::vector<T>& m, int k) { return m.data() + dstAt + std::size_t(order[std::size_t(k)]) * objElems; }
    Off rowBytes() const { return Off(pitch) * Off(sizeof(T)); }
    Off objBytes() const { return Off(objElems) * Off(sizeof(T)); }
};

// Equal bytes, or NaN on both sides: where two NaNs meet in one product or
// sum, which of them comes through follows the compiler's operand order, in
// the one-matrix code as much as on lanes.
template <class T>
bool sameValue(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0 || (std::isnan(a) && std::isnan(b));
}

// The first element that differs, or -1.
template <class T>
long firstDiff(const std::vector<T>& a, const std::vector<T>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!sameValue(a[i], b[i])) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

// ---- decomposition -------------------------------------------------------------

constexpr int kSentinel = -5;

// The lane path (luArray) and the one-matrix kernel (luFixed, one matrix
// after another to the first failure) on two copies of the same memory.
template <class T, int N>
void decompCase(int count, Kind kind, Layout layout, int failAt, std::uint64_t seed, const std::string& what) {
    Block<T> blk(N, count, layout, seed);
    std::uint64_t s = seed;
    for (int k = 0; k < count; ++k) {
        T* m = blk.src(blk.mem, k);
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) m[r * blk.pitch + c] = valueOf<T>(kind, s, r, c, N);
        if (k == failAt) makeFailing(m, blk.pitch, N, k + int(seed));
    }
    std::vector<T> ref = blk.mem;
    std::vector<int> pivRef(std::size_t(count * N + 1), kSentinel), piv = pivRef;

    QelResult want = qelOk;
    for (int k = 0; k < count && want == qelOk; ++k)
        want = lu::luFixed<T, N, true>(MatDense<const T>{blk.src(ref, k), blk.rowBytes()}, pivRef.data() + k * N,
                                       MatDense<T>{blk.dst(ref, k), blk.rowBytes()});
    QelResult got;
    if (layout == Layout::ObjectPointers) {
        std::vector<const T*> ps;
        std::vector<T*> pd;
        for (int k = 0; k < count; ++k) {
            ps.push_back(blk.src(blk.mem, k));
            pd.push_back(blk.dst(blk.mem, k));
        }
        got = lu::luArray<T, true>(MatArrLDense<const T>{ps.data(), 0, blk.rowBytes()}, piv.data(),
                                   MatArrLDense<T>{pd.data(), 0, blk.rowBytes()}, N, count);
    } else {
        got = lu::luArray<T, true>(MatArrDense<const T>{blk.src(blk.mem, 0), blk.objBytes(), blk.rowBytes()},
                                   piv.data(), MatArrDense<T>{blk.dst(blk.mem, 0), blk.objBytes(), blk.rowBytes()},
                                   N, count);
    }
    ASSERT_EQ(got, want) << what;
    ASSERT_EQ(piv, pivRef) << what;
    ASSERT_EQ(firstDiff(blk.mem, ref), -1) << what;
}

template <class T, int N>
void decompWidth(const Width& w) {
    const int L = lanesOf<T>(w);
    for (int layout = 0; layout < 5; ++layout)
        for (int kind = 0; kind < kKinds; ++kind)
            for (int count = 1; count <= 3 * L + L - 1; ++count) {
                const std::string what = std::string(w.name) + " " + (sizeof(T) == 4 ? "32f" : "64f") + " order " +
                                         std::to_string(N) + " " + kKindNames[kind] + " " + kLayoutNames[layout] +
                                         " count " + std::to_string(count);
                decompCase<T, N>(count, Kind(kind), Layout(layout), -1, 0x51ed + std::uint64_t(count * 31 + kind),
                                 what);
            }
    // A failing matrix in every position of three groups and a remainder.
    const int count = 3 * L + 1;
    for (int layout : {0, 4})
        for (int failAt = 0; failAt < count; ++failAt)
            decompCase<T, N>(count, kRandom, Layout(layout), failAt, 0x900d + std::uint64_t(failAt),
                             std::string(w.name) + " order " + std::to_string(N) + " failing matrix " +
                                 std::to_string(failAt) + " " + kLayoutNames[layout]);
}

template <class T>
void decompAllOrders(const Width& w) {
    decompWidth<T, 3>(w);
    decompWidth<T, 4>(w);
    decompWidth<T, 5>(w);
    decompWidth<T, 6>(w);
}

TEST(LULanes, DecompositionEqualsOneMatrixAtATime) {
    for (const Width& w : kWidths) {
        const bool ran = atWidth(w, [&] {
            decompAllOrders<float>(w);
            decompAllOrders<double>(w);
        });
        if (!ran) std::printf("no AVX2 on this processor: %s width not reached\n", w.name);
    }
}

// ---- solves ---------------------------------------------------------------------

// A factor from the one-matrix kernel with pivots that vary by seed; its
// diagonal may hold a zero (infinities and NaN in the solutions).
template <class T, int N>
void factorInto(T* f, int pitch, int* p, std::uint64_t seed, bool zeroDiagonal) {
    std::uint64_t s = seed;
    T a[N * N];
    for (int i = 0; i < N * N; ++i) a[i] = T(uniform(s) * 3.0);
    if (zeroDiagonal) {
        for (int r = 0; r < N; ++r) a[r * N + N - 1] = a[r * N];  // equal columns: U(n-1, n-1) ~ 0
    }
    T d[N * N];
    lu::luFixed<T, N, true>(MatDense<const T>{a, Off(N * sizeof(T))}, p, MatDense<T>{d, Off(N * sizeof(T))});
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) f[r * pitch + c] = d[r * N + c];
}

// Vector layouts: separate, in place (x == b), overlapping (x_k == b_(k+1)),
// object pointers in shuffled order.
enum class VLayout { Separate, InPlace, Overlap, ObjectPointers };
const char* const kVLayoutNames[] = {"separate", "in place", "overlap", "object pointers"};

template <class T, int N>
void solveCase(bool shared, int count, VLayout layout, std::uint64_t seed, const std::string& what) {
    const int systems = shared ? 1 : count;
    const int pitch = N + 1, fElems = N * pitch + 1;
    std::vector<T> fmem(std::size_t(fElems * systems) + 4, T(-3.5));
    std::vector<int> piv(std::size_t(N * systems));
    for (int k = 0; k < systems; ++k)
        factorInto<T, N>(fmem.data() + k * fElems, pitch, piv.data() + k * N, seed + std::uint64_t(k),
                         (k + int(seed)) % 5 == 0);
    const int vElems = N + (layout == VLayout::Separate ? 2 : 0);
    const std::size_t arr = std::size_t(vElems * (count + 1));
    std::vector<T> mem(2 * arr + 8, T(-9.75));
    const std::size_t bAt = 2;
    const std::size_t xAt = layout == VLayout::InPlace ? bAt : layout == VLayout::Overlap ? bAt + std::size_t(vElems)
                                                                                            : bAt + arr + 2;
    std::vector<int> slot(static_cast<std::size_t>(count));
    std::uint64_t s = seed;
    for (int k = 0; k < count; ++k) slot[std::size_t(k)] = k;
    if (layout == VLayout::ObjectPointers)
        for (int k = count - 1; k > 0; --k) std::swap(slot[std::size_t(k)], slot[step(s) % std::size_t(k + 1)]);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < N; ++i) mem[bAt + std::size_t(slot[std::size_t(k)] * vElems + i)] = T(uniform(s) * 8.0);
    std::vector<T> ref = mem;
    auto bOf = [&](std::vector<T>& m, int k) { return m.data() + bAt + std::size_t(slot[std::size_t(k)] * vElems); };
    auto xOf = [&](std::vector<T>& m, int k) { return m.data() + xAt + std::size_t(slot[std::size_t(k)] * vElems); };
    const Off fRow = Off(pitch * sizeof(T)), fObj = Off(fElems * sizeof(T)), vObj = Off(vElems * sizeof(T));
    const Off e = Off(sizeof(T));

    // One system after another with the one-vector kernel; the shared
    // factor's reciprocals formed once, as the array kernel forms them.
    T rcp[N] = {};
    if (shared)
        for (int i = 0; i < N; ++i) rcp[i] = T(1) / fmem[std::size_t(piv[std::size_t(i)] * pitch + i)];
    for (int k = 0; k < count; ++k) {
        const int sys = shared ? 0 : k;
        const MatDense<const T> f{fmem.data() + sys * fElems, fRow};
        const VecS<const T> b{bOf(ref, k), e};
        const VecS<T> x{xOf(ref, k), e};
        if (shared)
            lu::solveFixed<T, N, true>(f, piv.data(), b, x, rcp);
        else
            lu::solveFixed<T, N, false>(f, piv.data() + sys * N, b, x, rcp);
    }

    std::vector<const T*> pb, pf;
    std::vector<T*> px;
    for (int k = 0; k < count; ++k) {
        pb.push_back(bOf(mem, k));
        px.push_back(xOf(mem, k));
        pf.push_back(fmem.data() + (shared ? 0 : k) * fElems);
    }
    auto run = [&](auto bv, auto xv) {
        if (shared) {
            lu::solveArray<T>(lu::SharedFactor<MatDense<const T>>{{fmem.data(), fRow}, piv.data()}, bv, xv, N, count);
        } else if (layout == VLayout::ObjectPointers) {
            lu::solveArray<T>(lu::FactorArray<MatArrLDense<const T>>{{pf.data(), 0, fRow}, piv.data(), N}, bv, xv, N,
                              count);
        } else {
            lu::solveArray<T>(lu::FactorArray<MatArrDense<const T>>{{fmem.data(), fObj, fRow}, piv.data(), N}, bv, xv,
                              N, count);
        }
    };
    if (layout == VLayout::ObjectPointers)
        run(VecArrL<const T>{pb.data(), 0, e}, VecArrL<T>{px.data(), 0, e});
    else
        run(VecArrS<const T>{bOf(mem, 0), vObj, e}, VecArrS<T>{xOf(mem, 0), vObj, e});
    ASSERT_EQ(firstDiff(mem, ref), -1) << what;
}

template <class T, int N>
void solveWidth(const Width& w) {
    const int L = lanesOf<T>(w);
    for (bool shared : {true, false})
        for (int layout = 0; layout < 4; ++layout)
            for (int count = 1; count <= 3 * L + L - 1; ++count)
                solveCase<T, N>(shared, count, VLayout(layout), 0xabc + std::uint64_t(count),
                                std::string(w.name) + (shared ? " mva " : " mava ") + (sizeof(T) == 4 ? "32f" : "64f") +
                                    " order " + std::to_string(N) + " " + kVLayoutNames[layout] + " count " +
                                    std::to_string(count));
}

template <class T>
void solveAllOrders(const Width& w) {
    solveWidth<T, 3>(w);
    solveWidth<T, 4>(w);
    solveWidth<T, 5>(w);
    solveWidth<T, 6>(w);
}

TEST(LULanes, SolvesEqualOneSystemAtATime) {
    for (const Width& w : kWidths)
        atWidth(w, [&] {
            solveAllOrders<float>(w);
            solveAllOrders<double>(w);
        });
}

// ---- through the exports, split over threads -------------------------------------

// Each slice of a split call stops at its own first failure, at both widths:
// the result equals the one-matrix kernel run slice by slice.
TEST(LULanes, SplitDecompositionStopsEachSliceAtItsFailure) {
    constexpr int N = 4, count = 1300;  // order*order*count above the limit
    for (const Width& w : kWidths)
        atWidth(w, [&] {
            std::vector<float> a(std::size_t(count * N * N)), d(a.size(), -1.0f), ref(a.size(), -1.0f);
            std::uint64_t s = 77;
            for (auto& v : a) v = float(uniform(s));
            for (int k : {3, 441, 442, 900})  // two failures in the second slice, one in the third
                makeFailing(a.data() + k * N * N, N, N, k);
            std::vector<int> piv(std::size_t(count * N), kSentinel), pivRef = piv;
            QelResult got;
            {
                qt::core::ScopedThreads t(3);
                got = qelmLUDecomp_ma_32f(a.data(), N * N * 4, N * 4, 4, piv.data(), d.data(), N * N * 4, N * 4, 4, N,
                                          count);
            }
            EXPECT_EQ(got, qelErrSingular) << w.name;
            const int chunk = count / 3, rem = count % 3;
            for (int t = 0, first = 0; t < 3; first += chunk + (t < rem), ++t)
                for (int k = first; k < first + chunk + (t < rem); ++k)
                    if (lu::luFixed<float, N, true>(MatDense<const float>{a.data() + k * N * N, N * 4},
                                                    pivRef.data() + k * N,
                                                    MatDense<float>{ref.data() + k * N * N, N * 4}) != qelOk)
                        break;
            EXPECT_EQ(piv, pivRef) << w.name;
            EXPECT_EQ(firstDiff(d, ref), -1) << w.name;
        });
}

// Split over threads equals one thread, every bit, NaNs included: each
// matrix and system takes the lanes wherever a slice boundary puts it.
TEST(LULanes, SplitEqualsOneThreadEveryBit) {
    constexpr int N = 4, count = 1301;
    std::vector<float> a(std::size_t(count * N * N)), b(std::size_t(count * N));
    std::uint64_t s = 99;
    for (auto& v : a) v = valueOf<float>(kSpecial, s, 0, 0, N) + (s % 3 == 0 ? 4.0f : 0.0f);
    for (auto& v : b) v = valueOf<float>(kSpecial, s, 0, 0, N);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < N; ++i) a[std::size_t(k * N * N + i * N + i)] += 8.0f;  // no singular matrix
    for (const Width& w : kWidths)
        atWidth(w, [&] {
            std::vector<float> d1(a.size()), d3(a.size()), x1(b.size()), x3(b.size()), y1(b.size()), y3(b.size());
            std::vector<int> p1(b.size()), p3(b.size());
            auto run = [&](int threads, std::vector<float>& d, std::vector<int>& p, std::vector<float>& x,
                           std::vector<float>& y) {
                qt::core::ScopedThreads t(threads);
                EXPECT_EQ(qelmLUDecomp_ma_32f(a.data(), N * N * 4, N * 4, 4, p.data(), d.data(), N * N * 4, N * 4, 4,
                                              N, count),
                          qelOk);
                EXPECT_EQ(qelmLUBackSubst_mava_32f(d.data(), N * N * 4, N * 4, 4, p.data(), b.data(), N * 4, 4,
                                                   x.data(), N * 4, 4, N, count),
                          qelOk);
                EXPECT_EQ(qelmLUBackSubst_mva_32f(d.data(), N * 4, 4, p.data(), b.data(), N * 4, 4, y.data(), N * 4,
                                                  4, N, count),
                          qelOk);
            };
            run(1, d1, p1, x1, y1);
            run(3, d3, p3, x3, y3);
            EXPECT_EQ(p1, p3) << w.name;
            EXPECT_EQ(std::memcmp(d1.data(), d3.data(), d1.size() * 4), 0) << w.name << " factors";
            EXPECT_EQ(std::memcmp(x1.data(), x3.data(), x1.size() * 4), 0) << w.name << " mava";
            EXPECT_EQ(std::memcmp(y1.data(), y3.data(), y1.size() * 4), 0) << w.name << " mva";
        });
}

}  // namespace
