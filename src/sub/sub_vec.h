// Subtraction of vectors, vector arrays and constants: the vector templates
// of the additions with the difference as operation, in argument order.
// vc, vac, vaca, vca, vv, vav, vava and vva compute a - b (OpSub); cv, cva,
// cav and cava compute the constant minus the element (OpSubFrom), with the
// vector or vector array still the first argument.
//
// Each group takes the argument list, views and checks of its addition twin
// (cva those of vac, cav those of vca, cava those of vaca); vva, one vector
// minus each vector of an array, has its own below. Kernel names as in
// add/add_vec.h with Sub for Add.
#pragma once
#include "add/add_vec.h"

extern "C" {
QelResult h9_ownqelmSub_vv_32f_S2(const float* src1, int src1ElemStride, const float* src2, int src2ElemStride,
                                  float* dst, int dstElemStride, int len);
QelResult h9_ownqelmSub_vv_64f_S2(const double* src1, int src1ElemStride, const double* src2, int src2ElemStride,
                                  double* dst, int dstElemStride, int len);
}

namespace qel::addv {

template <>
struct NamedVv<OpSub> {
    static QelResult run(const float* a, int as, const float* b, int bs, float* d, int ds, int len) {
        return h9_ownqelmSub_vv_32f_S2(a, as, b, bs, d, ds, len);
    }
    static QelResult run(const double* a, int as, const double* b, int bs, double* d, int ds, int len) {
        return h9_ownqelmSub_vv_64f_S2(a, as, b, bs, d, ds, len);
    }
};

}  // namespace qel::addv

namespace qel::subv {

// cva: 2 * count alone, the length does not enter; the driver from count
// 10000 on (20000 in the single-precision object-pointer form).
inline std::int32_t measureCva(int, int count) { return wrapMul(2, count); }
template <class T, addv::Form F>
constexpr std::int32_t kLimitCva = addv::kLimit<T, F> - 1;

}  // namespace qel::subv

// ---- vva: one vector minus each vector of an array -------------------------

#define QAV_PARAMS_vva_S(T) const T* src1, int src1ElemStride, const T* src2, int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int len, int count
#define QAV_PARAMS_vva_L(T) const T* src1, int src1ElemStride, const T* const* src2, int src2Shift, int src2ElemStride, T* const* dst, int dstShift, int dstElemStride, int len, int count
#define QAV_PARAMS_vva_P(T) const T* const* src1, int src1Shift, const T* const* src2, int src2Shift, int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count
#define QAV_ARGS_vva_S src1, src1ElemStride, src2, src2ObjStride, src2ElemStride, dst, dstObjStride, dstElemStride, len, count
#define QAV_ARGS_vva_L src1, src1ElemStride, src2, src2Shift, src2ElemStride, dst, dstShift, dstElemStride, len, count
#define QAV_ARGS_vva_P src1, src1Shift, src2, src2Shift, src2ObjStride, dst, dstShift, dstObjStride, len, count

// Count right after the pointers, as vava does.
#define QAV_CHECKS_vva_S(T) (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len), \
    checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride))
#define QAV_CHECKS_vva_L(T) (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len), \
    checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride), checkShift<T>(src2Shift, dstShift))
#define QAV_CHECKS_vva_P(T) (checkNotNull(src1, src2, dst), checkCount(count), checkSize(len), \
    checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift))

namespace qel::addv {

// The single vector keeps the strided description in the object-pointer form.
template <class T>
auto call_vva_S(QAV_PARAMS_vva_S(T)) {
    return Call{Same<VecS<const T>>{{src1, src1ElemStride}}, VecArrS<const T>{src2, src2ObjStride, src2ElemStride},
                VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_vva_L(QAV_PARAMS_vva_L(T)) {
    return Call{Same<VecS<const T>>{{src1, src1ElemStride}}, VecArrL<const T>{src2, src2Shift, src2ElemStride},
                VecArrL<T>{dst, dstShift, dstElemStride}, len, count,
                unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)};
}
template <class T>
auto call_vva_P(QAV_PARAMS_vva_P(T)) {
    return Call{Same<VecP<const T>>{{src1, src1Shift}}, VecArrP<const T>{src2, src2Shift, src2ObjStride},
                VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false};
}

}  // namespace qel::addv

// An entry function without a parallel path: the kernel on this thread
// whatever the work measure (vva_64f_P).
#define QSV_ENTRY_HERE(fn, op, g, pg, tn, T, F, sfx)                                          \
    extern "C" QelResult h9_qelm##fn##_##g##_##tn##sfx(QAV_PARAMS_##pg##_##F(T)) {            \
        using namespace qel;                                                                  \
        if (const QelResult s = firstError QAV_CHECKS_##pg##_##F(T); s != qelOk) return s;    \
        return addv::opSingle<op>(addv::call_##pg##_##F<T>(QAV_ARGS_##pg##_##F));             \
    }

// ---- drivers: seventeen for vva's five members, six for every other group --

extern "C" {
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSub, vac, vac)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSubFrom, cva, vac)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSub, vaca, vaca)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSubFrom, cava, vaca)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSub, vca, vca)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSubFrom, cav, vca)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSub, vav, vav)
QV_MEMBERS(QV_DRIVER_DECL, Sub, OpSub, vava, vava)
QV_DRIVER_DECL(Sub, OpSub, vva, vva, 32f, float, S, )
QV_DRIVER_DECL(Sub, OpSub, vva, vva, 32f, float, L, _L)
QV_DRIVER_DECL(Sub, OpSub, vva, vva, 32f, float, P, _P)
QV_DRIVER_DECL(Sub, OpSub, vva, vva, 64f, double, S, )
QV_DRIVER_DECL(Sub, OpSub, vva, vva, 64f, double, L, _L)
}
