// The general eigenvalue lanes against the one-matrix kernel bit for bit:
// the status, every value slot (untouched ones included) and the buffer the
// last matrix leaves, through the exports at each register width (strided
// with gaps, object pointers scattered), over random, nearly triangular,
// defective, repeated, complex-pair-heavy, graded, scaled and singular
// matrices, counts of one to three groups and remainders, and an odd matrix
// (NaN, infinity, tiny, huge, dropped entries) at every position; overlapping
// operands; and the values checked as eigenvalues. The same for the three
// eigenvector exports (both sets, right, left: every set with its gaps), the
// Schur groups against the one-matrix Schur stage, the streams of Schur
// stages against the groups, and the vectors checked as eigenvectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "eigen/general/ge_lanes.h"
#include "eigen/general/ge_left.h"
#include "eigen/general/ge_right.h"
#include "eigen/general/ge_values.h"
#include "eigen/general/ge_vectors.h"
#include "forms.h"
#include "fp_modes.h"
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
constexpr int kOdd = 7;
template <class T>
void oddOf(int which, int n, std::uint64_t& s, T* m) {
    matrixOf(Kind::Random, n, s, m);
    switch (which % kOdd) {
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
        case 6: {  // triangular (for the vector engines, which hold the transpose) but a last 2x2 block whose
                   // hypotenuse is rescaled
            const T x = sizeof(T) == 4 ? T(0x1p70f) : T(0x1p600);
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) m[i * n + j] = T(0);
            m[(n - 2) * n + n - 2] = m[(n - 2) * n + n - 1] = m[(n - 1) * n + n - 2] = x;
            m[(n - 1) * n + n - 1] = -x;
            break;
        }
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

// The Frobenius norm of matrix k of a, in long double.
template <class T>
long double froOf(Arr<T>& a, int k) {
    long double f = 0;
    for (int i = 0; i < a.n; ++i)
        for (int j = 0; j < a.n; ++j) f += (long double)a.at(k)[i * a.row + j] * a.at(k)[i * a.row + j];
    return std::sqrt(f);
}

// count matrices of the kinds in turn.
template <class T>
Arr<T> cycleOf(int n, int count, std::uint64_t s, std::initializer_list<Kind> kinds) {
    Arr<T> a(n, count);
    std::vector<T> m(n * n);
    for (int k = 0; k < count; ++k) {
        matrixOf(kinds.begin()[k % kinds.size()], n, s, m.data());
        a.set(k, m.data());
    }
    return a;
}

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

// Which NaN comes through where two meet is the compiler's operand order:
// the test's own instance of the one-matrix kernel matches the library's
// bit for bit only where clang built both; elsewhere any NaN for a NaN.
#if defined(__clang__)
constexpr bool kSamePayloads = true;
#else
constexpr bool kSamePayloads = false;
#endif
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0 && (kSamePayloads || !(std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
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
                for (int which = 0; which < kOdd; ++which) {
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

// Arrays longer than a stream of lanes (a lane whose run ends takes the next
// matrix): lengths at and around the stream's end, and an odd matrix on a
// refilled lane and at the start of the next stream, where a failure ends
// the array.
TYPED_TEST(EigenGeneralLanes, LongArraysRefillTheirLanes) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    constexpr int G = qel::ge::kStreamGroups;
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int L = groupOf<T>(w);
            for (int n : {3, 4, 6}) {
                std::uint64_t s = 0x51ED270B27A1C0DEull + n;
                for (int count : {G * L + 1, (G + 1) * L, (G + 1) * L + 1, 2 * G * L + 3}) {
                    Arr<T> a = cycleOf<T>(n, count, s + count, {Kind::Random, Kind::ComplexPairs, Kind::Jordan,
                                                               Kind::Clustered, Kind::Singular, Kind::Companion});
                    SCOPED_TRACE("order " + std::to_string(n) + " count " + std::to_string(count));
                    expectAsOneMatrix(a, "long");
                }
                const int count = 2 * G * L + 3;
                for (int which = 0; which < kOdd; ++which)
                    for (int pos : {L + 1, G * L}) {
                        Arr<T> a = cycleOf<T>(n, count, s + 7 * which + pos, {Kind::Mixed});
                        std::vector<T> m(n * n);
                        oddOf(which, n, s, m.data());
                        a.set(pos, m.data());
                        SCOPED_TRACE("order " + std::to_string(n) + " odd " + std::to_string(which) + " at " +
                                     std::to_string(pos));
                        expectAsOneMatrix(a, "long, odd");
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
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const int L = groupOf<T>(w);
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
                        const unsigned bad = groups[w.avx2](sp.data(), Off(n) * Off(sizeof(T)), n, re.data(), im.data(),
                                                       work.data(), wrote);
                        SCOPED_TRACE(std::string(w.name) + " order " + std::to_string(n) + " " +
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
        });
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
            // one stream of lanes, and more than one
            for (const int count : {3 * groupOf<T>(w), (2 * qel::ge::kStreamGroups + 1) * groupOf<T>(w) + 2}) {
                SCOPED_TRACE(count);
                const int n = 4;
                const int obj = n * n;
                std::uint64_t s = 77;
                // room for the sets of the first group over the second group's sources
                std::vector<T> base(std::size_t(obj) * (count + groupOf<T>(w)) + 64);
                for (int k = 0; k < count; ++k) matrixOf(Kind::Mixed, n, s, base.data() + Off(k) * obj);
                for (int where = 0; where < 4; ++where) {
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
            }
        });
}

// ---- eigenvector arrays --------------------------------------------------

// The three eigenvector exports: both sets, the right set, the left set.
enum class Family { Both, Right, Left };
const Family kFamilies[] = {Family::Both, Family::Right, Family::Left};
const char* nameOf(Family f) {
    const char* n[] = {"both sets", "right set", "left set"};
    return n[int(f)];
}
int setsOf(Family f) { return f == Family::Both ? 2 : 1; }

// One array call's operands, every gap and guard filled: sources as Arr,
// each set in an Arr of its own, values with five guards, the buffer.
template <class T>
struct VecCall {
    int n, count;
    std::vector<Arr<T>> sets;
    std::vector<T> re, im, buf;
    VecCall(int n_, int count_, int nSets) : n(n_), count(count_) {
        for (int q = 0; q < nSets; ++q) sets.emplace_back(n_, count_);
        re.resize(std::size_t(n_) * count_ + 5);
        im.resize(re.size());
        int bytes = 0;
        if constexpr (sizeof(T) == 4) qelmEigenValuesVectorsGetBufSize_32f(n_, &bytes);
        else qelmEigenValuesVectorsGetBufSize_64f(n_, &bytes);
        buf.resize(std::size_t(bytes) / sizeof(T));
        guardFill(re);
        guardFill(im);
        guardFill(buf);
    }
};

// The one-matrix kernel over objects srcs[k] (rows `row` elements apart)
// into the sets' objects in the same order, stopping at the first failure.
template <class T>
QelResult vectorsReference(Family f, const std::vector<const T*>& srcs, std::vector<std::vector<T*>>& dsts, int row,
                           VecCall<T>& c) {
    using namespace qel::ge;
    const int n = c.n;
    const Off rs = Off(row) * Off(sizeof(T)), e = sizeof(T);
    for (std::size_t k = 0; k < srcs.size(); ++k) {
        const qel::MatS<const T> m{srcs[k], rs, e};
        T* re = c.re.data() + Off(k) * n;
        T* im = c.im.data() + Off(k) * n;
        const qel::MatS<T> d0{dsts[0][k], rs, e};
        QelResult s;
        if (f == Family::Both) s = vectorsOne<T, kArray>(m, d0, qel::MatS<T>{dsts[1][k], rs, e}, re, im, n, c.buf.data());
        else if (f == Family::Right) s = oneSetOne<T, kRight, RightSet>(m, d0, re, im, n, c.buf.data());
        else s = oneSetOne<T, kLeft, LeftSet>(m, d0, re, im, n, c.buf.data());
        if (s != qelOk) return s;
    }
    return qelOk;
}

// The exports of the families by type.
template <class T>
struct VecApi;
template <>
struct VecApi<float> {
    static constexpr auto both = &qelmEigenValuesVectors_ma_32f;
    static constexpr auto right = &qelmEigenValuesVectorsRight_ma_32f;
    static constexpr auto left = &qelmEigenValuesVectorsLeft_ma_32f;
    static constexpr auto bothL = &qelmEigenValuesVectors_ma_32f_L;
    static constexpr auto rightL = &qelmEigenValuesVectorsRight_ma_32f_L;
    static constexpr auto leftL = &qelmEigenValuesVectorsLeft_ma_32f_L;
};
template <>
struct VecApi<double> {
    static constexpr auto both = &qelmEigenValuesVectors_ma_64f;
    static constexpr auto right = &qelmEigenValuesVectorsRight_ma_64f;
    static constexpr auto left = &qelmEigenValuesVectorsLeft_ma_64f;
    static constexpr auto bothL = &qelmEigenValuesVectors_ma_64f_L;
    static constexpr auto rightL = &qelmEigenValuesVectorsRight_ma_64f_L;
    static constexpr auto leftL = &qelmEigenValuesVectorsLeft_ma_64f_L;
};

// The export of a family: strided over a (and the sets' arrays), or through
// object pointers.
template <class T>
QelResult vectorsExportS(Family f, Arr<T>& a, VecCall<T>& c) {
    using A = VecApi<T>;
    constexpr int e = sizeof(T);
    const int os = a.obj * e, rs = a.row * e;
    T* d0 = c.sets[0].data.data();
    T *re = c.re.data(), *im = c.im.data(), *b = c.buf.data();
    const T* src = a.data.data();
    const int n = a.n, count = a.count;
    if (f == Family::Both)
        return A::both(src, os, rs, e, d0, os, rs, e, c.sets[1].data.data(), os, rs, e, re, im, n, count, b);
    return (f == Family::Right ? A::right : A::left)(src, os, rs, e, d0, os, rs, e, re, im, n, count, b);
}
template <class T>
QelResult vectorsExportL(Family f, const std::vector<const T*>& pp, std::vector<std::vector<T*>>& dp, int row,
                         VecCall<T>& c) {
    using A = VecApi<T>;
    constexpr int e = sizeof(T);
    const int rs = row * e;
    T *re = c.re.data(), *im = c.im.data(), *b = c.buf.data();
    const int n = c.n, count = c.count;
    if (f == Family::Both)
        return A::bothL(pp.data(), 0, rs, e, dp[0].data(), 0, rs, e, dp[1].data(), 0, rs, e, re, im, n, count, b);
    return (f == Family::Right ? A::rightL : A::leftL)(pp.data(), 0, rs, e, dp[0].data(), 0, rs, e, re, im, n, count,
                                                       b);
}

// Every byte the two calls leave: status, values with their guards, every
// set with its gaps, the buffer.
template <class T>
void expectSameCall(QelResult got, QelResult want, const VecCall<T>& g, const VecCall<T>& w) {
    EXPECT_EQ(got, want);
    EXPECT_TRUE(sameBits(g.re, w.re)) << "real parts";
    EXPECT_TRUE(sameBits(g.im, w.im)) << "imaginary parts";
    for (std::size_t q = 0; q < g.sets.size(); ++q) EXPECT_TRUE(sameBits(g.sets[q].data, w.sets[q].data)) << "set " << q;
    EXPECT_TRUE(sameBits(g.buf, w.buf)) << "buffer";
}

// The family's array through both forms at the current width against the
// one-matrix kernel.
template <class T>
void expectVectorsAsOneMatrix(Family f, Arr<T>& a, const char* what) {
    SCOPED_TRACE(nameOf(f));
    SCOPED_TRACE(what);
    const int n = a.n, count = a.count, sets = setsOf(f);
    std::vector<const T*> srcs(count);
    for (int k = 0; k < count; ++k) srcs[k] = a.at(k);
    {  // strided
        VecCall<T> got(n, count, sets), want(n, count, sets);
        std::vector<std::vector<T*>> dw(sets);
        for (int q = 0; q < sets; ++q)
            for (int k = 0; k < count; ++k) dw[q].push_back(want.sets[q].at(k));
        const QelResult sw = vectorsReference(f, srcs, dw, a.row, want);
        const QelResult sg = vectorsExportS(f, a, got);
        SCOPED_TRACE("strided");
        expectSameCall(sg, sw, got, want);
    }
    {  // object pointers, sources and sets in reverse order
        VecCall<T> got(n, count, sets), want(n, count, sets);
        std::vector<const T*> pp(count);
        std::vector<std::vector<T*>> dg(sets), dw(sets);
        for (int k = 0; k < count; ++k) pp[k] = srcs[count - 1 - k];
        for (int q = 0; q < sets; ++q)
            for (int k = 0; k < count; ++k) {
                dg[q].push_back(got.sets[q].at(count - 1 - k));
                dw[q].push_back(want.sets[q].at(count - 1 - k));
            }
        const QelResult sw = vectorsReference(f, pp, dw, a.row, want);
        const QelResult sg = vectorsExportL(f, pp, dg, a.row, got);
        SCOPED_TRACE("object pointers");
        expectSameCall(sg, sw, got, want);
    }
}

TYPED_TEST(EigenGeneralLanes, VectorsMatchTheOneMatrixKernelAtEachWidth) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int L = groupOf<T>(w);
            for (Family f : kFamilies)
                for (int n = 3; n <= 6; ++n)
                    for (Kind kind : kKinds) {
                        std::uint64_t s = 0x51ED2701A3C4B5D7ull + n * 131 + int(kind) + 7 * int(f);
                        for (int count : {L, 2 * L + 3}) {
                            Arr<T> a(n, count);
                            std::vector<T> m(n * n);
                            for (int k = 0; k < count; ++k) {
                                matrixOf(kind, n, s, m.data());
                                a.set(k, m.data());
                            }
                            SCOPED_TRACE("order " + std::to_string(n) + " count " + std::to_string(count));
                            expectVectorsAsOneMatrix(f, a, nameOf(kind));
                        }
                    }
        });
}

// In every mode the vector exports give the one-matrix kernel's bytes. Under
// round-down a lane that forms x - 0 where the one-matrix kernel keeps x
// turns a +0 into -0 (a zero matrix beside random ones); under DAZ a lane
// that copies a subnormal the one-matrix kernel sums to zero keeps it (a
// lone subnormal below the diagonal). A rotation block above a diagonal
// gives the left passes exact zero right-hand sides with empty sums, which
// the one-matrix passes keep or subtract from as the compiler folds them.
TYPED_TEST(EigenGeneralLanes, VectorsMatchTheOneMatrixKernelInEveryMode) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    enum Case { ZeroFirst, Random, LoneSubnormal, RotationBlock };
    const char* caseName[] = {"zero matrix first", "random", "lone subnormal", "rotation block"};
    for (const qt::FpMode& mode : qt::kFpModes)
        for (const auto& w : qt::kWidths)
            qt::atWidth(w, [&] {
                const int L = groupOf<T>(w);
                for (Family f : kFamilies)
                    for (int n = 3; n <= 6; ++n)
                        for (Case c : {ZeroFirst, Random, LoneSubnormal, RotationBlock}) {
                            std::uint64_t s = 0x6A09E667F3BCC909ull + n * 17 + 5 * int(c) + 3 * int(f);
                            Arr<T> a(n, L);
                            std::vector<T> m(n * n);
                            for (int k = 0; k < L; ++k) {
                                for (auto& v : m) v = c == Random || (c == ZeroFirst && k > 0) ? T(qt::uniform(s)) : T(0);
                                if (c == LoneSubnormal) m[n] = std::numeric_limits<T>::denorm_min();
                                if (c == RotationBlock) {
                                    m[0] = m[1] = m[n + 1] = T(1);
                                    m[n] = T(-2);
                                    for (int i = 2; i < n; ++i) m[i * n + i] = T(i + 1);
                                }
                                a.set(k, m.data());
                            }
                            const qt::ScopedFpMode in(mode.csr);
                            SCOPED_TRACE(std::string(mode.name) + " " + w.name + " order " + std::to_string(n));
                            expectVectorsAsOneMatrix(f, a, caseName[c]);
                        }
            });
}

TYPED_TEST(EigenGeneralLanes, VectorsOddMatrixAtEveryPosition) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int L = groupOf<T>(w);
            for (Family f : kFamilies)
                for (int n = 3; n <= 6; ++n)
                    for (int which = 0; which < kOdd; ++which) {
                        const int count = L + 1;
                        for (int pos = 0; pos < count; ++pos) {
                            std::uint64_t s = 0x2545F4914F6CDD1Dull + pos * 7 + which * 101 + n + 13 * int(f);
                            Arr<T> a(n, count);
                            std::vector<T> m(n * n);
                            for (int k = 0; k < count; ++k) {
                                if (k == pos) oddOf(which, n, s, m.data());
                                else matrixOf(Kind::Mixed, n, s, m.data());
                                a.set(k, m.data());
                            }
                            SCOPED_TRACE("order " + std::to_string(n) + " odd " + std::to_string(which) + " at " +
                                         std::to_string(pos));
                            expectVectorsAsOneMatrix(f, a, "odd");
                        }
                    }
        });
}

// Vector arrays longer than a stream of Schur stages (a lane whose stage ends
// takes the next matrix): lengths at and around a stream's end and counts
// that are not a multiple of the lanes, and an odd matrix (handed back or
// failing) on a refilled lane, at a stream's last lane and at the start of
// the next stream.
TYPED_TEST(EigenGeneralLanes, VectorsLongArraysRefillTheirLanes) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    constexpr int S = qel::ge::kSchurStreamGroups;
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int L = groupOf<T>(w);
            for (Family f : kFamilies)
                for (int n : {3, 4, 5}) {
                    std::uint64_t s = 0x3C6EF372FE94F82Bull + n * 29 + 11 * int(f);
                    for (int count : {S * L, S * L + 1, (S + 1) * L + 3, 2 * S * L + L - 1}) {
                        Arr<T> a = cycleOf<T>(n, count, s + count, {Kind::Random, Kind::ComplexPairs, Kind::Jordan,
                                                                   Kind::Clustered, Kind::Singular, Kind::Companion});
                        SCOPED_TRACE("order " + std::to_string(n) + " count " + std::to_string(count));
                        expectVectorsAsOneMatrix(f, a, "long");
                    }
                    const int count = 2 * S * L + 3;
                    for (int which = 0; which < kOdd; ++which)
                        for (int pos : {1, L + 1, S * L - 1, S * L}) {
                            Arr<T> a = cycleOf<T>(n, count, s + 7 * which + pos, {Kind::Mixed});
                            std::vector<T> m(n * n);
                            oddOf(which, n, s, m.data());
                            a.set(pos, m.data());
                            SCOPED_TRACE("order " + std::to_string(n) + " odd " + std::to_string(which) + " at " +
                                         std::to_string(pos));
                            expectVectorsAsOneMatrix(f, a, "long, odd");
                        }
                }
        });
}

// A stream of Schur stages leaves each group what the group run alone
// leaves: the lanes handed back and, of every lane kept, its Schur stage,
// whether its passes ran on the lanes and their vectors and imaginary work
// vector. Kinds in turn with odd matrices among them, so lanes are handed
// back at the load, in the sweeps and after them.
TYPED_TEST(EigenGeneralLanes, SchurStreamsLeaveEachGroupItsOwnStage) {
    using T = TypeParam;
    using namespace qel::ge;
    using Group = unsigned (*)(const T* const*, std::ptrdiff_t, int, SchurEngine, SchurLanesOut<T>&);
    using Stream = void (*)(const T* const*, int, std::ptrdiff_t, int, SchurEngine, SchurLanesOut<T>&, unsigned*);
    using Passes = unsigned (*)(int, SchurEngine, SchurLanesOut<T>&, unsigned);
    const Group groups[] = {&schurGroupSse, &schurGroupAvx2};
    const Stream streams[] = {&schurStreamSse, &schurStreamAvx2};
    const Passes passes[] = {&schurPassesSse, &schurPassesAvx2};
    constexpr int S = kSchurStreamGroups;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const int L = groupOf<T>(w);
            for (SchurEngine e : {SchurEngine::Array, SchurEngine::Right, SchurEngine::Left})
                for (int n = 3; n <= kSchurStreamOrder; ++n)
                    for (int groupsIn : {2, S}) {
                        const int count = groupsIn * L;
                        std::uint64_t s = 1013 + n * 7 + 3 * int(e) + groupsIn;
                        const std::size_t nn = std::size_t(n) * n;
                        std::vector<T> m(count * nn);
                        std::vector<const T*> sp(count);
                        for (int q = 0; q < count; ++q) {
                            if (q % 5 == 3) oddOf(q / 5, n, s, m.data() + q * nn);
                            else matrixOf(kKinds[q % std::size(kKinds)], n, s, m.data() + q * nn);
                            sp[q] = m.data() + q * nn;
                        }
                        std::vector<T> h(count * nn), z(count * nn), re(count * n), im(count * n), tau(count * n),
                            work(count * n);
                        std::vector<unsigned> workAt(count), badOf(groupsIn);
                        SchurLanesOut<T> all{h.data(), z.data(), re.data(), im.data(), tau.data(), work.data(),
                                             workAt.data()};
                        streams[w.avx2](sp.data(), count, Off(n) * Off(sizeof(T)), n, e, all, badOf.data());
                        int kept = 0, passedOn = 0;
                        for (int q = 0; q < groupsIn; ++q) {
                            const int at = q * L;
                            std::vector<T> v(2 * L * nn), vIm(L * n), h1(L * nn), z1(L * nn), re1(L * n), im1(L * n),
                                tau1(L * n), work1(L * n), v1(2 * L * nn), vIm1(L * n);
                            std::vector<unsigned> vImAt(L), workAt1(L), vImAt1(L);
                            SchurLanesOut<T> out{h.data() + at * nn, z.data() + at * nn, re.data() + at * n,
                                                 im.data() + at * n, tau.data() + at * n, work.data() + at * n,
                                                 workAt.data() + at, v.data(), vIm.data(), vImAt.data()};
                            const unsigned bad = passes[w.avx2](n, e, out, badOf[q]);
                            SchurLanesOut<T> one{h1.data(),   z1.data(),      re1.data(), im1.data(),   tau1.data(),
                                                 work1.data(), workAt1.data(), v1.data(),  vIm1.data(), vImAt1.data()};
                            const unsigned bad1 = groups[w.avx2](sp.data() + at, Off(n) * Off(sizeof(T)), n, e, one);
                            SCOPED_TRACE(std::string(w.name) + " engine " + std::to_string(int(e)) +
                                         " order " + std::to_string(n) + " group " + std::to_string(q));
                            ASSERT_EQ(bad, bad1);
                            ASSERT_EQ(badOf[q], bad1);
                            kept += L - __builtin_popcount(bad);
                            passedOn += __builtin_popcount(one.passed);
                            EXPECT_EQ(out.passed, one.passed);
                            const int sets = e == SchurEngine::Array ? 2 : 1;
                            for (int l = 0; l < L; ++l) {
                                if (bad >> l & 1) continue;
                                SCOPED_TRACE("lane " + std::to_string(l));
                                EXPECT_EQ(std::memcmp(out.h + l * nn, &h1[l * nn], nn * sizeof(T)), 0) << "Schur form";
                                EXPECT_EQ(std::memcmp(out.z + l * nn, &z1[l * nn], nn * sizeof(T)), 0) << "Schur vectors";
                                EXPECT_EQ(std::memcmp(out.re + l * n, &re1[l * n], n * sizeof(T)), 0) << "real parts";
                                EXPECT_EQ(std::memcmp(out.im + l * n, &im1[l * n], n * sizeof(T)), 0) << "imaginary parts";
                                EXPECT_EQ(std::memcmp(out.tau + l * n, &tau1[l * n], (n - 1) * sizeof(T)), 0)
                                    << "reflectors";
                                ASSERT_EQ(out.workAt[l], workAt1[l]);
                                for (int i = 0; i < n; ++i)
                                    if (workAt1[l] >> i & 1)
                                        EXPECT_EQ(std::memcmp(out.work + l * n + i, &work1[l * n + i], sizeof(T)), 0)
                                            << "work " << i;
                                if (!(one.passed >> l & 1)) continue;
                                for (int r = 0; r < sets; ++r)
                                    EXPECT_EQ(std::memcmp(&v[(r * L + l) * nn], &v1[(r * L + l) * nn], nn * sizeof(T)), 0)
                                        << "set " << r;
                                ASSERT_EQ(vImAt[l], vImAt1[l]);
                                for (int i = 0; i < n; ++i)
                                    if (vImAt1[l] >> i & 1)
                                        EXPECT_EQ(std::memcmp(&vIm[l * n + i], &vIm1[l * n + i], sizeof(T)), 0)
                                            << "imaginary work " << i;
                            }
                        }
                        // most lanes stay, and most of those run their passes there
                        EXPECT_GE(kept, count / 2);
                        EXPECT_GE(passedOn, kept / 2);
                    }
        });
}

// Lane l of a Schur group's output against the one-matrix engine on the
// matrix at src (order n, adjacent rows): Schur form, Schur vectors, values,
// reflector scalars and the work vector entries the lane wrote.
template <class T>
void expectSchurLaneAsOneMatrix(qel::ge::SchurEngine e, const T* src, int n, const qel::ge::SchurLanesOut<T>& out,
                                int l) {
    using namespace qel::ge;
    const std::size_t nn = std::size_t(n) * n;
    // the one-matrix Schur stage, the work vector starting as a guard
    std::vector<T> buf(n * (3 * n + 5)), wr(n), wi(n);
    guardFill(buf);
    T *H = buf.data(), *Z = H + nn, *t0 = Z + nn, *t1 = t0 + n;
    qel::ge::copyIn(qel::MatS<const T>{src, Off(n) * Off(sizeof(T)), Off(sizeof(T))}, n, H);
    hessenberg(H, n, t0, t1, true);
    formQ<T, true>(H, Z, n, t0, t1);
    const T fl = VecConsts<T>(n).floorDefl;
    const QelResult st = e == SchurEngine::Array ? schur<T, kArray>(H, Z, n, wr.data(), wi.data(), fl)
                         : e == SchurEngine::Right ? schur<T, kRight>(H, Z, n, wr.data(), wi.data(), fl)
                                                   : schur<T, kLeft>(H, Z, n, wr.data(), wi.data(), fl);
    ASSERT_EQ(st, qelOk) << "lane " << l;
    EXPECT_EQ(std::memcmp(H, out.h + l * nn, nn * sizeof(T)), 0) << "Schur form, lane " << l;
    EXPECT_EQ(std::memcmp(Z, out.z + l * nn, nn * sizeof(T)), 0) << "Schur vectors, lane " << l;
    EXPECT_EQ(std::memcmp(wr.data(), out.re + l * n, n * sizeof(T)), 0) << "lane " << l;
    EXPECT_EQ(std::memcmp(wi.data(), out.im + l * n, n * sizeof(T)), 0) << "lane " << l;
    EXPECT_EQ(std::memcmp(t0, out.tau + l * n, (n - 1) * sizeof(T)), 0) << "lane " << l;
    for (int i = 0; i < n; ++i) {
        T guard;
        std::memset(&guard, 0xA5, sizeof guard);
        const T want = (out.workAt[l] >> i & 1) ? out.work[l * n + i] : guard;
        EXPECT_EQ(std::memcmp(&t1[i], &want, sizeof(T)), 0) << "work " << i << ", lane " << l;
    }
}

// The outputs of one Schur group of L lanes of order n, with those of the
// vector passes where asked, and the group of a width run on them.
template <class T>
struct SchurLanes {
    std::size_t nn;
    std::vector<T> h, z, re, im, tau, work, v, vIm;
    std::vector<unsigned> workAt, vImAt;
    qel::ge::SchurLanesOut<T> out;
    SchurLanes(int L, int n, bool passes)
        : nn(std::size_t(n) * n), h(L * nn), z(L * nn), re(L * n), im(L * n), tau(L * n), work(L * n),
          v(passes ? 2 * L * nn : 0), vIm(passes ? L * n : 0), workAt(L), vImAt(passes ? L : 0),
          out{h.data(), z.data(), re.data(), im.data(), tau.data(), work.data(), workAt.data()} {
        if (passes) {
            out.v = v.data();
            out.vIm = vIm.data();
            out.vImAt = vImAt.data();
        }
    }
    SchurLanes(const SchurLanes&) = delete;
    SchurLanes& operator=(const SchurLanes&) = delete;
    // The lanes handed back.
    unsigned run(const qt::Width& w, const std::vector<const T*>& sp, int n, qel::ge::SchurEngine e) {
        const Off row = Off(n) * Off(sizeof(T));
        return w.avx2 ? qel::ge::schurGroupAvx2(sp.data(), row, n, e, out)
                      : qel::ge::schurGroupSse(sp.data(), row, n, e, out);
    }
};

// L matrices of one kind, n x n each, adjacent in m: their addresses.
template <class T>
std::vector<const T*> matricesOf(Kind kind, int n, int L, std::uint64_t& s, std::vector<T>& m) {
    const std::size_t nn = std::size_t(n) * n;
    m.assign(L * nn, T(0));
    std::vector<const T*> sp(L);
    for (int l = 0; l < L; ++l) {
        matrixOf(kind, n, s, m.data() + l * nn);
        sp[l] = m.data() + l * nn;
    }
    return sp;
}

// The Schur groups called directly: ordinary matrices stay on the lanes,
// and each lane kept leaves the one-matrix engine's Schur form, Schur
// vectors, values, reflector scalars and work vector.
TYPED_TEST(EigenGeneralLanes, SchurGroupsKeepOrdinaryMatrices) {
    using T = TypeParam;
    using namespace qel::ge;
    const SchurEngine engines[] = {SchurEngine::Array, SchurEngine::Right, SchurEngine::Left};
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const int L = groupOf<T>(w);
            for (SchurEngine e : engines)
                for (int n = 3; n <= 6; ++n)
                    for (Kind kind : {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Singular}) {
                        std::uint64_t s = 4243 + n * 17 + int(kind) + 5 * int(e);
                        std::vector<T> m;
                        const std::vector<const T*> sp = matricesOf(kind, n, L, s, m);
                        SchurLanes<T> lanes(L, n, false);
                        const unsigned bad = lanes.run(w, sp, n, e);
                        SCOPED_TRACE(std::string(w.name) + " engine " + std::to_string(int(e)) + " order " +
                                     std::to_string(n) + " " + nameOf(kind));
                        // a few may take an exceptional shift
                        EXPECT_LE(__builtin_popcount(bad), L / 4);
                        for (int l = 0; l < L; ++l)
                            if (!(bad >> l & 1)) expectSchurLaneAsOneMatrix(e, sp[l], n, lanes.out, l);
                    }
        });
}

// The Schur groups on 2x2 blocks of every kind, in every mode: matrices
// made of diagonal blocks (upper triangular around them), each block's
// entries drawn from a small table (zero, tiny, unit and unequal magnitudes
// of both signs, so every branch of the standardisation is met: a
// negligible b, a standard complex pair, a real pair, a complex pair that
// turns or splits, and zero diagonal pairs whose deflation test falls back
// to column sums), the lanes' blocks at different rows at once. Every
// lane kept leaves the one-matrix Schur stage (a block whose hypotenuse is
// rescaled, of huge or tiny entries, too), and nearly every lane stays.
TYPED_TEST(EigenGeneralLanes, SchurGroupsStandardiseEveryBlockKind) {
    using T = TypeParam;
    using namespace qel::ge;
    const SchurEngine engines[] = {SchurEngine::Array, SchurEngine::Right, SchurEngine::Left};
    const T huge = sizeof(T) == 4 ? T(0x1p70f) : T(0x1p600), small = sizeof(T) == 4 ? T(0x1p-70f) : T(0x1p-600);
    const T entries[] = {T(0), T(1), T(-1), T(0.5), T(-2), T(3e-4), T(-1e-7)};
    constexpr int kE = int(std::size(entries));
    for (const qt::FpMode& mode : qt::kFpModes)
        for (const qt::Width& w : qt::kWidths)
            qt::atWidth(w, [&] {
                const int L = groupOf<T>(w);
                for (SchurEngine e : engines)
                    for (int n : {3, 4, 6}) {
                        const std::size_t nn = std::size_t(n) * n;
                        const int blocks = n / 2, first = n % 2;  // blocks at rows first + 2i, first + 2i + 1
                        // every block of the table once per order, then the rescaled ones
                        const int cases = kE * kE * kE * kE + 2;
                        int handed = 0;
                        for (int c0 = 0; c0 < cases; c0 += L * blocks) {
                            std::vector<T> m(L * nn, T(0));
                            std::vector<const T*> sp(L);
                            for (int l = 0; l < L; ++l) {
                                // the engine holds the transpose: (i, j) of its matrix at a[j * n + i]
                                T* a = m.data() + l * nn;
                                const auto at = [&](int i, int j) -> T& { return a[j * n + i]; };
                                for (int i = 0; i < n; ++i)
                                    for (int j = i; j < n; ++j) at(i, j) = i == j ? T(i + 2) : T(0.25 * (j - i));
                                for (int b = 0; b < blocks; ++b) {
                                    const int c = (c0 + l * blocks + b) % cases, r = first + 2 * b;
                                    T v[4];
                                    if (c >= kE * kE * kE * kE) {
                                        const T x = c == cases - 1 ? huge : small;
                                        v[0] = x; v[1] = x; v[2] = x; v[3] = -x;  // a real pair
                                    } else {
                                        for (int q = 0, cc = c; q < 4; ++q, cc /= kE) v[q] = entries[cc % kE];
                                    }
                                    at(r, r) = v[0];
                                    at(r, r + 1) = v[1];
                                    at(r + 1, r) = v[2];
                                    at(r + 1, r + 1) = v[3];
                                }
                                sp[l] = a;
                            }
                            SchurLanes<T> lanes(L, n, false);
                            unsigned bad;
                            {
                                const qt::ScopedFpMode in(mode.csr);
                                bad = lanes.run(w, sp, n, e);
                            }
                            SCOPED_TRACE(std::string(mode.name) + " " + w.name + " engine " +
                                         std::to_string(int(e)) + " order " + std::to_string(n) + " from case " +
                                         std::to_string(c0));
                            for (int l = 0; l < L; ++l) {
                                if (bad >> l & 1) {
                                    ++handed;
                                    continue;
                                }
                                const qt::ScopedFpMode in(mode.csr);
                                expectSchurLaneAsOneMatrix(e, sp[l], n, lanes.out, l);
                            }
                        }
                        // a few the reduction hands back
                        EXPECT_LE(handed, cases / 16);
                    }
            });
}

// Quasi-triangular matrices whose 2x2 block, standardised, meets an exact
// zero the engines spell apart (the left set's 0 - x, the right set's -x):
// a product of a tiny and a huge entry or of two zeros. No sweep runs, so
// each lane's Schur stage is its blocks alone; every lane is kept and
// leaves its own engine's bits.
TYPED_TEST(EigenGeneralLanes, SchurGroupsSpellTheBlockZerosOfTheirEngine) {
    using T = TypeParam;
    using namespace qel::ge;
    const SchurEngine engines[] = {SchurEngine::Array, SchurEngine::Right, SchurEngine::Left};
    // s tiny, B huge: entries of the row-major source, whose transpose the engine holds
    const T s = sizeof(T) == 4 ? T(1e-30f) : T(1e-200), B = sizeof(T) == 4 ? T(1e20f) : T(1e150);
    const T z = T(0), m = -T(0);
    const std::vector<std::vector<T>> cases = {
        {-B, z, z, z, z, -B, m, s, s},
        {T(-1), z, z, m, m, T(3e-4), -s, -B, s},
        {-s, T(3e-4), z, -B, m, z, m, B, -B},
        {m, T(1), z, -B, s, z, T(-1), m, z},
        {-s, -B, z, z, T(1), z, z, z, -s, T(-3e-4), T(-0.75), z, m, -s, T(-1e-7), -s},
        {T(-1), z, z, z, m, m, T(3e-4), z, -s, -B, s, z, T(-1), T(-2), T(0.5), T(1)},
        {T(1e-7), z, z, z, T(-0.75), T(1), z, z, s, T(-1), -s, -B, m, T(-2), T(1), m},
    };
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const int L = groupOf<T>(w);
            for (SchurEngine e : engines)
                for (int n : {3, 4}) {
                    std::vector<const T*> sp;
                    for (const auto& c : cases)
                        if (int(c.size()) == n * n) sp.push_back(c.data());
                    for (int l = int(sp.size()); l < L; ++l) sp.push_back(sp[l % sp.size()]);
                    SchurLanes<T> lanes(L, n, false);
                    const unsigned bad = lanes.run(w, sp, n, e);
                    SCOPED_TRACE(std::string(w.name) + " engine " + std::to_string(int(e)) + " order " +
                                 std::to_string(n));
                    EXPECT_EQ(bad, 0u);
                    for (int l = 0; l < L; ++l)
                        if (!(bad >> l & 1)) expectSchurLaneAsOneMatrix(e, sp[l], n, lanes.out, l);
                }
        });
}

// The groups run their vector passes on the lanes: ordinary matrices keep
// nearly every lane there, and a lane kept gives the one-matrix passes'
// vectors and imaginary work vector on its own Schur stage.
TYPED_TEST(EigenGeneralLanes, GroupsRunThePassesOnTheLanes) {
    using T = TypeParam;
    using namespace qel::ge;
    for (const qt::Width& w : qt::kWidths)
        qt::atWidth(w, [&] {
            const int L = groupOf<T>(w);
            for (SchurEngine e : {SchurEngine::Array, SchurEngine::Right, SchurEngine::Left})
                for (int n = 3; n <= 6; ++n)
                    for (Kind kind : {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Repeated}) {
                        std::uint64_t s = 977 + n * 31 + int(kind) + 3 * int(e);
                        const std::size_t nn = std::size_t(n) * n;
                        std::vector<T> m;
                        const std::vector<const T*> sp = matricesOf(kind, n, L, s, m);
                        SchurLanes<T> lanes(L, n, true);
                        const unsigned bad = lanes.run(w, sp, n, e);
                        const SchurLanesOut<T>& out = lanes.out;
                        SCOPED_TRACE(std::string(w.name) + " engine " + std::to_string(int(e)) + " order " +
                                     std::to_string(n) + " " + nameOf(kind));
                        EXPECT_EQ(out.passed & bad, 0u);
                        EXPECT_LE(L - __builtin_popcount(out.passed), L / 4);
                        for (int l = 0; l < L; ++l) {
                            if (!(out.passed >> l & 1)) continue;
                            const int sets = e == SchurEngine::Array ? 2 : 1;
                            std::vector<T> buf(n * ((sets + 1) * n + 3));
                            guardFill(buf);
                            std::memcpy(buf.data(), out.h + l * nn, nn * sizeof(T));
                            std::memcpy(buf.data() + nn, out.z + l * nn, nn * sizeof(T));
                            const T* wi = out.im + l * n;
                            const QelResult st = e == SchurEngine::Array ? vectorsPasses<T, kArray>(buf.data(), n, wi)
                                                 : e == SchurEngine::Right
                                                     ? oneSetPasses<T, RightSet>(buf.data(), n, wi)
                                                     : oneSetPasses<T, LeftSet>(buf.data(), n, wi);
                            ASSERT_EQ(st, qelOk);
                            for (int q = 0; q < sets; ++q)
                                EXPECT_EQ(std::memcmp(buf.data() + (q + 1) * nn, out.v + (q * L + l) * nn,
                                                      nn * sizeof(T)),
                                          0)
                                    << "set " << q << ", lane " << l;
                            const T* w2 = buf.data() + (sets + 1) * nn + 2 * n;
                            for (int i = 0; i < n; ++i) {
                                T guard;
                                std::memset(&guard, 0xA5, sizeof guard);
                                const T want = (out.vImAt[l] >> i & 1) ? out.vIm[l * n + i] : guard;
                                EXPECT_EQ(std::memcmp(&w2[i], &want, sizeof(T)), 0) << "work " << i << ", lane " << l;
                            }
                        }
                    }
        });
}

// Sets written over the sources (in place, or over those a group later,
// where each group alone may run on its lanes but a stream of them may not),
// the buffer inside the array, values written over later sources: the calls
// give what the one-matrix kernel gives.
TYPED_TEST(EigenGeneralLanes, VectorsOverlappingOperandsRunOneAtATime) {
    using T = TypeParam;
    qt::core::ScopedThreads one(1);
    constexpr int e = sizeof(T);
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            const int n = 3, count = 2 * groupOf<T>(w), obj = n * n;
            std::uint64_t s = 78;
            // room for the sets of the first group over the second group's sources
            std::vector<T> base(std::size_t(obj) * (count + groupOf<T>(w)) + 64);
            for (int k = 0; k < count; ++k) matrixOf(Kind::Mixed, n, s, base.data() + Off(k) * obj);
            for (Family f : {Family::Right, Family::Left})
                for (int where = 0; where < 4; ++where) {
                    std::vector<T> got = base, want = base;
                    const std::size_t bl = std::size_t(n) * (3 * n + 5);
                    std::vector<T> re(n * count), reW(re.size()), im(re.size()), imW(re.size()), buf(bl), bufW(bl),
                        dst(base.size()), dstW(base.size());
                    auto run = [&](std::vector<T>& d, std::vector<T>& vec, T* pre, T* pim, T* pbuf, bool lanes) {
                        // in place, or each set over the source a group later
                        T* out = where == 0 ? d.data() : where == 3 ? d.data() + Off(count / 2) * obj : vec.data();
                        T* b = where == 1 ? d.data() + 5 * obj : pbuf;
                        if (where == 2) pre = d.data() + 3 * obj + 1;  // the values of matrix k over later sources
                        if (lanes) {
                            using A = VecApi<T>;
                            return (f == Family::Right ? A::right : A::left)(d.data(), obj * e, n * e, e, out, obj * e,
                                                                             n * e, e, pre, pim, n, count, b);
                        }
                        for (int k = 0; k < count; ++k) {
                            using namespace qel::ge;
                            const qel::MatS<const T> m{d.data() + Off(k) * obj, n * e, e};
                            const qel::MatS<T> o{out + Off(k) * obj, n * e, e};
                            const QelResult r = f == Family::Right
                                                    ? oneSetOne<T, kRight, RightSet>(m, o, pre + k * n, pim + k * n, n, b)
                                                    : oneSetOne<T, kLeft, LeftSet>(m, o, pre + k * n, pim + k * n, n, b);
                            if (r != qelOk) return r;
                        }
                        return qelOk;
                    };
                    const QelResult sg = run(got, dst, re.data(), im.data(), buf.data(), true);
                    const QelResult sw = run(want, dstW, reW.data(), imW.data(), bufW.data(), false);
                    SCOPED_TRACE(std::string(nameOf(f)) + " case " + std::to_string(where));
                    EXPECT_EQ(sg, sw);
                    EXPECT_TRUE(sameBits(got, want));
                    EXPECT_TRUE(sameBits(dst, dstW));
                    EXPECT_TRUE(sameBits(re, reW));
                    EXPECT_TRUE(sameBits(im, imW));
                    EXPECT_TRUE(sameBits(buf, bufW));
                }
        });
}

// Independent of the kernel, in long double: column k of the left set is u
// with A u = lambda_k u, column k of the right set v with v^T A = lambda_k v^T
// (for a pair at k, k+1: u = L(:, k) - i L(:, k+1), v = R(:, k) + i R(:, k+1)),
// each residual within order^2 eps times ||A|| ||vector||.
TYPED_TEST(EigenGeneralLanes, VectorsAreEigenvectors) {
    using T = TypeParam;
    using C = std::complex<long double>;
    for (const auto& w : qt::kWidths)
        qt::atWidth(w, [&] {
            SCOPED_TRACE(w.name);
            for (int n = 3; n <= 6; ++n) {
                const int count = 2 * groupOf<T>(w) + 1;
                Arr<T> a = cycleOf<T>(n, count, 1991 + n,
                                      {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Graded,
                                       Kind::Companion, Kind::Repeated});
                VecCall<T> c(n, count, 2);
                ASSERT_EQ(vectorsExportS(Family::Both, a, c), qelOk);
                for (int k = 0; k < count; ++k) {
                    const auto A = [&](int i, int j) { return (long double)a.at(k)[i * a.row + j]; };
                    const long double fro = froOf(a, k);
                    for (int p = 0; p < n; ++p) {
                        const long double li = c.im[k * n + p];
                        if (li < 0) continue;  // the conjugate of the pair before
                        const C lam(c.re[k * n + p], li);
                        for (int q = 0; q < 2; ++q) {
                            const auto col = [&](int i, int j) { return (long double)c.sets[q].at(k)[i * a.row + j]; };
                            std::vector<C> x(n);
                            for (int i = 0; i < n; ++i)
                                x[i] = li > 0 ? C(col(i, p), q == 0 ? col(i, p + 1) : -col(i, p + 1)) : C(col(i, p));
                            long double res = 0, nx = 0;
                            for (int i = 0; i < n; ++i) {
                                C r = -lam * x[i];
                                for (int j = 0; j < n; ++j) r += (q == 0 ? A(j, i) : A(i, j)) * x[j];
                                res += std::norm(r);
                                nx += std::norm(x[i]);
                            }
                            EXPECT_LE(std::sqrt(res), 100.0L * n * n * std::numeric_limits<T>::epsilon() * fro *
                                                          std::sqrt(nx))
                                << (q == 0 ? "right" : "left") << " order " << n << " matrix " << k << " value " << p;
                        }
                    }
                }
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
                Arr<T> a = cycleOf<T>(n, count, 991 + n,
                                      {Kind::Random, Kind::ComplexPairs, Kind::NearlyTriangular, Kind::Graded,
                                       Kind::PowerScaled, Kind::Companion});
                std::vector<T> re(n * count), im(n * count), buf(n * (n + 5));
                ASSERT_EQ(exportS(a, re.data(), im.data(), buf.data()), qelOk);
                for (int k = 0; k < count; ++k) {
                    const long double fro = froOf(a, k);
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
