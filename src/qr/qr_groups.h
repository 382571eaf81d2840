// The QR array operations as callables over a slice of objects with a given
// scratch buffer: each picks its kernel by the element-stride test; the entry
// function runs the whole array with the caller's buffer, a parallel driver
// one slice per thread with its own.
#pragma once
#include "forms.h"
#include "qelm.h"
#include "qr_decomp.h"
#include "qr_solve.h"

namespace qel::qr {

template <class T>
constexpr int kE = int(sizeof(T));

// h9_ownqelmQRDecomp_ma_{32f,64f} (contiguous) and _S2.
template <class T>
struct DecompMaS {
    const T* src;
    int sos, srs, ses;
    T* dst;
    int dos, drs, des, width, height;
    QelResult operator()(int first, int n, T* buf) const {
        if (ses == kE<T> && des == kE<T>)
            return decomposeArray(MatArrDense<const T>{src, sos, srs}.slice(first), buf,
                                  MatArrDense<T>{dst, dos, drs}.slice(first), width, height, n);
        return decomposeArray(MatArrS<const T>{src, sos, srs, ses}.slice(first), buf,
                              MatArrS<T>{dst, dos, drs, des}.slice(first), width, height, n);
    }
};

// h9_ownqelmQRDecomp_ma_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct DecompMaL {
    const T* const* src;
    int ssh, srs, ses;
    T* const* dst;
    int dsh, drs, des, width, height;
    QelResult operator()(int first, int n, T* buf) const {
        if (ses == kE<T> && des == kE<T>)
            return decomposeArray(MatArrLDense<const T>{src, ssh, srs}.slice(first), buf,
                                  MatArrLDense<T>{dst, dsh, drs}.slice(first), width, height, n);
        return decomposeArray(MatArrL<const T>{src, ssh, srs, ses}.slice(first), buf,
                              MatArrL<T>{dst, dsh, drs, des}.slice(first), width, height, n);
    }
};

// h9_ownqelmQRDecomp_ma_{32f,64f}_P.
template <class T>
struct DecompMaP {
    const T* const* src;
    int ssh, sos;
    T* const* dst;
    int dsh, dos, width, height;
    QelResult operator()(int first, int n, T* buf) const {
        return decomposeArray(MatArrP<const T>{src, ssh, sos, width}.slice(first), buf,
                              MatArrP<T>{dst, dsh, dos, width}.slice(first), width, height, n);
    }
};


// ---- solves ---------------------------------------------------------------------

// The contiguous (c*) or the general-stride (g*) kernel over the objects
// [first, first + n) of factor, right-hand side and solution arrays.
template <QrSolvePolicy PC, QrSolvePolicy PG, class T, class FC, class BC, class XC, class FG, class BG, class XG>
inline QelResult solveSlice(bool contig, int width, int height, int first, int n, T* w, const FC& fc, const BC& bc,
                            const XC& xc, const FG& fg, const BG& bg, const XG& xg) {
    if (contig) {
        const auto f = fc.slice(first);
        solveArray<PC, T>([&](int v) { return f.object(v); }, bc.slice(first), xc.slice(first), w, width, height, n);
    } else {
        const auto f = fg.slice(first);
        solveArray<PG, T>([&](int v) { return f.object(v); }, bg.slice(first), xg.slice(first), w, width, height, n);
    }
    return qelOk;
}
template <class T>
constexpr bool contiguous(int a, int b, int c) { return a == kE<T> && b == kE<T> && c == kE<T>; }

// h9_ownqelmQRBackSubst_mva_{32f,64f} (contiguous) and _S2.
template <class T>
struct SolveMvaS {
    const T* src;
    int srs, ses;
    const T* src2;
    int s2os, s2es;
    T* dst;
    int dos, des, width, height;
    QelResult operator()(int first, int n, T* w) const {
        return solveSlice<kMva, kMvaS2, T>(
            contiguous<T>(ses, s2es, des), width, height, first, n, w, Repeated<MatDense<const T>>{{src, srs}},
            VecArrDense<const T>{src2, s2os}, VecArrDense<T>{dst, dos}, Repeated<MatS<const T>>{{src, srs, ses}},
            VecArrS<const T>{src2, s2os, s2es}, VecArrS<T>{dst, dos, des});
    }
};

// h9_ownqelmQRBackSubst_mva_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct SolveMvaL {
    const T* src;
    int srs, ses;
    const T* const* src2;
    int s2sh, s2es;
    T* const* dst;
    int dsh, des, width, height;
    QelResult operator()(int first, int n, T* w) const {
        return solveSlice<kMva, kMvaS2, T>(
            contiguous<T>(ses, s2es, des), width, height, first, n, w, Repeated<MatDense<const T>>{{src, srs}},
            VecArrLDense<const T>{src2, s2sh}, VecArrLDense<T>{dst, dsh}, Repeated<MatS<const T>>{{src, srs, ses}},
            VecArrL<const T>{src2, s2sh, s2es}, VecArrL<T>{dst, dsh, des});
    }
};

// h9_ownqelmQRBackSubst_mva_{32f,64f}_P.
template <class T>
struct SolveMvaP {
    const T* const* src;
    int ssh;
    const T* const* src2;
    int s2sh, s2os;
    T* const* dst;
    int dsh, dos, width, height;
    QelResult operator()(int first, int n, T* w) const {
        const Repeated<MatP<const T>> f{{src, ssh, width}};
        const VecArrP<const T> b{src2, s2sh, s2os};
        const VecArrP<T> x{dst, dsh, dos};
        return solveSlice<kMvaP, kMvaP, T>(true, width, height, first, n, w, f, b, x, f, b, x);
    }
};

// h9_ownqelmQRBackSubst_mava_{32f,64f} (contiguous) and _S2.
template <class T>
struct SolveMavaS {
    const T* src;
    int sos, srs, ses;
    const T* src2;
    int s2os, s2es;
    T* dst;
    int dos, des, width, height;
    QelResult operator()(int first, int n, T* w) const {
        return solveSlice<kMava, kMavaS2, T>(
            contiguous<T>(ses, s2es, des), width, height, first, n, w, MatArrDense<const T>{src, sos, srs},
            VecArrDense<const T>{src2, s2os}, VecArrDense<T>{dst, dos}, MatArrS<const T>{src, sos, srs, ses},
            VecArrS<const T>{src2, s2os, s2es}, VecArrS<T>{dst, dos, des});
    }
};

// h9_ownqelmQRBackSubst_mava_{32f,64f}_L (contiguous) and _LS2.
template <class T>
struct SolveMavaL {
    const T* const* src;
    int ssh, srs, ses;
    const T* const* src2;
    int s2sh, s2es;
    T* const* dst;
    int dsh, des, width, height;
    QelResult operator()(int first, int n, T* w) const {
        return solveSlice<kMava, kMavaS2, T>(
            contiguous<T>(ses, s2es, des), width, height, first, n, w, MatArrLDense<const T>{src, ssh, srs},
            VecArrLDense<const T>{src2, s2sh}, VecArrLDense<T>{dst, dsh}, MatArrL<const T>{src, ssh, srs, ses},
            VecArrL<const T>{src2, s2sh, s2es}, VecArrL<T>{dst, dsh, des});
    }
};

// h9_ownqelmQRBackSubst_mava_{32f,64f}_P.
template <class T>
struct SolveMavaP {
    const T* const* src;
    int ssh, sos;
    const T* const* src2;
    int s2sh, s2os;
    T* const* dst;
    int dsh, dos, width, height;
    QelResult operator()(int first, int n, T* w) const {
        const MatArrP<const T> f{src, ssh, sos, width};
        const VecArrP<const T> b{src2, s2sh, s2os};
        const VecArrP<T> x{dst, dsh, dos};
        return solveSlice<kMavaP, kMavaP, T>(true, width, height, first, n, w, f, b, x, f, b, x);
    }
};

}  // namespace qel::qr

#define QEL_QR_DRIVERS(tn, T)                                                                                  \
    QelResult h9_ownOMP_qelmQRDecomp_ma_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, \
                                             T* buffer, T* dst, int dstObjStride, int dstRowStride,           \
                                             int dstElemStride, int width, int height, int count);            \
    QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride,        \
                                                 int srcElemStride, T* buffer, T* const* ppDst, int dstShift,  \
                                                 int dstRowStride, int dstElemStride, int width, int height,   \
                                                 int count);                                                   \
    QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride,        \
                                                 T* buffer, T* const* ppDst, int dstShift, int dstObjStride,   \
                                                 int width, int height, int count);

#define QEL_QR_SOLVE_DRIVERS(tn, T)                                                                            \
    QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn(const T* src, int srcRowStride, int srcElemStride, T* buffer,  \
                                                 const T* src2, int src2ObjStride, int src2ElemStride, T* dst, \
                                                 int dstObjStride, int dstElemStride, int width, int height,   \
                                                 int count);                                                   \
    QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn##_L(                                                          \
        const T* src, int srcRowStride, int srcElemStride, T* buffer, const T* const* ppSrc2, int src2Shift,   \
        int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count); \
    QelResult h9_ownOMP_qelmQRBackSubst_mva_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,           \
                                                     const T* const* ppSrc2, int src2Shift, int src2ObjStride, \
                                                     T* const* ppDst, int dstShift, int dstObjStride, int width, \
                                                     int height, int count);                                   \
    QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn(                                                             \
        const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer, const T* src2,         \
        int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int width,         \
        int height, int count);                                                                                \
    QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn##_L(                                                         \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* buffer,                   \
        const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,              \
        int dstElemStride, int width, int height, int count);                                                  \
    QelResult h9_ownOMP_qelmQRBackSubst_mava_##tn##_P(                                                         \
        const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer, const T* const* ppSrc2,              \
        int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int width,          \
        int height, int count);

extern "C" {
QEL_QR_SOLVE_DRIVERS(32f, float)
QEL_QR_SOLVE_DRIVERS(64f, double)
QEL_QR_DRIVERS(32f, float)
QEL_QR_DRIVERS(64f, double)
}
#undef QEL_QR_DRIVERS
#undef QEL_QR_SOLVE_DRIVERS
