// Kernels of one matrix minus a matrix array (mma, mta, tma, tta): the
// templates of a matrix array with one matrix (elementwise/matrix_paths.h), with the
// single matrix on the first side. Inline kernels have fixed orders 3 to 6;
// mma_64f_L, tma_64f_L and every _LS2 kernel hand each object to a
// single-matrix kernel.
#include "elementwise/matrix_paths.h"
#include "sub_mm_kernels.h"
#include "sub_mma.h"

// The operand views of each kernel form, built from its argument list.
#define QEL_MMA_VIEWS_C(T, Tr1, Tr2)                                                                       \
    qel::Repeated<qel::MatDense<const T>>{{src1, src1RowStride}}, qel::MatArrDense<const T>{src2, src2ObjStride, src2RowStride}, \
        qel::MatArrDense<T>{dst, dstObjStride, dstRowStride}
#define QEL_MMA_VIEWS_LC(T, Tr1, Tr2)                                                                      \
    qel::Repeated<qel::MatDense<const T>>{{src1, src1RowStride}}, qel::MatArrLDense<const T>{src2, src2Shift, src2RowStride},  \
        qel::MatArrLDense<T>{dst, dstShift, dstRowStride}
#define QEL_MMA_VIEWS_S(T, Tr1, Tr2)                                                                       \
    qel::Repeated<qel::MatS<const T>>{{src1, src1RowStride, src1ElemStride}},                                             \
        qel::MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride},                              \
        qel::MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}
#define QEL_MMA_VIEWS_P(T, Tr1, Tr2)                                                                       \
    qel::Repeated<qel::MatP<const T>>{{src1, src1Shift, qel::storedWidth<Tr1>(width, height)}},                           \
        qel::MatArrP<const T>{src2, src2Shift, src2ObjStride, qel::storedWidth<Tr2>(width, height)},            \
        qel::MatArrP<T>{dst, dstShift, dstObjStride, width}

// One kernel: its name's suffix and form's argument list; fixed orders 3 to 6.
#define QEL_MMA_KERNEL(T, tn, grp, Tr1, Tr2, suffix, form)                                                \
    QelResult h9_ownqelmSub_##grp##_##tn##suffix(QEL_MMA_ARGS_##form(T)) {                               \
        return qel::ewGroupArray<qel::OpSub, Tr1, Tr2, 3, 4, 5, 6>(QEL_MMA_VIEWS_##form(T, Tr1, Tr2), width, \
                                                                   height, count);                        \
    }

// Contiguous, general-stride and element-pointer kernels of every group.
#define QEL_MMA_OWN(T, tn, grp, Tr1, Tr2)                 \
    QEL_MMA_KERNEL(T, tn, grp, Tr1, Tr2, , C)             \
    QEL_MMA_KERNEL(T, tn, grp, Tr1, Tr2, _S2, S)          \
    QEL_MMA_KERNEL(T, tn, grp, Tr1, Tr2, _P, P)
QEL_MMA_GROUPS(QEL_MMA_OWN)

// Object-pointer contiguous kernels with paths of their own.
QEL_MMA_KERNEL(float, 32f, mma, false, false, _L, LC)
QEL_MMA_KERNEL(float, 32f, mta, false, true, _L, LC)
QEL_MMA_KERNEL(double, 64f, mta, false, true, _L, LC)
QEL_MMA_KERNEL(float, 32f, tma, true, false, _L, LC)
QEL_MMA_KERNEL(float, 32f, tta, true, true, _L, LC)
QEL_MMA_KERNEL(double, 64f, tta, true, true, _L, LC)

// Object-pointer kernels that hand each object to a single-matrix kernel; the
// single source goes unchanged to every call. Sizes are tested before the
// first pointer entry is read.
#define QEL_MMA_EACH_S2(T, tn, grp, single)                                                              \
    QelResult h9_ownqelmSub_##grp##_##tn##_LS2(QEL_MMA_ARGS_L(T)) {                                      \
        if (width <= 0 || height <= 0) return qelOk;                                                     \
        for (int k = 0; k < count; ++k)                                                                  \
            (void)h9_ownqelmSub_##single##_##tn##_S2(src1, src1RowStride, src1ElemStride,                \
                                                     qel::byteOffset(src2[k], src2Shift), src2RowStride,  \
                                                     src2ElemStride, qel::byteOffset(dst[k], dstShift),   \
                                                     dstRowStride, dstElemStride, width, height);         \
        return qelOk;                                                                                    \
    }
#define QEL_MMA_EACH_C(T, tn, grp, single)                                                               \
    QelResult h9_ownqelmSub_##grp##_##tn##_L(QEL_MMA_ARGS_LC(T)) {                                       \
        if (width <= 0 || height <= 0) return qelOk;                                                     \
        for (int k = 0; k < count; ++k)                                                                  \
            (void)h9_ownqelmSub_##single##_##tn(src1, src1RowStride, qel::byteOffset(src2[k], src2Shift),  \
                                                src2RowStride, qel::byteOffset(dst[k], dstShift),          \
                                                dstRowStride, width, height);                              \
        return qelOk;                                                                                    \
    }

QEL_MMA_EACH_C(double, 64f, mma, mm)
QEL_MMA_EACH_C(double, 64f, tma, tm)

QEL_MMA_EACH_S2(float, 32f, mma, mm)
QEL_MMA_EACH_S2(double, 64f, mma, mm)
QEL_MMA_EACH_S2(float, 32f, mta, mt)
QEL_MMA_EACH_S2(double, 64f, mta, mt)
QEL_MMA_EACH_S2(float, 32f, tma, tm)
QEL_MMA_EACH_S2(double, 64f, tma, tm)
QEL_MMA_EACH_S2(float, 32f, tta, tt)
QEL_MMA_EACH_S2(double, 64f, tta, tt)
