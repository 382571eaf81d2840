// Kernels of a matrix array plus one matrix (mam, mat, tam, tat), from the
// templates of add_mm_paths.h. Each line of the tables below is one group and
// type; its trailing numbers are the orders that have a fixed-size path.
#include "add_mam_kernels.h"

#include "add_mm_kernels.h"
#include "add_mm_paths.h"

using qel::MatArrDense;
using qel::MatArrL;
using qel::MatArrLDense;
using qel::MatArrP;
using qel::MatArrS;
using qel::MatDense;
using qel::MatP;
using qel::MatS;

// ---- kernels that sum every object themselves ----------------------------------

// The operand views of each kernel form, built from its argument list.
#define QEL_MAM_VIEWS_C(T, Tr1, Tr2)                                                                       \
    MatArrDense<const T>{src1, src1ObjStride, src1RowStride}, qel::One<MatDense<const T>>{{src2, src2RowStride}}, \
        MatArrDense<T>{dst, dstObjStride, dstRowStride}
#define QEL_MAM_VIEWS_LC(T, Tr1, Tr2)                                                                      \
    MatArrLDense<const T>{src1, src1Shift, src1RowStride}, qel::One<MatDense<const T>>{{src2, src2RowStride}}, \
        MatArrLDense<T>{dst, dstShift, dstRowStride}
#define QEL_MAM_VIEWS_S(T, Tr1, Tr2)                                                                       \
    MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},                                  \
        qel::One<MatS<const T>>{{src2, src2RowStride, src2ElemStride}}, \
        MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}
#define QEL_MAM_VIEWS_L(T, Tr1, Tr2)                                                                       \
    MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},                                      \
        qel::One<MatS<const T>>{{src2, src2RowStride, src2ElemStride}}, MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}
#define QEL_MAM_VIEWS_P(T, Tr1, Tr2)                                                                       \
    MatArrP<const T>{src1, src1Shift, src1ObjStride, qel::storedWidth<Tr1>(width, height)},                \
        qel::One<MatP<const T>>{{src2, src2Shift, qel::storedWidth<Tr2>(width, height)}}, \
        MatArrP<T>{dst, dstShift, dstObjStride, width}

// One kernel: its name's suffix, its form's argument list, then the orders.
#define QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, suffix, form, ...)                                           \
    QelResult h9_ownqelmAdd_##grp##_##tn##suffix(QEL_MAM_ARGS_##form(T)) {                               \
        return qel::ewGroupArray<qel::OpAdd, Tr1, Tr2 __VA_OPT__(, ) __VA_ARGS__>(QEL_MAM_VIEWS_##form(T, Tr1, Tr2), \
                                                                       width, height, count);             \
    }
#define QEL_MAM_CONTIGUOUS(T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, , C, __VA_ARGS__)
#define QEL_MAM_OBJPTR(T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, _L, LC, __VA_ARGS__)
#define QEL_MAM_STRIDED(T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, _S2, S, __VA_ARGS__)
#define QEL_MAM_OBJPTR_STRIDED(T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, _LS2, L, __VA_ARGS__)
#define QEL_MAM_ELEMPTR(T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(T, tn, grp, Tr1, Tr2, _P, P, __VA_ARGS__)

QEL_MAM_CONTIGUOUS(float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(float, 32f, mat, false, true, 4, 5, 6)
QEL_MAM_CONTIGUOUS(float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(double, 64f, mat, false, true, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_CONTIGUOUS(double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_OBJPTR(float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(float, 32f, mat, false, true, 4, 5, 6)
QEL_MAM_OBJPTR(float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_OBJPTR(double, 64f, mat, false, true)
QEL_MAM_OBJPTR(double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_OBJPTR(double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_STRIDED(float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(float, 32f, mat, false, true, 3, 4, 5, 6)
QEL_MAM_STRIDED(float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_STRIDED(double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(double, 64f, mat, false, true)
QEL_MAM_STRIDED(double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_STRIDED(double, 64f, tat, true, true, 3, 4, 5, 6)

QEL_MAM_OBJPTR_STRIDED(float, 32f, mat, false, true)
QEL_MAM_OBJPTR_STRIDED(double, 64f, mat, false, true)

QEL_MAM_ELEMPTR(float, 32f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(float, 32f, mat, false, true)
QEL_MAM_ELEMPTR(float, 32f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(float, 32f, tat, true, true, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(double, 64f, mam, false, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(double, 64f, mat, false, true)
QEL_MAM_ELEMPTR(double, 64f, tam, true, false, 3, 4, 5, 6)
QEL_MAM_ELEMPTR(double, 64f, tat, true, true, 3, 4, 5, 6)

// ---- object-pointer kernels that hand each object to a single-matrix kernel ----

// Sizes are tested before the first pointer entry is read.
#define QEL_MAM_EACH_S2(T, tn, grp, single)                                                              \
    QelResult h9_ownqelmAdd_##grp##_##tn##_LS2(QEL_MAM_ARGS_L(T)) {                                      \
        if (width <= 0 || height <= 0) return qelOk;                                                     \
        for (int k = 0; k < count; ++k)                                                                  \
            (void)h9_ownqelmAdd_##single##_##tn##_S2(                                                    \
                qel::byteOffset(src1[k], src1Shift), src1RowStride, src1ElemStride, src2, src2RowStride, \
                src2ElemStride, qel::byteOffset(dst[k], dstShift), dstRowStride, dstElemStride, width,   \
                height);                                                                                 \
        return qelOk;                                                                                    \
    }

QEL_MAM_EACH_S2(float, 32f, mam, mm)
QEL_MAM_EACH_S2(double, 64f, mam, mm)
QEL_MAM_EACH_S2(float, 32f, tam, tm)
QEL_MAM_EACH_S2(double, 64f, tam, tm)
QEL_MAM_EACH_S2(float, 32f, tat, tt)
QEL_MAM_EACH_S2(double, 64f, tat, tt)

QelResult h9_ownqelmAdd_mam_64f_L(QEL_MAM_ARGS_LC(double)) {
    if (width <= 0 || height <= 0) return qelOk;
    for (int k = 0; k < count; ++k)
        (void)h9_ownqelmAdd_mm_64f(qel::byteOffset(src1[k], src1Shift), src1RowStride, src2, src2RowStride,
                                   qel::byteOffset(dst[k], dstShift), dstRowStride, width, height);
    return qelOk;
}
