// The Cholesky lane steps of each register width, called directly, against
// the one-object kernels bit for bit: status, every byte of the destination
// buffer (gaps and upper triangles included), the number of objects a step
// finishes, the residue of a failing matrix and the untouched matrices after
// it; strided and object-pointer arrays with gaps, in place, every count up
// to three widths and beyond, a failing matrix in every lane position, NaNs
// of different payloads meeting in the products.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cholesky/chol_factor.h"
#include "cholesky/chol_groups.h"
#include "cholesky/chol_lanes.h"
#include "cholesky/chol_solve.h"
#include "forms.h"
#include "lane_widths.h"
#include "simd.h"

namespace {

using qel::chol::LaneObjs;
using Off = std::ptrdiff_t;

// An array group's kernel on objects [first, first + len) of its call, as
// the entry function and the parallel driver run it.
template <class Op, qel::Form F, class... A>
QelResult runSlice(int first, int len, A... args) {
    const auto t = Op::take(qel::kForm<F>, args...);
    if (t.status != qelOk) {
        ADD_FAILURE() << "arguments rejected: " << t.status;
        return t.status;
    }
    return Op::run(t.call.slice(first, len));
}

// ---- the steps of one width --------------------------------------------------------

template <class T>
struct Steps {
    int (*decomp)(const LaneObjs<const T>&, Off, const LaneObjs<T>&, Off, int, int);
    int (*mva)(const T*, Off, const LaneObjs<const T>&, const LaneObjs<T>&, int, int);
    int (*mava)(const LaneObjs<const T>&, Off, const LaneObjs<const T>&, const LaneObjs<T>&, int, int);
    int lanes;
};

template <class T>
Steps<T> sse() {
    return {&qel::chol::decompLanesSse, &qel::chol::solveMvaLanesSse, &qel::chol::solveMavaLanesSse,
            16 / int(sizeof(T))};
}
template <class T>
Steps<T> avx2() {
    return {&qel::chol::decompLanesAvx2, &qel::chol::solveMvaLanesAvx2, &qel::chol::solveMavaLanesAvx2,
            32 / int(sizeof(T))};
}
template <class T>
Steps<T> stepsAt(const qt::Width& w) {
    return w.avx2 ? avx2<T>() : sse<T>();
}

// ---- arrays of objects with gaps ---------------------------------------------------

constexpr std::uint64_t kGuard = 0x7FF4DEADBEEF1234ull;  // a signalling-NaN-like pattern in both types

template <class T>
T guard() {
    if constexpr (sizeof(T) == 8) {
        T v;
        std::memcpy(&v, &kGuard, 8);
        return v;
    } else {
        const std::uint32_t b = 0x7FA1B2C3u;
        T v;
        std::memcpy(&v, &b, 4);
        return v;
    }
}

// `count` objects of `rows` x `cols`: strided (row and object gaps) or
// object-pointer (objects scattered in shuffled order, a shift of two elements).
template <class T>
struct Arr {
    bool pointers;
    int rows, cols, count;
    Off rowStride, objStride;
    std::vector<T> buf;
    std::vector<T*> pp;

    Arr(bool ptr, int r, int c, int n, unsigned seed) : pointers(ptr), rows(r), cols(c), count(n) {
        const int rg = ptr ? 0 : 1 + int(seed % 3);
        rowStride = Off(c + rg) * Off(sizeof(T));
        const Off objElems = Off(r) * (c + rg) + 3;
        objStride = objElems * Off(sizeof(T));
        buf.assign(std::size_t(objElems * n + 8), guard<T>());
        if (ptr) {
            std::vector<int> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), std::mt19937(seed));
            for (int k = 0; k < n; ++k) pp.push_back(buf.data() + 2 + order[k] * objElems - 2);
        }
    }
    Arr(const Arr& o) : Arr(o.pointers, o.rows, o.cols, o.count, 0) {
        buf = o.buf;
        rowStride = o.rowStride;
        objStride = o.objStride;
        pp.clear();
        for (T* p : o.pp) pp.push_back(buf.data() + (p - o.buf.data()));
    }
    T* object(int k) { return pointers ? pp[k] + 2 : buf.data() + 2 + k * (objStride / Off(sizeof(T))); }
    T& at(int k, int i, int j) { return qel::byteOffset(object(k), i * rowStride)[j]; }
    LaneObjs<T> objs() {
        if (pointers) return {nullptr, pp.data(), Off(2 * sizeof(T))};
        return {buf.data() + 2, nullptr, objStride};
    }
    LaneObjs<const T> cobjs() {
        const LaneObjs<T> o = objs();
        return {o.base, reinterpret_cast<const T* const*>(o.pp), o.step};
    }
    qel::MatDense<T> mat(int k) { return {object(k), rowStride}; }
    qel::VecDense<T> vec(int k) { return {object(k)}; }
};

// ---- data ---------------------------------------------------------------------------

enum class Kind { Spd, Scaled, Graded, NearlyDiagonal, Specials, Failing, Payloads };

// A quiet NaN with its own payload: where two meet in one operation, the
// result's payload shows which operand came first.
template <class T>
T nanWith(unsigned payload) {
    T v;
    if constexpr (sizeof(T) == 4) {
        const std::uint32_t b = 0x7FC00000u | (payload & 0x3FFFFFu);
        std::memcpy(&v, &b, 4);
    } else {
        const std::uint64_t b = 0x7FF8000000000000ull | (payload & 0xFFFFFFFFull);
        std::memcpy(&v, &b, 8);
    }
    return v;
}

// Matrix k of a test: its kind's values, upper triangle NaN (never read).
template <class T>
std::vector<T> matrixOf(Kind kind, int n, unsigned seed, int failRow = 0) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> m(n * n), a(n * n);
    for (double& v : m) v = u(g);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += m[i * n + k] * m[j * n + k];
            a[i * n + j] = s / n + (i == j ? 1.0 : 0.0);
        }
    switch (kind) {
        case Kind::Spd: break;
        case Kind::Scaled: {
            const double s = std::ldexp(1.0, int(seed % 61) - 30);
            for (double& v : a) v *= s;
            break;
        }
        case Kind::Graded:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i * n + j] *= std::ldexp(1.0, -5 * (i + j));
            break;
        case Kind::NearlyDiagonal:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    if (i != j) a[i * n + j] *= 1e-6;
            break;
        case Kind::Specials: {
            // diagonal pivots at the ends of the range: subnormal, tiny
            // normal, huge, infinite, NaN, zero-crossing
            const T picks[] = {std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::min(),
                               std::numeric_limits<T>::min() / T(3), std::numeric_limits<T>::max(),
                               std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(),
                               T(1) / T(3), T(4)};
            std::vector<T> r(n * n, std::numeric_limits<T>::quiet_NaN());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= i; ++j) r[i * n + j] = i == j ? picks[(seed + 3 * i) % 8] : T(0);
            return r;
        }
        case Kind::Payloads:
            break;
        case Kind::Failing:
            // d(failRow) = a - sum <= 0: negative, or exactly zero
            if (seed % 2) a[failRow * n + failRow] = -a[failRow * n + failRow];
            else {
                for (int j = 0; j < n; ++j) a[failRow * n + j] = a[j * n + failRow] = 0;
            }
            break;
    }
    std::vector<T> r(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) r[i * n + j] = j <= i ? T(a[i * n + j]) : std::numeric_limits<T>::quiet_NaN();
    if (kind == Kind::Payloads)  // NaNs of different payloads meet in the products
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                if (g() % 3 == 0) r[i * n + j] = nanWith<T>(g());
    return r;
}

template <class T>
void put(Arr<T>& arr, int k, const std::vector<T>& v) {
    for (int i = 0; i < arr.rows; ++i)
        for (int j = 0; j < arr.cols; ++j) arr.at(k, i, j) = v[i * arr.cols + j];
}

// Every byte equal, but where two NaNs meet in one operation which one comes
// through follows the compiler's operand order, in the lanes as in the
// one-object code: a NaN matches any NaN other than the guard pattern.
template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    const T g = guard<T>();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(T)) == 0) continue;
        const bool guardA = std::memcmp(&a[i], &g, sizeof(T)) == 0, guardB = std::memcmp(&b[i], &g, sizeof(T)) == 0;
        if (!(std::isnan(a[i]) && std::isnan(b[i])) || guardA || guardB) return false;
    }
    return true;
}

// ---- decomposition --------------------------------------------------------------------

// The lane step and then the one-object kernel from where it stopped,
// against the one-object kernel over the whole array.
template <class T>
void checkDecomp(const Steps<T>& st, int n, Arr<T>& src, bool inPlace, int wantDone, const std::string& what) {
    const int count = src.count;
    Arr<T> a = src, ref = src;
    Arr<T> fa = inPlace ? Arr<T>(src) : Arr<T>(src.pointers, n, n, count, 7);
    Arr<T> fr = fa;
    Arr<T>& la = inPlace ? a : fa;
    Arr<T>& lr = inPlace ? ref : fr;

    QelResult want = qelOk;
    for (int k = 0; k < count && want == qelOk; ++k)
        want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(ref.mat(k), lr.mat(k), n);

    const int done = st.decomp(a.cobjs(), a.rowStride, la.objs(), la.rowStride, n, count);
    QelResult got = qelOk;
    for (int k = done; k < count && got == qelOk; ++k)
        got = qel::chol::factorOne<qel::chol::Kind::Strided, T>(a.mat(k), la.mat(k), n);

    EXPECT_EQ(done, wantDone) << what;
    EXPECT_EQ(got, want) << what;
    EXPECT_TRUE(sameBytes(la.buf, lr.buf)) << what;
    EXPECT_TRUE(sameBytes(a.buf, ref.buf)) << what << " (source)";
}

template <class T>
void decompSweep(const Steps<T>& st) {
    const int W = st.lanes;
    const int S = W * qel::chol::kDecompGroups<T>;  // objects per step
    const Kind kinds[] = {Kind::Spd, Kind::Scaled, Kind::Graded, Kind::NearlyDiagonal, Kind::Specials, Kind::Payloads};
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (int count = 1; count <= 2 * S + W + 3; ++count) {
                const std::string base = "n=" + std::to_string(n) + " count=" + std::to_string(count) +
                                         (ptr ? " object-pointer" : " strided");
                Arr<T> src(ptr, n, n, count, unsigned(count * 31 + n));
                for (int k = 0; k < count; ++k)
                    put(src, k, matrixOf<T>(kinds[(k + count) % 6], n, unsigned(k * 977 + count)));
                // pivots of the specials pass or fail lane by lane
                int firstFail = count;
                for (int k = 0; k < count && firstFail == count; ++k) {
                    Arr<T> probe = src;
                    if (qel::chol::factorOne<qel::chol::Kind::Strided, T>(probe.mat(k), probe.mat(k), n) != qelOk)
                        firstFail = k;
                }
                const int whole = count / S * S;
                checkDecomp(st, n, src, false, std::min(whole, firstFail), base);
                checkDecomp(st, n, src, true, std::min(whole, firstFail), base + " in place");

                // one failing matrix at each position (each lane of each group
                // of a step) for some counts, at the ends and the middle for
                // the others; failing in row p mod n; then a second failure
                const bool everyPosition = count == S + W + 1 || count == 2 * S + 1 || count == W;
                for (int p = 0; p < count; ++p) {
                    if (!everyPosition && p != 0 && p != count / 2 && p != count - 1) continue;
                    Arr<T> f = src;
                    for (int k = 0; k < count; ++k)
                        put(f, k, matrixOf<T>(Kind::Spd, n, unsigned(k * 13 + p)));
                    put(f, p, matrixOf<T>(Kind::Failing, n, unsigned(p), p % n));
                    if (p + 1 < count) put(f, count - 1, matrixOf<T>(Kind::Failing, n, unsigned(p + 1), 0));
                    checkDecomp(st, n, f, (p % 3) == 1, std::min(whole, p), base + " failing " + std::to_string(p));
                }
            }
}

// ---- solves -----------------------------------------------------------------------------

template <class T>
std::vector<T> factorValues(int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::vector<T> r(n * n, std::numeric_limits<T>::quiet_NaN());
    const double scale = std::ldexp(1.0, int(seed % 41) - 20);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) r[i * n + j] = T(u(g) * (i == j ? 1.0 : scale));
    if (seed % 17 == 0) r[(n - 1) * n] = std::numeric_limits<T>::infinity();
    if (seed % 19 == 0) r[0] = T(0);
    if (seed % 4 == 0)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                if (g() % 3 == 0) r[i * n + j] = nanWith<T>(g());
    return r;
}

template <class T>
std::vector<T> vectorValues(int n, unsigned seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<T> r(n);
    for (T& v : r) v = T(u(g) * std::ldexp(1.0, int(seed % 23) - 11));
    if (seed % 29 == 0) r[n / 2] = std::numeric_limits<T>::quiet_NaN();
    if (seed % 3 == 0)
        for (T& v : r)
            if (g() % 2 == 0) v = nanWith<T>(g());
    return r;
}

template <class T>
void solveSweep(const Steps<T>& st) {
    using qel::chol::kContig;
    const int W = st.lanes;
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (bool inPlace : {false, true})
                for (int count = 1; count <= 3 * W + 3; ++count) {
                    const std::string what = "n=" + std::to_string(n) + " count=" + std::to_string(count) +
                                             (ptr ? " object-pointer" : " strided") + (inPlace ? " in place" : "");
                    const int whole = count / W * W;
                    Arr<T> b(ptr, 1, n, count, unsigned(count + 5 * n));
                    for (int v = 0; v < count; ++v) put(b, v, vectorValues<T>(n, unsigned(v * 7 + count)));
                    Arr<T> xl = inPlace ? b : Arr<T>(ptr, 1, n, count, 3), xr = xl;
                    Arr<T> bl = b, br = b;
                    Arr<T>& tl = inPlace ? bl : xl;
                    Arr<T>& tr = inPlace ? br : xr;

                    // the one-vector kernel path of the unit-stride arrays from vector `from` on
                    auto run = [&](auto factorOf, Arr<T>& bs, Arr<T>& xs, int from) {
                        qel::chol::withSolvePath<kContig, T>(n, [&](auto path) {
                            for (int v = from; v < count; ++v) path(factorOf(v), bs.vec(v), xs.vec(v));
                        });
                    };

                    // one factor, the vectors in lanes
                    Arr<T> f1(false, n, n, 1, 1);
                    put(f1, 0, factorValues<T>(n, unsigned(count * 3 + n)));
                    const qel::MatDense<const T> shared{f1.object(0), f1.rowStride};
                    run([&](int) { return shared; }, br, tr, 0);
                    EXPECT_EQ(st.mva(f1.object(0), f1.rowStride, bl.cobjs(), tl.objs(), n, count), whole) << what;
                    run([&](int) { return shared; }, bl, tl, whole);
                    EXPECT_TRUE(sameBytes(tl.buf, tr.buf)) << "mva " << what;

                    // a factor per vector
                    Arr<T> fs(ptr, n, n, count, unsigned(count + 11));
                    for (int k = 0; k < count; ++k) put(fs, k, factorValues<T>(n, unsigned(k * 5 + count + n)));
                    Arr<T> bl2 = b, br2 = b, xl2 = inPlace ? bl2 : Arr<T>(ptr, 1, n, count, 4), xr2 = xl2;
                    Arr<T>& ul = inPlace ? bl2 : xl2;
                    Arr<T>& ur = inPlace ? br2 : xr2;
                    auto factorK = [&](int k) { return qel::MatDense<const T>{fs.object(k), fs.rowStride}; };
                    run(factorK, br2, ur, 0);
                    EXPECT_EQ(st.mava(fs.cobjs(), fs.rowStride, bl2.cobjs(), ul.objs(), n, count), whole) << what;
                    run(factorK, bl2, ul, whole);
                    EXPECT_TRUE(sameBytes(ul.buf, ur.buf)) << "mava " << what;
                }
}

// ---- the widths --------------------------------------------------------------------------

template <class T>
class CholLanes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(CholLanes, Types);

TYPED_TEST(CholLanes, DecompositionSse) { decompSweep(sse<TypeParam>()); }
TYPED_TEST(CholLanes, SolvesSse) { solveSweep(sse<TypeParam>()); }
TYPED_TEST(CholLanes, DecompositionAvx2) {
    if (!qel::simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    decompSweep(avx2<TypeParam>());
}
TYPED_TEST(CholLanes, SolvesAvx2) {
    if (!qel::simd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    solveSweep(avx2<TypeParam>());
}

// Other orders are left to the one-object kernels untouched.
TYPED_TEST(CholLanes, OtherOrdersAreNotTaken) {
    using T = TypeParam;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const Steps<T> st = stepsAt<T>(w);
            for (int n : {1, 2, 7}) {
                Arr<T> a(false, n, n, 16, 1), f(false, n, n, 16, 2);
                const std::vector<T> before = f.buf;
                EXPECT_EQ(st.decomp(a.cobjs(), a.rowStride, f.objs(), f.rowStride, n, 16), 0);
                EXPECT_EQ(st.mava(a.cobjs(), a.rowStride, a.cobjs(), f.objs(), n, 16), 0);
                EXPECT_EQ(st.mva(a.object(0), a.rowStride, a.cobjs(), f.objs(), n, 16), 0);
                EXPECT_TRUE(sameBytes(f.buf, before));
            }
        });
}

// The array kernels as the entry functions and drivers run them, on slices
// that start inside the array, at both widths: the widest step, the SSE
// step on what is left, the one-object kernel on the rest.
template <class T>
void composedSlices() {
    using namespace qel::chol;
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (int count : {29, 40}) {
                Arr<T> a(ptr, n, n, count, unsigned(n + count));
                for (int k = 0; k < count; ++k) put(a, k, matrixOf<T>(Kind::Spd, n, unsigned(k + 3 * n)));
                put(a, count - 3, matrixOf<T>(Kind::Failing, n, 1u, n - 1));
                Arr<T> fl(ptr, n, n, count, 9), fr = fl;
                const int first = 3, len = count - 5;
                QelResult got, want = qelOk;
                if (ptr) {
                    std::vector<const T*> cp(a.pp.begin(), a.pp.end());
                    got = runSlice<DecompMa<T>, qel::Form::L>(first, len, cp.data(), 2 * int(sizeof(T)),
                                                              int(a.rowStride), int(sizeof(T)), fl.pp.data(),
                                                              2 * int(sizeof(T)), int(fl.rowStride), int(sizeof(T)),
                                                              n, first + len);
                } else {
                    got = runSlice<DecompMa<T>, qel::Form::S>(first, len, a.object(0), int(a.objStride),
                                                              int(a.rowStride), int(sizeof(T)), fl.object(0),
                                                              int(fl.objStride), int(fl.rowStride), int(sizeof(T)),
                                                              n, first + len);
                }
                for (int k = first; k < first + len && want == qelOk; ++k)
                    want = factorOne<qel::chol::Kind::Strided, T>(a.mat(k), fr.mat(k), n);
                EXPECT_EQ(got, want);
                EXPECT_TRUE(sameBytes(fl.buf, fr.buf)) << "decomposition n=" << n << " count=" << count;

                Arr<T> b(ptr, 1, n, count, 5), xl(ptr, 1, n, count, 6);
                for (int v = 0; v < count; ++v) put(b, v, vectorValues<T>(n, unsigned(v)));
                Arr<T> xr = xl, xm = xl, xq = xl;
                const int e = int(sizeof(T));
                if (ptr) {
                    std::vector<const T*> cb(b.pp.begin(), b.pp.end()), cf(fl.pp.begin(), fl.pp.end());
                    runSlice<BackSubstMva<T>, qel::Form::L>(first, len, fl.object(first), int(fl.rowStride), e,
                                                        cb.data(), 2 * e, e, xl.pp.data(), 2 * e, e, n, first + len);
                    runSlice<BackSubstMava<T>, qel::Form::L>(first, len, cf.data(), 2 * e, int(fl.rowStride), e,
                                                         cb.data(), 2 * e, e, xm.pp.data(), 2 * e, e, n,
                                                         first + len);
                } else {
                    runSlice<BackSubstMva<T>, qel::Form::S>(first, len, fl.object(first), int(fl.rowStride), e,
                                                        b.object(0), int(b.objStride), e, xl.object(0),
                                                        int(xl.objStride), e, n, first + len);
                    runSlice<BackSubstMava<T>, qel::Form::S>(first, len, fl.object(0), int(fl.objStride),
                                                         int(fl.rowStride), e, b.object(0), int(b.objStride), e,
                                                         xm.object(0), int(xm.objStride), e, n, first + len);
                }
                withSolvePath<kContig, T>(n, [&](auto path) {
                    for (int v = first; v < first + len; ++v) {
                        path(qel::MatDense<const T>{fl.object(first), fl.rowStride}, b.vec(v), xr.vec(v));
                        path(qel::MatDense<const T>{fl.object(v), fl.rowStride}, b.vec(v), xq.vec(v));
                    }
                });
                EXPECT_TRUE(sameBytes(xl.buf, xr.buf)) << "mva n=" << n << " count=" << count;
                EXPECT_TRUE(sameBytes(xm.buf, xq.buf)) << "mava n=" << n << " count=" << count;
            }
}

TYPED_TEST(CholLanes, ArrayKernelsOnSlicesAtEitherWidth) {
    for (const qt::Width& w : qt::kWidths) qt::atWidth(w, composedSlices<TypeParam>);
}

// Strided matrices that overlap one another factor one after the other,
// as the one-matrix kernel does them, in place or not.
TYPED_TEST(CholLanes, OverlappingStridedMatricesKeepTheirOrder) {
    using T = TypeParam;
    const int e = int(sizeof(T));
    for (int n = 3; n <= 6; ++n)
        for (int objElems : {1, n, n * n - 1}) {
            const int count = 19, rs = n * e;
            std::vector<T> buf(std::size_t(count * objElems + n * n + 8));
            std::mt19937 g(unsigned(n * objElems));
            std::uniform_real_distribution<double> u(0.5, 1.0);
            for (T& v : buf) v = T(u(g));
            for (std::size_t i = 0; i < buf.size(); i += std::size_t(n + 1)) buf[i] = T(n * 4);  // strong diagonals
            for (bool inPlace : {true, false}) {
                std::vector<T> sl = buf, sr = buf;
                std::vector<T> dl(buf.size(), guard<T>()), dr = dl;
                T* fl = inPlace ? sl.data() : (objElems == 1 ? sl.data() + 2 : dl.data());
                T* fr = inPlace ? sr.data() : (objElems == 1 ? sr.data() + 2 : dr.data());
                const QelResult got = runSlice<qel::chol::DecompMa<T>, qel::Form::S>(
                    0, count, sl.data(), objElems * e, rs, e, fl, objElems * e, rs, e, n, count);
                QelResult want = qelOk;
                for (int k = 0; k < count && want == qelOk; ++k)
                    want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(
                        qel::MatDense<const T>{sr.data() + k * objElems, rs}, qel::MatDense<T>{fr + k * objElems, rs},
                        n);
                EXPECT_EQ(got, want);
                EXPECT_TRUE(sameBytes(sl, sr) && sameBytes(dl, dr)) << "n=" << n << " object step " << objElems;
            }
        }
}

// Object pointers that repeat (in place or not) and solutions that are the
// next right-hand sides: one object after another, as the one-object kernel.
TYPED_TEST(CholLanes, RepeatedObjectsKeepTheirOrder) {
    using T = TypeParam;
    const int e = int(sizeof(T));
    for (int n = 3; n <= 6; ++n) {
        const int count = 37;
        Arr<T> a(true, n, n, count, 3);
        for (int k = 0; k < count; ++k) put(a, k, matrixOf<T>(Kind::Spd, n, unsigned(k + n)));
        for (int k = 0; k < count; k += 3) a.pp[k] = a.pp[(k * 7) % count];  // some objects repeat
        for (bool inPlace : {true, false}) {
            Arr<T> al = a, ar = a;
            Arr<T> fl = inPlace ? al : Arr<T>(true, n, n, count, 4);
            Arr<T> fr = inPlace ? ar : fl;
            if (!inPlace)
                for (int k = 0; k < count; k += 2) fl.pp[k] = fl.pp[(k * 5) % count], fr.pp[k] = fr.pp[(k * 5) % count];
            Arr<T>& dl = inPlace ? al : fl;
            Arr<T>& dr = inPlace ? ar : fr;
            std::vector<const T*> cp(al.pp.begin(), al.pp.end());
            const QelResult got = runSlice<qel::chol::DecompMa<T>, qel::Form::L>(
                0, count, cp.data(), 2 * e, int(al.rowStride), e, dl.pp.data(), 2 * e, int(dl.rowStride), e, n, count);
            QelResult want = qelOk;
            for (int k = 0; k < count && want == qelOk; ++k)
                want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(ar.mat(k), dr.mat(k), n);
            EXPECT_EQ(got, want);
            EXPECT_TRUE(sameBytes(dl.buf, dr.buf) && sameBytes(al.buf, ar.buf)) << "n=" << n << " in place " << inPlace;
        }

        // x_v is b_(v+1): every solve reads what the one before it wrote
        Arr<T> f1(false, n, n, 1, 1);
        put(f1, 0, factorValues<T>(n, unsigned(n)));
        std::vector<T> bl(std::size_t((count + 1) * n)), br;
        for (std::size_t i = 0; i < bl.size(); ++i) bl[i] = T(std::sin(double(i)));
        br = bl;
        runSlice<qel::chol::BackSubstMva<T>, qel::Form::S>(0, count, f1.object(0), int(f1.rowStride), e, bl.data(),
                                                      n * e, e, bl.data() + n, n * e, e, n, count);
        qel::chol::withSolvePath<qel::chol::kContig, T>(n, [&](auto path) {
            for (int v = 0; v < count; ++v)
                path(qel::MatDense<const T>{f1.object(0), f1.rowStride}, qel::VecDense<const T>{br.data() + v * n},
                     qel::VecDense<T>{br.data() + (v + 1) * n});
        });
        EXPECT_TRUE(sameBytes(bl, br)) << "chained solves n=" << n;
    }
}

// The 32f reciprocal square root of every lane equals the one-value
// refinement over a spread of bit patterns (every exponent, both mantissa
// halves of the estimate's table, subnormals, infinities, NaN).
TEST(CholLanes, RecipSqrtEveryLaneAsOneValue) {
    std::vector<float> d;
    for (std::uint32_t b = 0; b < 0xFFFFFFFFu - 40000u; b += 40009u) {
        float v;
        std::memcpy(&v, &b, 4);
        d.push_back(v == 0.0f ? 1.0f : v);  // a zero pivot fails
    }
    for (float v : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()})
        d.push_back(v);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const Steps<float> st = stepsAt<float>(w);
            // diagonal 3x3 matrices: D(i) = recipSqrt(a(i,i)) directly
            const int count = int(d.size() / 3) / st.lanes * st.lanes;
            Arr<float> a(false, 3, 3, count, 1);
            for (int k = 0; k < count; ++k)
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j <= i; ++j) a.at(k, i, j) = i == j ? std::fabs(d[3 * k + i]) : 0.0f;
            Arr<float> f(false, 3, 3, count, 2);
            ASSERT_EQ(st.decomp(a.cobjs(), a.rowStride, f.objs(), f.rowStride, 3, count), count);
            Arr<float> g(false, 3, 3, count, 2);
            for (int k = 0; k < count; ++k)
                ASSERT_EQ((qel::chol::factorOne<qel::chol::Kind::Strided, float>(a.mat(k), g.mat(k), 3)), qelOk);
            EXPECT_TRUE(sameBytes(f.buf, g.buf)) << "lanes " << st.lanes;
        });
}

}  // namespace
