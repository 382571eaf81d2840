// The QR matrix-array decomposition as a callable over a slice of objects
// with a given scratch buffer: the entry function runs the whole array with
// the caller's buffer, a parallel driver one slice per thread with its own.
#pragma once
#include "forms.h"
#include "qelm.h"
#include "qr_decomp.h"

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

extern "C" {
QEL_QR_DRIVERS(32f, float)
QEL_QR_DRIVERS(64f, double)
}
#undef QEL_QR_DRIVERS
