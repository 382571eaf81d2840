// The array operations of the Cholesky family as callables over a slice of
// objects: each picks its kernel by the element-stride test and runs it on
// objects [first, first + n). The entry function runs the whole array, a
// parallel driver one slice per thread, so both take the same kernel.
#pragma once
#include <cstdint>

#include "chol_factor.h"
#include "chol_lanes.h"
#include "chol_solve.h"
#include "forms.h"
#include "qelm.h"

namespace qel::chol {

template <class T>
constexpr int kE = int(sizeof(T));

// ---- unit element strides, orders 3 to 6: the lane steps ----------------------

// Bytes an order-n matrix (or a vector: one row) spans.
template <class T>
inline simd::Span spanAt(const T* p, Off rowStride, int rows, int n) {
    return simd::spanOf(p, rowStride, rows, Off(n) * kE<T>);
}

// Strided arrays whose objects ascend: every step may go side by side when
// the written objects (ext bytes each) do not overlap one another and meet
// none of the read ones, or are them (in place); decided once per call.
template <class T>
inline bool stridedApart(const LaneObjs<T>& w, Off wext, const LaneObjs<const T>& r, Off rext, int n) {
    if (w.pp || r.pp || w.step < wext) return false;
    if (static_cast<const void*>(w.base) == static_cast<const void*>(r.base) && w.step == r.step && wext == rext)
        return true;
    const auto lo = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const simd::Span ws{lo(w.base), lo(w.base) + std::uintptr_t((n - 1) * w.step + wext)};
    const simd::Span rs{lo(r.base), lo(r.base) + std::uintptr_t((n - 1) * r.step + rext)};
    return !simd::meet(ws, rs);
}

// Objects [0, n) of the views a and f (whose lane descriptions are la and
// lf): lane steps where a step may go side by side, the one-object
// fixed-order kernel elsewhere; the first failing matrix ends the call.
template <class T, class A, class F>
inline QelResult decompUnit(const A& a, const F& f, const LaneObjs<const T>& la, const LaneObjs<T>& lf, Off ars,
                            Off frs, int order, int n) {
    if (order < 3 || order > 6) return factorArray<Kind::Strided, T>(a, f, order, n);
    QelResult st = qelOk;
    const Off e = kE<T>;
    const bool apart = stridedApart(lf, (order - 1) * frs + order * e, la, (order - 1) * ars + order * e, n);
    const auto safe = [&](int k, int s) {
        if (apart) return true;
        simd::Span w[kAvx2Lanes<T> * kDecompGroups<T>], r[kAvx2Lanes<T> * kDecompGroups<T>];
        for (int l = 0; l < s; ++l) {
            w[l] = spanAt(laneObject(lf, k + l), frs, order, order);
            r[l] = spanAt(laneObject(la, k + l), ars, order, order);
        }
        return simd::sideBySide(s, w, r);
    };
    const auto one = [&](int k) {
        st = factorOne<Kind::Strided, T>(a.object(k), f.object(k), order);
        return st == qelOk;
    };
    constexpr int g = kDecompGroups<T>;
    laneArray(
        n, g * kAvx2Lanes<T>, g * kSseLanes<T>, safe,
        [&](int k, int c) { return decompLanesAvx2(laneFrom(la, k), ars, laneFrom(lf, k), frs, order, c); },
        [&](int k, int c) { return decompLanesSse(laneFrom(la, k), ars, laneFrom(lf, k), frs, order, c); }, one);
    return st;
}

// Vectors [0, n) solved with the fixed-order path of policy P: lane steps
// where a group may go side by side, one vector at a time elsewhere. With
// fs null the factor f0 (row stride frs) is shared by every vector, else
// vector k has factor k of fs.
template <SolvePolicy P, class T, class FactorOf, class B, class X>
inline void solveUnit(const FactorOf& factorOf, const B& b, const X& x, const T* f0, const LaneObjs<const T>* fs,
                      Off frs, const LaneObjs<const T>& lb, const LaneObjs<T>& lx, int order, int n) {
    withSolvePath<P, T>(order, [&](auto path) {
        const auto one = [&](int k) {
            path(factorOf(k), b.object(k), x.object(k));
            return true;
        };
        if (order < 3 || order > 6) {
            for (int k = 0; k < n; ++k) one(k);
            return;
        }
        const simd::Span shared = fs ? simd::Span{0, 0} : spanAt(f0, frs, order, order);
        const Off vext = Off(order) * kE<T>, fext = (order - 1) * frs + vext;
        const bool apart = stridedApart(lx, vext, lb, vext, n) &&
                           (fs ? stridedApart(lx, vext, *fs, fext, n)
                               : !simd::meet(spanAt(laneObject(lx, 0), lx.step, n, order), shared));
        const auto safe = [&](int k, int s) {
            if (apart) return true;
            simd::Span w[kAvx2Lanes<T>], r[kAvx2Lanes<T>], q[kAvx2Lanes<T>];
            for (int l = 0; l < s; ++l) {
                w[l] = spanAt(laneObject(lx, k + l), 0, 1, order);
                r[l] = spanAt(laneObject(lb, k + l), 0, 1, order);
                if (fs) q[l] = spanAt(laneObject(*fs, k + l), frs, order, order);
            }
            return simd::sideBySide(s, w, r, fs ? q : nullptr, shared);
        };
        const auto avx = [&](int k, int c) {
            return fs ? solveMavaLanesAvx2(laneFrom(*fs, k), frs, laneFrom(lb, k), laneFrom(lx, k), order, c)
                      : solveMvaLanesAvx2(f0, frs, laneFrom(lb, k), laneFrom(lx, k), order, c);
        };
        const auto sse = [&](int k, int c) {
            return fs ? solveMavaLanesSse(laneFrom(*fs, k), frs, laneFrom(lb, k), laneFrom(lx, k), order, c)
                      : solveMvaLanesSse(f0, frs, laneFrom(lb, k), laneFrom(lx, k), order, c);
        };
        laneArray(n, kAvx2Lanes<T>, kSseLanes<T>, safe, avx, sse, one);
    });
}

// ---- decomposition of matrix arrays ----------------------------------------

// h9_ownqelmCholeskyDecomp_ma_{32f,64f} (contiguous) and _S2.
template <class T>
struct DecompMaS {
    const T* src;
    int sos, srs, ses;
    T* dst;
    int dos, drs, des, order;
    QelResult operator()(int first, int n) const {
        if (ses == kE<T> && des == kE<T>) {
            const auto a = MatArrDense<const T>{src, sos, srs}.slice(first);
            const auto f = MatArrDense<T>{dst, dos, drs}.slice(first);
            return decompUnit<T>(a, f, {a.base, nullptr, sos}, {f.base, nullptr, dos}, srs, drs, order, n);
        }
        constexpr Kind k = sizeof(T) == 8 ? Kind::Strided64S2 : Kind::Strided;
        return factorArray<k, T>(MatArrS<const T>{src, sos, srs, ses}.slice(first),
                                 MatArrS<T>{dst, dos, drs, des}.slice(first), order, n);
    }
};

// h9_ownqelmCholeskyDecomp_ma_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct DecompMaL {
    const T* const* src;
    int ssh, srs, ses;
    T* const* dst;
    int dsh, drs, des, order;
    QelResult operator()(int first, int n) const {
        if (ses == kE<T> && des == kE<T>)
            return decompUnit<T>(MatArrLDense<const T>{src, ssh, srs}.slice(first),
                                 MatArrLDense<T>{dst, dsh, drs}.slice(first), {nullptr, src + first, ssh},
                                 {nullptr, dst + first, dsh}, srs, drs, order, n);
        return factorArray<Kind::Strided, T>(MatArrL<const T>{src, ssh, srs, ses}.slice(first),
                                             MatArrL<T>{dst, dsh, drs, des}.slice(first), order, n);
    }
};

// h9_ownqelmCholeskyDecomp_ma_{32f,64f}_P: the single-matrix element-pointer
// kernel once per object.
template <class T>
struct DecompMaP {
    const T* const* src;
    int ssh, sos;
    T* const* dst;
    int dsh, dos, order;
    QelResult operator()(int first, int n) const {
        return factorArray<Kind::ElemPtr, T>(MatArrP<const T>{src, ssh, sos, order}.slice(first),
                                             MatArrP<T>{dst, dsh, dos, order}.slice(first), order, n);
    }
};

// ---- solves ---------------------------------------------------------------------

// The contiguous (c*) or the general-stride (g*) kernel over the objects
// [first, first + n) of factor, right-hand side and solution arrays.
template <SolvePolicy PC, SolvePolicy PG, class T, class FC, class BC, class XC, class FG, class BG, class XG>
inline void solveSlice(bool contig, int order, int first, int n, const FC& fc, const BC& bc, const XC& xc,
                       const FG& fg, const BG& bg, const XG& xg) {
    if (contig) {
        const auto f = fc.slice(first);
        solveArray<PC, T>([&](int v) { return f.object(v); }, bc.slice(first), xc.slice(first), order, n);
    } else {
        const auto f = fg.slice(first);
        solveArray<PG, T>([&](int v) { return f.object(v); }, bg.slice(first), xg.slice(first), order, n);
    }
}
template <class T>
constexpr bool contiguous(int a, int b, int c) { return a == kE<T> && b == kE<T> && c == kE<T>; }

// h9_ownqelmCholeskyBackSubst_mva_{32f,64f} (contiguous) and _S2.
template <class T>
struct SolveMvaS {
    const T* src;
    int srs, ses;
    const T* src2;
    int s2os, s2es;
    T* dst;
    int dos, des, order;
    void operator()(int first, int n) const {
        constexpr SolvePolicy pc = sizeof(T) == 4 ? kMva32Contig : kContig;
        const bool contig = contiguous<T>(ses, s2es, des);
        if (contig) {
            const auto b = VecArrDense<const T>{src2, s2os}.slice(first);
            const auto x = VecArrDense<T>{dst, dos}.slice(first);
            const MatDense<const T> f{src, srs};
            solveUnit<pc, T>([&](int) { return f; }, b, x, src, nullptr, srs, {b.base, nullptr, s2os},
                             {x.base, nullptr, dos}, order, n);
            return;
        }
        solveSlice<pc, kGeneralStride, T>(
            contig, order, first, n, Repeated<MatDense<const T>>{{src, srs}},
            VecArrDense<const T>{src2, s2os}, VecArrDense<T>{dst, dos}, Repeated<MatS<const T>>{{src, srs, ses}},
            VecArrS<const T>{src2, s2os, s2es}, VecArrS<T>{dst, dos, des});
    }
};

// h9_ownqelmCholeskyBackSubst_mva_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct SolveMvaL {
    const T* src;
    int srs, ses;
    const T* const* src2;
    int s2sh, s2es;
    T* const* dst;
    int dsh, des, order;
    void operator()(int first, int n) const {
        const bool contig = contiguous<T>(ses, s2es, des);
        if (contig) {
            const MatDense<const T> f{src, srs};
            solveUnit<kContig, T>([&](int) { return f; }, VecArrLDense<const T>{src2, s2sh}.slice(first),
                                  VecArrLDense<T>{dst, dsh}.slice(first), src, nullptr, srs,
                                  {nullptr, src2 + first, s2sh}, {nullptr, dst + first, dsh}, order, n);
            return;
        }
        solveSlice<kContig, kGeneralStride, T>(
            contig, order, first, n, Repeated<MatDense<const T>>{{src, srs}},
            VecArrLDense<const T>{src2, s2sh}, VecArrLDense<T>{dst, dsh}, Repeated<MatS<const T>>{{src, srs, ses}},
            VecArrL<const T>{src2, s2sh, s2es}, VecArrL<T>{dst, dsh, des});
    }
};

// h9_ownqelmCholeskyBackSubst_mva_{32f,64f}_P.
template <class T>
struct SolveMvaP {
    const T* const* src;
    int ssh;
    const T* const* src2;
    int s2sh, s2os;
    T* const* dst;
    int dsh, dos, order;
    void operator()(int first, int n) const {
        const Repeated<MatP<const T>> f{{src, ssh, order}};
        const VecArrP<const T> b{src2, s2sh, s2os};
        const VecArrP<T> x{dst, dsh, dos};
        solveSlice<kGeneralStride, kGeneralStride, T>(true, order, first, n, f, b, x, f, b, x);
    }
};

// h9_ownqelmCholeskyBackSubst_mava_{32f,64f} (contiguous) and _S2.
template <class T>
struct SolveMavaS {
    const T* src;
    int sos, srs, ses;
    const T* src2;
    int s2os, s2es;
    T* dst;
    int dos, des, order;
    void operator()(int first, int n) const {
        const bool contig = contiguous<T>(ses, s2es, des);
        if (contig) {
            const auto fa = MatArrDense<const T>{src, sos, srs}.slice(first);
            const auto b = VecArrDense<const T>{src2, s2os}.slice(first);
            const auto x = VecArrDense<T>{dst, dos}.slice(first);
            const LaneObjs<const T> lf{fa.base, nullptr, sos};
            solveUnit<kContig, T>([&](int k) { return fa.object(k); }, b, x, nullptr, &lf, srs,
                                  {b.base, nullptr, s2os}, {x.base, nullptr, dos}, order, n);
            return;
        }
        solveSlice<kContig, kGeneralStride, T>(
            contig, order, first, n, MatArrDense<const T>{src, sos, srs},
            VecArrDense<const T>{src2, s2os}, VecArrDense<T>{dst, dos}, MatArrS<const T>{src, sos, srs, ses},
            VecArrS<const T>{src2, s2os, s2es}, VecArrS<T>{dst, dos, des});
    }
};

// h9_ownqelmCholeskyBackSubst_mava_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct SolveMavaL {
    const T* const* src;
    int ssh, srs, ses;
    const T* const* src2;
    int s2sh, s2es;
    T* const* dst;
    int dsh, des, order;
    void operator()(int first, int n) const {
        const bool contig = contiguous<T>(ses, s2es, des);
        if (contig) {
            const auto fa = MatArrLDense<const T>{src, ssh, srs}.slice(first);
            const LaneObjs<const T> lf{nullptr, src + first, ssh};
            solveUnit<kContig, T>([&](int k) { return fa.object(k); }, VecArrLDense<const T>{src2, s2sh}.slice(first),
                                  VecArrLDense<T>{dst, dsh}.slice(first), nullptr, &lf, srs,
                                  {nullptr, src2 + first, s2sh}, {nullptr, dst + first, dsh}, order, n);
            return;
        }
        solveSlice<kContig, kGeneralStride, T>(
            contig, order, first, n, MatArrLDense<const T>{src, ssh, srs},
            VecArrLDense<const T>{src2, s2sh}, VecArrLDense<T>{dst, dsh}, MatArrL<const T>{src, ssh, srs, ses},
            VecArrL<const T>{src2, s2sh, s2es}, VecArrL<T>{dst, dsh, des});
    }
};

// h9_ownqelmCholeskyBackSubst_mava_{32f,64f}_P.
template <class T>
struct SolveMavaP {
    const T* const* src;
    int ssh, sos;
    const T* const* src2;
    int s2sh, s2os;
    T* const* dst;
    int dsh, dos, order;
    void operator()(int first, int n) const {
        constexpr SolvePolicy p = sizeof(T) == 8 ? kMava64P : kGeneralStride;
        const MatArrP<const T> f{src, ssh, sos, order};
        const VecArrP<const T> b{src2, s2sh, s2os};
        const VecArrP<T> x{dst, dsh, dos};
        solveSlice<p, p, T>(true, order, first, n, f, b, x, f, b, x);
    }
};

}  // namespace qel::chol

// Parallel drivers: the entry functions' arguments; decompositions return the
// first failing thread's status, solves qelOk.
#define QEL_CHOL_DRIVERS(tn, T)                                                                               \
    QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn(const T* src, int srcObjStride, int srcRowStride,         \
                                                   int srcElemStride, T* dst, int dstObjStride,              \
                                                   int dstRowStride, int dstElemStride, int order, int count); \
    QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride, \
                                                       int srcElemStride, T* const* ppDst, int dstShift,     \
                                                       int dstRowStride, int dstElemStride, int order,       \
                                                       int count);                                           \
    QelResult h9_ownOMP_qelmCholeskyDecomp_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, \
                                                       T* const* ppDst, int dstShift, int dstObjStride,      \
                                                       int order, int count);                                \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mva_##tn(const T* src, int srcRowStride, int srcElemStride,     \
                                                       const T* src2, int src2ObjStride, int src2ElemStride, \
                                                       T* dst, int dstObjStride, int dstElemStride, int order, \
                                                       int count);                                           \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mva_##tn##_L(                                                  \
        const T* src, int srcRowStride, int srcElemStride, const T* const* ppSrc2, int src2Shift,            \
        int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int order, int count);         \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mva_##tn##_P(const T* const* ppSrc, int srcShift,              \
                                                           const T* const* ppSrc2, int src2Shift,            \
                                                           int src2ObjStride, T* const* ppDst, int dstShift, \
                                                           int dstObjStride, int order, int count);          \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn(                                                     \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, const T* src2, int src2ObjStride, \
        int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int order, int count);              \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_L(                                                 \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const T* const* ppSrc2,    \
        int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int order,      \
        int count);                                                                                          \
    QelResult h9_ownOMP_qelmCholeskyBackSubst_mava_##tn##_P(                                                 \
        const T* const* ppSrc, int srcShift, int srcObjStride, const T* const* ppSrc2, int src2Shift,        \
        int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int order, int count);

extern "C" {
QEL_CHOL_DRIVERS(32f, float)
QEL_CHOL_DRIVERS(64f, double)
}
#undef QEL_CHOL_DRIVERS
