// The kernels of a matrix array with one matrix, as macros over the
// operation's name (Add, Sub), the group and the type, from the templates of
// elementwise/matrix_paths.h.
#pragma once
#include "elementwise/one_matrix.h"
#include "elementwise/matrix_paths.h"

// The operand views of each kernel form, built from its argument list.
#define QEL_MAM_VIEWS_C(T, Tr1, Tr2)                                                                       \
    qel::MatArrDense<const T>{src1, src1ObjStride, src1RowStride}, qel::Repeated<qel::MatDense<const T>>{{src2, src2RowStride}}, \
        qel::MatArrDense<T>{dst, dstObjStride, dstRowStride}
// The object-pointer form: src1 and dst are lists of pointers with one shift each, while src2
// stays a plain matrix that Repeated offers for every object. Tr1 and Tr2 go unused, but stay in
// the parameter list because QEL_MAM_KERNEL calls each views macro with the same three arguments.
#define QEL_MAM_VIEWS_LC(T, Tr1, Tr2)                                                                      \
    qel::MatArrLDense<const T>{src1, src1Shift, src1RowStride}, qel::Repeated<qel::MatDense<const T>>{{src2, src2RowStride}}, \
        qel::MatArrLDense<T>{dst, dstShift, dstRowStride}
// Here each view also carries an element stride, in bytes, so adjacent floats have a stride of 4.
// The order of source 1, source 2, destination must hold in each form, since OpSub forms a - b.
#define QEL_MAM_VIEWS_S(T, Tr1, Tr2)                                                                       \
    qel::MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},                                  \
        qel::Repeated<qel::MatS<const T>>{{src2, src2RowStride, src2ElemStride}}, \
        qel::MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}
// Only src1 and dst are read through pointer lists. src2 has no list and no shift, so its view is
// the same as in the S form.
#define QEL_MAM_VIEWS_L(T, Tr1, Tr2)                                                                       \
    qel::MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},                                      \
        qel::Repeated<qel::MatS<const T>>{{src2, src2RowStride, src2ElemStride}}, qel::MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}
// The last field is the number of elements in a stored row, and the one place where the views need
// Tr1 and Tr2. Each source takes it from its own tag; the destination takes width whatever the
// tags are. src2 has a shift but no object stride, as its pointers serve every object.
#define QEL_MAM_VIEWS_P(T, Tr1, Tr2)                                                                       \
    qel::MatArrP<const T>{src1, src1Shift, src1ObjStride, qel::storedWidth<Tr1>(width, height)},                \
        qel::Repeated<qel::MatP<const T>>{{src2, src2Shift, qel::storedWidth<Tr2>(width, height)}}, \
        qel::MatArrP<T>{dst, dstShift, dstObjStride, width}

// One kernel: its name's suffix, its form's argument list, then the orders.
#define QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, suffix, form, ...)                                           \
    QelResult h9_ownqelm##op##_##grp##_##tn##suffix(QEL_MAM_ARGS_##form(T)) {                               \
        return qel::ewGroupArray<qel::Op##op, Tr1, Tr2 __VA_OPT__(, ) __VA_ARGS__>(QEL_MAM_VIEWS_##form(T, Tr1, Tr2), \
                                                                       width, height, count);             \
    }
// The empty argument is the suffix, so op Add, group g and type name t give h9_ownqelmAdd_g_t.
// With no orders the comma after C remains, but __VA_OPT__ then finds no tokens and adds none to
// the template list.
#define QEL_MAM_CONTIGUOUS(op, T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, , C, __VA_ARGS__)
// The suffix _L goes with form LC, not L, which has element strides. QEL_MAM_EACH_C defines the
// same function name, so use one or the other for a given op, group and type.
#define QEL_MAM_OBJPTR(op, T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, _L, LC, __VA_ARGS__)
// Trailing arguments become template arguments after the tags: orders X, Y give
// ewGroupArray<qel::OpSub, Tr1, Tr2, X, Y> for Sub.
#define QEL_MAM_STRIDED(op, T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, _S2, S, __VA_ARGS__)
// Hands the whole pointer list to one ewGroupArray call, where QEL_MAM_EACH_S2, which defines the
// same name, calls a single-matrix kernel per object.
#define QEL_MAM_OBJPTR_STRIDED(op, T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, _LS2, L, __VA_ARGS__)
// The tags act twice here, as template arguments and in the views' stored widths, so both uses
// must get the same pair.
#define QEL_MAM_ELEMPTR(op, T, tn, grp, Tr1, Tr2, ...) QEL_MAM_KERNEL(op, T, tn, grp, Tr1, Tr2, _P, P, __VA_ARGS__)

// ---- object-pointer kernels that hand each object to a single-matrix kernel ----

// Sizes are tested before the first pointer entry is read.
#define QEL_MAM_EACH_S2(op, T, tn, grp, single)                                                              \
    QelResult h9_ownqelm##op##_##grp##_##tn##_LS2(QEL_MAM_ARGS_L(T)) {                                      \
        if (width <= 0 || height <= 0) return qelOk;                                                     \
        for (int k = 0; k < count; ++k)                                                                  \
            (void)h9_ownqelm##op##_##single##_##tn##_S2(                                                    \
                qel::byteOffset(src1[k], src1Shift), src1RowStride, src1ElemStride, src2, src2RowStride, \
                src2ElemStride, qel::byteOffset(dst[k], dstShift), dstRowStride, dstElemStride, width,   \
                height);                                                                                 \
        return qelOk;                                                                                    \
    }

// The contiguous twin, for a contiguous single-matrix kernel.
#define QEL_MAM_EACH_C(op, T, tn, grp, single)                                                            \
    QelResult h9_ownqelm##op##_##grp##_##tn##_L(QEL_MAM_ARGS_LC(T)) {                                     \
        if (width <= 0 || height <= 0) return qelOk;                                                     \
        for (int k = 0; k < count; ++k)                                                                  \
            (void)h9_ownqelm##op##_##single##_##tn(qel::byteOffset(src1[k], src1Shift), src1RowStride, src2, \
                                                   src2RowStride, qel::byteOffset(dst[k], dstShift),       \
                                                   dstRowStride, width, height);                           \
        return qelOk;                                                                                    \
    }

