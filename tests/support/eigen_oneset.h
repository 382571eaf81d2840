// Test support of the general eigen families that return one vector set:
// the five exports of a family and type behind one call shape, a runner that
// lays every matrix out in the export's form (guards, gaps, a buffer ending
// at an inaccessible page) and reads back values and vectors, and the
// residual check of a set in its convention.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace qt::oneset {

template <class T>
using Mat = std::vector<std::vector<T>>;

// One call shape for single-matrix and array exports (count is ignored by
// the single-matrix ones).
using Call = std::function<QelResult(const Desc& s, const Desc& d, void* re, void* im, int n, int count, void* b)>;

struct Export {
    std::string name;
    Form form;
    bool array;
    Call call;
};

// The five exports of family Fam (e.g. EigenValuesVectorsLeft) for type T.
#define QT_ONESET_EXPORTS(Fam, T, tn)                                                                          \
    std::vector<qt::oneset::Export> {                                                                          \
        {#Fam "_m_" #tn, qt::Form::S, false,                                                                   \
         [](const qt::Desc& s, const qt::Desc& d, void* re, void* im, int n, int, void* b) {                   \
             return qelm##Fam##_m_##tn(QT_ARG_MAT_S(const T, s), QT_ARG_MAT_S(T, d), static_cast<T*>(re),      \
             static_cast<T*>(im), n,                                                                           \
                                       static_cast<T*>(b));                                                    \
         }},                                                                                                   \
            {#Fam "_m_" #tn "_P", qt::Form::P, false,                                                          \
             [](const qt::Desc& s, const qt::Desc& d, void* re, void* im, int n, int, void* b) {               \
                 return qelm##Fam##_m_##tn##_P(QT_ARG_MAT_P(const T, s),                                       \
                                               QT_ARG_MAT_P(T, d), static_cast<T*>(re),                        \
                                               static_cast<T*>(im), n, static_cast<T*>(b));                    \
             }},                                                                                               \
            {#Fam "_ma_" #tn, qt::Form::S, true,                                                               \
             [](const qt::Desc& s, const qt::Desc& d, void* re, void* im, int n, int c, void* b) {             \
                 return qelm##Fam##_ma_##tn(QT_ARG_MARR_S(const T, s),                                         \
                                            QT_ARG_MARR_S(T, d), static_cast<T*>(re),                          \
                                            static_cast<T*>(im), n, c, static_cast<T*>(b));                    \
             }},                                                                                               \
            {#Fam "_ma_" #tn "_L", qt::Form::L, true,                                                          \
             [](const qt::Desc& s, const qt::Desc& d, void* re, void* im, int n, int c, void* b) {             \
                 return qelm##Fam##_ma_##tn##_L(QT_ARG_MARR_L(const T, s),                                     \
                                                QT_ARG_MARR_L(T, d),                                           \
                                                static_cast<T*>(re), static_cast<T*>(im), n, c,                \
                                                static_cast<T*>(b));                                           \
             }},                                                                                               \
            {#Fam "_ma_" #tn "_P", qt::Form::P, true,                                                          \
             [](const qt::Desc& s, const qt::Desc& d, void* re, void* im, int n, int c, void* b) {             \
                 return qelm##Fam##_ma_##tn##_P(QT_ARG_MARR_P(const T, s),                                     \
                                                QT_ARG_MARR_P(T, d),                                           \
                                                static_cast<T*>(re), static_cast<T*>(im), n, c,                \
                                                static_cast<T*>(b));                                           \
             }},                                                                                               \
    }

constexpr double kUntouched = -77.0;

template <class T>
struct Outcome {
    QelResult status;
    std::vector<std::vector<T>> re, im;  // per matrix
    std::vector<Mat<T>> vec;             // per matrix, vec[k][r][c]
    std::vector<bool> untouched;         // per matrix: destination and values as before the call
    std::vector<bool> vecUntouched;      // per matrix: destination as before the call
    bool guards;
    bool bufferKept;      // every byte of the buffer as filled
    bool bufferTailKept;  // the bytes from element 2n^2 + 3n on as filled
};

template <class T>
int bufBytes(int n) {
    int b = 0;
    if constexpr (sizeof(T) == 4) EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_32f(n, &b), qelOk);
    else EXPECT_EQ(qelmEigenValuesVectorsGetBufSize_64f(n, &b), qelOk);
    return b;
}

// Runs x on mats (a single-matrix export on mats[0] only). bufferBytes 0:
// the queried size; the buffer ends at an inaccessible page and is filled
// with fillByte first.
template <class T>
Outcome<T> run(const Export& x, const std::vector<Mat<T>>& mats, Gaps g = dense(), std::size_t bufferBytes = 0,
               unsigned char fillByte = 0xC3) {
    const int n = int(mats[0].size()), count = x.array ? int(mats.size()) : 1;
    Gaps gs = g, gd = g;
    gs.guard = 0xA7;
    gd.guard = 0x5C;
    gd.seed = g.seed + 7;
    Operand<T> src(x.form, count, n, n, gs), dst(x.form, count, n, n, gd);
    src.fill([&](int k, int r, int c) { return mats[k][r][c]; });
    dst.fill([](int, int, int) { return T(kUntouched); });
    const std::size_t bytes = bufferBytes ? bufferBytes : std::size_t(bufBytes<T>(n));
    PageTail buf{bytes};
    std::memset(buf.data(), fillByte, bytes);
    std::vector<T> re(std::size_t(n) * count + 1, T(kUntouched)), im(re.size(), T(kUntouched));
    Outcome<T> o;
    o.status = x.call(desc(src), desc(dst), re.data(), im.data(), n, count, buf.data());
    EXPECT_EQ(re.back(), T(kUntouched)) << x.name;
    EXPECT_EQ(im.back(), T(kUntouched)) << x.name;
    for (int k = 0; k < count; ++k) {
        o.re.emplace_back(re.begin() + std::size_t(k) * n, re.begin() + std::size_t(k + 1) * n);
        o.im.emplace_back(im.begin() + std::size_t(k) * n, im.begin() + std::size_t(k + 1) * n);
        Mat<T> V(n, std::vector<T>(n));
        bool same = true;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                V[r][c] = dst.at(k, r, c);
                same = same && V[r][c] == T(kUntouched);
            }
        o.vecUntouched.push_back(same);
        for (int p = 0; p < n; ++p) same = same && o.re[k][p] == T(kUntouched) && o.im[k][p] == T(kUntouched);
        o.vec.push_back(V);
        o.untouched.push_back(same);
    }
    o.guards = src.guardsIntact() && dst.guardsIntact();
    const std::size_t used = sizeof(T) * std::size_t(2 * n * n + 3 * n);
    const auto* b = reinterpret_cast<const unsigned char*>(buf.data());
    o.bufferKept = o.bufferTailKept = true;
    for (std::size_t i = 0; i < bytes; ++i)
        if (b[i] != fillByte) (i >= used ? o.bufferTailKept : o.bufferKept) = false;
    o.bufferKept = o.bufferKept && o.bufferTailKept;
    return o;
}

template <class T>
T epsOf() {
    return std::numeric_limits<T>::epsilon();
}

template <class T>
Mat<T> randomMat(int n, unsigned seed, double range = 1.0) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> d(-range, range);
    Mat<T> m(n, std::vector<T>(n));
    for (auto& row : m)
        for (auto& v : row) v = T(d(g));
    return m;
}

// Which set a family returns: Left, A u = lambda u with u = col c - i col c+1
// for the pair at c; Right, transpose(A) v = lambda v with v = col c + i col c+1.
enum class Convention { Left, Right };

// Residual and unit length of every vector of V (long double), relative to
// the Frobenius norm of a.
template <class T>
void expectSet(const Mat<T>& a, const std::vector<T>& re, const std::vector<T>& im, const Mat<T>& V, Convention cv,
               const std::string& what, double slack = 100.0) {
    using LC = std::complex<long double>;
    const int n = int(a.size());
    const long double eps = std::numeric_limits<T>::epsilon();
    long double fro = 0;
    for (auto& row : a)
        for (T v : row) fro += (long double)v * v;
    fro = std::sqrt(fro);
    if (fro == 0) fro = 1;
    for (int k = 0; k < n; ++k) {
        const bool pair = im[k] != T(0);
        if (pair) {
            ASSERT_LT(k + 1, n) << what << ": a pair needs two positions";
            EXPECT_GT(im[k], T(0)) << what << " k=" << k;
            EXPECT_EQ(im[k + 1], -im[k]) << what << " k=" << k;
            EXPECT_EQ(re[k + 1], re[k]) << what << " k=" << k;
        }
        const LC lambda(re[k], im[k]);
        const long double sign = cv == Convention::Left ? -1.0L : 1.0L;
        std::vector<LC> x(n);
        long double len = 0;
        for (int r = 0; r < n; ++r) {
            x[r] = LC(V[r][k], pair ? sign * V[r][k + 1] : 0.0L);
            len += std::norm(x[r]);
        }
        EXPECT_NEAR(double(std::sqrt(len)), 1.0, double(50 * n * eps)) << what << " k=" << k;
        long double res = 0;
        for (int i = 0; i < n; ++i) {
            LC s = 0;
            for (int j = 0; j < n; ++j)
                s += (cv == Convention::Left ? (long double)a[i][j] : (long double)a[j][i]) * x[j];
            res += std::norm(s - lambda * x[i]);
        }
        EXPECT_LE(double(std::sqrt(res)), double(slack * n * eps * fro)) << what << " k=" << k;
        if (pair) ++k;
    }
}

}  // namespace qt::oneset
