// What a failing array call leaves, as the header promises a caller who looks
// for the failing object: on one thread the objects before it are those of
// the one-object call, and every object after it is left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::core::ScopedThreads;

// One family at one type: the array call over packed matrices of order n,
// and the same call for one matrix (count 1) to give the expected objects.
// Each writes dst (n*n elements per object) and aux (n per object).
template <class T>
struct Family {
    std::string name;
    QelResult failure;
    std::function<QelResult(const T* src, T* dst, T* aux, int n, int count)> call;
};

// Packed matrices of order n: object, row and element strides in bytes.
#define QT_PACKED(T, n) (n) * (n) * int(sizeof(T)), (n) * int(sizeof(T)), int(sizeof(T))

#define QT_FAMILIES(T, tn)                                                                            \
    {"LUDecomp", qelErrSingular, [](const T* s, T* d, T*, int n, int c) {                              \
         std::vector<int> piv(std::size_t(n) * c);                                                     \
         return qelmLUDecomp_ma_##tn(s, QT_PACKED(T, n), piv.data(), d, QT_PACKED(T, n), n, c);        \
     }},                                                                                               \
    {"CholeskyDecomp", qelErrNotPositiveDefinite, [](const T* s, T* d, T*, int n, int c) {             \
         return qelmCholeskyDecomp_ma_##tn(s, QT_PACKED(T, n), d, QT_PACKED(T, n), n, c);              \
     }},                                                                                               \
    {"QRDecomp", qelErrZeroDivisor, [](const T* s, T* d, T*, int n, int c) {                           \
         std::vector<T> buf(n);                                                                        \
         return qelmQRDecomp_ma_##tn(s, QT_PACKED(T, n), buf.data(), d, QT_PACKED(T, n), n, n, c);     \
     }},                                                                                               \
    {"Invert", qelErrSingular, [](const T* s, T* d, T*, int n, int c) {                                \
         std::vector<T> buf(std::size_t(n) * n + n);                                                   \
         return qelmInvert_ma_##tn(s, QT_PACKED(T, n), buf.data(), d, QT_PACKED(T, n), n, c);          \
     }},                                                                                               \
    {"EigenValuesVectorsSym", qelErrSingular, [](const T* s, T* d, T* aux, int n, int c) {             \
         std::vector<T> buf(std::size_t(n) * n);                                                       \
         return qelmEigenValuesVectorsSym_ma_##tn(s, QT_PACKED(T, n), buf.data(), d, QT_PACKED(T, n),  \
                                                  aux, n, c);                                          \
     }}

template <class T>
std::vector<Family<T>> families() {
    if constexpr (sizeof(T) == 4) return {QT_FAMILIES(float, 32f)};
    else return {QT_FAMILIES(double, 64f)};
}

// Symmetric and diagonally dominant: regular and positive definite for
// every family above.
template <class T>
void fillRegular(T* m, int n, std::mt19937& g) {
    std::uniform_real_distribution<double> u(-1, 1);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c <= r; ++c) m[r * n + c] = m[c * n + r] = T(u(g));
    for (int r = 0; r < n; ++r) m[r * n + r] = T(2 * n + u(g));
}

template <class T>
void checkFamilies() {
    ScopedThreads one(1);
    std::mt19937 g(7);
    const int count = 11;
    for (const auto& f : families<T>()) {
        for (int n = 2; n <= 8; ++n) {
            for (int bad : {0, 4, 5, count - 1}) {
                SCOPED_TRACE(f.name + " order " + std::to_string(n) + " failing object " + std::to_string(bad));
                const std::size_t nn = std::size_t(n) * n;
                std::vector<T> src(nn * count);
                for (int k = 0; k < count; ++k) fillRegular(&src[nn * k], n, g);
                std::fill_n(&src[nn * bad], nn, T(0));  // rank-deficient at any scale

                const T guard = T(-12345.0);
                std::vector<T> dst(nn * count, guard), aux(std::size_t(n) * count, guard);
                ASSERT_EQ(f.call(src.data(), dst.data(), aux.data(), n, count), f.failure);

                for (int k = 0; k < bad; ++k) {
                    std::vector<T> one(nn, guard), oneAux(n, guard);
                    ASSERT_EQ(f.call(&src[nn * k], one.data(), oneAux.data(), n, 1), qelOk);
                    EXPECT_EQ(std::memcmp(one.data(), &dst[nn * k], nn * sizeof(T)), 0) << "object " << k;
                }
                for (std::size_t i = nn * (bad + 1); i < dst.size(); ++i) ASSERT_EQ(dst[i], guard) << "element " << i;
                for (std::size_t i = std::size_t(n) * (bad + 1); i < aux.size(); ++i) ASSERT_EQ(aux[i], guard);
            }
        }
    }
}

TEST(ArrayFailure, SingleThreadStopsAtTheFailingObject32f) { checkFamilies<float>(); }
TEST(ArrayFailure, SingleThreadStopsAtTheFailingObject64f) { checkFamilies<double>(); }

// Threaded calls whose slices fail with different statuses: the call's
// status is the one of the earliest failing object, as on one thread, and
// every byte is the same from run to run. One slice holds a zero matrix
// (a zero eigenvalue product) near its end, a later one a NaN coupling (no
// convergence) at its start, and the other way round; the later slice
// usually fails first.
template <class T>
struct SymCall {
    std::string name;
    bool vectors;
    std::function<QelResult(const T* src, T* vec, T* val, int n, int count)> call;
};

// Element-pointer form over packed matrices: element (i, j) of object k at
// ptr[i*n + j] + k*objStride.
template <class T>
std::vector<T*> elementPtrs(T* base, int n) {
    std::vector<T*> p(std::size_t(n) * n);
    for (int i = 0; i < n * n; ++i) p[i] = base + i;
    return p;
}

#define QT_SYM_CALLS(T, tn)                                                                           \
    {"EigenValuesSym_ma_" #tn, false, [](const T* s, T*, T* val, int n, int c) {                       \
         std::vector<T> buf(std::size_t(n) * n);                                                       \
         return qelmEigenValuesSym_ma_##tn(s, QT_PACKED(T, n), buf.data(), val, n, c);                 \
     }},                                                                                               \
    {"EigenValuesVectorsSym_ma_" #tn, true, [](const T* s, T* d, T* val, int n, int c) {               \
         std::vector<T> buf(std::size_t(n) * n);                                                       \
         return qelmEigenValuesVectorsSym_ma_##tn(s, QT_PACKED(T, n), buf.data(), d, QT_PACKED(T, n),  \
                                                  val, n, c);                                          \
     }}

template <class T>
std::vector<SymCall<T>> symCalls() {
    if constexpr (sizeof(T) == 4) {
        return {QT_SYM_CALLS(float, 32f)};
    } else {
        std::vector<SymCall<double>> f = {QT_SYM_CALLS(double, 64f)};
        const SymCall<double> valuesP = {
            "EigenValuesSym_ma_64f_P", false, [](const double* s, double*, double* val, int n, int c) {
                std::vector<double> buf(std::size_t(n) * n);
                const auto ps = elementPtrs(s, n);
                return qelmEigenValuesSym_ma_64f_P(ps.data(), 0, n * n * 8, buf.data(), val, n, c);
            }};
        const SymCall<double> vectorsP = {
            "EigenValuesVectorsSym_ma_64f_P", true, [](const double* s, double* d, double* val, int n, int c) {
                std::vector<double> buf(std::size_t(n) * n);
                const auto ps = elementPtrs(s, n);
                const auto pd = elementPtrs(d, n);
                return qelmEigenValuesVectorsSym_ma_64f_P(ps.data(), 0, n * n * 8, buf.data(), pd.data(), 0,
                                                          n * n * 8, val, n, c);
            }};
        f.insert(f.begin() + 1, valuesP);
        f.push_back(vectorsP);
        return f;
    }
}

template <class T>
void checkMixedFailures() {
    const int threads = 4, count = 2400;  // above every route limit at orders 3 to 6
    const int slice = count / threads;
    struct Case {
        int zeroAt, nanAt;
    };
    const Case cases[] = {
        {slice - 1, 3 * slice},          // the zero matrix first, last of slice 0; NaN opens slice 3
        {3 * slice, slice - 1},          // NaN first
        {2 * slice - 1, 2 * slice},      // neighbours across slices 1 and 2
        {3 * slice + 1, 2 * slice - 1},  // NaN in slice 1, zero early in slice 3
    };
    std::mt19937 g(11);
    for (const auto& f : symCalls<T>()) {
        for (int n : {3, 4, 6}) {
            for (const Case& cs : cases) {
                SCOPED_TRACE(f.name + " order " + std::to_string(n) + " zero at " + std::to_string(cs.zeroAt) +
                             ", NaN at " + std::to_string(cs.nanAt));
                const std::size_t nn = std::size_t(n) * n;
                std::vector<T> src(nn * count);
                for (int k = 0; k < count; ++k) fillRegular(&src[nn * k], n, g);
                std::fill_n(&src[nn * cs.zeroAt], nn, T(0));
                T* m = &src[nn * cs.nanAt];
                m[1] = m[n] = std::numeric_limits<T>::quiet_NaN();  // a NaN coupling, still symmetric

                QelResult expected;
                {
                    ScopedThreads one(1);
                    std::vector<T> dst(nn * count), val(std::size_t(n) * count);
                    expected = f.call(src.data(), dst.data(), val.data(), n, count);
                }
                ASSERT_EQ(expected, cs.zeroAt < cs.nanAt ? qelErrSingular : qelErrNoConvergence);

                ScopedThreads four(threads);
                const T guard = T(-12345.0);
                std::vector<T> firstDst, firstVal;
                for (int run = 0; run < 6; ++run) {
                    std::vector<T> dst(nn * count, guard), val(std::size_t(n) * count, guard);
                    ASSERT_EQ(f.call(src.data(), dst.data(), val.data(), n, count), expected) << "run " << run;
                    if (run == 0) {
                        firstDst = dst;
                        firstVal = val;
                        continue;
                    }
                    EXPECT_EQ(std::memcmp(val.data(), firstVal.data(), val.size() * sizeof(T)), 0) << "run " << run;
                    if (f.vectors)
                        EXPECT_EQ(std::memcmp(dst.data(), firstDst.data(), dst.size() * sizeof(T)), 0)
                            << "run " << run;
                }
            }
        }
    }
}

TEST(ArrayFailure, ThreadedStatusIsTheEarliestFailingObjects32f) { checkMixedFailures<float>(); }
TEST(ArrayFailure, ThreadedStatusIsTheEarliestFailingObjects64f) { checkMixedFailures<double>(); }

}  // namespace
