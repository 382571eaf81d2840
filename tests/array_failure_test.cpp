// What a failing array call leaves, as the header promises a caller who looks
// for the failing object: on one thread the objects before it are those of
// the one-object call, and every object after it is left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

template <class T>
std::vector<Family<T>> families() {
    const int e = sizeof(T);
    std::vector<Family<T>> f;
    if constexpr (sizeof(T) == 4) {
        f.push_back({"LUDecomp", qelErrSingular, [e](const float* s, float* d, float* aux, int n, int c) {
                         std::vector<int> piv(std::size_t(n) * c);
                         QelResult r = qelmLUDecomp_ma_32f(s, n * n * e, n * e, e, piv.data(), d, n * n * e, n * e, e, n, c);
                         (void)aux;
                         return r;
                     }});
        f.push_back({"CholeskyDecomp", qelErrNotPositiveDefinite, [e](const float* s, float* d, float*, int n, int c) {
                         return qelmCholeskyDecomp_ma_32f(s, n * n * e, n * e, e, d, n * n * e, n * e, e, n, c);
                     }});
        f.push_back({"QRDecomp", qelErrZeroDivisor, [e](const float* s, float* d, float*, int n, int c) {
                         std::vector<float> buf(n);
                         return qelmQRDecomp_ma_32f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e, n, n, c);
                     }});
        f.push_back({"Invert", qelErrSingular, [e](const float* s, float* d, float*, int n, int c) {
                         std::vector<float> buf(std::size_t(n) * n + n);
                         return qelmInvert_ma_32f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e, n, c);
                     }});
        f.push_back({"EigenValuesVectorsSym", qelErrSingular, [e](const float* s, float* d, float* aux, int n, int c) {
                         std::vector<float> buf(std::size_t(n) * n);
                         return qelmEigenValuesVectorsSym_ma_32f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e,
                                                                 aux, n, c);
                     }});
    } else {
        f.push_back({"LUDecomp", qelErrSingular, [e](const double* s, double* d, double*, int n, int c) {
                         std::vector<int> piv(std::size_t(n) * c);
                         return qelmLUDecomp_ma_64f(s, n * n * e, n * e, e, piv.data(), d, n * n * e, n * e, e, n, c);
                     }});
        f.push_back({"CholeskyDecomp", qelErrNotPositiveDefinite, [e](const double* s, double* d, double*, int n, int c) {
                         return qelmCholeskyDecomp_ma_64f(s, n * n * e, n * e, e, d, n * n * e, n * e, e, n, c);
                     }});
        f.push_back({"QRDecomp", qelErrZeroDivisor, [e](const double* s, double* d, double*, int n, int c) {
                         std::vector<double> buf(n);
                         return qelmQRDecomp_ma_64f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e, n, n, c);
                     }});
        f.push_back({"Invert", qelErrSingular, [e](const double* s, double* d, double*, int n, int c) {
                         std::vector<double> buf(std::size_t(n) * n + n);
                         return qelmInvert_ma_64f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e, n, c);
                     }});
        f.push_back({"EigenValuesVectorsSym", qelErrSingular, [e](const double* s, double* d, double* aux, int n, int c) {
                         std::vector<double> buf(std::size_t(n) * n);
                         return qelmEigenValuesVectorsSym_ma_64f(s, n * n * e, n * e, e, buf.data(), d, n * n * e, n * e, e,
                                                                 aux, n, c);
                     }});
    }
    return f;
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

}  // namespace
