// The contiguous array kernels of orders 3 to 6 through the lane groups: the
// widest groups first, then the SSE width, and every object a group cannot
// finish (a failing or range-leaving matrix, overlapping operands, the last
// few objects) through today's one-matrix kernel, in object order, so the
// first failure still ends the call with nothing after it touched.
#pragma once
#include <bit>
#include <type_traits>

#include "forms.h"
#include "invert_elim_lanes.h"
#include "invert_lanes.h"
#include "invert_paths.h"
#include "invert_two.h"

namespace qel::inv::lane {

// Strided arrays: operands that overlap across objects, or destinations
// that overlap each other, keep the one-matrix loop; a whole-call test.
template <class T, class SrcArr, class DstArr>
bool separateStrided(int n, const SrcArr& src, const DstArr& dst, int count, bool own = true) {
    const auto s = reinterpret_cast<std::uintptr_t>(src.base), d = reinterpret_cast<std::uintptr_t>(dst.base);
    const std::uintptr_t es = extent<T>(n, src.rowStride), ed = extent<T>(n, dst.rowStride);
    const std::uintptr_t sEnd = s + std::uintptr_t(count - 1) * std::uintptr_t(src.objStride) + es;
    const std::uintptr_t dEnd = d + std::uintptr_t(count - 1) * std::uintptr_t(dst.objStride) + ed;
    const bool inPlace = own && s == d && src.objStride == dst.objStride && src.rowStride == dst.rowStride;
    return (dEnd <= s || sEnd <= d || inPlace) && std::uintptr_t(dst.objStride) >= ed;
}

template <class T, int N, Seq S>
QelResult runGroups(const Objects<const T>& s, const Objects<T>& d, int count, int align, bool checkEach,
                    auto&& one) {
    const bool avx2 = simd::useAvx2();
    int k = 0;
    while (k < count) {
        if (avx2) k = Avx2Groups<T, N, S>::run(s, d, k, count, align, checkEach);
        k = invertGroups<simd::Vec<T, simd::Sse>, N, S>(s, d, k, count, align, checkEach);
        if (k >= count) break;
        if (QelResult st = one(k); st != qelOk) return st;  // advances k
    }
    return qelOk;
}

// Where a contiguous array's objects lie, strided or listed.
template <class T, bool Strided, class Arr>
Objects<T> objectsOf(const Arr& a) {
    if constexpr (Strided) return {a.base, a.objStride, nullptr, 0, a.rowStride};
    else return {nullptr, 0, a.pp, a.shift, a.rowStride};
}

// One order: the sequence and the one-matrix step of the route.
template <class T, bool Strided, int N, class SrcArr, class DstArr>
QelResult invertOrder(const SrcArr& src, const DstArr& dst, int count) {
    const Objects<const T> s = objectsOf<const T, Strided>(src);
    const Objects<T> d = objectsOf<T, Strided>(dst);
    auto single = [&](int& k) {
        const int at = k++;
        return viaContig<T, N>(src.object(at), dst.object(at));
    };
    if constexpr (Strided && std::is_same_v<T, float>) {
        if constexpr (N == 3) {
            return runGroups<T, 3, Seq::Scheme>(s, d, count, 1, false, [&](int& k) {
                const int at = k++;
                return viaScheme<T, 3, Scheme::Single>(src.object(at), dst.object(at));
            });
        } else {
            if (pairPathFits(src.base, int(src.objStride), int(src.rowStride), dst.base, int(dst.objStride),
                             int(dst.rowStride)))
                return runGroups<T, 4, Seq::Contig>(s, d, count, 2, false, [&](int& k) {
                    if (k + 1 >= count) return single(k);
                    const int at = k;
                    k += 2;
                    return invertPair4x4(src.object(at).base, src.objStride, dst.object(at).base, dst.objStride);
                });
        }
    }
    return runGroups<T, N, Seq::Contig>(s, d, count, 1, !Strided, single);
}

// Order 2: the widest groups, the SSE width, and the objects a group cannot
// finish one at a time, as runGroups does.
template <class T, bool Strided, class SrcArr, class DstArr>
QelResult invert2Array(const SrcArr& src, T* buffer, const DstArr& dst, int count) {
    if constexpr (Strided)
        if (!separateStrided<T>(2, src, dst, count))
            return eachObject(src, dst, count, [&](const auto& s, const auto& d) {
                return invert2<EndTest::Determinant>(s, buffer, d);
            });
    const Objects<const T> s = objectsOf<const T, Strided>(src);
    const Objects<T> d = objectsOf<T, Strided>(dst);
    const bool avx2 = simd::useAvx2();
    int k = 0;
    while (k < count) {
        if (avx2) k = TwoGroups<T, simd::Avx2>::run(s, d, k, count, !Strided, buffer);
        k = TwoGroups<T, simd::Sse>::run(s, d, k, count, !Strided, buffer);
        if (k >= count) break;
        if (QelResult st = invert2<EndTest::Determinant>(src.object(k), buffer, dst.object(k)); st != qelOk) return st;
        ++k;
    }
    return qelOk;
}

// ---- the general path's orders (from 7) --------------------------------------

// Groups of up to kLanes objects from k, the lanes of a short group repeating
// its last matrix; each object a group does not finish, and the last object
// of the array (so the buffer ends as the general path leaves it), through
// the general path in object order.
template <class T, class W, bool Listed, class General>
QelResult elimGroups(const Objects<const T>& s, const Objects<T>& d, int n, int count, General general) {
    constexpr int L = ElimGroups<T, W>::kLanes;
    alignas(64) T a[kElimMax * kElimMax * L], x[kElimMax * kElimMax * L];
    int k = 0;
    while (k < count - 1) {
        const int cnt = count - 1 - k < L ? count - 1 - k : L;
        const T* sp[L];
        T* dp[L];
        for (int l = 0; l < L; ++l) {
            sp[l] = objectAt(s, k + (l < cnt ? l : cnt - 1));
            dp[l] = objectAt(d, k + (l < cnt ? l : cnt - 1));
        }
        int f = 0;
        if (!Listed || separate<T>(n, cnt, sp, s.rowStride, dp, d.rowStride, false)) {
            for (int l = 0; l < L; ++l)
                for (int i = 0; i < n; ++i) {
                    const T* row = pieceAt(sp[l], i * s.rowStride, 0);
                    for (int j = 0; j < n; ++j) a[(i * n + j) * L + l] = row[j];
                }
            const unsigned ok = unsigned(ElimGroups<T, W>::run(a, n, x));
            f = std::countr_zero(~ok);
            f = f < cnt ? f : cnt;
            for (int l = 0; l < f; ++l)
                for (int i = 0; i < n; ++i) {
                    T* row = pieceAt(dp[l], i * d.rowStride, 0);
                    for (int j = 0; j < n; ++j) row[j] = x[(i * n + j) * L + l];
                }
        }
        k += f;
        if (f < cnt) {
            if (QelResult st = general(k); st != qelOk) return st;
            ++k;
        }
    }
    return general(count - 1);
}

// Orders 7 to kElimMax of contiguous arrays; false (nothing done) for
// another order, a single object, or strided operands that overlap. The
// general path reads its source while it writes, so a group takes no
// object whose destination meets a source, its own included.
template <class T, bool Strided, class SrcArr, class DstArr>
bool invertElimArray(const SrcArr& src, int n, T* buffer, const DstArr& dst, int count, QelResult& status) {
    if (n < 7 || n > kElimMax || count < 2) return false;
    if constexpr (Strided)
        if (!separateStrided<T>(n, src, dst, count, false)) return false;
    const Objects<const T> s = objectsOf<const T, Strided>(src);
    const Objects<T> d = objectsOf<T, Strided>(dst);
    auto general = [&](int k) {
        return invertGeneral<EndTest::Determinant>(src.object(k), n, buffer, dst.object(k));
    };
    status = simd::useAvx2() ? elimGroups<T, simd::Avx2, !Strided>(s, d, n, count, general)
                             : elimGroups<T, simd::Sse, !Strided>(s, d, n, count, general);
    return true;
}

// Returns false (nothing done) where the lanes do not serve the call.
template <class T, bool Strided, class SrcArr, class DstArr>
bool invertArray(const SrcArr& src, int n, const DstArr& dst, int count, QelResult& status) {
    auto order = [&]<int N>() {
        if constexpr (Strided)
            if (!separateStrided<T>(N, src, dst, count)) return false;
        status = invertOrder<T, Strided, N>(src, dst, count);
        return true;
    };
    return byFixedOrder(n, order, [] { return false; });
}

}  // namespace qel::inv::lane
