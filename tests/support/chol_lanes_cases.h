// What the Cholesky lane tests share: the lane steps of each register width,
// an array group's kernel on a slice of its call, arrays of objects with gaps
// (strided and object-pointer), the matrices and vectors of every kind the
// tests draw, and the byte comparison they judge by. Included once per test
// program: everything here is its own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "array_views.h"
#include "cholesky/chol_lanes.h"
#include "forms.h"
#include "lane_widths.h"
#include "layer.h"
#include "qelm.h"

namespace {


using qel::chol::LaneObjs;
using Off = std::ptrdiff_t;

// An array group's kernel on objects [first, first + len) of its call, as
// the entry function and the parallel driver run it.
template <class Op, qel::Form F, class... A>
QelResult runSlice(int first, int len, A... args) {
    const auto t = qel::takeOf<Op, F>(args...);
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
}  // namespace
