// Sums of two single matrices: the eighteen kernels and the twelve entry
// functions of groups mm, tm and tt, all from the templates of add_mm_paths.h.
#include "add_mm_kernels.h"
#include "add_mm_paths.h"
#include "checks.h"
#include "entries.h"

// Kernels. Tr1/Tr2: whether src1/src2 are used transposed.
#define QEL_MM_KERNELS(T, tn, grp, Tr1, Tr2)                                                              \
    QelResult h9_ownqelmAdd_##grp##_##tn(const T* src1, int src1RowStride, const T* src2, int src2RowStride, \
                                         T* dst, int dstRowStride, int width, int height) {               \
        return qel::ewGroup<qel::OpAdd, Tr1, Tr2, 3, 4, 5>(qel::MatDense<const T>{src1, src1RowStride},              \
                                                qel::MatDense<const T>{src2, src2RowStride},              \
                                                qel::MatDense<T>{dst, dstRowStride}, width, height);      \
    }                                                                                                     \
    QelResult h9_ownqelmAdd_##grp##_##tn##_S2(const T* src1, int src1RowStride, int src1ElemStride,       \
                                              const T* src2, int src2RowStride, int src2ElemStride, T* dst, \
                                              int dstRowStride, int dstElemStride, int width, int height) { \
        return qel::ewGroup<qel::OpAdd, Tr1, Tr2, 3, 4, 5, 6>(qel::MatS<const T>{src1, src1RowStride, src1ElemStride}, \
                                                   qel::MatS<const T>{src2, src2RowStride, src2ElemStride}, \
                                                   qel::MatS<T>{dst, dstRowStride, dstElemStride}, width,  \
                                                   height);                                               \
    }                                                                                                     \
    QelResult h9_ownqelmAdd_##grp##_##tn##_P(const T* const* src1, int src1Shift, const T* const* src2,    \
                                             int src2Shift, T* const* dst, int dstShift, int width,       \
                                             int height) {                                                \
        return qel::ewGroup<qel::OpAdd, Tr1, Tr2, 3, 4, 5, 6>(                                                       \
            qel::MatP<const T>{src1, src1Shift, qel::storedWidth<Tr1>(width, height)},                   \
            qel::MatP<const T>{src2, src2Shift, qel::storedWidth<Tr2>(width, height)},                   \
            qel::MatP<T>{dst, dstShift, width}, width, height);                                           \
    }

// Entry functions: strided (null, sizes, strides), element-pointer (null,
// sizes, shifts). The contiguous kernel serves every call whose element
// strides all equal the element size.
#define QEL_MM_ENTRIES(T, tn, grp)                                                                         \
    extern "C" QelResult h9_qelmAdd_##grp##_##tn(const T* src1, int src1RowStride, int src1ElemStride,     \
                                                 const T* src2, int src2RowStride, int src2ElemStride,     \
                                                 T* dst, int dstRowStride, int dstElemStride, int width,   \
                                                 int height) {                                             \
        using namespace qel;                                                                               \
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(width, height),              \
                                     checkStride<T>(src1RowStride, src1ElemStride),                        \
                                     checkStride<T>(src2RowStride, src2ElemStride),                        \
                                     checkStride<T>(dstRowStride, dstElemStride));                         \
            s != qelOk)                                                                                    \
            return s;                                                                                      \
        constexpr int e = sizeof(T);                                                                       \
        if (src1ElemStride == e && src2ElemStride == e && dstElemStride == e)                              \
            return h9_ownqelmAdd_##grp##_##tn(src1, src1RowStride, src2, src2RowStride, dst, dstRowStride, \
                                              width, height);                                              \
        return h9_ownqelmAdd_##grp##_##tn##_S2(src1, src1RowStride, src1ElemStride, src2, src2RowStride,   \
                                               src2ElemStride, dst, dstRowStride, dstElemStride, width,    \
                                               height);                                                    \
    }                                                                                                      \
    extern "C" QelResult h9_qelmAdd_##grp##_##tn##_P(const T* const* src1, int src1Shift,                  \
                                                     const T* const* src2, int src2Shift, T* const* dst,   \
                                                     int dstShift, int width, int height) {                \
        using namespace qel;                                                                               \
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(width, height),              \
                                     checkShift<T>(src1Shift, src2Shift, dstShift));                       \
            s != qelOk)                                                                                    \
            return s;                                                                                      \
        return h9_ownqelmAdd_##grp##_##tn##_P(src1, src1Shift, src2, src2Shift, dst, dstShift, width,      \
                                              height);                                                     \
    }

#define QEL_MM_GROUP(grp, Tr1, Tr2)                 \
    QEL_MM_KERNELS(float, 32f, grp, Tr1, Tr2)       \
    QEL_MM_KERNELS(double, 64f, grp, Tr1, Tr2)      \
    QEL_MM_ENTRIES(float, 32f, grp)                 \
    QEL_MM_ENTRIES(double, 64f, grp)

QEL_MM_GROUP(mm, false, false)
QEL_MM_GROUP(tm, true, false)
QEL_MM_GROUP(tt, true, true)
