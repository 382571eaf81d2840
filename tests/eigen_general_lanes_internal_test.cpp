// The general eigenvalue lanes against the one-matrix kernel bit for bit:
// the status, every value slot (untouched ones included) and the buffer the
// last matrix leaves, through the exports at each register width (strided
// with gaps, object pointers scattered), over random, nearly triangular,
// defective, repeated, complex-pair-heavy, graded, scaled and singular
// matrices, counts of one to three groups and remainders, and an odd matrix
// (NaN, infinity, tiny, huge, dropped entries) at every position; overlapping
// operands; and the values checked as eigenvalues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "eigen/general/ge_lanes.h"
#include "eigen/general/ge_values.h"
#include "forms.h"
#include "lane_widths.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using Off = std::ptrdiff_t;

enum class Kind {
    Random,
    NearlyTriangular,
    Jordan,
    Repeated,
    ComplexPairs,
    Graded,
    PowerScaled,
    Singular,
    Clustered,
    Companion,
    Mixed,
};
const Kind kKinds[] = {Kind::Random,       Kind::NearlyTriangular, Kind::Jordan,   Kind::Repeated,
                       Kind::ComplexPairs, Kind::Graded,           Kind::PowerScaled, Kind::Singular,
                       Kind::Clustered,    Kind::Companion,        Kind::Mixed};
const char* nameOf(Kind k) {
    const char* n[] = {"random", "nearly triangular", "Jordan", "repeated", "complex pairs", "graded",
                       "power-of-two scaled", "singular", "clustered", "companion", "mixed"};
    return n[int(k)];
}

// S B S^-1 for a random unit upper triangular S (exact inverse in double).
std::vector<double> similar(int n, const std::vector<double>& b, std::uint64_t& s) {
    std::vector<double> u(n * n, 0.0), ui(n * n, 0.0), t(n * n, 0.0), a(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        u[i * n + i] = 1.0;
        for (int j = i + 1; j < n; ++j) u[i * n + j] = std::round(4 * qt::uniform(s)) / 4;
    }
    for (int j = 0; j < n; ++j) {  // solve U x = e_j
        for (int i = n - 1; i >= 0; --i) {
            double v = i == j ? 1.0 : 0.0;
            for (int k = i + 1; k < n; ++k) v -= u[i * n + k] * ui[k * n + j];
            ui[i * n + j] = v;
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) t[i * n + j] += u[i * n + k] * b[k * n + j];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) a[i * n + j] += t[i * n + k] * ui[k * n + j];
    return a;
}

template <class T>
void matrixOf(Kind kind, int n, std::uint64_t& s, T* m) {
    if (kind == Kind::Mixed) kind = kKinds[qt::step(s) % (std::size(kKinds) - 1)];
    std::vector<double> a(n * n, 0.0);
    auto r = [&] { return qt::uniform(s); };
    switch (kind) {
        case Kind::Random:
            for (auto& v : a) v = r();
            break;
        case Kind::NearlyTriangular:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i * n + j] = j >= i ? r() : r() * 1e-5;
            break;
        case Kind::Jordan: {
            std::vector<double> b(n * n, 0.0);
            const double lam = std::round(8 * r()) / 4;
            for (int i = 0; i < n; ++i) {
                b[i * n + i] = i < n - 1 ? lam : -lam + 1;
                if (i + 1 < n - 1) b[i * n + i + 1] = 1.0;
            }
            a = similar(n, b, s);
            break;
        }
        case Kind::Repeated: {
            std::vector<double> b(n * n, 0.0);
            for (int i = 0; i < n; ++i) b[i * n + i] = i % 2 ? 2.0 : -0.5;
            a = similar(n, b, s);
            break;
        }
        case Kind::ComplexPairs: {
            std::vector<double> b(n * n, 0.0);
            for (int i = 0; i + 1 < n; i += 2) {
                const double re = r(), im = 0.25 + std::fabs(r());
                b[i * n + i] = b[(i + 1) * n + i + 1] = re;
                b[i * n + i + 1] = im;
                b[(i + 1) * n + i] = -im * (0.5 + std::fabs(r()));
            }
            if (n % 2) b[n * n - 1] = r();
            a = similar(n, b, s);
            for (auto& v : a) v += 1e-3 * r();
            break;
        }
        case Kind::Graded:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i * n + j] = r() * std::ldexp(1.0, -3 * (i + j));
            break;
        case Kind::PowerScaled: {
            const int e = int(qt::step(s) % 41) - 20;
            for (auto& v : a) v = std::ldexp(r(), e);
            break;
        }
        case Kind::Singular:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i * n + j] = i == n - 1 ? a[j] * 0.5 + a[n + j] : r();
            break;
        case Kind::Clustered:
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a[i * n + j] = (i == j ? 1.0 : 0.0) + 1e-4 * r();
            break;
        case Kind::Companion:
            for (int j = 0; j < n; ++j) a[j] = r() * 4;
            for (int i = 1; i < n; ++i) a[i * n + i - 1] = 1.0;
            break;
        case Kind::Mixed: break;
    }
    for (int i = 0; i < n * n; ++i) m[i] = T(a[i]);
}

// An odd matrix: one the lanes hand back (or the kernel fails on).
template <class T>
void oddOf(int which, int n, std::uint64_t& s, T* m) {
    matrixOf(Kind::Random, n, s, m);
    switch (which % 6) {
        case 0: m[n + 1] = std::numeric_limits<T>::quiet_NaN(); break;
        case 1: m[2] = std::numeric_limits<T>::infinity(); break;
        case 2:  // tiny: rescaled norms, and a rerun scaled up
            for (int i = 0; i < n * n; ++i) m[i] *= sizeof(T) == 4 ? T(0x1p-70f) : T(0x1p-540);
            break;
        case 3:  // huge: products of the shifts overflow
            for (int i = 0; i < n * n; ++i) m[i] *= sizeof(T) == 4 ? T(0x1p100f) : T(0x1p900);
            break;
        case 4:  // badly scaled: the absolute deflation drops large entries
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) m[i * n + j] *= j > i ? T(1e-6) : (j < i ? T(1e6) : T(1));
            break;
        case 5:  // all zero but one subnormal entry
            for (int i = 0; i < n * n; ++i) m[i] = T(0);
            m[n] = std::numeric_limits<T>::denorm_min();
            break;
    }
}

// Matrices per group at a width.
template <class T>
int groupOf(const qt::Width& w) {
    return w.avx2 ? qel::ge::kValuesGroupAvx2<T> : qel::ge::kValuesGroupSse<T>;
}

template <class T>
void guardFill(std::vector<T>& v) {
    std::memset(v.data(), 0xA5, v.size() * sizeof(T));
}

// count matrices, row-major, each nn*nn row stride `row` elements, objects
// `obj` elements apart, every gap holding the guard.
template <class T>
struct Arr {
    int n, count, row, obj;
    std::vector<T> data;
    Arr(int n_, int count_) : n(n_), count(count_), row(n_ + 2), obj((n_ + 2) * n_ + 3), data(Off(obj) * count_ + 8) {
        guardFill(data);
    }
    T* at(int k) { return data.data() + Off(k) * obj; }
    void set(int k, const T* m) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) at(k)[i * row + j] = m[i * n + j];
    }
};

template <class T>
QelResult exportS(Arr<T>& a, T* re, T* im, T* buf) {
    constexpr int e = sizeof(T);
    if constexpr (e == 4)
        return qelmEigenValues_ma_32f(a.data.data(), a.obj * e, a.row * e, e, re, im, a.n, a.count, buf);
    else return qelmEigenValues_ma_64f(a.data.data(), a.obj * e, a.row * e, e, re, im, a.n, a.count, buf);
}
template <class T>
QelResult exportL(const T* const* pp, int n, int row, T* re, T* im, int count, T* buf) {
    constexpr int e = sizeof(T);
    if constexpr (e == 4) return qelmEigenValues_ma_32f_L(pp, 0, row * e, e, re, im, n, count, buf);
    else return qelmEigenValues_ma_64f_L(pp, 0, row * e, e, re, im, n, count, buf);
}

// What the one-matrix kernel gives over the array, in order, stopping at the
// first failure.
template <class T>
QelResult reference(const std::vector<const T*>& mats, int n, int row, T* re, T* im, T* buf) {
    for (std::size_t k = 0; k < mats.size(); ++k) {
        const qel::MatS<const T> m{mats[k], Off(row) * Off(sizeof(T)), Off(sizeof(T))};
        if (QelResult s = qel::ge::valuesOne(m, re + Off(k) * n, im + Off(k) * n, n, buf); s != qelOk) return s;
    }
    return qelOk;
}

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The array through both forms at the current width against the reference.
template <class T>
void expectAsOneMatrix(Arr<T>& a, const char* what) {
    const int n = a.n, count = a.count;
    int bytes = 0;
    if constexpr (sizeof(T) == 4) qelmEigenValuesGetBufSize_32f(n, &bytes);
    else qelmEigenValuesGetBufSize_64f(n, &bytes);
    const std::size_t bufLen = std::size_t(bytes) / sizeof(T), valLen = std::size_t(n) * count + 5;
    std::vector<const T*> mats(count);
    for (int k = 0; k < count; ++k) mats[k] = a.at(k);
    std::vector<T> rRe(valLen), rIm(valLen), rBuf(bufLen);
    guardFill(rRe);
    guardFill(rIm);
    guardFill(rBuf);
    const QelResult want = reference(mats, n, a.row, rRe.data(), rIm.data(), rBuf.data());
    for (int form = 0; form < 2; ++form) {
        std::vector<T> re(valLen), im(valLen), buf(bufLen);
        guardFill(re);
        guardFill(im);
        guardFill(buf);
        QelResult got;
        std::vector<T> scattered;
        if (form == 0) {
            got = exportS(a, re.data(), im.data(), buf.data());
        } else {
            // object pointers in reverse allocation order
            const Off per = Off(a.row) * n + 1;
            scattered.assign(std::size_t(per) * count, T(0));
            std::vector<const T*> pp(count);
            for (int k = 0; k < count; ++k) {
                T* dst = scattered.data() + Off(count - 1 - k) * per;
                for (int i = 0; i < n; ++i) std::memcpy(dst + i * a.row, a.at(k) + i * a.row, n * sizeof(T));
                pp[k] = dst;
            }
            got = exportL(pp.data(), n, a.row, re.data(), im.data(), count, buf.data());
        }
        SCOPED_TRACE(form == 0 ? "strided" : "object pointers");
        SCOPED_TRACE(what);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(sameBits(re, rRe)) << "real parts";
        EXPECT_TRUE(sameBits(im, rIm)) << "imaginary parts";
        EXPECT_TRUE(sameBits(buf, rBuf)) << "buffer" << [&] {
            std::string d;
            for (std::size_t i = 0; i < buf.size(); ++i)
                if (std::memcmp(&buf[i], &rBuf[i], sizeof(T))) d += " " + std::to_string(i) + ":" + std::to_string(buf[i]) + "/" + std::to_string(rBuf[i]);
            return d;
        }();
    }
}

template <class T>
class EigenGeneralLanes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(EigenGeneralLanes, Types);

TYPED_TEST(EigenGeneralLanes, ValuesMatchTheOneMatrixKernelAtEachWidth) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            for (int n = 3; n <= 6; ++n)
                for (Kind kind : kKinds) {
                    std::uint64_t s = 0x9E3779B97F4A7C15ull + n * 131 + int(kind);
                    const int L = groupOf<T>(w);
                    for (int count : {1, L, L + 1, 2 * L + 3, 3 * L + 1}) {
                        Arr<T> a(n, count);
                        std::vector<T> m(n * n);
                        for (int k = 0; k < count; ++k) {
                            matrixOf(kind, n, s, m.data());
                            a.set(k, m.data());
                        }
                        SCOPED_TRACE("order " + std::to_string(n) + " count " + std::to_string(count));
                        expectAsOneMatrix(a, nameOf(kind));
                    }
                }
        });
}

TYPED_TEST(EigenGeneralLanes, OddMatrixAtEveryPosition) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int L = groupOf<T>(w);
            for (int n = 3; n <= 6; ++n)
                for (int which = 0; which < 6; ++which) {
                    const int count = 2 * L + 1;
                    for (int pos = 0; pos < count; ++pos) {
                        std::uint64_t s = 0x2545F4914F6CDD1Dull + pos * 7 + which * 101 + n;
                        Arr<T> a(n, count);
                        std::vector<T> m(n * n);
                        for (int k = 0; k < count; ++k) {
                            if (k == pos) oddOf(which, n, s, m.data());
                            else matrixOf(Kind::Mixed, n, s, m.data());
                            a.set(k, m.data());
                        }
                        SCOPED_TRACE("order " + std::to_string(n) + " odd " + std::to_string(which) + " at " +
                                     std::to_string(pos));
                        expectAsOneMatrix(a, "odd");
                    }
                }
        });
}

// The groups called directly: ordinary matrices stay on the lanes (none is
// handed back) and each lane kept gives the one-matrix kernel's values.
TYPED_TEST(EigenGeneralLanes, GroupsKeepOrdinaryMatrices) {
    using T = TypeParam;
    using Group = unsigned (*)(const T* const*, std::ptrdiff_t, int, T*, T*, T*, unsigned&);
    const Group groups[] = {&qel::ge::valuesGroupSse, &qel::ge::valuesGroupAvx2};
    for (int g = 0; g < 2; ++g) {
        if (g == 1 && !qel::simd::hasAvx2()) continue;
        const int L = g == 0 ? qel::ge::kValuesGroupSse<T> : qel::ge::kValuesGroupAvx2<T>;
        for (int n = 3; n <= 6; ++n)
            for (Kind kind : {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Companion,
                              Kind::Singular, Kind::Clustered}) {
                std::uint64_t s = 4242 + n * 17 + int(kind);
                for (int rep = 0; rep < 4; ++rep) {
                    std::vector<T> m(std::size_t(L) * n * n);
                    std::vector<const T*> sp(L);
                    for (int l = 0; l < L; ++l) {
                        matrixOf(kind, n, s, m.data() + std::size_t(l) * n * n);
                        sp[l] = m.data() + std::size_t(l) * n * n;
                    }
                    std::vector<T> re(L * n), im(L * n), work(L * n);
                    unsigned wrote = 0;
                    const unsigned bad = groups[g](sp.data(), Off(n) * Off(sizeof(T)), n, re.data(), im.data(),
                                                   work.data(), wrote);
                    SCOPED_TRACE(std::string(qt::kWidths[g].name) + " order " + std::to_string(n) + " " +
                                 nameOf(kind));
                    // clustered, paired and companion values may take an exceptional shift
                    if (kind == Kind::Random || kind == Kind::NearlyTriangular || kind == Kind::Singular)
                        EXPECT_EQ(bad, 0u);
                    for (int l = 0; l < L; ++l) {
                        if (bad >> l & 1) continue;
                        std::vector<T> wr(n), wi(n), buf(n * (n + 5));
                        const qel::MatS<const T> one{sp[l], Off(n) * Off(sizeof(T)), Off(sizeof(T))};
                        ASSERT_EQ(qel::ge::valuesOne(one, wr.data(), wi.data(), n, buf.data()), qelOk);
                        EXPECT_EQ(std::memcmp(wr.data(), re.data() + l * n, n * sizeof(T)), 0) << "lane " << l;
                        EXPECT_EQ(std::memcmp(wi.data(), im.data() + l * n, n * sizeof(T)), 0) << "lane " << l;
                    }
                }
            }
    }
}

// Values written over a later source, and a buffer inside the array: the
// calls run one matrix at a time and give what the one-matrix kernel gives.
TYPED_TEST(EigenGeneralLanes, OverlappingOperandsRunOneAtATime) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    constexpr int e = sizeof(T);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int n = 4, count = 3 * groupOf<T>(w);
            const int obj = n * n;
            std::uint64_t s = 77;
            std::vector<T> base(std::size_t(obj) * count + 64);
            for (int k = 0; k < count; ++k) matrixOf(Kind::Mixed, n, s, base.data() + Off(k) * obj);
            for (int where = 0; where < 3; ++where) {
                std::vector<T> got = base, want = base;
                std::vector<T> im(n * count), imW(n * count), buf(n * (n + 5)), bufW(n * (n + 5));
                auto run = [&](std::vector<T>& d, T* pim, T* pbuf, bool lanes) {
                    T* re = d.data() + 5 * obj + 1;  // the values of matrix k land on sources after it
                    T* b = pbuf;
                    if (where == 1) b = d.data() + 7 * obj;  // the buffer inside the array
                    if (where == 2) {
                        re = pim + 0;
                        pim = d.data() + 2 * obj + 3;
                    }
                    if (lanes) {
                        if constexpr (e == 4) return qelmEigenValues_ma_32f(d.data(), obj * e, n * e, e, re, pim, n, count, b);
                        else return qelmEigenValues_ma_64f(d.data(), obj * e, n * e, e, re, pim, n, count, b);
                    }
                    std::vector<const T*> mats(count);
                    for (int k = 0; k < count; ++k) mats[k] = d.data() + Off(k) * obj;
                    return reference(mats, n, n, re, pim, b);
                };
                const QelResult sg = run(got, im.data(), buf.data(), true);
                const QelResult sw = run(want, imW.data(), bufW.data(), false);
                SCOPED_TRACE(where);
                EXPECT_EQ(sg, sw);
                EXPECT_TRUE(sameBits(got, want));
                EXPECT_TRUE(sameBits(im, imW));
                EXPECT_TRUE(sameBits(buf, bufW));
            }
        });
}

// min ||B v|| / ||v|| as inverse iteration finds it: B y = x solved by LU
// with partial pivoting three times over, the residual ||x|| / ||y|| of the
// last step (zero for an exactly singular B).
long double residual(std::vector<std::complex<long double>> b, int n) {
    using C = std::complex<long double>;
    std::vector<int> perm(n);
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(b[r * n + c]) > std::abs(b[piv * n + c])) piv = r;
        perm[c] = piv;
        for (int j = 0; j < n; ++j) std::swap(b[c * n + j], b[piv * n + j]);
        if (std::abs(b[c * n + c]) == 0) return 0;
        for (int r = c + 1; r < n; ++r) {
            b[r * n + c] /= b[c * n + c];
            for (int j = c + 1; j < n; ++j) b[r * n + j] -= b[r * n + c] * b[c * n + j];
        }
    }
    std::vector<C> x(n, C(1)), y(n);
    long double res = 0;
    for (int it = 0; it < 3; ++it) {
        long double nx = 0;
        for (auto& v : x) nx += std::norm(v);
        for (auto& v : x) v /= std::sqrt(nx);
        y = x;
        for (int c = 0; c < n; ++c) std::swap(y[c], y[perm[c]]);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j) y[i] -= b[i * n + j] * y[j];
        for (int i = n - 1; i >= 0; --i) {
            for (int j = i + 1; j < n; ++j) y[i] -= b[i * n + j] * y[j];
            y[i] /= b[i * n + i];
        }
        long double ny = 0;
        for (auto& v : y) ny += std::norm(v);
        res = 1 / std::sqrt(ny);
        x = y;
    }
    return res;
}

// Independent of the kernel: each value is an eigenvalue, some v with
// A v = lambda v up to a backward error of order n^2 eps ||A|| (inverse
// iteration on A - lambda I in long double).
TYPED_TEST(EigenGeneralLanes, ValuesAreEigenvalues) {
    using T = TypeParam;
    using C = std::complex<long double>;
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            for (int n = 3; n <= 6; ++n) {
                const int count = 3 * groupOf<T>(w) + 1;
                Arr<T> a(n, count);
                std::uint64_t s = 991 + n;
                std::vector<T> m(n * n);
                const Kind kinds[] = {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Graded,
                                      Kind::PowerScaled, Kind::Companion};
                for (int k = 0; k < count; ++k) {
                    matrixOf(kinds[k % std::size(kinds)], n, s, m.data());
                    a.set(k, m.data());
                }
                std::vector<T> re(n * count), im(n * count), buf(n * (n + 5));
                ASSERT_EQ(exportS(a, re.data(), im.data(), buf.data()), qelOk);
                for (int k = 0; k < count; ++k) {
                    long double fro = 0;
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j) fro += (long double)a.at(k)[i * a.row + j] * a.at(k)[i * a.row + j];
                    fro = std::sqrt(fro);
                    for (int p = 0; p < n; ++p) {
                        const C lam(re[k * n + p], im[k * n + p]);
                        std::vector<C> b(n * n);
                        for (int i = 0; i < n; ++i)
                            for (int j = 0; j < n; ++j)
                                b[i * n + j] = C((long double)a.at(k)[i * a.row + j]) - (i == j ? lam : C(0));
                        EXPECT_LE(residual(b, n), 100.0L * n * n * std::numeric_limits<T>::epsilon() * fro)
                            << "order " << n << " matrix " << k << " value " << p;
                    }
                }
            }
        });
}

}  // namespace
