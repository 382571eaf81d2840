// The symmetric eigen lanes against the one-matrix array kernels bit for
// bit: the status, every value slot (untouched ones included), the vectors
// with the gaps around them, and the buffer the last matrix leaves; through
// the exports at each register width (strided with gaps, object pointers
// scattered and repeated) and the groups called directly, over random,
// graded, nearly diagonal, clustered, repeated, subnormal-coupled, scaled
// and singular matrices, counts of one to three groups and remainders, a
// failing matrix at every position, and the parallel split against one
// thread; and what they give checked as eigenpairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "eigen/sym_array_vectors.h"
#include "eigen/sym_lanes.h"
#include "eigen/sym_qlqr.h"
#include "forms.h"
#include "fp_modes.h"
#include "lane_widths.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using Off = std::ptrdiff_t;

// The order matters: nameOf uses the enumerator's number as an index into its names, so a new kind
// needs a name at the same position. In kKinds, Mixed must stay last, because matrixOf draws from
// the entries before it.
enum class Kind {
    Random,
    Graded,
    NearlyDiagonal,
    Clustered,
    Repeated,
    SubnormalCoupled,
    Scaled,
    NearOverflow,
    Singular,
    Small,  // eigenvalues whose product lies near eps
    NaN,
    GradedUp,      // diagonally dominant, growing by 4 per row
    ScaledUp,      // nearly diagonal times 2^7 or 2^13
    TwiceIdentity,
    Diagonal,      // signed diagonal, exact zeros off it
    Huge,          // random times 2^100 (32f) or 2^800 (64f): squares overflow
    Conditioned,   // values 1 and c (1e-4, 1e-9): the product bound alone refuses
    Mixed,
};
const Kind kKinds[] = {Kind::Random, Kind::Graded,  Kind::NearlyDiagonal, Kind::Clustered,
                       Kind::Repeated, Kind::SubnormalCoupled, Kind::Scaled, Kind::NearOverflow,
                       Kind::Singular, Kind::Small, Kind::NaN, Kind::GradedUp, Kind::ScaledUp, Kind::TwiceIdentity, Kind::Diagonal,
                       Kind::Huge, Kind::Conditioned, Kind::Mixed};
const char* nameOf(Kind k) {
    const char* n[] = {"random", "graded",   "nearly diagonal", "clustered", "repeated", "subnormal-coupled",
                       "scaled", "near overflow", "singular", "small", "NaN", "graded up", "scaled up",
                       "twice the identity", "diagonal", "huge", "conditioned", "mixed"};
    return n[int(k)];
}

// H D H for the reflector H = I - 2 u u^T / u^T u, in double.
std::vector<double> reflected(int n, const std::vector<double>& d, std::uint64_t& s) {
    // H is symmetric and orthogonal, so H D H is symmetric with the eigenvalues d up to rounding.
    // For u = (1, 1), H is [[0, -1], [-1, 0]] and d = (1, 3) gives diag(3, 1). The call takes n
    // numbers from s, so the state moves on for the caller's next matrix.
    std::vector<double> u(n), a(n * n);
    double uu = 0;
    for (int i = 0; i < n; ++i) {
        u[i] = qt::uniform(s);
        uu += u[i] * u[i];
    }
    auto h = [&](int i, int j) { return (i == j ? 1.0 : 0.0) - 2.0 * u[i] * u[j] / uu; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double t = 0;
            for (int k = 0; k < n; ++k) t += h(i, k) * d[k] * h(k, j);
            a[i * n + j] = t;
        }
    return a;
}

// One symmetric matrix of the kind, row-major.
template <class T>
void matrixOf(Kind kind, int n, std::uint64_t& s, T* m) {
    // Mixed is replaced by one of the other 17 kinds before the switch. The modulus leaves out the
    // last entry of kKinds, which is Mixed itself; drawing it would reach the empty case below and
    // return a zero matrix.
    if (kind == Kind::Mixed) kind = kKinds[qt::step(s) % (std::size(kKinds) - 1)];
    std::vector<double> a(n * n);
    // f is called once per pair i <= j and the result goes to both places, so the matrix is
    // exactly symmetric even when f draws random numbers.
    auto sym = [&](auto f) {
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = f(i, j);
    };
    // Five times the smallest subnormal of T, held in double. For 32f that is an ordinary double,
    // so it becomes subnormal only in the conversion to T at the end.
    const double sub = std::numeric_limits<T>::denorm_min() * 5;
    switch (kind) {
        case Kind::Random: sym([&](int, int) { return qt::uniform(s); }); break;
        // The scale falls by 8 with each step in i or j: the entry (0, 0) has factor 1, (1, 1) has
        // 2^-6 and (2, 2) has 2^-12.
        case Kind::Graded: sym([&](int i, int j) { return qt::uniform(s) * std::ldexp(1.0, -3 * (i + j)); }); break;
        case Kind::NearlyDiagonal:
            sym([&](int i, int j) { return i == j ? 2.0 + qt::uniform(s) : 1e-3 * qt::uniform(s); });
            break;
        case Kind::Clustered: {
            std::vector<double> d(n);
            // d[0] is exactly 1 and the others differ from it by a few 1e-5 at most, so the
            // eigenvalues lie close together without being forced equal.
            for (int i = 0; i < n; ++i) d[i] = 1.0 + 1e-5 * i * qt::uniform(s);
            a = reflected(n, d, s);
            break;
        }
        case Kind::Repeated: {
            std::vector<double> d(n);
            // The integer division pairs the values up: n = 5 gives 1, 1, 2, 2, 3.
            for (int i = 0; i < n; ++i) d[i] = 1.0 + (i / 2);
            a = reflected(n, d, s);
            break;
        }
        case Kind::SubnormalCoupled:
            sym([&](int i, int j) { return i == j ? 2.0 + qt::uniform(s) : sub * (1.0 + qt::uniform(s)); });
            break;
        case Kind::Scaled: {
            // One random bit per matrix chooses 2^40 or 2^-40, so an array of this kind can hold
            // both scales side by side.
            const int e = (qt::step(s) & 1) ? 40 : -40;
            sym([&](int, int) { return std::ldexp(qt::uniform(s), e); });
            break;
        }
        case Kind::NearOverflow:
            sym([&](int, int) { return double(std::numeric_limits<T>::max()) * 0x1p-6 * qt::uniform(s); });
            break;
        case Kind::Singular: {
            std::vector<double> v(n);
            for (double& x : v) x = qt::uniform(s);
            // v v^T has rank one, so from order 2 on its exact determinant is zero.
            sym([&](int i, int j) { return v[i] * v[j]; });
            break;
        }
        case Kind::Small: {
            std::vector<double> d(n);
            // Each eigenvalue is close to the n-th root of kEps, so the product of the n values
            // comes out near kEps, on either side of it depending on the random factors.
            const double e = std::pow(double(qel::sym::kEps<T>), 1.0 / n);
            for (int i = 0; i < n; ++i) d[i] = e * (1.0 + 0.5 * qt::uniform(s));
            a = reflected(n, d, s);
            break;
        }
        case Kind::NaN:
            sym([&](int, int) { return qt::uniform(s); });
            // The NaN goes to (n - 1, 1) and its mirror (1, n - 1), for n = 3 the indices 7 and 5.
            // At n = 2 both are the last diagonal entry. Order 1 has no index 1 and takes the NaN
            // in its one entry.
            if (n == 1)
                a[0] = std::numeric_limits<double>::quiet_NaN();
            else
                a[(n - 1) * n + 1] = a[n + n - 1] = std::numeric_limits<double>::quiet_NaN();
            break;
        case Kind::GradedUp:
            sym([&](int i, int j) {
                // This is a diagonally dominant matrix scaled by 2^i from both sides: the entry
                // (i, j) carries the factor 2^(i + j), which on the diagonal is 4^i. Between the
                // diagonal factors 4 and 16, the coupling (1, 2) has 0.3 * 8.
                return i == j ? (2.0 + qt::uniform(s)) * std::ldexp(1.0, 2 * i) : 0.3 * qt::uniform(s) * std::ldexp(1.0, i + j);
            });
            break;
        case Kind::ScaledUp: {
            const int e = (qt::step(s) & 1) ? 7 : 13;
            sym([&](int i, int j) { return std::ldexp(i == j ? 2.0 + qt::uniform(s) : 0.2 * qt::uniform(s), e); });
            break;
        }
        case Kind::TwiceIdentity: sym([&](int i, int j) { return i == j ? 2.0 : 0.0; }); break;
        case Kind::Diagonal:
            sym([&](int i, int j) { return i == j ? (qt::step(s) & 1 ? -1.0 : 1.0) * (1.0 + qt::uniform(s)) : 0.0; });
            break;
        case Kind::Huge: {
            const int e = sizeof(T) == 4 ? 100 : 800;
            sym([&](int, int) { return std::ldexp(qt::uniform(s), e); });
            break;
        }
        case Kind::Conditioned: {
            std::vector<double> d(n);
            // Even positions get the small value and odd ones a value near 1. At order 4 in 32f
            // the two small values alone bring the product down to about 1e-8.
            for (int i = 0; i < n; ++i) d[i] = i % 2 ? 1.0 + 0.5 * qt::uniform(s) : (sizeof(T) == 4 ? 1e-4 : 1e-9);
            a = reflected(n, d, s);
            break;
        }
        case Kind::Mixed: break;
    }
    // Narrowing to T comes last; mirrored entries are equal doubles and round alike, so the
    // symmetry stays exact.
    for (int i = 0; i < n * n; ++i) m[i] = T(a[i]);
}

template <class T>
T guardValue() {
    // Both patterns are NaNs, so a guard that gets into the arithmetic spreads into the results.
    // They are copied in with memcpy to keep the exact bits, and == cannot recognise them, which
    // is why the comparisons go through sameBytes.
    const std::uint64_t g = 0x7FF4DEADBEEF1234ull;
    const std::uint32_t f = 0x7FA1B2C3u;
    T v;
    if constexpr (sizeof(T) == 8) std::memcpy(&v, &g, 8);
    else std::memcpy(&v, &f, 4);
    return v;
}

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Comparing bytes tells +0 from -0 and lets equal NaN patterns match. The size is tested
    // first, so memcmp does not run past the shorter vector.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// count matrices of order n, with gaps: rows of n + 1 elements, two more
// between matrices; the dense copies for the reference.
template <class T>
struct Arrays {
    // For n = 3, row is 4 and obj is 14, so element (i, j) of matrix k is src[14 k + 4 i + j],
    // while dense holds it at 9 k + 3 i + j. set must be used to change a matrix, because it keeps
    // the two copies equal.
    int n, count;
    int row, obj;  // in elements
    std::vector<T> src;
    std::vector<T> dense;
    Arrays(int n_, int count_) : n(n_), count(count_), row(n_ + 1), obj(n_ * (n_ + 1) + 2) {
        // The whole of src is filled with the guard and set overwrites just the elements, so the
        // gaps stay guards. The max keeps the vectors non-empty for a count of 0.
        src.assign(std::size_t(obj) * std::max(count, 1), guardValue<T>());
        dense.resize(std::size_t(n) * n * std::max(count, 1));
    }
    void set(int k, const T* m) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                src[std::size_t(k) * obj + i * row + j] = m[i * n + j];
                dense[(std::size_t(k) * n + i) * n + j] = m[i * n + j];
            }
    }
};

template <class T>
Arrays<T> arraysOf(Kind kind, int n, int count, std::uint64_t seed) {
    // seed is a by-value copy that moves on from matrix to matrix. The matrices of one array
    // therefore differ, and the same arguments rebuild the same array.
    Arrays<T> a(n, count);
    std::vector<T> m(n * n);
    for (int k = 0; k < count; ++k) {
        matrixOf<T>(kind, n, seed, m.data());
        a.set(k, m.data());
    }
    return a;
}

// What the one-matrix array kernels leave: the status, the values and the
// buffer, stopping at the first failing matrix.
template <class T>
struct Outcome {
    // Members the caller presets with the guard keep it wherever nothing was written, so a
    // comparison of two Outcomes also covers the untouched slots.
    QelResult status = qelOk;
    std::vector<T> values, buffer, vectors;
};

// The 32f strided form bounds the order-2 determinant by 2^-52.
template <class T>
Outcome<T> referenceValues(const Arrays<T>& a, bool strided = false) {
    const int n = a.n;
    Outcome<T> o{qelOk, std::vector<T>(std::size_t(n) * a.count, guardValue<T>()),
                 std::vector<T>(n * n, guardValue<T>()), {}};
    qel::sym::Policy<T, qel::sym::Family::Array> pol;
    if (strided && sizeof(T) == 4) pol.order2Bound = T(0x1p-52);
    // One buffer serves all matrices, so at the end it holds what the last matrix processed left
    // there. After a failure the loop stops and the value slots of later matrices remain guards,
    // which the exports have to reproduce. dense is tightly packed, so the row stride is n
    // elements, given in bytes.
    for (int k = 0; k < a.count; ++k) {
        const qel::MatDense<const T> m{a.dense.data() + std::size_t(k) * n * n, Off(n) * Off(sizeof(T))};
        o.status = qel::sym::symEigen(m, o.buffer.data(), o.values.data() + std::size_t(k) * n, n, pol,
                                      qel::sym::NoVectors{});
        if (o.status != qelOk) break;
    }
    return o;
}

template <class T>
QelResult valuesS(const T* p, int obj, int row, T* buf, T* val, int n, int count) {
    // The callers give obj and row in elements, and the exports take bytes. For n = 3 in 32f, obj
    // = 14 and row = 4 become 56 and 16.
    constexpr int e = sizeof(T);
    if constexpr (e == 4) return qelmEigenValuesSym_ma_32f(p, obj * e, row * e, e, buf, val, n, count);
    else return qelmEigenValuesSym_ma_64f(p, obj * e, row * e, e, buf, val, n, count);
}
template <class T>
QelResult valuesL(const T* const* pp, int row, T* buf, T* val, int n, int count) {
    constexpr int e = sizeof(T);
    if constexpr (e == 4) return qelmEigenValuesSym_ma_32f_L(pp, 0, row * e, e, buf, val, n, count);
    else return qelmEigenValuesSym_ma_64f_L(pp, 0, row * e, e, buf, val, n, count);
}

// The same call through the strided and the object-pointer export (its
// pointers in reverse memory order, one matrix given twice).
template <class T>
void expectValuesMatch(const Arrays<T>& a, const std::string& what) {
    SCOPED_TRACE(what);
    const int n = a.n;
    for (int form = 0; form < 2; ++form) {
        // The reference is recomputed per form because the 32f strided form has a different
        // order-2 bound.
        const Outcome<T> ref = referenceValues(a, form == 0);
        Outcome<T> got{qelOk, std::vector<T>(std::size_t(n) * a.count, guardValue<T>()),
                       std::vector<T>(n * n, guardValue<T>()), {}};
        Arrays<T> b = a;
        if (form == 0) {
            got.status = valuesS(a.src.data(), a.obj, a.row, got.buffer.data(), got.values.data(), n, a.count);
        } else {
            // matrix k stored at slot count-1-k
            std::vector<const T*> pp(a.count);
            // With count = 3, matrices 0, 1 and 2 are stored in slots 2, 1 and 0, so the pointers
            // run backwards through memory. The values must still come out in the order of k. The
            // work is done in the copy b, since a is the input of the reference.
            for (int k = 0; k < a.count; ++k) {
                const int slot = a.count - 1 - k;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        b.src[std::size_t(slot) * a.obj + i * a.row + j] = a.dense[(std::size_t(k) * n + i) * n + j];
                pp[k] = b.src.data() + std::size_t(slot) * a.obj;
            }
            got.status = valuesL(pp.data(), a.row, got.buffer.data(), got.values.data(), n, a.count);
        }
        SCOPED_TRACE(form == 0 ? "strided" : "object pointers");
        EXPECT_EQ(got.status, ref.status);
        EXPECT_TRUE(sameBytes(got.values, ref.values));
        EXPECT_TRUE(sameBytes(got.buffer, ref.buffer));
    }
}

// The vectors laid out as the sources (gaps filled with the guard).
template <class T>
Outcome<T> referenceVectors(const Arrays<T>& a, bool rightInDouble) {
    const int n = a.n;
    Outcome<T> o{qelOk, std::vector<T>(std::size_t(n) * a.count, guardValue<T>()),
                 std::vector<T>(n * n, guardValue<T>()), std::vector<T>(a.src.size(), guardValue<T>())};
    // The vectors are written with the layout of the sources, rows of n + 1 elements and obj
    // elements per matrix. The guards between them remain, so comparing the whole array checks the
    // vectors and the gaps together.
    for (int k = 0; k < a.count; ++k) {
        const qel::MatDense<const T> m{a.dense.data() + std::size_t(k) * n * n, Off(n) * Off(sizeof(T))};
        const qel::MatDense<T> v{o.vectors.data() + std::size_t(k) * a.obj, Off(a.row) * Off(sizeof(T))};
        o.status = qel::sym::symArrayVectors(m, o.buffer.data(), o.values.data() + std::size_t(k) * n, n,
                                             qel::sym::ArrayVectorsPolicy{rightInDouble}, v);
        if (o.status != qelOk) break;
    }
    return o;
}

template <class T>
QelResult vectorsS(const T* p, int obj, int row, T* buf, T* vec, T* val, int n, int count) {
    // Source and vectors get the same strides, which lets VectorsInPlace pass one array for both.
    constexpr int e = sizeof(T);
    if constexpr (e == 4)
        return qelmEigenValuesVectorsSym_ma_32f(p, obj * e, row * e, e, buf, vec, obj * e, row * e, e, val, n, count);
    else
        return qelmEigenValuesVectorsSym_ma_64f(p, obj * e, row * e, e, buf, vec, obj * e, row * e, e, val, n, count);
}
template <class T>
QelResult vectorsL(const T* const* pp, int row, T* buf, T* const* vec, T* val, int n, int count) {
    constexpr int e = sizeof(T);
    if constexpr (e == 4)
        return qelmEigenValuesVectorsSym_ma_32f_L(pp, 0, row * e, e, buf, vec, 0, row * e, e, val, n, count);
    else
        return qelmEigenValuesVectorsSym_ma_64f_L(pp, 0, row * e, e, buf, vec, 0, row * e, e, val, n, count);
}

// Strided, and object pointers in reverse memory order (the 32f contiguous
// object-pointer kernel finishing its right update in double).
template <class T>
void expectVectorsMatch(const Arrays<T>& a, const std::string& what) {
    SCOPED_TRACE(what);
    const int n = a.n;
    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form == 0 ? "strided" : "object pointers");
        // rightInDouble is set for the object-pointer form in 32f alone, so the two forms are held
        // to different references in that type and to the same one in 64f.
        const Outcome<T> ref = referenceVectors(a, form == 1 && sizeof(T) == 4);
        Outcome<T> got{qelOk, std::vector<T>(std::size_t(n) * a.count, guardValue<T>()),
                       std::vector<T>(n * n, guardValue<T>()), std::vector<T>(a.src.size(), guardValue<T>())};
        if (form == 0) {
            got.status = vectorsS(a.src.data(), a.obj, a.row, got.buffer.data(), got.vectors.data(),
                                  got.values.data(), n, a.count);
            EXPECT_TRUE(sameBytes(got.vectors, ref.vectors));
        } else {
            Arrays<T> b = a;
            std::vector<T> vec(a.src.size(), guardValue<T>());
            std::vector<const T*> pp(a.count);
            std::vector<T*> vp(a.count);
            for (int k = 0; k < a.count; ++k) {
                const int slot = a.count - 1 - k;
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        b.src[std::size_t(slot) * a.obj + i * a.row + j] = a.dense[(std::size_t(k) * n + i) * n + j];
                pp[k] = b.src.data() + std::size_t(slot) * a.obj;
                vp[k] = vec.data() + std::size_t(slot) * a.obj;
            }
            got.status = vectorsL(pp.data(), a.row, got.buffer.data(), vp.data(), got.values.data(), n, a.count);
            for (int k = 0; k < a.count; ++k) {
                const int slot = a.count - 1 - k;
                // Matrix k is compared from its reversed slot with the k-th of the reference. The
                // length is obj elements rather than n * n, so the gaps in and after the matrix
                // are included.
                EXPECT_EQ(0, std::memcmp(vec.data() + std::size_t(slot) * a.obj,
                                         ref.vectors.data() + std::size_t(k) * a.obj, a.obj * sizeof(T)))
                    << "matrix " << k;
            }
        }
        EXPECT_EQ(got.status, ref.status);
        EXPECT_TRUE(sameBytes(got.values, ref.values));
        EXPECT_TRUE(sameBytes(got.buffer, ref.buffer));
    }
}

// Matrices per group at a width, and at the SSE width.
template <class T>
int groupOf(const qt::Width& w, bool vectors) {
    using namespace qel::sym;
    // The second template argument picks the group size of the vector kernels, which can differ
    // from that of the value kernels.
    if (vectors) return w.avx2 ? kGroupAvx2<T, true> : kGroupSse<T, true>;
    return w.avx2 ? kGroupAvx2<T, false> : kGroupSse<T, false>;
}

template <class T>
std::vector<int> countsOf(const qt::Width& w, bool vectors) {
    // The counts lie around the group edges. If big were 8 and small 4, the list would be 1, 3, 4,
    // 7, 8, 9, 13, 19, 24, 29: a lone matrix, one below, at and above a group, and mixtures of
    // full groups with leftovers. A small group of one would give a count of 0, which is raised to
    // 1.
    const int big = groupOf<T>(w, vectors), small = groupOf<T>(qt::kWidths[0], vectors);
    return {1, small - 1 > 0 ? small - 1 : 1, small, big - 1, big, big + 1, big + small + 1, 2 * big + small - 1,
            3 * big, 3 * big + small + 1};
}

template <class T>
class EigenSymLanes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(EigenSymLanes, Types);

TYPED_TEST(EigenSymLanes, ValuesMatchTheOneMatrixKernelAtEachWidth) {
    using T = TypeParam;
    // One thread keeps the array in one piece, so the final contents of the work buffer can be
    // compared with the reference, which solves the matrices in order.
    qt::core::ScopedThreads one(1);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int n = 3; n <= 6; ++n)
                for (Kind kind : kKinds)
                    for (int count : countsOf<T>(w, false))
                        expectValuesMatch(arraysOf<T>(kind, n, count, 1234567u + 31 * n + count),
                                          std::string(w.name) + " order " + std::to_string(n) + " " + nameOf(kind) +
                                              " count " + std::to_string(count));
        });
}

// A matrix that fails (NaN: no convergence; rank one: singular) or is
// handed back (near overflow, subnormal couplings) at every position of
// `count` nearly diagonal ones, orders 3 and 6; expect(arrays, what) checks
// each array.
template <class T, class Expect>
void oddMatrixAtEveryPosition(const qt::Width& w, int count, unsigned seed, std::uint64_t oddSeed,
                              const Expect& expect) {
    for (int n : {3, 6})
        for (Kind odd : {Kind::NaN, Kind::Singular, Kind::NearOverflow, Kind::SubnormalCoupled, Kind::Conditioned})
            for (int p = 0; p < count; ++p) {
                // The array is rebuilt for each position p with its own seed, then the matrix at p
                // is replaced through set. Its neighbours are well-behaved, so a wrong result
                // beside it points to one lane disturbing another.
                Arrays<T> a = arraysOf<T>(Kind::NearlyDiagonal, n, count, seed + p);
                std::vector<T> m(n * n);
                std::uint64_t s = oddSeed + p;
                matrixOf<T>(odd, n, s, m.data());
                a.set(p, m.data());
                expect(a, std::string(w.name) + " order " + std::to_string(n) + " " + nameOf(odd) + " at " +
                              std::to_string(p));
            }
}

TYPED_TEST(EigenSymLanes, ValuesWithAnOddMatrixAtEveryPosition) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            // This count has room for a group of this width, a group of the smallest width and one
            // matrix more, so the odd matrix visits lanes of full groups as well as the leftover.
            const int count = groupOf<T>(w, false) + groupOf<T>(qt::kWidths[0], false) + 1;
            oddMatrixAtEveryPosition<T>(w, count, 99u, 7u,
                                        [](const Arrays<T>& a, const std::string& what) { expectValuesMatch(a, what); });
        });
}

// The groups of each width called directly: every lane not handed back has
// the values and, as the last lane, the buffer of the one-matrix kernel; a
// lane the one-matrix kernel fails is always handed back.
TYPED_TEST(EigenSymLanes, GroupsOfBothWidthsDirectly) {
    using T = TypeParam;
    struct G {
        const char* name;
        int lanes;
        unsigned (*fn)(const T* const*, std::ptrdiff_t, int, T*, T*);
    };
    using Fn = decltype(G::fn);
    // The array's element type selects the version of each group function for T. The flag w.avx2
    // indexes the array below, so the SSE function has to come first.
    const Fn fns[] = {&qel::sym::valuesGroupSse, &qel::sym::valuesGroupAvx2};
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const G g{w.name, groupOf<T>(w, false), fns[w.avx2]};
            for (int n = 3; n <= 6; ++n)
                for (Kind kind : kKinds) {
                    SCOPED_TRACE(std::string(g.name) + " order " + std::to_string(n) + " " + nameOf(kind));
                    const Arrays<T> a = arraysOf<T>(kind, n, g.lanes, 555u + n);
                    std::vector<const T*> sp(g.lanes);
                    for (int l = 0; l < g.lanes; ++l) sp[l] = a.src.data() + std::size_t(l) * a.obj;
                    std::vector<T> stage(std::size_t(n) * g.lanes), lastB(n * n);
                    // bad is a bit mask in which bit l set means that lane l is handed back to the
                    // caller. The values of lane l lie together at stage[l * n], and lastB
                    // receives the buffer of the last lane.
                    const unsigned bad = g.fn(sp.data(), a.row * Off(sizeof(T)), n, stage.data(), lastB.data());
                    for (int l = 0; l < g.lanes; ++l) {
                        Arrays<T> one(n, 1);
                        one.set(0, a.dense.data() + std::size_t(l) * n * n);
                        const Outcome<T> ref = referenceValues(one);
                        // The rule goes one way: where the one-matrix kernel fails, the lane must
                        // be flagged. A lane may also be flagged although that kernel succeeds,
                        // and then its outputs are not compared.
                        if (ref.status != qelOk) {
                            EXPECT_TRUE(bad >> l & 1) << "lane " << l;
                            continue;
                        }
                        if (bad >> l & 1) continue;
                        EXPECT_EQ(0, std::memcmp(stage.data() + l * n, ref.values.data(), n * sizeof(T))) << "lane " << l;
                        if (l == g.lanes - 1)
                            EXPECT_EQ(0, std::memcmp(lastB.data(), ref.buffer.data(), n * n * sizeof(T)));
                    }
                    // Flagged lanes are skipped above, so a group that handed everything back
                    // would pass those checks. For these two kinds no lane may be flagged, which
                    // makes sure that results were compared.
                    if (kind == Kind::NearlyDiagonal || kind == Kind::Random) EXPECT_EQ(bad, 0u);
                }
        });
}

TYPED_TEST(EigenSymLanes, VectorsMatchTheOneMatrixKernelAtEachWidth) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int n = 3; n <= 6; ++n)
                for (Kind kind : kKinds)
                    for (int count : countsOf<T>(w, true))
                        expectVectorsMatch(arraysOf<T>(kind, n, count, 7654321u + 31 * n + count),
                                           std::string(w.name) + " order " + std::to_string(n) + " " +
                                               nameOf(kind) + " count " + std::to_string(count));
        });
}

TYPED_TEST(EigenSymLanes, VectorsWithAnOddMatrixAtEveryPosition) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            // With AVX2 the count is a wide group, a narrow group and one more. At the SSE width
            // the first term drops out and the count is one group and one leftover.
            const int count = (w.avx2 ? groupOf<T>(w, true) : 0) + groupOf<T>(qt::kWidths[0], true) + 1;
            oddMatrixAtEveryPosition<T>(w, count, 199u, 17u,
                                        [](const Arrays<T>& a, const std::string& what) { expectVectorsMatch(a, what); });
        });
}

// Vectors written over their own sources, as one matrix after another.
TYPED_TEST(EigenSymLanes, VectorsInPlace) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int n : {3, 4, 6}) {
                SCOPED_TRACE(std::string(w.name) + " order " + std::to_string(n));
                const int count = groupOf<T>(w, true) * 2 + 1;
                Arrays<T> a = arraysOf<T>(Kind::Mixed, n, count, 31337u + n);
                // ref is a copy of the sources that the one-matrix kernel overwrites in place,
                // while the export overwrites a.src. Both start from the same bytes, gaps
                // included.
                std::vector<T> ref = a.src, vr(std::size_t(n) * count, guardValue<T>()), vg = vr;
                std::vector<T> br(n * n, guardValue<T>()), bg = br;
                QelResult sr = qelOk;
                // The loop stops at the first failure as the export must. Mixed can draw failing
                // kinds, and then the matrices after the failure have to be still the sources, not
                // vectors.
                for (int k = 0; k < count && sr == qelOk; ++k) {
                    const qel::MatDense<T> m{ref.data() + std::size_t(k) * a.obj, Off(a.row) * Off(sizeof(T))};
                    sr = qel::sym::symArrayVectors(qel::MatDense<const T>{m.base, m.rowStride}, br.data(),
                                                   vr.data() + std::size_t(k) * n, n, qel::sym::ArrayVectorsPolicy{},
                                                   m);
                }
                // Sources and vectors are the same memory here, so a group that stored vectors
                // before it had read the sources of its lanes would change its own input.
                const QelResult sg = vectorsS(a.src.data(), a.obj, a.row, bg.data(), a.src.data(), vg.data(), n, count);
                EXPECT_EQ(sg, sr);
                EXPECT_TRUE(sameBytes(a.src, ref));
                EXPECT_TRUE(sameBytes(vg, vr));
                EXPECT_TRUE(sameBytes(bg, br));
            }
        });
}

TYPED_TEST(EigenSymLanes, VectorGroupsOfBothWidthsDirectly) {
    using T = TypeParam;
    struct G {
        const char* name;
        int lanes;
        unsigned (*fn)(const T* const*, std::ptrdiff_t, int, T*, T*, T*, bool);
    };
    using Fn = decltype(G::fn);
    // As with the value groups, the index w.avx2 requires the SSE function first.
    const Fn fns[] = {&qel::sym::vectorsGroupSse, &qel::sym::vectorsGroupAvx2};
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const G g{w.name, groupOf<T>(w, true), fns[w.avx2]};
            for (bool rightInDouble : {false, true})
                for (int n = 3; n <= 6; ++n)
                    for (Kind kind : kKinds) {
                        SCOPED_TRACE(std::string(g.name) + " order " + std::to_string(n) + " " + nameOf(kind));
                        const Arrays<T> a = arraysOf<T>(kind, n, g.lanes, 955u + n);
                        std::vector<const T*> sp(g.lanes);
                        for (int l = 0; l < g.lanes; ++l) sp[l] = a.src.data() + std::size_t(l) * a.obj;
                        // Here the vectors are packed without gaps: row i of lane l starts at (l n
                        // + i) n. The reference has rows of n + 1 elements, which is why they are
                        // compared row by row below.
                        std::vector<T> stage(std::size_t(n) * g.lanes), vs(std::size_t(n) * n * g.lanes), lastB(n * n);
                        const unsigned bad = g.fn(sp.data(), a.row * Off(sizeof(T)), n, stage.data(), vs.data(),
                                                  lastB.data(), rightInDouble);
                        for (int l = 0; l < g.lanes; ++l) {
                            Arrays<T> one(n, 1);
                            one.set(0, a.dense.data() + std::size_t(l) * n * n);
                            // The reference must use the same rightInDouble as the group, since
                            // the setting can change the last bits of the vectors.
                            const Outcome<T> ref = referenceVectors(one, rightInDouble);
                            if (ref.status != qelOk) {
                                EXPECT_TRUE(bad >> l & 1) << "lane " << l;
                                continue;
                            }
                            if (bad >> l & 1) continue;
                            EXPECT_EQ(0, std::memcmp(stage.data() + l * n, ref.values.data(), n * sizeof(T)))
                                << "lane " << l;
                            for (int i = 0; i < n; ++i)
                                EXPECT_EQ(0, std::memcmp(vs.data() + (std::size_t(l) * n + i) * n,
                                                         ref.vectors.data() + i * one.row, n * sizeof(T)))
                                    << "lane " << l << " row " << i;
                            if (l == g.lanes - 1)
                                EXPECT_EQ(0, std::memcmp(lastB.data(), ref.buffer.data(), n * n * sizeof(T)));
                        }
                        if (kind == Kind::NearlyDiagonal || kind == Kind::Random) EXPECT_EQ(bad, 0u);
                    }
        });
}

// Independent of the algorithm: what the lanes give (groups of both widths
// and a remainder) satisfies A v = lambda v with orthonormal columns in
// descending order, and the eigenvalue arrays agree with it, over graded,
// nearly diagonal, clustered and power-of-two scaled matrices.
TYPED_TEST(EigenSymLanes, ResultsAreEigenpairs) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    // Both tolerances are applied relative to norm, except in the orthonormality check, where the
    // expected numbers are 0 and 1 already.
    const long double tol = sizeof(T) == 4 ? 2e-5L : 4e-14L;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (int n = 3; n <= 6; ++n)
                for (Kind kind : {Kind::GradedUp, Kind::NearlyDiagonal, Kind::Clustered, Kind::ScaledUp}) {
                    SCOPED_TRACE(std::string(w.name) + " order " + std::to_string(n) + " " + nameOf(kind));
                    const int count = groupOf<T>(w, false) + groupOf<T>(qt::kWidths[0], false) + 1;
                    const Arrays<T> a = arraysOf<T>(kind, n, count, 2024u + n);
                    std::vector<T> vals(std::size_t(n) * count), vv = vals, vec(a.src.size()), buf(n * n);
                    ASSERT_EQ(valuesS(a.src.data(), a.obj, a.row, buf.data(), vals.data(), n, count), qelOk);
                    ASSERT_EQ(vectorsS(a.src.data(), a.obj, a.row, buf.data(), vec.data(), vv.data(), n, count), qelOk);
                    for (int k = 0; k < count; ++k) {
                        const T* m = a.dense.data() + std::size_t(k) * n * n;
                        const T* v = vec.data() + std::size_t(k) * a.obj;
                        const T* l = vv.data() + std::size_t(k) * n;
                        long double norm = 0;
                        // n times the largest absolute entry is an upper bound for the matrix
                        // norm, so the residual limit follows the scale of the matrix, which
                        // varies widely for the kinds GradedUp and ScaledUp.
                        for (int i = 0; i < n * n; ++i) norm = std::max(norm, std::fabs((long double)m[i]));
                        norm *= n;
                        for (int j = 0; j < n; ++j) {
                            if (j > 0) EXPECT_GE(l[j - 1], l[j]);
                            // The values-only call and the vectors call are separate computations,
                            // so they agree to rounding and not necessarily bit for bit.
                            EXPECT_NEAR((long double)vals[std::size_t(k) * n + j], (long double)l[j], tol * norm);
                            for (int i = 0; i < n; ++i) {
                                // Vector j is column j, read down the rows with the gapped stride
                                // a.row. The sum forms component i of A v - lambda v from the
                                // dense copy of the source, in long double to keep the check's own
                                // rounding small.
                                long double r = -(long double)l[j] * v[i * a.row + j];
                                for (int c = 0; c < n; ++c) r += (long double)m[i * n + c] * v[c * a.row + j];
                                EXPECT_LE(std::fabs(r), tol * norm) << "matrix " << k << " column " << j;
                            }
                            for (int c = 0; c < n; ++c) {
                                // The dot product of columns j and c should be 1 when they are the
                                // same column and 0 otherwise.
                                long double d = 0;
                                for (int i = 0; i < n; ++i) d += (long double)v[i * a.row + j] * v[i * a.row + c];
                                EXPECT_NEAR(d, j == c ? 1.0L : 0.0L, tol);
                            }
                        }
                    }
                }
        });
}

// Matrix k of the kind where k % every == 0, twice the identity elsewhere:
// groups whose lanes mostly take no step beside one that does.
template <class T>
Arrays<T> besideIdentities(Kind kind, int n, int count, int every, std::uint64_t seed) {
    Arrays<T> a(n, count);
    std::vector<T> m(n * n);
    for (int k = 0; k < count; ++k) {
        // With every = 4 the matrices 0, 4, 8 and so on are of the kind; with every = 1 all of
        // them are. TwiceIdentity takes no random numbers, so the seed advances only at the
        // matrices of the kind.
        matrixOf<T>(k % every == 0 ? kind : Kind::TwiceIdentity, n, seed, m.data());
        a.set(k, m.data());
    }
    return a;
}

// In every mode, orders 1 to 6, values and vectors: the exports (lanes where
// they run) give the one-matrix kernel's bytes in the same mode. Under
// round-down a lane that forms x - 0 where the one-matrix kernel forms
// nothing turns a +0 into -0.
TYPED_TEST(EigenSymLanes, LanesAgreeWithTheOneMatrixKernelInEveryMode) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const qt::FpMode& mode : qt::kFpModes)
        for (const qt::Width& w : qt::kWidths)
            qt::atWidth(w, [&] {
                // The mode is set inside atWidth and lasts to the end of the lambda, so building
                // the matrices, the reference and the export all run under it. Setting it for one
                // side alone would compare different roundings.
                const qt::ScopedFpMode in(mode.csr);
                for (int n = 1; n <= 6; ++n)
                    for (Kind kind : kKinds)
                        for (int every : {1, 4}) {
                            const std::string what = std::string(mode.name) + " " + w.name + " order " +
                                                     std::to_string(n) + " " + nameOf(kind) + " every " +
                                                     std::to_string(every);
                            const int cv = groupOf<T>(w, false) + groupOf<T>(qt::kWidths[0], false) + 1;
                            expectValuesMatch(besideIdentities<T>(kind, n, cv, every, 8080u + n), what);
                            const int cq = groupOf<T>(w, true) + groupOf<T>(qt::kWidths[0], true) + 1;
                            expectVectorsMatch(besideIdentities<T>(kind, n, cq, every, 9090u + n), what);
                        }
            });
}

// Above the work limit the driver splits the array; every matrix's values
// are those of one thread.
TYPED_TEST(EigenSymLanes, SplitEqualsOneThread) {
    using T = TypeParam;
    for (int n : {3, 5}) {
        // The count is chosen so that count * (n^2 + n) passes 20000: n = 3 gives 1666 + 37 = 1703
        // matrices and 20436, n = 5 gives 703 and 21090.
        const int count = 20000 / (n * n + n) + 37;
        Arrays<T> a = arraysOf<T>(Kind::NearlyDiagonal, n, count, 4242u + n);
        std::vector<T> m(n * n);
        std::uint64_t s = 3;
        for (int k = 0; k < count; k += 17) {  // handed back, and succeeding
            // k runs over multiples of 17, so its parity alternates: 0 is subnormal-coupled, 17
            // near overflow, 34 subnormal-coupled again. Both kinds must succeed, as the status
            // checks below expect qelOk.
            matrixOf<T>(k % 2 ? Kind::NearOverflow : Kind::SubnormalCoupled, n, s, m.data());
            a.set(k, m.data());
        }
        std::vector<T> v1(std::size_t(n) * count, guardValue<T>()), v4 = v1, buf(n * n);
        QelResult s1, s4;
        {
            qt::core::ScopedThreads one(1);
            s1 = valuesS(a.src.data(), a.obj, a.row, buf.data(), v1.data(), n, count);
        }
        {
            qt::core::ScopedThreads four(4);
            s4 = valuesS(a.src.data(), a.obj, a.row, buf.data(), v4.data(), n, count);
        }
        EXPECT_EQ(s1, qelOk);
        EXPECT_EQ(s4, qelOk);
        EXPECT_TRUE(sameBytes(v1, v4));
        // eigenvectors: limit 1700
        const int vc = 1700 / (2 * n * n + n) + 23;
        // The copies start out equal, so the gaps between the vectors compare equal as long as
        // neither run writes there.
        std::vector<T> e1(std::size_t(n) * vc), e4 = e1, q1(std::size_t(a.obj) * vc), q4 = q1;
        {
            qt::core::ScopedThreads one(1);
            s1 = vectorsS(a.src.data(), a.obj, a.row, buf.data(), q1.data(), e1.data(), n, vc);
        }
        {
            qt::core::ScopedThreads four(4);
            s4 = vectorsS(a.src.data(), a.obj, a.row, buf.data(), q4.data(), e4.data(), n, vc);
        }
        EXPECT_EQ(s1, qelOk);
        EXPECT_EQ(s4, qelOk);
        EXPECT_TRUE(sameBytes(e1, e4));
        EXPECT_TRUE(sameBytes(q1, q4));
    }
}

}  // namespace

namespace {

// What one call gives for one matrix (dense, row-major): the status, the
// values and the vectors, through a single-matrix export or through an array
// export of `copies` copies (whose first copy is returned; every copy must
// match it).
template <class T>
struct One {
    QelResult status;
    std::vector<T> values, vectors;
};
// The numeric value appears in the failure traces: 0 is Single, 1 Strided, 2 ObjectPointers.
enum class Via { Single, Strided, ObjectPointers };

template <class T>
One<T> solveOne(const std::vector<T>& m, int n, bool withVectors, Via via, int copies) {
    constexpr int e = sizeof(T);
    // The outputs have room for all copies and start as guards. Vectors are packed densely here, n
    // * n elements per matrix, unlike the gapped arrays of the tests above.
    One<T> o{qelOk, std::vector<T>(std::size_t(n) * copies, guardValue<T>()),
             std::vector<T>(std::size_t(n) * n * copies, guardValue<T>())};
    std::vector<T> buf(std::size_t(n) * n), src;
    for (int k = 0; k < copies; ++k) src.insert(src.end(), m.begin(), m.end());
    const int obj = n * n * e, row = n * e;
    // A single-matrix export writes one result, so this path goes with copies = 1; a larger value
    // would compare real results with guards in the loop below.
    if (via == Via::Single) {
        if constexpr (e == 4)
            o.status = withVectors ? qelmEigenValuesVectorsSym_m_32f(m.data(), row, e, buf.data(), o.vectors.data(), row,
                                                                     e, o.values.data(), n)
                                   : qelmEigenValuesSym_m_32f(m.data(), row, e, buf.data(), o.values.data(), n);
        else
            o.status = withVectors ? qelmEigenValuesVectorsSym_m_64f(m.data(), row, e, buf.data(), o.vectors.data(), row,
                                                                     e, o.values.data(), n)
                                   : qelmEigenValuesSym_m_64f(m.data(), row, e, buf.data(), o.values.data(), n);
    } else if (via == Via::Strided) {
        o.status = withVectors ? vectorsS(src.data(), n * n, n, buf.data(), o.vectors.data(), o.values.data(), n, copies)
                               : valuesS(src.data(), n * n, n, buf.data(), o.values.data(), n, copies);
    } else {
        std::vector<const T*> pp(copies);
        std::vector<T*> vp(copies);
        for (int k = 0; k < copies; ++k) {
            pp[k] = src.data() + std::size_t(k) * n * n;
            vp[k] = o.vectors.data() + std::size_t(k) * n * n;
        }
        o.status = withVectors ? vectorsL(pp.data(), n, buf.data(), vp.data(), o.values.data(), n, copies)
                               : valuesL(pp.data(), n, buf.data(), o.values.data(), n, copies);
    }
    // Copies are compared with the first one just after success, because a failed call need not
    // have filled the later slots. With more copies than lanes this also compares the lanes with
    // the one-matrix kernel that solves the leftover.
    for (int k = 1; k < copies && o.status == qelOk; ++k) {
        EXPECT_EQ(0, std::memcmp(o.values.data() + std::size_t(k) * n, o.values.data(), n * sizeof(T))) << k;
        if (withVectors)
            EXPECT_EQ(0, std::memcmp(o.vectors.data() + std::size_t(k) * n * n, o.vectors.data(), n * n * sizeof(T)))
                << k;
    }
    o.values.resize(n);
    o.vectors.resize(std::size_t(n) * n);
    return o;
}

// Regular matrices whose largest entry lies in [1, 2): the identity, a
// rotated diag(1, 1/2, 1/4, ...), a nearly diagonal one and a clustered one.
template <class T>
std::vector<std::vector<T>> regularAtOne(int n, std::uint64_t s) {
    std::vector<std::vector<T>> out;
    std::vector<double> d(n), id(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        d[i] = std::ldexp(1.0, -i);
        id[i * n + i] = 1.0;
    }
    // reflected advances s, and the two matrixOf calls below continue from there. The matrices are
    // collected as doubles, which hold 32f entries exactly.
    std::vector<std::vector<double>> ms = {id, reflected(n, d, s)};
    for (Kind k : {Kind::NearlyDiagonal, Kind::Clustered}) {
        std::vector<T> m(n * n);
        matrixOf<T>(k, n, s, m.data());
        ms.emplace_back(m.begin(), m.end());
    }
    for (auto& m : ms) {
        double big = 0;
        for (double x : m) big = std::max(big, std::fabs(x));
        std::vector<T> t(n * n);
        // ilogb gives the exponent of the largest entry, so dividing by that power of two brings
        // the entry into [1, 2): 2.7 has exponent 1 and becomes 1.35. The scaling itself adds no
        // rounding.
        for (int i = 0; i < n * n; ++i) t[i] = T(std::ldexp(m[i], -std::ilogb(big)));
        out.push_back(t);
    }
    return out;
}

// The scale rule: a regular matrix times 2^-j (j = 0 to 40) is accepted;
// where its product test refuses as it stands, it is computed as the matrix
// at scale 1, so its values are those times 2^-j, bit for bit, and its
// vectors those of scale 1; elsewhere they agree to rounding and the
// absolute tolerances of the sweeps. Rank-deficient matrices are refused at
// every scale (powers of ten too), and matrices whose largest entry is at
// least 1 keep the status their product gives against the bound as it
// stands. Single matrices and arrays (lanes and the one-matrix kernel), both
// widths.
TYPED_TEST(EigenSymLanes, ScaleRule) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    const long double eps = qel::sym::kEps<T>;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (bool vec : {false, true})
                for (Via via : {Via::Single, Via::Strided, Via::ObjectPointers}) {
                    // The arrays hold one matrix more than a group, so a single call covers a full
                    // group and a leftover.
                    const int copies = via == Via::Single ? 1 : groupOf<T>(w, vec) + 1;
                    for (int n = 2; n <= 6; ++n) {
                        SCOPED_TRACE(std::string(w.name) + (vec ? " vectors" : " values") + " via " +
                                     std::to_string(int(via)) + " order " + std::to_string(n));
                        for (const std::vector<T>& a : regularAtOne<T>(n, 4711u + n)) {
                            const One<T> at1 = solveOne(a, n, vec, via, copies);
                            ASSERT_EQ(at1.status, qelOk);
                            // The product of the values at scale 1 is the determinant up to
                            // rounding. It is formed once here and rescaled for each j instead of
                            // being recomputed.
                            long double prod = 1;
                            for (T v : at1.values) prod *= v;
                            for (int j = 1; j <= 40; ++j) {
                                SCOPED_TRACE("2^-" + std::to_string(j));
                                std::vector<T> b(a);
                                for (T& x : b) x = std::ldexp(x, -j);
                                const One<T> o = solveOne(b, n, vec, via, copies);
                                ASSERT_EQ(o.status, qelOk);
                                // order 2 tests its determinant, the product of its values
                                const bool refusedAsItStands = std::fabs(std::ldexp(prod, -j * n)) <= eps;
                                for (int i = 0; i < n; ++i) {
                                    const T want = std::ldexp(at1.values[i], -j);
                                    // The expected value is the scale-1 result times a power of
                                    // two. Comparing bytes holds only if the matrix was really
                                    // computed at scale 1, as a sweep at the small scale could
                                    // stop at another point.
                                    if (refusedAsItStands) EXPECT_EQ(0, std::memcmp(&o.values[i], &want, sizeof(T))) << i;
                                    else
                                        EXPECT_NEAR(double(o.values[i]), double(want),
                                                    double(16 * n * eps * std::ldexp(1.0L, -j) + 4 * eps))
                                            << i;
                                }
                                // Eigenvectors do not change when a matrix is scaled, so they are
                                // compared with those of scale 1 without any factor.
                                if (vec && refusedAsItStands)
                                    EXPECT_EQ(0, std::memcmp(o.vectors.data(), at1.vectors.data(), n * n * sizeof(T)));
                            }
                        }
                        // rank-deficient: diag(1, ..., 1, 0) times powers of ten, and
                        // v v^T at powers of two up to 1
                        std::vector<T> r(n * n, T(0)), vv(n * n);
                        std::uint64_t s = 99u + n;
                        std::vector<double> v(n);
                        for (double& x : v) x = qt::uniform(s);
                        // The entries of v v^T are rounded to T, so the rank is one only to
                        // working precision; such a matrix must be refused as well as the exactly
                        // singular diagonal one.
                        for (int i = 0; i < n; ++i)
                            for (int c = 0; c < n; ++c) vv[i * n + c] = T(v[i] * v[c]);
                        for (int k = -12; k <= 12; ++k) {
                            // The last diagonal entry is left at 0, so the matrix is singular
                            // whatever the power of ten.
                            for (int i = 0; i + 1 < n; ++i) r[i * n + i] = T(std::pow(10.0L, k));
                            EXPECT_EQ(solveOne(r, n, vec, via, copies).status, qelErrSingular) << "10^" << k;
                        }
                        for (int j = -40; j <= 0; j += 4) {
                            std::vector<T> b(vv);
                            for (T& x : b) x = std::ldexp(x, j);
                            EXPECT_EQ(solveOne(b, n, vec, via, copies).status, qelErrSingular) << "v v^T 2^" << j;
                        }
                        // largest entry at least 1: the bound as it stands (2^-52 for
                        // the order-2 determinant of the 32f strided arrays)
                        const bool bound52 = sizeof(T) == 8 || (via == Via::Strided && n == 2 && !vec);
                        for (int big : {0, 5}) {
                            std::vector<T> d(n * n, T(0));
                            for (int i = 0; i < n; ++i) d[i * n + i] = std::ldexp(T(1), big);
                            // The first n - 1 entries contribute 2^(big (n - 1)), which the last
                            // exponent cancels. For n = 3 and big = 5 the product is 32 * 32 *
                            // 2^-34 = 2^-24.
                            d[(n - 1) * n + n - 1] = std::ldexp(T(1), -24 - big * (n - 1));  // product 2^-24
                            EXPECT_EQ(solveOne(d, n, vec, via, copies).status, bound52 ? qelOk : qelErrSingular)
                                << "2^" << big;
                            d[(n - 1) * n + n - 1] = std::ldexp(T(1), -60 - big * (n - 1));  // product 2^-60
                            // 2^-60 lies below the 2^-52 bound too, so this product is refused for
                            // both types and through each form, unlike the one above.
                            EXPECT_EQ(solveOne(d, n, vec, via, copies).status, qelErrSingular) << "2^" << big;
                        }
                    }
                }
        });
}

// The bound refuses a matrix only where it is singular to working precision
// too: a rotated diag(1, c, 1, c, ...) (c = 1e-4, 1e-9, which the product
// bound alone refused from order 4 on) times powers of two is accepted
// with its values at orders 1 to 8, each width, single and array forms;
// two equal rows and the 1x1 zero stay refused.
TYPED_TEST(EigenSymLanes, PrecisionRule) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    const double eps = double(qel::sym::kEps<T>), c = sizeof(T) == 4 ? 1e-4 : 1e-9;
    // The entries are small integers and exact in both types. In equal4 rows 0, 1 and 3 are the
    // same, and in equal5 rows 0 and 4 are, so both matrices are exactly singular although no
    // entry pattern such as a zero row shows it.
    const std::vector<T> equal4 = {3, 3, -3, 3, 3, 3, -3, 3, -3, -3, -3, -3, 3, 3, -3, 3};
    const std::vector<T> equal5 = {-2, 2, -3, -3, -2, 2, 0, 1, 3, 2, -3, 1,  3,
                                   1,  -3, -3, 3, 1, 1, -3, -2, 2, -3, -3, -2};
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            for (bool vec : {false, true})
                for (Via via : {Via::Single, Via::Strided, Via::ObjectPointers}) {
                    const int copies = via == Via::Single ? 1 : groupOf<T>(w, vec) + 1;
                    const std::string what =
                        std::string(w.name) + (vec ? " vectors" : " values") + " via " + std::to_string(int(via));
                    for (int n = 1; n <= 8; ++n) {
                        std::vector<double> d(n);
                        // The values alternate 1, c, 1, c. At order 8 there are four of c, so in
                        // 32f the product is about 1e-16 although each value is far above the
                        // rounding level of the matrix.
                        for (int i = 0; i < n; ++i) d[i] = i % 2 ? c : 1.0;
                        std::uint64_t s = 58u + n;
                        const std::vector<double> a = n == 1 ? d : reflected(n, d, s);
                        // The results come in descending order, so d is sorted that way for the
                        // comparison, for n = 5 into 1, 1, 1, c, c. This follows the construction
                        // of a, which used d in its alternating order.
                        std::sort(d.rbegin(), d.rend());
                        for (int e : {-20, 0, 20}) {
                            SCOPED_TRACE(what + " order " + std::to_string(n) + " 2^" + std::to_string(e));
                            std::vector<T> m(n * n);
                            for (int i = 0; i < n * n; ++i) m[i] = T(std::ldexp(a[i], e));
                            const One<T> o = solveOne(m, n, vec, via, copies);
                            ASSERT_EQ(o.status, qelOk);
                            // The result is scaled back by 2^-e first, so one absolute tolerance
                            // serves the three scales, measured against a largest value of 1.
                            for (int i = 0; i < n; ++i)
                                EXPECT_NEAR(std::ldexp(double(o.values[i]), -e), d[i], 16 * n * eps) << i;
                        }
                    }
                    SCOPED_TRACE(what);
                    EXPECT_EQ(solveOne(equal4, 4, vec, via, copies).status, qelErrSingular);
                    EXPECT_EQ(solveOne(equal5, 5, vec, via, copies).status, qelErrSingular);
                    // A 1x1 zero has the product 0 and no scale to bring it to, so it has to be
                    // refused like the larger singular matrices.
                    EXPECT_EQ(solveOne(std::vector<T>{T(0)}, 1, vec, via, copies).status, qelErrSingular);
                }
        });
}

}  // namespace
