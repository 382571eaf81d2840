// The named inversion kernels, each one instantiation of the paths.
//   contiguous one matrix   h9_ownqelmInvert_m_<t>, _3x3, _4x4, 32f _5x5 _6x6, 64f _5x5_PX _6x6_PX
//   general path            _com (contiguous), _S2_com (strided), _P_com (element pointers)
//   one matrix, other forms _S2, _P: the cofactor scheme at 3..6, else the general path
//   arrays                  ma_<t> and _L (contiguous), _S2, _LS2, _P (array accumulation order)
#include "invert_kernels.h"

#include "invert_lanes_array.h"
#include "invert_paths.h"

namespace qel::inv {
namespace {

// A pointer to const fits this overload and the next one; overload resolution takes this one as
// the more specialized, and both would give a MatDense<const T>, so a source view cannot be
// written through.
template <class T>
MatDense<const T> dense(const T* p, int rs) { return {p, rs}; }
// A pointer to non-const matches here without a qualification conversion, so destinations get a
// writable view.
template <class T>
MatDense<T> dense(T* p, int rs) { return {p, rs}; }

// The order is a template argument, so no order is tested at run time and no scratch buffer is
// passed on. The caller has to pick the N that matches its matrix.
template <class T, int N>
QelResult fixedContig(const T* pSrc, int srs, T* pDst, int drs) {
    return viaContig<T, N>(dense(pSrc, srs), dense(pDst, drs));
}

// Contiguous arrays (strided and object-pointer): orders 3 and 4 go through
// the lane groups where the layout allows; otherwise 32f strided inverts order
// 3 with one division by the scheme and order 4 two matrices at a time when
// they are packed and aligned; everything else per object.
template <class T, bool Strided, class SrcArr, class DstArr>
QelResult arrayContig(const SrcArr& src, int n, T* buffer, const DstArr& dst, int count) {
    // True means the lanes have settled the whole call and s holds its result; s is uninitialized
    // until then and is not read on false. The routes below start again at object 0 with the full
    // count, so false must leave the objects as they were: an in-place matrix already inverted
    // would be inverted back.
    if (QelResult s; lane::invertArray<T, Strided>(src, n, dst, count, s)) return s;
    // Decided at compile time: the 64f and object-pointer instantiations discard this block, so
    // base, objStride and rowStride are needed in the strided view alone.
    if constexpr (Strided && std::is_same_v<T, float>) {
        // Scheme, not Contig, because the lane groups use Seq::Scheme for this same case. With
        // Contig here, the last bits of a result could depend on whether its matrix went through
        // on lanes or alone.
        if (n == 3) return eachFixed<3, T, Route::Scheme>(src, dst, count);
        // Both sides have to fit, since the pair kernel loads and stores two matrices at once.
        // Order 4 in any other layout falls through to the per-object route at the end.
        if (n == 4 && pairPathFits(src.base, int(src.objStride), int(src.rowStride), dst.base, int(dst.objStride),
                                   int(dst.rowStride))) {
            // k is the first object not yet inverted. With count = 5 the loop takes objects 0-1
            // and 2-3 and leaves k = 4 for the single kernel; with count = 1 it does not run at
            // all.
            int k = 0;
            // The pair kernel gets the address of object k and finds object k + 1 through the
            // object stride, hence the k + 1 < count bound. A failing pair ends the call at once:
            // earlier pairs stay inverted and later ones are not touched.
            for (; k + 1 < count; k += 2)
                if (QelResult s = invertPair4x4(src.object(k).base, src.objStride, dst.object(k).base, dst.objStride);
                    s != qelOk)
                    return s;
            // True for an odd count, when k is the last object.
            if (k < count) return viaContig<T, 4>(src.object(k), dst.object(k));
            // Without this return an even count would run on into the per-object route and invert
            // the whole array a second time.
            return qelOk;
        }
    }
    // Of the routes in this function, this is the one that gets the scratch buffer, which the
    // general elimination needs for its copy and row indices. Object-pointer arrays are judged by
    // the determinant here too.
    return invertArray<T, Route::Contig, EndTest::Determinant>(src, n, buffer, dst, count);
}

}  // namespace
}  // namespace qel::inv

using namespace qel;
using namespace qel::inv;

// tn is pasted into the exported names and T is the element type. The fixed orders leave the
// buffer parameter unnamed because they do not use it. Of these kernels, ma_P alone asks for
// EndTest::LastPivot: for elimination pivots 2 and then 3 it holds 3 against the threshold, where
// the others' general path holds the determinant, 6. Keep // comments out of the body: the line
// continuations would make them swallow the rest of the macro.
#define QEL_INV_DEFINE(tn, T)                                                                                     \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_3x3(const T* pSrc, int srs, T*, T* pDst, int drs) {           \
        return fixedContig<T, 3>(pSrc, srs, pDst, drs);                                                         \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_4x4(const T* pSrc, int srs, T*, T* pDst, int drs) {           \
        return fixedContig<T, 4>(pSrc, srs, pDst, drs);                                                         \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_com(const T* pSrc, int srs, int order, T* buffer, T* pDst,    \
                                                       int drs) {                                                \
        return invertGeneral<EndTest::Determinant>(dense(pSrc, srs), order, buffer, dense(pDst, drs));           \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn(const T* pSrc, int srs, int order, T* buffer, T* pDst,          \
                                                 int drs) {                                                      \
        return invertOne<T, Route::Contig>(dense(pSrc, srs), order, buffer, dense(pDst, drs));                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_S2_com(const T* pSrc, int srs, int ses, int order, T* buffer, \
                                                          T* pDst, int drs, int des) {                           \
        return invertGeneral<EndTest::Determinant>(MatS<const T>{pSrc, srs, ses}, order, buffer,                 \
                                                   MatS<T>{pDst, drs, des});                                     \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_S2(const T* pSrc, int srs, int ses, int order, T* buffer,     \
                                                      T* pDst, int drs, int des) {                               \
        return invertOne<T, Route::Scheme>(MatS<const T>{pSrc, srs, ses}, order, buffer, MatS<T>{pDst, drs, des}); \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_P_com(const T* const* ppSrc, int ssh, int order, T* buffer,   \
                                                         T* const* ppDst, int dsh) {                             \
        return invertGeneral<EndTest::Determinant>(MatP<const T>{ppSrc, ssh, order}, order, buffer,             \
                                                   MatP<T>{ppDst, dsh, order});                                  \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_m_##tn##_P(const T* const* ppSrc, int ssh, int order, T* buffer,       \
                                                     T* const* ppDst, int dsh) {                                 \
        return invertOne<T, Route::Scheme>(MatP<const T>{ppSrc, ssh, order}, order, buffer,                     \
                                           MatP<T>{ppDst, dsh, order});                                          \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_ma_##tn(const T* pSrc, int sos, int srs, int order, T* buffer,         \
                                                  T* pDst, int dos, int drs, int count) {                        \
        return arrayContig<T, true>(MatArrDense<const T>{pSrc, sos, srs}, order, buffer,                         \
                                    MatArrDense<T>{pDst, dos, drs}, count);                                      \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_ma_##tn##_L(const T* const* ppSrc, int ssh, int srs, int order,        \
                                                      T* buffer, T* const* ppDst, int dsh, int drs, int count) { \
        return arrayContig<T, false>(MatArrLDense<const T>{ppSrc, ssh, srs}, order, buffer,                      \
                                     MatArrLDense<T>{ppDst, dsh, drs}, count);                                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_ma_##tn##_S2(const T* pSrc, int sos, int srs, int ses, int order,      \
                                                       T* buffer, T* pDst, int dos, int drs, int des, int count) { \
        return invertArray<T, Route::SchemeArray, EndTest::Determinant>(MatArrS<const T>{pSrc, sos, srs, ses},   \
                                                                        order, buffer,                           \
                                                                        MatArrS<T>{pDst, dos, drs, des}, count); \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_ma_##tn##_LS2(const T* const* ppSrc, int ssh, int srs, int ses,        \
                                                        int order, T* buffer, T* const* ppDst, int dsh, int drs, \
                                                        int des, int count) {                                    \
        return invertArray<T, Route::SchemeArray, EndTest::Determinant>(MatArrL<const T>{ppSrc, ssh, srs, ses},  \
                                                                        order, buffer,                           \
                                                                        MatArrL<T>{ppDst, dsh, drs, des}, count); \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmInvert_ma_##tn##_P(const T* const* ppSrc, int ssh, int sos, int order,        \
                                                      T* buffer, T* const* ppDst, int dsh, int dos, int count) { \
        return invertArray<T, Route::SchemeArray, EndTest::LastPivot>(MatArrP<const T>{ppSrc, ssh, sos, order},  \
                                                                      order, buffer,                             \
                                                                      MatArrP<T>{ppDst, dsh, dos, order}, count); \
    }

// 32f is not a valid C++ literal but is a valid preprocessing token, which is enough as long as
// the macro uses tn solely as an operand of ##.
QEL_INV_DEFINE(32f, float)
QEL_INV_DEFINE(64f, double)

extern "C" QelResult h9_ownqelmInvert_m_32f_5x5(const float* pSrc, int srs, float*, float* pDst, int drs) {
    // 32f order 5 pivots on row 0, then inverts a 4x4 Schur complement. On equal magnitudes the
    // last of columns 0 to 3 wins, and column 4 is taken if strictly largest: a row 0 of (2, -2,
    // 1, 0, 2) pivots on column 1.
    return fixedContig<float, 5>(pSrc, srs, pDst, drs);
}
extern "C" QelResult h9_ownqelmInvert_m_32f_6x6(const float* pSrc, int srs, float*, float* pDst, int drs) {
    // Two pivot steps come before the Schur complement here, and column 5 takes part in ties: a
    // row 0 of (2, -2, 1, 0, 1, 2) pivots on column 5.
    return fixedContig<float, 6>(pSrc, srs, pDst, drs);
}
extern "C" QelResult h9_ownqelmInvert_m_64f_5x5_PX(const double* pSrc, int srs, double*, double* pDst, int drs) {
    // For double, orders 5 and 6 take the cofactor scheme: no pivot search, and one reciprocal of
    // the determinant scales the whole adjugate. Its rounding therefore follows another sequence
    // than the 32f kernel of the same order.
    return fixedContig<double, 5>(pSrc, srs, pDst, drs);
}
extern "C" QelResult h9_ownqelmInvert_m_64f_6x6_PX(const double* pSrc, int srs, double*, double* pDst, int drs) {
    return fixedContig<double, 6>(pSrc, srs, pDst, drs);
}
// The unnamed int before each object stride is ignored, as the pair kernel assumes rows 16 bytes
// apart. The object stride comes after it, whereas the ma kernels take the object stride first.
extern "C" QelResult h9_ownqelmInvert_m_32f_4x4_loop2(const float* pSrc, int, int sos, float*, float* pDst, int,
                                                      int dos) {
    // Alignment and packing are not tested here, unlike in arrayContig, so the caller must
    // guarantee them. One result covers both matrices: qelErrSingular does not tell which of them
    // failed.
    return invertPair4x4(pSrc, sos, pDst, dos);
}
