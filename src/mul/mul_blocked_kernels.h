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

// R rows from row i0 by NW registers of width W and then NN 16-byte
// registers from column c0 of dst_k: column k of op1(A_k) at `pa` + k * ak
// bytes and row k of op2(B_k) at `hb` + k * bs bytes, the elements of each
// adjacent (the operands themselves where they are, else packed copies). The tile's `cols` columns fill its registers but for the
// last 16-byte one, which loads only its own, the others zero. Returns
// whether a stored element is a NaN.
template <int R, int NW, int NN, class T, class W>
[[gnu::always_inline]] inline bool tile(const T* pa, std::ptrdiff_t ak, const T* hb,
                                        std::ptrdiff_t bs, int kn, T* pd, std::ptrdiff_t rsd, std::ptrdiff_t esd,
                                        int i0, int c0, int cols) {
    using V = simd::Vec<T, W>;
    using N = simd::Vec<T, simd::Sse>;
    constexpr int L = V::kCount, Ln = N::kCount, Wn = NW > 0 ? NW : 1, Nn = NN > 0 ? NN : 1;
    constexpr std::ptrdiff_t e = sizeof(T);
    V acc[R][Wn];
    N accn[R][Nn];
    QEL_UNROLL for (int r = 0; r < R; ++r) {
        QEL_UNROLL for (int v = 0; v < Wn; ++v) acc[r][v] = simd::zero<T, W>();
        QEL_UNROLL for (int v = 0; v < Nn; ++v) accn[r][v] = simd::zero<T, simd::Sse>();
    }
    // columns in the last 16-byte register
    const int last = cols - NW * L - (NN - 1) * Ln;
    const T* ar = pa + i0;
    hb += c0;
    for (int k = 0; k < kn; ++k, ar = byteOffset(ar, ak), hb = byteOffset(hb, bs)) {
        V b[Wn];
        N bn[Nn];
        QEL_UNROLL for (int v = 0; v < NW; ++v) b[v] = V::load(hb + v * L);
        QEL_UNROLL for (int v = 0; v < NN; ++v) {
            const T* p = hb + NW * L + v * Ln;
            bn[v] = v == NN - 1 && last < Ln ? N{loadFirst(p, last)} : N::load(p);
        }
        QEL_UNROLL for (int r = 0; r < R; ++r) {
            const T x = ar[r];
            QEL_UNROLL for (int v = 0; v < NW; ++v) acc[r][v] = acc[r][v] + V(x) * b[v];
            QEL_UNROLL for (int v = 0; v < NN; ++v) accn[r][v] = accn[r][v] + N(x) * bn[v];
        }
    }
    bool nan = false;
    if (cols == NW * L + NN * Ln && esd == e) {
        auto m = acc[0][0] != acc[0][0];
        auto mn = accn[0][0] != accn[0][0];
        QEL_UNROLL for (int r = 0; r < R; ++r) {
            T* row = byteOffset(pd, (i0 + r) * rsd) + c0;
            QEL_UNROLL for (int v = 0; v < NW; ++v) {
                m = m | (acc[r][v] != acc[r][v]);
                acc[r][v].store(row + v * L);
            }
            QEL_UNROLL for (int v = 0; v < NN; ++v) {
                mn = mn | (accn[r][v] != accn[r][v]);
                accn[r][v].store(row + NW * L + v * Ln);
            }
        }
        if constexpr (NW > 0) nan = simd::any(m);
        if constexpr (NN > 0) nan |= simd::any(mn);
    } else {
        // a part of the columns, or gaps between elements: through a buffer
        alignas(32) T out[NW * L + NN * Ln];
        QEL_UNROLL for (int r = 0; r < R; ++r) {
            QEL_UNROLL for (int v = 0; v < NW; ++v) acc[r][v].store(&out[v * L]);
            QEL_UNROLL for (int v = 0; v < NN; ++v) accn[r][v].store(&out[NW * L + v * Ln]);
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
    // otherwise packed row by row, rows padded to whole registers with zeros.
    // op1(A_k) the same where its columns are adjacent, otherwise packed
    // column by column.
    const bool direct = bj == sizeof(T), aDirect = ai == sizeof(T);
    const int pitch = (n + L - 1) / L * L;
    const long long size = direct ? 0 : (long long)pitch * kn, sizeA = aDirect ? 0 : (long long)m * kn;
    constexpr int kStack = 4096;
    alignas(32) T small[kStack];
    std::unique_ptr<T[]> big;
    T* held = small;
    if (size + sizeA > kStack) {
        big.reset(new (std::nothrow) T[size + sizeA]);
        if (!big) return false;
        held = big.get();
    }
    T* heldA = held + size;
    const std::ptrdiff_t bs = direct ? bk : std::ptrdiff_t(pitch) * std::ptrdiff_t(sizeof(T));
    const std::ptrdiff_t as = aDirect ? ak : std::ptrdiff_t(m) * std::ptrdiff_t(sizeof(T));
    // lines of len elements (step bytes apart, elements estep apart) into
    // dense lines of `pitch` elements, zeros past len
    auto copyLines = [](T* to, const T* from, int lines, int len, int pitch, std::ptrdiff_t step,
                        std::ptrdiff_t estep) {
        for (int k = 0; k < lines; ++k) {
            T* line = to + (long long)k * pitch;
            const T* src = byteOffset(from, k * step);
            for (int j = 0; j < len; ++j) line[j] = *byteOffset(src, j * estep);
            for (int j = len; j < pitch; ++j) line[j] = T(0);
        }
    };
    auto pack = [&](const T* pb) -> const T* {
        if (direct) return pb;
        copyLines(held, pb, kn, n, pitch, bk, bj);
        return held;
    };
    auto packA = [&](const T* pa) -> const T* {
        if (aDirect) return pa;
        copyLines(heldA, pa, kn, m, m, ak, ai);
        return heldA;
    };
    // Every column tile of rows i0 .. i0 + R - 1, two registers each: whole
    // registers, then the columns left in one register of width W and
    // 16-byte ones, the last of them loaded as it stands.
    auto rows = [&]<int R>(const T* pa, const T* hb, T* pd, int i0) -> bool {
        constexpr int Ln = simd::Vec<T, simd::Sse>::kCount;
        bool nan = false;
        int c0 = 0;
        for (; n - c0 >= 2 * L; c0 += 2 * L)
            nan |= tile<R, 2, 0, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, 2 * L);
        const int left = n - c0;
        if (left == 0) return nan;
        if constexpr (Ln < L) {
            // 16-byte registers past the wide one
            if (left >= L) {
                const int narrow = (left - L + Ln - 1) / Ln;
                if (narrow == 0) return nan | tile<R, 1, 0, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, L);
                if (narrow == 1) return nan | tile<R, 1, 1, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, left);
                nan |= tile<R, 1, 0, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, L);
                return nan | tile<R, 0, 2, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0 + L, left - L);
            }
            if (left > Ln) return nan | tile<R, 0, 2, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, left);
            return nan | tile<R, 0, 1, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, left);
        } else {
            if (left > L) return nan | tile<R, 1, 1, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, left);
            return nan | tile<R, 0, 1, T, W>(pa, as, hb, bs, kn, pd, rsd, esd, i0, c0, left);
        }
    };
    const bool bOnce = b.repeated();
    const bool aOnce = a.repeated();
    const T* hb = bOnce ? pack(b.at(0)) : nullptr;
    const T* ha = aOnce ? packA(a.at(0)) : nullptr;
    QEL_EACH_GROUP for (int o = 0; o < count; ++o) {
        if (!bOnce) hb = pack(b.at(o));
        const T* pa = aOnce ? ha : packA(a.at(o));
        T* pd = d.at(o);
        bool nan = false;
        // rows six at a time (twelve sums in flight), the last seven or
        // eight as fours
        int i = 0;
        for (; m - i >= 6 && m - i != 7 && m - i != 8; i += 6) nan |= rows.template operator()<6>(pa, hb, pd, i);
        for (; m - i >= 4; i += 4) nan |= rows.template operator()<4>(pa, hb, pd, i);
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

// The kernel's entry at one width (Name: runSse, runAvx2), for both types.
#define QEL_BLOCKED_ENTRY(Name, W)                                    \
    namespace qel::mul::blocked {                                     \
    template <class T>                                                \
    bool Name(const shapes::Job<T>& job, int n, int k) {              \
        return blockedRows<T, W>(job, n, k);                          \
    }                                                                 \
    template bool Name<float>(const shapes::Job<float>&, int, int);   \
    template bool Name<double>(const shapes::Job<double>&, int, int); \
    }

}  // namespace qel::mul::blocked
