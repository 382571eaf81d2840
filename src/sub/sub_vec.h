// Subtraction of vectors, vector arrays and constants: the vector templates
// of the additions with the difference as operation, in argument order.
// vc, vac, vaca, vca, vv, vav, vava and vva compute a - b (OpSub); cv, cva,
// cav and cava compute the constant minus the element (OpSubFrom), with the
// vector or vector array still the first argument.
//
// Each group takes the argument list, views and checks of its addition twin
// (cva those of vac, cav those of vca, cava those of vaca); vva, one vector
// minus each vector of an array, has its own below. Kernel names as in
// elementwise/vectors.h with Sub for Add.
#pragma once
#include "elementwise/vectors.h"

namespace qel::subv {

// cva: 2 * count alone, the length does not enter; the driver from count
// 10000 on (20000 in the single-precision object-pointer form): its limits
// are strict where every other group's are inclusive.
inline std::int32_t measureCva(int, int count) { return wrapMul(2, count); }
inline constexpr RouteRow kCvaRoutes[] = {
    {kFormL, Unit::Any, 4, 40000, Cmp::Strict},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Strict},
};

// vva: the limits of the other groups, but its 64f element-pointer form
// never forks.
inline constexpr RouteRow kVvaRoutes[] = {
    {kFormP, Unit::Any, 8, INT32_MAX, Cmp::Inclusive},
    {kFormL, Unit::Any, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

}  // namespace qel::subv

namespace qel::addv {

// vva, one vector minus each vector of an array: count right after the
// pointers, as vava does; the single vector keeps the strided description in
// the object-pointer form.
template <class T>
struct Vva {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ObjStride,
                     int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride)),
            Call{Repeated<VecS<const T>>{{src1, src1ElemStride}}, VecArrS<const T>{src2, src2ObjStride, src2ElemStride},
                 VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1ElemStride, const T* const* src2, int src2Shift,
                     int src2ElemStride, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src2Shift, dstShift)),
                       Call{Repeated<VecS<const T>>{{src1, src1ElemStride}},
                            VecArrL<const T>{src2, src2Shift, src2ElemStride}, VecArrL<T>{dst, dstShift, dstElemStride},
                            len, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* const* src2, int src2Shift,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Call{Repeated<VecP<const T>>{{src1, src1Shift}}, VecArrP<const T>{src2, src2Shift, src2ObjStride},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

}  // namespace qel::addv
