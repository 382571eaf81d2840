// Determinants. Orders 3 to 6: closed cofactor expansions along the last row
// of each minor, every minor computed once, each sum in its fixed
// parenthesisation (detClosed). Other orders: elimination with partial
// pivoting on a copy in the buffer, row indices exchanged instead of rows,
// and a threshold 2*n^3 times the smallest normal number below which the
// result is zero (detGeneral). All kernels are DetOp::run:
//   h9_ownqelmDet_m_* / _ma_* / _ma_*_L          contiguous sum order
//   h9_ownqelmDet_m_*_S2 / _ma_*_S2 / _ma_*_LS2   general-stride order-4 sum
//   h9_ownqelmDet_m_*_P / _ma_*_P                contiguous sum order
// and the drivers h9_ownOMP_qelmDet_ma_* are reduce::runArray with a scratch
// slice of order*(order+1) elements per thread.
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "entries.h"
#include "reduce/det_sizes.h"
#include "reduce/lanes.h"
#include "reduce/reduce.h"

namespace qel::reduce {
namespace {

// ---- closed forms ------------------------------------------------------------

// Column sets of k columns out of n, as bit masks in ascending order.
template <int N, int K>
constexpr auto columnSets() {
    constexpr int size = [] {
        int c = 0;
        for (int m = 0; m < (1 << N); ++m) c += std::popcount(unsigned(m)) == K;
        return c;
    }();
    std::array<int, size> sets{};
    int i = 0;
    for (int m = 0; m < (1 << N); ++m)
        if (std::popcount(unsigned(m)) == K) sets[i++] = m;
    return sets;
}

// How the terms P0 .. P(k-1) of one minor are summed. N0 = 0 - P0 and
// E0 = (0 - a(k-1, c0)) * minor(C without c0) turn a zero into +0.0.
enum class Sum { A3, B3, C4, G4, D4, E4, F4, A5, B5, C5, A6 };

template <int N, int K, int Mask, bool GS>
constexpr Sum sumOf() {
    constexpr bool hasLast = (Mask >> (N - 1)) & 1;
    if constexpr (K == 3) return (N >= 5 && hasLast) ? Sum::B3 : Sum::A3;
    else if constexpr (K == 4 && N == 4) return GS ? Sum::G4 : Sum::C4;
    else if constexpr (K == 4 && N == 5) return hasLast ? Sum::E4 : Sum::D4;
    else if constexpr (K == 4) return hasLast ? Sum::D4 : Sum::F4;
    else if constexpr (K == 5 && N == 5) return Sum::A5;
    else if constexpr (K == 5) return hasLast ? Sum::C5 : Sum::B5;
    else return Sum::A6;
}

template <class T, int N, bool GS, class A>  // T: element or lanes
struct Closed {
    A a;
    T d[1 << N];  // minors of the top rows, by column set

    template <int K, int Mask>
    void minor() {
        int c[K];
        for (int m = Mask, i = 0; m != 0; m &= m - 1) c[i++] = std::countr_zero(unsigned(m));
        if constexpr (K == 2) {
            d[Mask] = a(0, c[0]) * a(1, c[1]) - a(0, c[1]) * a(1, c[0]);
        } else {
            T p[6];
            for (int i = 0; i < K; ++i) p[i] = a(K - 1, c[i]) * d[Mask & ~(1 << c[i])];
            const T zero(0);
            const T n0 = zero - p[0];
            const T e0 = (zero - a(K - 1, c[0])) * d[Mask & ~(1 << c[0])];
            T r;
            switch (sumOf<N, K, Mask, GS>()) {
                case Sum::A3: r = p[0] + (p[2] - p[1]); break;
                case Sum::B3: r = p[2] + (p[0] - p[1]); break;
                case Sum::C4: r = (e0 + (p[3] - p[2])) + p[1]; break;
                case Sum::G4: r = p[3] + ((p[1] + e0) - p[2]); break;
                case Sum::D4: r = p[3] + ((p[1] + n0) - p[2]); break;
                case Sum::E4: r = ((p[3] + n0) + p[1]) - p[2]; break;
                case Sum::F4: r = (p[1] + (p[3] - p[2])) + n0; break;
                case Sum::A5: r = (p[2] + ((p[0] - p[3]) - p[1])) + p[4]; break;
                case Sum::B5: r = p[4] + ((p[2] + (p[0] - p[1])) - p[3]); break;
                case Sum::C5: r = (p[2] + ((p[4] + p[0]) - p[1])) - p[3]; break;
                case Sum::A6: r = (p[3] + ((p[1] + (e0 - p[4])) - p[2])) + p[5]; break;
            }
            d[Mask] = r;
        }
    }
    template <int K>
    void level() {
        static constexpr auto sets = columnSets<N, K>();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (minor<K, sets[I]>(), ...);
        }(std::make_index_sequence<sets.size()>{});
    }
    T value() {
        [&]<int... K>(std::integer_sequence<int, K...>) {
            (level<K + 2>(), ...);
        }(std::make_integer_sequence<int, N - 1>{});
        return d[(1 << N) - 1];
    }
};

template <class T, int N, bool GS, class A>
T detClosed(A a) {
    return Closed<T, N, GS, A>{a, {}}.value();
}

// ---- general path ------------------------------------------------------------

// Elimination on the copy in buf (n*n elements, then n row indices). One
// matrix (Array false) stores +0.0 at the first small pivot; an array kernel
// instead finishes through the last step with a sign of 0.
template <class T, bool Array, class M>
void detGeneral(M m, int n, T thr, T* buf, T* pDst) {
    const std::size_t un = static_cast<std::size_t>(n);
    T* w = buf;
    int* idx = reinterpret_cast<int*>(buf + un * un);
    auto at = [&](int r, int c) -> T& { return w[static_cast<std::size_t>(r) * un + static_cast<std::size_t>(c)]; };
    *pDst = T(1);
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        for (int j = 0; j < n; ++j) at(i, j) = m.at(i, j);
    }
    int sign = 1;
    for (int j = 0; j + 1 < n; ++j) {
        int b = j;
        T best = std::fabs(at(idx[j], j));
        for (int k = j + 1; k < n; ++k) {
            const T mag = std::fabs(at(idx[k], j));
            if (mag > best) {
                best = mag;
                b = k;
            }
        }
        if (idx[b] != idx[j]) {
            std::swap(idx[b], idx[j]);
            sign = -sign;
        }
        const T p = at(idx[j], j);
        if (thr > std::fabs(p)) {
            if constexpr (!Array) {
                *pDst = T(0);
                return;
            }
            sign = 0;
            break;
        }
        for (int l = j + 1; l < n; ++l) {
            const T f = at(idx[l], j) / p;
            for (int c = j + 1; c < n; ++c) at(idx[l], c) = at(idx[l], c) - at(idx[j], c) * f;
        }
        *pDst = p * *pDst;
    }
    const T q = at(idx[n - 1], n - 1);
    *pDst = std::fabs(q) > thr ? (q * static_cast<T>(sign)) * *pDst : T(0);
}

template <class T>
struct DetOp {
    static constexpr bool kDenseViews = true;
    static constexpr bool kBuffer = true;
    static std::int32_t measure(Shape sh, int count) { return wrapMul(sh.width, count); }
    // order*(order+1) elements per thread.
    static std::size_t scratch(Shape sh) { return detScratchBytes<T>(sh.width); }

    // Lanes of matrices while whole groups remain, then one at a time.
    template <int N, bool GS, class V>
    static void closed(V v, T* pDst, int count) {
        using L = Lane<T>;
        int k = 0;
        for (; k + L::kCount <= count; k += L::kCount) {
            decltype(v.object(0)) m[L::kCount];
            for (int l = 0; l < L::kCount; ++l) m[l] = v.object(k + l);
            detClosed<L, N, GS>([&m](int i, int j) { return L::gather([&](int l) { return m[l].at(i, j); }); })
                .store(pDst + k);
        }
        for (; k < count; ++k) {
            const auto m = v.object(k);
            pDst[k] = detClosed<T, N, GS>([&m](int i, int j) { return m.at(i, j); });
        }
    }

    template <Kind K, bool Single, class V>
    static void run(V v, Shape sh, T* buffer, T* pDst, int count) {
        constexpr bool gs = K == Kind::S2 || K == Kind::LS2;
        switch (sh.width) {
            case 3: return closed<3, gs>(v, pDst, count);
            case 4: return closed<4, gs>(v, pDst, count);
            case 5: return closed<5, gs>(v, pDst, count);
            case 6: return closed<6, gs>(v, pDst, count);
            default: break;
        }
        const T thr = detThreshold<T>(sh.width);
        for (int k = 0; k < count; ++k) detGeneral<T, !Single>(v.object(k), sh.width, thr, buffer, pDst + k);
    }
};

}  // namespace
}  // namespace qel::reduce

#define QEL_DET_ENTRIES(T, tn)                                                                                     \
    extern "C" QelResult h9_qelmDet_m_##tn(const T* src, int srcRowStride, int srcElemStride, int order,          \
                                           T* buffer, T* pDst) {                                                   \
        return qel::reduce::enterM<qel::reduce::DetOp<T>>(src, srcRowStride, srcElemStride, {order, order},       \
                                                            buffer, pDst);                                         \
    }                                                                                                              \
    extern "C" QelResult h9_qelmDet_m_##tn##_P(const T* const* ppSrc, int srcShift, int order, T* buffer,         \
                                               T* pDst) {                                                          \
        return qel::reduce::enterMP<qel::reduce::DetOp<T>>(ppSrc, srcShift, {order, order}, buffer, pDst);        \
    }                                                                                                              \
    extern "C" QelResult h9_qelmDet_ma_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride,  \
                                            int order, T* buffer, T* pDst, int count) {                            \
        return qel::reduce::enterMa<qel::reduce::DetOp<T>>(src, srcObjStride, srcRowStride, srcElemStride,        \
                                                             {order, order}, buffer, pDst, count);                 \
    }                                                                                                              \
    extern "C" QelResult h9_qelmDet_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,            \
                                                int srcElemStride, int order, T* buffer, T* pDst, int count) {     \
        return qel::reduce::enterMaL<qel::reduce::DetOp<T>>(ppSrc, srcShift, srcRowStride, srcElemStride,         \
                                                              {order, order}, buffer, pDst, count);                \
    }                                                                                                              \
    extern "C" QelResult h9_qelmDet_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, int order, \
                                                T* buffer, T* pDst, int count) {                                   \
        return qel::reduce::enterMaP<qel::reduce::DetOp<T>>(ppSrc, srcShift, srcObjStride, {order, order},        \
                                                              buffer, pDst, count);                                \
    }

QEL_DET_ENTRIES(float, 32f)
QEL_DET_ENTRIES(double, 64f)
