// The symmetric eigen families on the call layer: eigenvalues (Sym) and
// eigenvalues with eigenvectors (VectorsSym) of one matrix (m) and of matrix
// arrays (ma). Per group and type one description: the checks in the
// group's own order, the views per form, the work measure, the limits and
// the kernel; the entry functions are stamped from the public header and
// drive() is every parallel driver, with order*order elements of scratch per
// thread.
//
// The kernels are one procedure per family over the object form it reads;
// where they differ, their policy says so.
#pragma once
#include <cmath>
#include <type_traits>

#include "eigen/eigen_calls.h"
#include "eigen/sym_array_vectors.h"
#include "eigen/sym_lanes.h"
#include "eigen/sym_qlqr.h"

namespace qel::sym {
namespace {

// True for 32f only. The policies below use it to confine a kernel difference to 32f; for 64f such
// a setting falls back to false.
template <class T>
constexpr bool kSingle = std::is_same_v<T, float>;

// One matrix, eigenvalues: the 32f contiguous kernel takes the top-down
// root in double.
template <class T>
Policy<T, Family::Values> valuesPolicy(bool contiguous) {
    // The bottom-up root stays in the element type, since only rootTopDouble is set. The other
    // defaults hold: the product test stands before the sort and the order-2 bound is the type's
    // epsilon.
    Policy<T, Family::Values> p;
    p.rootTopDouble = kSingle<T> && contiguous;
    return p;
}

// One matrix with vectors: both roots in double; the product test after the
// sort, but before it in the 32f general-stride kernel.
template <class T>
Policy<T, Family::Vectors> vectorsPolicy(bool generalStride) {
    // Both flags are set for 64f too, where they change nothing: shiftRoot looks at them only for
    // float. productBeforeSort defaults to true, so it has to be assigned here for the other
    // kernels to test after the sort. The place matters on a refusal: it decides whether values
    // and vectors are left unsorted or already in descending order.
    Policy<T, Family::Vectors> p;
    p.rootTopDouble = p.rootBottomDouble = true;
    p.productBeforeSort = kSingle<T> && generalStride;
    return p;
}

// Arrays: roots in the element type; the 32f strided contiguous kernel
// bounds the order-2 determinant by 2^-52.
template <class T>
Policy<T, Family::Array> arrayPolicy(bool strided32Contiguous) {
    // Only order 2 reads this bound; from order 3 on the product test uses the type's epsilon. For
    // 32f the default is 2^-23, about 1.2e-7, so a determinant of 1e-10 trips the default bound
    // but passes 2^-52, about 2.2e-16.
    Policy<T, Family::Array> p;
    if (strided32Contiguous) p.order2Bound = T(std::ldexp(1.0, -52));
    return p;
}

// Runs the matrices one after another through the one-matrix procedure, all on the same n*n
// scratch. The first status other than qelOk ends the run: earlier matrices keep their results,
// and later ones are not touched.
template <class T, class SrcArr, class P>
QelResult arrayValues(const SrcArr& src, T* buffer, T* values, int n, int count, const P& pol) {
    // The values lie packed, n per matrix, so matrix k starts at values + k*n. The index is
    // widened before the product because k*n can pass the int range: k = 70000 with n = 40000
    // gives 2.8e9.
    for (int k = 0; k < count; ++k)
        if (QelResult s = symEigen(src.object(k), buffer, values + std::ptrdiff_t(k) * n, n, pol, NoVectors{});
            s != qelOk)
            return s;
    return qelOk;
}

// Arrays with adjacent elements: orders 3 to 6 on lanes, each matrix the
// lanes hand back by the one-matrix kernel.
template <class T, class SrcArr, class P>
QelResult arrayValuesLanes(const SrcArr& src, T* buffer, T* values, int n, int count, const P& pol) {
    // The first callable gets the order as the compile-time constant N, the second is the plain
    // loop for the orders without a fixed form. Both take the same policy.
    return byFixedOrder(
        n,
        [&]<int N>() {
            // The null destination marks a run without eigenvectors, and the false fills the slot
            // where arrayVectorsLanes passes rightUpdateInDouble. The callback computes matrix k
            // exactly as arrayValues would, with the same source, policy and place in values, so a
            // matrix handed back does not depend on the route it took.
            return laneArray<N>(src, static_cast<const void*>(nullptr), buffer, values, count, false, [&](int k) {
                return symEigen(src.object(k), buffer, values + std::ptrdiff_t(k) * N, N, pol, NoVectors{});
            });
        },
        [&] { return arrayValues(src, buffer, values, n, count, pol); });
}

// The counterpart of arrayValues with eigenvectors. It calls symArrayVectors instead of symEigen,
// so its variations come from ArrayVectorsPolicy and none of the Policy settings above apply.
template <class T, class SrcArr, class DstArr>
QelResult arrayVectors(const SrcArr& src, T* buffer, const DstArr& vec, T* values, int n, int count,
                       ArrayVectorsPolicy pol = {}) {
    // Source, vectors and values advance together: matrix k writes vec.object(k) and the n values
    // from k*n on. A failing matrix ends the loop with its status, leaving the results before it
    // in place.
    for (int k = 0; k < count; ++k)
        if (QelResult s = symArrayVectors(src.object(k), buffer, values + std::ptrdiff_t(k) * n, n, pol,
                                          vec.object(k));
            s != qelOk)
            return s;
    return qelOk;
}

template <class T, class SrcArr, class DstArr>
QelResult arrayVectorsLanes(const SrcArr& src, T* buffer, const DstArr& vec, T* values, int n, int count,
                            ArrayVectorsPolicy pol = {}) {
    return byFixedOrder(
        n,
        [&]<int N>() {
            // The lanes are told the precision of the right update, and the callback passes the
            // whole policy on. The two must agree, or a matrix handed back would be rounded
            // differently from its neighbours.
            return laneArray<N>(src, &vec, buffer, values, count, pol.rightUpdateInDouble, [&](int k) {
                return symArrayVectors(src.object(k), buffer, values + std::ptrdiff_t(k) * N, N, pol, vec.object(k));
            });
        },
        [&] { return arrayVectors(src, buffer, vec, values, n, count, pol); });
}

// ---- work measures and limits ----------------------------------------------
// 32-bit products that wrap; at or below the limit (a wrapped negative
// measure too) the call stays on the calling thread.

inline std::int32_t valuesMeasure(int n, int count) {  // (n*n + n) * count
    // Order 10 gives 110 per matrix: 181 matrices measure 19910 and stay within the general limit
    // of 20000, 182 measure 20020 and exceed it. Order 50000 wraps: n*n = 2500000000 becomes
    // -1794967296, so one such matrix measures negative and stays on the calling thread.
    return wrapMul(wrapAdd(wrapMul(n, n), n), count);
}
inline std::int32_t vectorsMeasure(int n, int count) {  // (2*n*n + n) * count
    // Order 10 gives 210 per matrix, so 8 matrices measure 1680 and 9 measure 1890, on either side
    // of the limit of 1700.
    return wrapMul(wrapAdd(wrapMul(wrapMul(2, n), n), n), count);
}

// The 32f contiguous object-pointer kernel stays up to 40000.
inline constexpr RouteRow kValuesRoutes[] = {{kFormL, Unit::Yes, 4, 40000, Cmp::Inclusive},
                                             {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive}};
// One row serves every form and both types, unlike the eigenvalue table, whose special row has to
// stand apart from the general one. The comparison is inclusive, so a measure of exactly 1700
// stays on the calling thread.
inline constexpr RouteRow kVectorsRoutes[] = {{kAnyForm, Unit::Any, 0, 1700, Cmp::Inclusive}};

template <class T>
std::size_t orderSquared(int n) {
    // The result is in bytes, not elements: order 3 in 64f needs 72. Each factor is widened first,
    // since order 50000 already overflows an int product.
    return std::size_t(n) * std::size_t(n) * sizeof(T);
}

// ---- one matrix: null pointers, order, strides (shifts); never split ---------

template <class T>
struct ValuesM {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcRowStride, int srcElemStride, T* buffer, T* values,
                     int order) {
        // Only the element stride decides whether the call counts as contiguous. Padding between
        // rows does no harm, because the dense view used in body keeps the row stride.
        return checked(firstError(checkNotNull(pSrc, buffer, values), checkSize(order),
                                  checkStride<T>(srcRowStride, srcElemStride)),
                       eig::callOf(order, buffer, 1, unitStrides<T>(srcElemStride),
                                   MatS<const T>{pSrc, srcRowStride, srcElemStride}, values));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, T* values, int order) {
        // The contiguous flag is a fixed false: elements are reached through pointers, so there is
        // no element stride that could make them adjacent.
        return checked(firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkShift<T>(srcShift)),
                       eig::callOf(order, buffer, 1, false, MatP<const T>{ppSrc, srcShift, order}, values));
    }
    // Serves both forms. The contiguous branch is compiled for the strided view alone, as it reads
    // base and rowStride; a strided call with gaps between elements falls through to the general
    // kernel.
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // The names bind by position, so they must follow the order in which take hands the views
        // to callOf.
        const auto& [src, values] = c.v;
        const int n = c.size.n;
        if constexpr (std::is_same_v<std::decay_t<decltype(src)>, MatS<const T>>) {
            if (c.contiguous())
                return symEigen(MatDense<const T>{src.base, src.rowStride}, buffer, values, n, valuesPolicy<T>(true),
                                NoVectors{});
        }
        // With the policy's flag false, 32f takes the top-down root in single here. The same
        // matrix may therefore differ in its last bits between contiguous and general storage.
        return symEigen(src, buffer, values, n, valuesPolicy<T>(false), NoVectors{});
    }
};

template <class T>
struct VectorsM {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcRowStride, int srcElemStride, T* buffer, T* pDst,
                     int dstRowStride, int dstElemStride, T* values, int order) {
        // The source strides are checked before the destination strides, so a call wrong in both
        // reports the source. Contiguous requires unit element strides on both sides, because body
        // replaces both views by dense ones.
        return checked(firstError(checkNotNull(pSrc, buffer, values, pDst), checkSize(order),
                                  checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, 1, unitStrides<T>(srcElemStride, dstElemStride),
                                   MatS<const T>{pSrc, srcRowStride, srcElemStride},
                                   MatS<T>{pDst, dstRowStride, dstElemStride}, values));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* buffer, T* const* ppDst,
                     int dstShift, T* values, int order) {
        return checked(firstError(checkNotNull(ppSrc, buffer, values, ppDst), checkSize(order),
                                  checkShift<T>(srcShift, dstShift)),
                       eig::callOf(order, buffer, 1, false, MatP<const T>{ppSrc, srcShift, order},
                                   MatP<T>{ppDst, dstShift, order}, values));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // The views are packed as source, destination, values, although the public argument list
        // puts the buffer between them.
        const auto& [src, dst, values] = c.v;
        const int n = c.size.n;
        if constexpr (std::is_same_v<std::decay_t<decltype(src)>, MatS<const T>>) {
            if (c.contiguous())
                return symEigen(MatDense<const T>{src.base, src.rowStride}, buffer, values, n,
                                vectorsPolicy<T>(false), MatDense<T>{dst.base, dst.rowStride});
            // Reached when either side has gaps between its elements. This is the one route where
            // 32f tests the product before the sort.
            return symEigen(src, buffer, values, n, vectorsPolicy<T>(true), dst);
        } else {
            // The pointer form passes false, so its product test follows the sort as in the
            // contiguous kernel, although its elements are not adjacent.
            return symEigen(src, buffer, values, n, vectorsPolicy<T>(false), dst);
        }
    }
};

// ---- arrays: null pointers, order, count, then strides and shifts ----------

template <class T>
struct ValuesMa : eig::Routing<kValuesRoutes, valuesMeasure, orderSquared<T>> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride,
                     T* buffer, T* values, int order, int count) {
        // The order and count are checked before any stride, so a call with several faults reports
        // the earliest in this sequence. The object stride is checked with the others but has no
        // say in the contiguous flag.
        return checked(firstError(checkNotNull(pSrc, buffer, values), checkSize(order), checkCount(count),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride),
                                   MatArrS<const T>{pSrc, srcObjStride, srcRowStride, srcElemStride},
                                   eig::valuesOf(values, order)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     T* buffer, T* values, int order, int count) {
        // Here the shift is checked ahead of the strides, and matrices are found through pointers
        // while their elements are strided. That is why this form can still be contiguous and
        // reach the lanes.
        return checked(firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkCount(count),
                                  checkShift<T>(srcShift), checkStride<T>(srcRowStride, srcElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride),
                                   MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride},
                                   eig::valuesOf(values, order)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer, T* values,
                     int order, int count) {
        return checked(firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkCount(count),
                                  checkShift<T>(srcShift), checkStride<T>(srcObjStride)),
                       eig::callOf(order, buffer, count, false, MatArrP<const T>{ppSrc, srcShift, srcObjStride, order},
                                   eig::valuesOf(values, order)));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // Unlike in the one-matrix group, values is a view here. The kernels index from
        // values.base, which must therefore be the place of the values of src.object(0).
        const auto& [src, values] = c.v;
        const int n = c.size.n, count = c.count();
        using S = std::decay_t<decltype(src)>;
        if constexpr (std::is_same_v<S, MatArrS<const T>>) {
            // For 32f this passes true and gives the 2^-52 bound. For 64f it passes false, but the
            // default epsilon is the same 2^-52, so both types end up with one number.
            if (c.contiguous())
                return arrayValuesLanes(MatArrDense<const T>{src.base, src.objStride, src.rowStride}, buffer,
                                        values.base, n, count, arrayPolicy<T>(kSingle<T>));
        } else if constexpr (std::is_same_v<S, MatArrL<const T>>) {
            if (c.contiguous())
                return arrayValuesLanes(MatArrLDense<const T>{src.pp, src.shift, src.rowStride}, buffer, values.base,
                                        n, count, arrayPolicy<T>(false));
        }
        // Takes the pointer form and any strided or object-pointer call with gaps between
        // elements. There are no lanes here, and 32f keeps its 2^-23 bound at order 2.
        return arrayValues(src, buffer, values.base, n, count, arrayPolicy<T>(false));
    }
};

template <class T>
struct VectorsMa : eig::Routing<kVectorsRoutes, vectorsMeasure, orderSquared<T>> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride,
                     T* buffer, T* vectors, int dstObjStride, int dstRowStride, int dstElemStride, T* values,
                     int order, int count) {
        // Both element strides enter the contiguous flag. With a 32f source stride of 4 bytes and
        // a destination stride of 8 the call is not contiguous, and the plain loop takes it.
        return checked(firstError(checkNotNull(pSrc, buffer, values, vectors), checkSize(order), checkCount(count),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                  checkStride<T>(dstObjStride, dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, dstElemStride),
                                   MatArrS<const T>{pSrc, srcObjStride, srcRowStride, srcElemStride},
                                   MatArrS<T>{vectors, dstObjStride, dstRowStride, dstElemStride},
                                   eig::valuesOf(values, order)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride,
                     T* buffer, T* const* vectors, int dstShift, int dstRowStride, int dstElemStride, T* values,
                     int order, int count) {
        return checked(firstError(checkNotNull(ppSrc, vectors, buffer, values), checkSize(order), checkCount(count),
                                  checkShift<T>(srcShift, dstShift), checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, dstElemStride),
                                   MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride},
                                   MatArrL<T>{vectors, dstShift, dstRowStride, dstElemStride},
                                   eig::valuesOf(values, order)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, int srcObjStride, T* buffer,
                     T* const* vectors, int dstShift, int dstObjStride, T* values, int order, int count) {
        // Both shifts are checked before both object strides. The flag is false as in the other
        // pointer forms, so these calls end in arrayVectors.
        return checked(firstError(checkNotNull(ppSrc, vectors, buffer, values), checkSize(order), checkCount(count),
                                  checkShift<T>(srcShift, dstShift), checkStride<T>(srcObjStride, dstObjStride)),
                       eig::callOf(order, buffer, count, false, MatArrP<const T>{ppSrc, srcShift, srcObjStride, order},
                                   MatArrP<T>{vectors, dstShift, dstObjStride, order}, eig::valuesOf(values, order)));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        const auto& [src, dst, values] = c.v;
        const int n = c.size.n, count = c.count();
        using S = std::decay_t<decltype(src)>;
        if constexpr (std::is_same_v<S, MatArrS<const T>>) {
            // The dense views drop the element stride, which is sound only because take required
            // it to be the unit stride for source and destination alike. The policy argument is
            // left at its default, so the setting for 32f object pointers does not reach this
            // route.
            if (c.contiguous())
                return arrayVectorsLanes(MatArrDense<const T>{src.base, src.objStride, src.rowStride}, buffer,
                                         MatArrDense<T>{dst.base, dst.objStride, dst.rowStride}, values.base, n,
                                         count);
        } else if constexpr (std::is_same_v<S, MatArrL<const T>>) {
            // 32f: the contiguous object-pointer kernel finishes the right update in double
            if (c.contiguous())
                return arrayVectorsLanes(MatArrLDense<const T>{src.pp, src.shift, src.rowStride}, buffer,
                                         MatArrLDense<T>{dst.pp, dst.shift, dst.rowStride}, values.base, n, count,
                                         ArrayVectorsPolicy{kSingle<T>});
        }
        return arrayVectors(src, buffer, dst, values.base, n, count);
    }
};

}  // namespace
}  // namespace qel::sym

namespace qel::ops {

// Each line ties a group name to the struct that supplies its checks, views and kernel. A struct
// used here needs Elem, one take per supported form and body; the array groups also inherit their
// limits, work measure and scratch size from eig::Routing, which the one-matrix groups lack.
QEL_OPS_BY_TYPE(EigenValuesSym_m, eig::GroupOf<sym::ValuesM>::Of)
QEL_OPS_BY_TYPE(EigenValuesVectorsSym_m, eig::GroupOf<sym::VectorsM>::Of)
QEL_OPS_BY_TYPE(EigenValuesSym_ma, eig::GroupOf<sym::ValuesMa>::Of)
QEL_OPS_BY_TYPE(EigenValuesVectorsSym_ma, eig::GroupOf<sym::VectorsMa>::Of)

}  // namespace qel::ops
