// The blocked kernel behind blocked::runSse and runAvx2 (mul_blocked.h), one template over
// the register width; included by the unit of each width only.
#pragma once
#include <memory>
#include <new>

#include "mul_blocked.h"
#include "simd.h"

namespace qel::mul::blocked {

#if defined(__AVX2__)
inline namespace isa_avx2 {
#else
inline namespace isa_sse {
#endif

// The first n < lanes adjacent elements at p into a 16-byte register, the
// others zero, nothing read past them.
template <class T>
[[gnu::always_inline]] inline auto loadFirst(const T* p, int n) {
    if constexpr (sizeof(T) == 8) {
        return simd::detail::loadPart<1>(p);
    } else {
        if (n == 1) return simd::detail::loadPart<1>(p);
        if (n == 2) return simd::detail::loadPart<2>(p);
        return simd::detail::loadPart<3>(p);
    }
}

// R rows from row i0 by NV registers from column c0 of dst_k: row k of
// op2(B_k) at `hb` + k * bs bytes, its columns adjacent (B_k itself where its
// rows are, else the packed copy). A 16-byte register of fewer columns than
// lanes loads only those, the others zero. Returns whether a stored element
// is a NaN.
template <int R, int NV, class T, class W>
[[gnu::always_inline]] inline bool tile(const T* pa, std::ptrdiff_t ai, std::ptrdiff_t ak, const T* hb,
                                        std::ptrdiff_t bs, int kn, T* pd, std::ptrdiff_t rsd, std::ptrdiff_t esd,
                                        int i0, int c0, int cols) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    constexpr std::ptrdiff_t e = sizeof(T);
    V acc[R][NV];
    QEL_UNROLL for (int r = 0; r < R; ++r)
        QEL_UNROLL for (int v = 0; v < NV; ++v) acc[r][v] = simd::zero<T, W>();
    const T* ar = byteOffset(pa, i0 * ai);
    hb += c0;
    for (int k = 0; k < kn; ++k, ar = byteOffset(ar, ak), hb = byteOffset(hb, bs)) {
        V b[NV];
        QEL_UNROLL for (int v = 0; v < NV; ++v) {
            if constexpr (NV == 1 && L * sizeof(T) == 16)
                if (cols < L) {
                    b[v] = V{loadFirst(hb, cols)};
                    continue;
                }
            b[v] = V::load(hb + v * L);
        }
        QEL_UNROLL for (int r = 0; r < R; ++r) {
            const V x(*byteOffset(ar, r * ai));
            QEL_UNROLL for (int v = 0; v < NV; ++v) acc[r][v] = acc[r][v] + x * b[v];
        }
    }
    bool nan = false;
    if (cols == NV * L && esd == e) {
        auto m = acc[0][0] != acc[0][0];
        QEL_UNROLL for (int r = 0; r < R; ++r)
            QEL_UNROLL for (int v = 0; v < NV; ++v) {
                m = m | (acc[r][v] != acc[r][v]);
                acc[r][v].store(byteOffset(pd, (i0 + r) * rsd) + c0 + v * L);
            }
        nan = simd::any(m);
    } else {
        // a part of the columns, or gaps between elements: through a buffer
        alignas(32) T out[NV * L];
        QEL_UNROLL for (int r = 0; r < R; ++r) {
            QEL_UNROLL for (int v = 0; v < NV; ++v) acc[r][v].store(&out[v * L]);
            T* row = byteOffset(pd, (i0 + r) * rsd + c0 * esd);
            for (int j = 0; j < cols; ++j) {
                nan |= out[j] != out[j];
                *byteOffset(row, j * esd) = out[j];
            }
        }
    }
    return nan;
}

template <class T, class W>
bool blockedRows(const shapes::Job<T>& job, int n, int kn) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    const shapes::Objects<const T> a = job.a, b = job.b;
    const shapes::Objects<T> d = job.d;
    const int m = job.m, count = job.count;
    const std::ptrdiff_t rsd = d.rowStride, esd = d.elemStride;
    const std::ptrdiff_t ai = job.t1 ? a.elemStride : a.rowStride, ak = job.t1 ? a.rowStride : a.elemStride;
    const std::ptrdiff_t bk = job.t2 ? b.elemStride : b.rowStride, bj = job.t2 ? b.rowStride : b.elemStride;

    // op2(B_k) read where it stands when its rows are adjacent elements;
    // otherwise packed row by row, rows padded to whole registers with zeros
    const bool direct = bj == sizeof(T);
    const int pitch = (n + L - 1) / L * L;
    const long long size = direct ? 0 : (long long)pitch * kn;
    constexpr int kStack = 4096;
    alignas(32) T small[kStack];
    std::unique_ptr<T[]> big;
    T* held = small;
    if (size > kStack) {
        big.reset(new (std::nothrow) T[size]);
        if (!big) return false;
        held = big.get();
    }
    const std::ptrdiff_t bs = direct ? bk : std::ptrdiff_t(pitch) * std::ptrdiff_t(sizeof(T));
    auto pack = [&](const T* pb) -> const T* {
        if (direct) return pb;
        for (int k = 0; k < kn; ++k) {
            T* row = held + (long long)k * pitch;
            const T* src = byteOffset(pb, k * bk);
            for (int j = 0; j < n; ++j) row[j] = *byteOffset(src, j * bj);
            for (int j = n; j < pitch; ++j) row[j] = T(0);
        }
        return held;
    };
    // Every column tile of rows i0 .. i0 + R - 1: two registers at a time,
    // then one; the last columns at the SSE width where the registers are
    // wider, and the final part of a register loaded as it stands.
    auto rows = [&]<int R>(const T* pa, const T* hb, T* pd, int i0) -> bool {
        bool nan = false;
        int c0 = 0;
        for (; n - c0 >= 2 * L; c0 += 2 * L)
            nan |= tile<R, 2, T, W>(pa, ai, ak, hb, bs, kn, pd, rsd, esd, i0, c0, 2 * L);
        if (n - c0 >= L) {
            nan |= tile<R, 1, T, W>(pa, ai, ak, hb, bs, kn, pd, rsd, esd, i0, c0, L);
            c0 += L;
        }
        using Narrow = simd::Sse;
        constexpr int Ln = simd::Vec<T, Narrow>::kCount;
        if constexpr (Ln < L)
            if (n - c0 >= Ln) {
                nan |= tile<R, 1, T, Narrow>(pa, ai, ak, hb, bs, kn, pd, rsd, esd, i0, c0, Ln);
                c0 += Ln;
            }
        if (c0 < n) nan |= tile<R, 1, T, Narrow>(pa, ai, ak, hb, bs, kn, pd, rsd, esd, i0, c0, n - c0);
        return nan;
    };
    const bool bOnce = b.repeated();
    const T* hb = bOnce ? pack(b.at(0)) : nullptr;
    QEL_EACH_GROUP for (int o = 0; o < count; ++o) {
        if (!bOnce) hb = pack(b.at(o));
        const T* pa = a.at(o);
        T* pd = d.at(o);
        bool nan = false;
        int i = 0;
        for (; i + 4 <= m; i += 4) nan |= rows.template operator()<4>(pa, hb, pd, i);
        switch (m - i) {
            case 3: nan |= rows.template operator()<3>(pa, hb, pd, i); break;
            case 2: nan |= rows.template operator()<2>(pa, hb, pd, i); break;
            case 1: nan |= rows.template operator()<1>(pa, hb, pd, i); break;
            default: break;
        }
        if (nan) job.redo(o);
    }
    return true;
}

}  // namespace isa_*

}  // namespace qel::mul::blocked
