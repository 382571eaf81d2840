// Inversion of a matrix whose plain run left the range. Multiplying a matrix
// by a power of two is exact, and the inverse of 2^k A is 2^-k times the
// inverse of A; so a matrix whose determinant, cofactors or reciprocals
// overflowed or underflowed is inverted again with its largest entry brought
// into [0.5, 1), and the result is multiplied by 2^k. A run that stays in
// range is never redone, so its bits are those of the plain computation.
//
// The step is per matrix and separate from the plain kernels: a caller runs
// the plain computation, fills a Range from its tested quantities,
// reciprocals and results (Range::left is "this run left the range") and,
// only for such a matrix, takes the step: invertRescaled here for a fixed
// order (the matrix by value and the route's computation, which takes the
// judge of its tests; storeRescued and storePairRescued in invert_paths.h
// also store the outcome), invertGeneralRescaled for the general path.
//
// Singularity stays with the thresholds. A matrix that a plain test rejects
// is rejected as before. The rescaled run applies the same tests to the same
// quantities taken back to the matrix's own scale, so where the plain run
// tested a finite number both decide alike. Its decision counts where the
// plain run passed a test only because the number had overflowed (infinite
// or NaN): when the rescaled run computes that number as a normal one, or as
// exactly zero (an exactly singular matrix cancels to zero at every scale),
// and it fails at the matrix's scale, the matrix is singular. Any other
// failure of the rescaled run (its number underflowed to a subnormal, or
// scaling pushed small entries out of the normal range), or a rescaled run
// that left the range itself, is dropped and the plain result stands.
#pragma once
#include <cmath>
#include <limits>

#include "qelm.h"
#include "rescale.h"

namespace qel::inv {

template <class T>
inline bool finiteValue(T x) {
    return std::fabs(x) <= std::numeric_limits<T>::max();
}

// Finite and not below the smallest normal magnitude (a NaN is neither).
template <class T>
inline bool normalValue(T x) {
    const T m = std::fabs(x);
    return m >= std::numeric_limits<T>::min() && m <= std::numeric_limits<T>::max();
}

// How a run judges a singularity test. The plain run tests what it computed.
// A run on 2^k A tests a quantity of degree d (1 for a pivot, m for a
// determinant of order m) multiplied back by 2^(-k*d), which is exact, so it
// compares the plain run's number with the plain run's threshold.
struct AsIs {
    template <class T>
    T own(T x, int) const {
        return x;
    }
};
struct Rescaled {
    int k;
    mutable bool judgedNormal = true;  // the last number judged, normal or zero; a failing test is the last one
    template <class T>
    T own(T x, int degree) const {
        judgedNormal = x == T(0) || normalValue(x);
        return std::ldexp(x, -k * degree);
    }
};

// What a run that passed its tests tells of its range: `left` when a tested
// quantity is not finite, a reciprocal is not a normal number, or a result
// is not finite; `testsFinite` while every tested quantity was finite.
struct Range {
    bool left = false;
    bool testsFinite = true;
    // Accumulated without branches: one test of `left` follows a run.
    template <class T>
    void tested(T x) {
        const bool f = finiteValue(x);
        left |= !f;
        testsFinite &= f;
    }
    template <class T>
    void reciprocal(T r) {
        left |= !normalValue(r);
    }
    template <class T, int N>
    void results(const T (&x)[N][N]) {
        bool ok = true;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) ok &= finiteValue(x[i][j]);
        left |= !ok;
    }
};

// The k that brings the largest magnitude of the n x n matrix get(i, j) into
// [0.5, 1) (the norms' exponent, rescale.h, over the entries row by row).
// False, and no rescaled run, for a matrix with an entry that is not finite,
// for the zero matrix, and where 2^k is not a number of the type.
template <class T, class Get>
bool rescaleExponent(int n, Get&& get, int& k) {
    int e;
    if (!normExponent<T>([&](int m) { return get(m / n, m % n); }, n * n, e)) return false;
    k = -e;
    using L = std::numeric_limits<T>;
    return k <= L::max_exponent - 1 && k >= L::min_exponent - L::digits;
}

enum class Rescue {
    Inverted,   // the result holds the inverse
    Singular,   // a test the plain run passed on an overflowed number fails
    KeepPlain,  // no usable rescaled run: the plain result stands
};

// The outcome of a rescaled run that failed a test.
inline Rescue afterFailedTest(const Rescaled& judge, bool plainTestsFinite) {
    return !plainTestsFinite && judge.judgedNormal ? Rescue::Singular : Rescue::KeepPlain;
}

// 2^k, exact for every k that rescaleExponent gives (subnormal ones too), so
// one multiplication by it rounds once, as a scaling by 2^k should.
template <class T>
T powerOfTwo(int k) {
    return std::ldexp(T(1), k);
}

// Writable rows in locals for the kernels that keep scratch rows in their
// destination.
template <class T, int N>
struct LocalRows {
    T (*v)[N];
    T& at(int i, int j) const { return v[i][j]; }
};

// A matrix of a fixed order by value, so that a kernel's locals need not
// leave registers for the rare call of the rescaled step.
template <class T, int N>
struct Square {
    T v[N][N];
};
template <class T, int N>
struct Rescued {
    Rescue how;
    Square<T, N> x;  // the inverse when `how` is Inverted
};

template <class T, int N>
Square<T, N> squareOf(const T (&a)[N][N]) {
    Square<T, N> s;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) s.v[i][j] = a[i][j];
    return s;
}

// The rescaled step of a fixed order: run(judge, b, y, range) is the plain
// computation of that route on b into y.
template <class T, int N, class Run>
[[gnu::noinline, gnu::cold]] Rescued<T, N> invertRescaled(const Square<T, N> a, bool plainTestsFinite, Run run) {
    Rescued<T, N> out{Rescue::KeepPlain, {}};
    int k;
    if (!rescaleExponent<T>(N, [&](int i, int j) { return a.v[i][j]; }, k)) return out;
    const T f = powerOfTwo<T>(k);
    T b[N][N], y[N][N];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) b[i][j] = a.v[i][j] * f;
    Range range;
    const Rescaled judge{k};
    if (run(judge, b, y, range) != qelOk) {
        out.how = afterFailedTest(judge, plainTestsFinite);
        return out;
    }
    if (range.left) return out;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) out.x.v[i][j] = y[i][j] * f;
    out.how = Rescue::Inverted;
    return out;
}

}  // namespace qel::inv
