// The array operations of the Cholesky family as callables over a slice of
// objects: each picks its kernel by the element-stride test and runs it on
// objects [first, first + n). The entry function runs the whole array, a
// parallel driver one slice per thread, so both take the same kernel.
#pragma once
#include "chol_factor.h"
#include "chol_lanes.h"
#include "chol_solve.h"
#include "forms.h"
#include "qelm.h"

namespace qel::chol {

template <class T>
constexpr int kE = int(sizeof(T));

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
            const int done = stridedApart(a.base, sos, srs, f.base, dos, drs, order, n, kE<T>)
                                 ? decompLanes<T>({a.base, nullptr, sos}, srs, {f.base, nullptr, dos}, drs, order, n)
                                 : 0;
            return factorArray<Kind::Strided, T>(a.slice(done), f.slice(done), order, n - done);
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
        if (ses == kE<T> && des == kE<T>) {
            const int done = decompLanes<T>({nullptr, src + first, ssh}, srs, {nullptr, dst + first, dsh}, drs,
                                            order, n);
            return factorArray<Kind::Strided, T>(MatArrLDense<const T>{src, ssh, srs}.slice(first + done),
                                                 MatArrLDense<T>{dst, dsh, drs}.slice(first + done), order,
                                                 n - done);
        }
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
            const int done = solveMvaLanes<T>(src, srs, {VecArrDense<const T>{src2, s2os}.slice(first).base, nullptr, s2os},
                                              {VecArrDense<T>{dst, dos}.slice(first).base, nullptr, dos}, order, n);
            first += done;
            n -= done;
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
            const int done = solveMvaLanes<T>(src, srs, {nullptr, src2 + first, s2sh}, {nullptr, dst + first, dsh},
                                              order, n);
            first += done;
            n -= done;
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
            const int done = solveMavaLanes<T>({MatArrDense<const T>{src, sos, srs}.slice(first).base, nullptr, sos},
                                               srs, {VecArrDense<const T>{src2, s2os}.slice(first).base, nullptr, s2os},
                                               {VecArrDense<T>{dst, dos}.slice(first).base, nullptr, dos}, order, n);
            first += done;
            n -= done;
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
            const int done = solveMavaLanes<T>({nullptr, src + first, ssh}, srs, {nullptr, src2 + first, s2sh},
                                               {nullptr, dst + first, dsh}, order, n);
            first += done;
            n -= done;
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
