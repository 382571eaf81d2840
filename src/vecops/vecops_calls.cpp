// The vector products and norms on the call layer: dot products of single
// vectors (vv), of an array with one vector (vav) and of two arrays (vava);
// Euclidean norms of one vector (v) and of an array (va); cross products of
// 3-vectors (vv, vav, vva, vava). Per group and type one description (checks
// in the group's own order, views, work measure, limits); the entry functions
// are stamped from the public header and the layer's drive() is every
// parallel driver.
//
// The contiguous kernels' sums of long vectors depend on the address of the
// second source (dot product) or of the source (norm) modulo 16: the
// lane-split sum starts its blocks where that operand reaches a 16-byte
// boundary. In the 32f contiguous vava kernel, long vectors follow the address
// of each second-source vector modulo 16, and length 3 takes its four-object
// order per call or slice (count at least 5, every base, object stride and
// pDst on 16-byte boundaries); the 32f contiguous norm kernels group each call
// or slice in fours from its first vector (length 5 sums in its own order
// inside a group), and the 32f element-pointer norm kernel takes the
// approximate square root for length 3 on the vectors from pDst's first
// 16-byte boundary: such values may depend on alignment and on the split.
#include "entries.h"
#include "vecops/vecops_cross.h"
#include "vecops/vecops_reduce.h"

namespace qel::vec {
namespace {

// ---- single vectors: null, length, strides (shifts); never split -------------

template <class T>
struct DotProductVv : ByCall {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst,
                     int len) {
        return checked(firstError(checkNotNull(pSrc1, pSrc2, pDst), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride)),
                       makeCall<Op::DotVv, T, Form::S>(OneS<T>{{pSrc1, src1ElemStride}},
                                                       OneS<T>{{pSrc2, src2ElemStride}}, pDst, len, 1,
                                                       unitStrides<T>(src1ElemStride, src2ElemStride)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift,
                     T* pDst, int len) {
        return checked(
            firstError(checkNotNull(ppSrc1, ppSrc2, pDst), checkSize(len), checkShift<T>(src1Shift, src2Shift)),
            makeCall<Op::DotVv, T, Form::P>(OneP<T>{{ppSrc1, src1Shift}},
                                            OneP<T>{{ppSrc2, src2Shift}}, pDst, len, 1, false));
    }
};

template <class T>
struct L2NormV : ByCall {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcElemStride, T* pDst, int len) {
        return checked(firstError(checkNotNull(pSrc, pDst), checkSize(len), checkStride<T>(srcElemStride)),
                       makeCall<Op::NormV, T, Form::S>(OneS<T>{{pSrc, srcElemStride}}, None{}, pDst, len, 1,
                                                       unitStrides<T>(srcElemStride)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* pDst, int len) {
        return checked(
            firstError(checkNotNull(ppSrc, pDst), checkSize(len), checkShift<T>(srcShift)),
            makeCall<Op::NormV, T, Form::P>(OneP<T>{{ppSrc, srcShift}}, None{}, pDst, len, 1, false));
    }
};

// Two single 3-vectors: contiguous, all six inputs read before c0 is written;
// through strides or element pointers, each result element reads its inputs
// again after the one before is written.
template <class T>
struct CrossProductVv {
    using Elem = T;
    template <class A, class D>
    struct Call {
        A a, b;
        D d;
        bool unit;
    };
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ElemStride, T* pDst,
                     int dstElemStride) {
        using C = Call<VecS<const T>, VecS<T>>;
        return checked(
            firstError(checkNotNull(pSrc1, pSrc2, pDst), checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride)),
            C{{pSrc1, src1ElemStride},
              {pSrc2, src2ElemStride},
              {pDst, dstElemStride},
              unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift,
                     T* const* ppDst, int dstShift) {
        using C = Call<VecP<const T>, VecP<T>>;
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkShift<T>(src1Shift, src2Shift, dstShift)),
                       C{{ppSrc1, src1Shift}, {ppSrc2, src2Shift}, {ppDst, dstShift}, false});
    }
    static QelResult run(const Call<VecS<const T>, VecS<T>>& c) {
        if (c.unit)
            crossObjects(Repeated<VecDense<const T>>{{c.a.base}}, Repeated<VecDense<const T>>{{c.b.base}},
                         Repeated<VecDense<T>>{{c.d.base}}, 1);
        else
            crossInterleaved(c.a, c.b, c.d);
        return qelOk;
    }
    static QelResult run(const Call<VecP<const T>, VecP<T>>& c) {
        crossInterleaved(c.a, c.b, c.d);
        return qelOk;
    }
};

// ---- array groups: the views are formed first; forming them reads nothing ----
// Each tests null pointers first, then count, len, strides and shifts in its
// own order.

template <class T>
struct DotProductVav : Group<kDotRoutes> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2,
                     int src2ElemStride, T* pDst, int len, int count) {
        return checked(firstError(checkNotNull(pSrc1, pSrc2, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride)),
                       makeCall<Op::DotVav, T, Form::S>(VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride},
                                                        OneS<T>{{pSrc2, src2ElemStride}}, pDst, len, count,
                                                        unitStrides<T>(src1ElemStride, src2ElemStride)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* pSrc2,
                     int src2ElemStride, T* pDst, int len, int count) {
        return checked(firstError(checkNotNull(ppSrc1, pSrc2, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride), checkShift<T>(src1Shift)),
                       makeCall<Op::DotVav, T, Form::L>(VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride},
                                                        OneS<T>{{pSrc2, src2ElemStride}}, pDst, len, count,
                                                        unitStrides<T>(src1ElemStride, src2ElemStride)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2,
                     int src2Shift, T* pDst, int len, int count) {
        return checked(
            firstError(checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ObjStride), checkShift<T>(src1Shift, src2Shift)),
            makeCall<Op::DotVav, T, Form::P>(VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride},
                                             OneP<T>{{ppSrc2, src2Shift}}, pDst, len, count, false));
    }
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureDotVav(c.len, c.n);
    }
};

template <class T>
struct DotProductVava : Group<kDotRoutes> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2,
                     int src2ObjStride, int src2ElemStride, T* pDst, int len, int count) {
        return checked(firstError(checkNotNull(pSrc1, pSrc2, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride)),
                       makeCall<Op::DotVava, T, Form::S>(VecArrS<const T>{pSrc1, src1ObjStride, src1ElemStride},
                                                         VecArrS<const T>{pSrc2, src2ObjStride, src2ElemStride}, pDst,
                                                         len, count, unitStrides<T>(src1ElemStride, src2ElemStride)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc1, int src1Shift, int src1ElemStride,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* pDst, int len, int count) {
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride), checkShift<T>(src1Shift, src2Shift)),
                       makeCall<Op::DotVava, T, Form::L>(VecArrL<const T>{ppSrc1, src1Shift, src1ElemStride},
                                                         VecArrL<const T>{ppSrc2, src2Shift, src2ElemStride}, pDst, len,
                                                         count, unitStrides<T>(src1ElemStride, src2ElemStride)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* pDst, int len, int count) {
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ObjStride, src2ObjStride), checkShift<T>(src1Shift, src2Shift)),
                       makeCall<Op::DotVava, T, Form::P>(VecArrP<const T>{ppSrc1, src1Shift, src1ObjStride},
                                                         VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, pDst, len,
                                                         count, false));
    }
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureDotVava(c.len, c.n);
    }
};

template <class T>
struct L2NormVa : Group<kNormRoutes> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcObjStride, int srcElemStride, T* pDst, int len,
                     int count) {
        return checked(firstError(checkNotNull(pSrc, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride, srcElemStride)),
                       makeCall<Op::NormVa, T, Form::S>(VecArrS<const T>{pSrc, srcObjStride, srcElemStride}, None{},
                                                        pDst, len, count, unitStrides<T>(srcElemStride)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcElemStride, T* pDst, int len,
                     int count) {
        return checked(firstError(checkNotNull(ppSrc, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcElemStride), checkShift<T>(srcShift)),
                       makeCall<Op::NormVa, T, Form::L>(VecArrL<const T>{ppSrc, srcShift, srcElemStride}, None{}, pDst,
                                                        len, count, unitStrides<T>(srcElemStride)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, T* pDst, int len,
                     int count) {
        return checked(firstError(checkNotNull(ppSrc, pDst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride), checkShift<T>(srcShift)),
                       makeCall<Op::NormVa, T, Form::P>(VecArrP<const T>{ppSrc, srcShift, srcObjStride}, None{}, pDst,
                                                        len, count, false));
    }
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureNormVa(c.len, c.n);
    }
};

// A cross-product array group: its limits and the measure over its array
// operands.
template <const auto& Routes, int Arrays>
struct CrossGroup : Group<Routes> {
    template <class C>
    static std::int32_t measure(const C& c) {
        return measureCross(Arrays, c.n);
    }
};

template <class T>
struct CrossProductVav : CrossGroup<kCross2Routes, 2> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2,
                     int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count) {
        return checked(
            firstError(checkNotNull(pSrc1, pSrc2, pDst),
                       checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride, dstObjStride, dstElemStride),
                       checkCount(count)),
            CrossCall{CA<T>{pSrc1, src1ObjStride, src1ElemStride}, OneS<T>{{pSrc2, src2ElemStride}},
                      VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                      unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc1, int src1Shift, int src1ElemStride, const T* pSrc2,
                     int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int count) {
        return checked(firstError(checkNotNull(ppSrc1, pSrc2, ppDst),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src1Shift, dstShift), checkCount(count)),
                       CrossCall{CL<T>{ppSrc1, src1Shift, src1ElemStride}, OneS<T>{{pSrc2, src2ElemStride}},
                                 VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2,
                     int src2Shift, T* const* ppDst, int dstShift, int dstObjStride, int count) {
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkStride<T>(src1ObjStride, dstObjStride),
                                  checkCount(count), checkShift<T>(src1Shift, src2Shift, dstShift)),
                       CrossCall{CP<T>{ppSrc1, src1Shift, src1ObjStride}, OneP<T>{{ppSrc2, src2Shift}},
                                 VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false});
    }
};

template <class T>
struct CrossProductVva : CrossGroup<kCrossVvaRoutes, 2> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ElemStride, const T* pSrc2, int src2ObjStride,
                     int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count) {
        return checked(
            firstError(checkNotNull(pSrc1, pSrc2, pDst), checkCount(count),
                       checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride)),
            CrossCall{OneS<T>{{pSrc1, src1ElemStride}}, CA<T>{pSrc2, src2ObjStride, src2ElemStride},
                      VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                      unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* pSrc1, int src1ElemStride, const T* const* ppSrc2, int src2Shift,
                     int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int count) {
        return checked(firstError(checkNotNull(pSrc1, ppSrc2, ppDst), checkCount(count),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src2Shift, dstShift)),
                       CrossCall{OneS<T>{{pSrc1, src1ElemStride}}, CL<T>{ppSrc2, src2Shift, src2ElemStride},
                                 VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, const T* const* ppSrc2, int src2Shift,
                     int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int count) {
        return checked(
            firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            CrossCall{OneP<T>{{ppSrc1, src1Shift}}, CP<T>{ppSrc2, src2Shift, src2ObjStride},
                      VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false});
    }
};

template <class T>
struct CrossProductVava : CrossGroup<kCross3Routes, 3> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc1, int src1ObjStride, int src1ElemStride, const T* pSrc2,
                     int src2ObjStride, int src2ElemStride, T* pDst, int dstObjStride, int dstElemStride, int count) {
        return checked(
            firstError(checkNotNull(pSrc1, pSrc2, pDst), checkCount(count),
                       checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride,
                                      dstElemStride)),
            CrossCall{CA<T>{pSrc1, src1ObjStride, src1ElemStride}, CA<T>{pSrc2, src2ObjStride, src2ElemStride},
                      VecArrS<T>{pDst, dstObjStride, dstElemStride}, count,
                      unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc1, int src1Shift, int src1ElemStride,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int count) {
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       CrossCall{CL<T>{ppSrc1, src1Shift, src1ElemStride}, CL<T>{ppSrc2, src2Shift, src2ElemStride},
                                 VecArrL<T>{ppDst, dstShift, dstElemStride}, count,
                                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc1, int src1Shift, int src1ObjStride, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int count) {
        return checked(firstError(checkNotNull(ppSrc1, ppSrc2, ppDst), checkCount(count),
                                  checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       CrossCall{CP<T>{ppSrc1, src1Shift, src1ObjStride}, CP<T>{ppSrc2, src2Shift, src2ObjStride},
                                 VecArrP<T>{ppDst, dstShift, dstObjStride}, count, false});
    }
};

}  // namespace
}  // namespace qel::vec

#include "vecops_entries.inc"
