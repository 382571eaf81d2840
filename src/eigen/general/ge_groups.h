// The general eigen families on the call layer: eigenvalues (EigenValues),
// both eigenvector sets (EigenValuesVectors) and one set
// (EigenValuesVectorsLeft, EigenValuesVectorsRight) of one matrix (m) and of
// matrix arrays (ma), and the buffer-size queries. Per group one
// description: the checks in the group's own order, the views per form, the
// work measure, the limits and the kernel. Each table file lists its groups
// and includes the entry functions stamped from the public header; drive()
// is every parallel driver.
#pragma once
#include <cstddef>
#include <cstdint>

#include "eigen/eigen_calls.h"
#include "eigen/general/ge_lanes.h"
#include "eigen/general/ge_oneset.h"
#include "eigen/general/ge_values.h"
#include "eigen/general/ge_vectors.h"

namespace qel::ge {

// ---- work measures, limits and scratch -------------------------------------
// 32-bit products that wrap; at or below the limit (a wrapped negative
// measure too) the call stays on the calling thread.

inline std::int32_t valuesMeasure(int n, int count) {  // (n*n + n) * count
    // Order 4 costs 20 per matrix, so 500 matrices measure exactly 10000 and stay on the calling
    // thread, while 501 measure 10020 and pass the limit. The wrapping helpers keep huge orders
    // defined where a plain int product would overflow: n = 46341 already wraps n*n to a negative
    // number.
    return wrapMul(wrapAdd(wrapMul(n, n), n), count);
}
// The vectors weigh the n*n term three times, so the same array passes its limit sooner than in
// the values measure. Order 4 costs 3*16 + 4 = 52 per matrix: 134 matrices measure 6968 and stay,
// 135 measure 7020 and go beyond 7000.
inline std::int32_t vectorsMeasure(int n, int count) {  // ((3*n)*n + n) * count
    return wrapMul(wrapAdd(wrapMul(wrapMul(3, n), n), n), count);
}
// A single row serves every form, with adjacent elements or not. The comparison is inclusive, so a
// measure equal to the limit still counts as small.
inline constexpr RouteRow kValuesRoutes[] = {{kAnyForm, Unit::Any, 0, 10000, Cmp::Inclusive}};
// Shared by the groups of both sets and of one set, through VectorsRouting. Changing the limit
// therefore moves the switch point of all of them together.
inline constexpr RouteRow kVectorsRoutes[] = {{kAnyForm, Unit::Any, 0, 7000, Cmp::Inclusive}};

// Per-thread scratch of every array group: the eigenvector buffer of the
// element type. An order whose buffer size the query cannot give (too large
// for a 32-bit size) asks for a block that cannot be formed, so the call runs
// on the calling thread with the caller's buffer.
template <class T>
std::size_t scratchBytes(int n) {
    int bytes = 0;
    // The factor 3 is used for the values arrays too, which need only order*(order + 5) elements;
    // a thread's block is then larger than required, never smaller. For 64f, order 9459 would take
    // 9459*(3*9459 + 5)*8 = 2147722704 bytes, above the 32-bit maximum 2147483647. SIZE_MAX is
    // returned then, because passing on the initial 0 would request an empty block instead of
    // refusing one.
    if (bufBytes(n, 3, kE<T>, &bytes) != qelOk) return SIZE_MAX;
    return static_cast<std::size_t>(bytes);
}

// Base of the array descriptions: it supplies measure, routes and scratch to the group. It is a
// template over T only because the scratch bytes depend on the element size; the measure and the
// limit are the same for both types. The single-matrix descriptions have no such base and so carry
// no routing.
template <class T>
using ValuesRouting = eig::Routing<kValuesRoutes, valuesMeasure, scratchBytes<T>>;
template <class T>
using VectorsRouting = eig::Routing<kVectorsRoutes, vectorsMeasure, scratchBytes<T>>;

// ---- buffer sizes: the size pointer, the order ------------------------------

// order*(k*order + 5) elements of T: k = 1 for the values, 3 for the vectors.
template <class T, int K>
struct BufSize {
    // A query has no views, no count and no buffer, so it keeps its own small call type instead of
    // the one built by eig::callOf.
    struct Call {
        int order;
        int* pSize;
    };
    // The size pointer is ranked ahead of the order, so a call with both wrong reports the null
    // pointer.
    static auto take(FormTag<Form::S>, int order, int* pSize) {
        return checked(firstError(checkNotNull(pSize), checkSize(order)), Call{order, pSize});
    }
    // Order 4 gives 4*(4 + 5) = 36 elements with K = 1 and 4*(12 + 5) = 68 with K = 3, that is 144
    // and 272 bytes for 32f. The vectors query and scratchBytes use the same formula, so a kernel
    // finds the same room in the caller's buffer and in a thread's scratch; a kernel that needs
    // more must raise both.
    static QelResult run(const Call& c) { return bufBytes(c.order, K, kE<T>, c.pSize); }
};

// ---- eigenvector arrays of adjacent elements ---------------------------------

// vectorsArray with the Schur stage of orders 3 to 6 on lanes.
template <class T, class S, class D>
QelResult vectorsArrayLanes(const S& src, const D& right, const D& left, T* re, T* im, int n, int count, T* buffer) {
    // The order becomes the compile-time constant N in the first callable, which lets the lane
    // code be instantiated per order. Orders outside the fixed range take the last callable, the
    // ordinary array kernel, with the same arguments.
    return byFixedOrder(
        n,
        [&]<int N>() {
            constexpr std::ptrdiff_t nn = N * N;
            // The four callables split the work on matrix k: name the destination memory, run the
            // whole matrix without lanes, run the vector passes on a Schur result held in the
            // buffer, and copy the finished sets out. For N = 4 the two buffer figures are 48 and
            // 60, within the 68 elements the size query grants; they must change together with
            // that formula.
            return vectorsLaneArray<N>(
                SchurEngine::Array, src, re, im, buffer, 3 * nn, N * (3 * N + 3), count,
                [&](int k, auto add) {
                    // Both destinations are named, since each matrix writes two sets. The values
                    // arrays are not added here because re and im are passed directly.
                    add(denseSpan<N, T>(right, k));
                    add(denseSpan<N, T>(left, k));
                },
                [&](int k) {
                    // Matrix k owns N adjacent values, so for N = 4 matrix 5 starts at element 20.
                    // The cast comes before the product: k = 400000000 with N = 6 gives
                    // 2400000000, which no longer fits an int.
                    const std::ptrdiff_t at = std::ptrdiff_t(k) * N;
                    // Computes one matrix from its source with the same buffer as the rest of the
                    // array. The buffer holds nothing per matrix, so it cannot be shared by two
                    // matrices in progress on different threads.
                    return vectorsOne<T, kArray>(src.object(k), right.object(k), left.object(k), re + at, im + at, N,
                                                 buffer);
                },
                [&](int k) { return vectorsPasses<T, kArray>(buffer, N, im + std::ptrdiff_t(k) * N); },
                [&](int k, const T* first, const T* second) {
                    // The first result belongs to the right set and the second to the left,
                    // matching the order of the destinations in the call. Exchanging them would
                    // compile without complaint, since both have the same type.
                    copyOutSet(first, N, right.object(k));
                    copyOutSet(second, N, left.object(k));
                });
        },
        [&] { return vectorsArray(src, right, left, re, im, n, count, buffer); });
}

// oneSetArray with the Schur stage of orders 3 to 6 on lanes.
template <class T, SchurPolicy P, class Set, class S, class D>
QelResult oneSetArrayLanes(const S& src, const D& dst, T* re, T* im, int n, int count, T* buffer) {
    // Same split as vectorsArrayLanes, but with one destination. P and Set are template
    // parameters, so the left and right groups share this code and the choice costs nothing per
    // matrix.
    return byFixedOrder(
        n,
        [&]<int N>() {
            constexpr std::ptrdiff_t nn = N * N;
            // The engine comes from Set here, where the function for both sets fixes
            // SchurEngine::Array. The buffer figures use 2*N in place of 3*N: for N = 4 they are
            // 32 and 44, within the 68 elements of the common vectors buffer.
            return vectorsLaneArray<N>(
                Set::kEngine, src, re, im, buffer, 2 * nn, N * (2 * N + 3), count,
                [&](int k, auto add) { add(denseSpan<N, T>(dst, k)); },
                [&](int k) {
                    // Widened before multiplying for the same reason as in vectorsArrayLanes: the
                    // offset of a late matrix may exceed an int.
                    const std::ptrdiff_t at = std::ptrdiff_t(k) * N;
                    return oneSetOne<T, P, Set>(src.object(k), dst.object(k), re + at, im + at, N, buffer);
                },
                [&](int k) { return oneSetPasses<T, Set>(buffer, N, im + std::ptrdiff_t(k) * N); },
                [&](int k, const T* vectors, const T*) { copyOutSet(vectors, N, dst.object(k)); });
        },
        [&] { return oneSetArray<T, P, Set>(src, dst, re, im, n, count, buffer); });
}

// ---- eigenvalues -------------------------------------------------------------

// One matrix: pointers, order, the source description.
template <class T>
struct ValuesM {
    using Elem = T;
    // The FormTag argument selects the overload for the entry's form; its value is unused. S
    // describes the matrix by a base pointer with strides, P by an array of element pointers with
    // a shift.
    static auto take(FormTag<Form::S>, const T* pSrc, int rowStride, int elemStride, T* valuesRe, T* valuesIm,
                     int order, T* buffer) {
        // The argument order of firstError ranks the errors: pointers, then order, then strides.
        // The views follow in the order source, real parts, imaginary parts, which body unpacks by
        // position, so the two must be edited together. Count is 1 and the unit flag is false
        // because the single-matrix body has no separate path for adjacent elements.
        return checked(firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm), checkSize(order),
                                  checkStride<T>(rowStride, elemStride)),
                       eig::callOf(order, buffer, 1, false, MatS<const T>{pSrc, rowStride, elemStride}, valuesRe,
                                   valuesIm));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int shift, T* valuesRe, T* valuesIm, int order,
                     T* buffer) {
        // The shift takes the place of the stride check. The view is given the order as well,
        // since this form has no row stride to describe the layout.
        return checked(firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),
                                  checkShift<T>(shift)),
                       eig::callOf(order, buffer, 1, false, MatP<const T>{ppSrc, shift, order}, valuesRe, valuesIm));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // Here re and im are plain pointers, unlike the array description, where they are views
        // and the kernel receives their base.
        const auto& [src, re, im] = c.v;
        return valuesOne(src, re, im, c.size.n, buffer);
    }
};

// Arrays: pointers, order, count, the source description.
template <class T>
struct ValuesMa : ValuesRouting<T> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int objStride, int rowStride, int elemStride, T* valuesRe,
                     T* valuesIm, int order, int count, T* buffer) {
        // The count is checked after the order and before the strides. Only the element stride
        // decides the unit flag, so gaps between rows or between matrices do not rule out the
        // contiguous path. The values are packed by order: for order 5 in 64f, matrix k starts
        // 40*k bytes into each values array.
        return checked(firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm), checkSize(order),
                                  checkCount(count), checkStride<T>(objStride, rowStride, elemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(elemStride),
                                   MatArrS<const T>{pSrc, objStride, rowStride, elemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::L>, const T* const* ppSrc, int shift, int rowStride, int elemStride, T* valuesRe,
                     T* valuesIm, int order, int count, T* buffer) {
        // Each matrix has its own pointer, so there is no object stride; the shift is checked in
        // its place, ahead of the row and element strides.
        return checked(firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),
                                  checkCount(count), checkShift<T>(shift), checkStride<T>(rowStride, elemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(elemStride),
                                   MatArrL<const T>{ppSrc, shift, rowStride, elemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int shift, int objStride, T* valuesRe, T* valuesIm,
                     int order, int count, T* buffer) {
        // The unit flag is fixed at false: elements reached through separate pointers give no
        // adjacency to rely on.
        return checked(firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm), checkSize(order),
                                  checkCount(count), checkShift<T>(shift), checkStride<T>(objStride)),
                       eig::callOf(order, buffer, count, false, MatArrP<const T>{ppSrc, shift, objStride, order},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    // The buffer must be taken from the argument and not from c.size.buffer. Group::run passes the
    // caller's buffer in one overload and a thread's own scratch in the other, while c.size.buffer
    // is the caller's in both; using it here would make the threads overwrite each other's working
    // matrices.
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // The tuple is reached through a const call, so the type of src is const; decay_t strips
        // that, otherwise the comparison with MatArrP would never match. For the element-pointer
        // form the lane branch is then not instantiated at all, so the lane code need not support
        // that view.
        const auto& [src, re, im] = c.v;
        using S = std::decay_t<decltype(src)>;
        // adjacent elements: orders 3 to 6 on lanes
        if constexpr (!std::is_same_v<S, MatArrP<const T>>)
            if (c.contiguous()) return valuesArrayLanes(src, re.base, im.base, c.size.n, c.count(), buffer);
        // Reached by the element-pointer form and by strided arrays whose elements are not
        // adjacent. Results go to the same packed positions as on the lane path.
        return valuesArray(src, re.base, im.base, c.size.n, c.count(), buffer);
    }
};

// ---- both sets: pointers (destinations last), order, count, descriptions ------

// One matrix: the strided forms and the 32f element-pointer form run the
// single-matrix engine, the 64f element-pointer form the array engine with
// divisions.
template <class T>
struct VectorsM {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* pSrc, int srcRowStride, int srcElemStride, T* vectorsRight,
                     int rightRowStride, int rightElemStride, T* vectorsLeft, int leftRowStride, int leftElemStride,
                     T* valuesRe, T* valuesIm, int order, T* buffer) {
        // All six pointers are checked before any size, and the strides are then ranked source,
        // right, left. The tuple order is source, right, left, real parts, imaginary parts, which
        // differs from the order of the pointer check.
        return checked(firstError(checkNotNull(pSrc, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),
                                  checkSize(order), checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(rightRowStride, rightElemStride),
                                  checkStride<T>(leftRowStride, leftElemStride)),
                       eig::callOf(order, buffer, 1, false, MatS<const T>{pSrc, srcRowStride, srcElemStride},
                                   MatS<T>{vectorsRight, rightRowStride, rightElemStride},
                                   MatS<T>{vectorsLeft, leftRowStride, leftElemStride}, valuesRe, valuesIm));
    }
    static auto take(FormTag<Form::P>, const T* const* ppSrc, int srcShift, T* const* vectorsRight, int rightShift,
                     T* const* vectorsLeft, int leftShift, T* valuesRe, T* valuesIm, int order, T* buffer) {
        // The three shifts go into one check after the order, in the order source, right, left.
        return checked(firstError(checkNotNull(ppSrc, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),
                                  checkSize(order), checkShift<T>(srcShift, rightShift, leftShift)),
                       eig::callOf(order, buffer, 1, false, MatP<const T>{ppSrc, srcShift, order},
                                   MatP<T>{vectorsRight, rightShift, order}, MatP<T>{vectorsLeft, leftShift, order},
                                   valuesRe, valuesIm));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        const auto& [src, right, left, re, im] = c.v;
        // Decided at compile time from the element type and the source view, so each instantiation
        // contains one engine. Only double with MatP gives kSingle64P; float with MatP and both
        // types with MatS give kSingle<T>.
        constexpr bool p64 = sizeof(T) == 8 && std::is_same_v<std::decay_t<decltype(src)>, MatP<const T>>;
        return vectorsOne<T, p64 ? kSingle64P : kSingle<T>>(src, right, left, re, im, c.size.n, buffer);
    }
};

// The routing base makes the switch to threads depend on order and count alone; strides and form
// play no part in the measure.
template <class T>
struct VectorsMa : VectorsRouting<T> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride,
                     T* vectorsRight, int rightObjStride, int rightRowStride, int rightElemStride, T* vectorsLeft,
                     int leftObjStride, int leftRowStride, int leftElemStride, T* valuesRe, T* valuesIm, int order,
                     int count, T* buffer) {
        // The unit flag takes the element strides of the source and of both destinations, because
        // the lane path addresses all three as dense rows. Row and object strides are left out of
        // it.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),
                                  checkSize(order), checkCount(count),
                                  checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                  checkStride<T>(rightObjStride, rightRowStride, rightElemStride),
                                  checkStride<T>(leftObjStride, leftRowStride, leftElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, rightElemStride, leftElemStride),
                                   MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride},
                                   MatArrS<T>{vectorsRight, rightObjStride, rightRowStride, rightElemStride},
                                   MatArrS<T>{vectorsLeft, leftObjStride, leftRowStride, leftElemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcRowStride, int srcElemStride,
                     T* const* vectorsRight, int rightShift, int rightRowStride, int rightElemStride,
                     T* const* vectorsLeft, int leftShift, int leftRowStride, int leftElemStride, T* valuesRe,
                     T* valuesIm, int order, int count, T* buffer) {
        // The ranking is interleaved here, not matrix by matrix as in the strided form: source
        // shift and strides, then both destination shifts, then both row strides, then both
        // element strides. A call with a bad right row stride and a bad left shift therefore
        // reports the shift. Regrouping the checks would change the status such calls return.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),
                                  checkSize(order), checkCount(count), checkShift<T>(srcShift),
                                  checkStride<T>(srcRowStride, srcElemStride), checkShift<T>(rightShift),
                                  checkShift<T>(leftShift), checkStride<T>(rightRowStride, leftRowStride),
                                  checkStride<T>(rightElemStride, leftElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, rightElemStride, leftElemStride),
                                   MatArrL<const T>{src, srcShift, srcRowStride, srcElemStride},
                                   MatArrL<T>{vectorsRight, rightShift, rightRowStride, rightElemStride},
                                   MatArrL<T>{vectorsLeft, leftShift, leftRowStride, leftElemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T* const* vectorsRight,
                     int rightShift, int rightObjStride, T* const* vectorsLeft, int leftShift, int leftObjStride,
                     T* valuesRe, T* valuesIm, int order, int count, T* buffer) {
        // As in the pointer-per-matrix form, the source is checked completely first, then both
        // destination shifts, then both object strides.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, vectorsRight, vectorsLeft),
                                  checkSize(order), checkCount(count), checkShift<T>(srcShift),
                                  checkStride<T>(srcObjStride), checkShift<T>(rightShift),
                                  checkShift<T>(leftShift), checkStride<T>(rightObjStride, leftObjStride)),
                       eig::callOf(order, buffer, count, false, MatArrP<const T>{src, srcShift, srcObjStride, order},
                                   MatArrP<T>{vectorsRight, rightShift, rightObjStride, order},
                                   MatArrP<T>{vectorsLeft, leftShift, leftObjStride, order},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        // The names are bound by position, and right and left have the same type, so a changed
        // order in any take() would swap the sets silently.
        const auto& [src, right, left, re, im] = c.v;
        // adjacent elements: the Schur stage of orders 3 to 6 on lanes
        if constexpr (!std::is_same_v<std::decay_t<decltype(src)>, MatArrP<const T>>)
            if (c.contiguous()) return vectorsArrayLanes(src, right, left, re.base, im.base, c.size.n, c.count(), buffer);
        // The general path accepts every view and order; the lane path above is chosen only for
        // adjacent elements, and itself falls back to this same kernel for orders without a fixed
        // N.
        return vectorsArray(src, right, left, re.base, im.base, c.size.n, c.count(), buffer);
    }
};

// ---- one set: pointers (destination last), order, count, descriptions --------

template <class T, SchurPolicy P, class Set>
struct OneSetM {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* dst, int dstRowStride,
                     int dstElemStride, T* valuesRe, T* valuesIm, int order, T* buffer) {
        // With one destination the ranking is pointers, order, source strides, destination
        // strides; the destination comes last in the pointer check although it precedes the values
        // in the argument list.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, dst), checkSize(order),
                                  checkStride<T>(srcRowStride, srcElemStride),
                                  checkStride<T>(dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, 1, false, MatS<const T>{src, srcRowStride, srcElemStride},
                                   MatS<T>{dst, dstRowStride, dstElemStride}, valuesRe, valuesIm));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T* const* dst, int dstShift, T* valuesRe,
                     T* valuesIm, int order, T* buffer) {
        // Source and destination shifts are separate checks, the source first.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, dst), checkSize(order),
                                  checkShift<T>(srcShift), checkShift<T>(dstShift)),
                       eig::callOf(order, buffer, 1, false, MatP<const T>{src, srcShift, order},
                                   MatP<T>{dst, dstShift, order}, valuesRe, valuesIm));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        const auto& [src, dst, re, im] = c.v;
        // P and Set are fixed by the group's description and do not depend on the form, unlike
        // VectorsM::body, which picks its policy from the source view.
        return oneSetOne<T, P, Set>(src, dst, re, im, c.size.n, buffer);
    }
};

// One set is measured and limited exactly like both sets, and gets the same scratch size. Order 10
// costs 310 per matrix, so 22 matrices (6820) stay on the calling thread and 23 (7130) pass the
// limit.
template <class T, SchurPolicy P, class Set>
struct OneSetMa : VectorsRouting<T> {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* dst,
                     int dstObjStride, int dstRowStride, int dstElemStride, T* valuesRe, T* valuesIm, int order,
                     int count, T* buffer) {
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, dst), checkSize(order),
                                  checkCount(count), checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                  checkStride<T>(dstObjStride, dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, dstElemStride),
                                   MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride},
                                   MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcRowStride, int srcElemStride,
                     T* const* dst, int dstShift, int dstRowStride, int dstElemStride, T* valuesRe, T* valuesIm,
                     int order, int count, T* buffer) {
        // Here each matrix is checked completely before the next: source shift and strides, then
        // destination shift and strides. This is a different ranking from VectorsMa, where the
        // checks of the two destinations are interleaved.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, dst), checkSize(order),
                                  checkCount(count), checkShift<T>(srcShift),
                                  checkStride<T>(srcRowStride, srcElemStride), checkShift<T>(dstShift),
                                  checkStride<T>(dstRowStride, dstElemStride)),
                       eig::callOf(order, buffer, count, unitStrides<T>(srcElemStride, dstElemStride),
                                   MatArrL<const T>{src, srcShift, srcRowStride, srcElemStride},
                                   MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride},
                                   eig::valuesOf(valuesRe, order), eig::valuesOf(valuesIm, order)));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T* const* dst,
                     int dstShift, int dstObjStride, T* valuesRe, T* valuesIm, int order, int count, T* buffer) {
        // Again source before destination, each with its shift ahead of its object stride.
        return checked(firstError(checkNotNull(src, buffer, valuesRe, valuesIm, dst), checkSize(order),
                                  checkCount(count), checkShift<T>(srcShift), checkStride<T>(srcObjStride),
                                  checkShift<T>(dstShift), checkStride<T>(dstObjStride)),
                       eig::callOf(order, buffer, count, false, MatArrP<const T>{src, srcShift, srcObjStride, order},
                                   MatArrP<T>{dst, dstShift, dstObjStride, order}, eig::valuesOf(valuesRe, order),
                                   eig::valuesOf(valuesIm, order)));
    }
    template <class C>
    static QelResult body(const C& c, T* buffer) {
        const auto& [src, dst, re, im] = c.v;
        // adjacent elements: the Schur stage of orders 3 to 6 on lanes
        if constexpr (!std::is_same_v<std::decay_t<decltype(src)>, MatArrP<const T>>)
            if (c.contiguous()) return oneSetArrayLanes<T, P, Set>(src, dst, re.base, im.base, c.size.n, c.count(), buffer);
        // Passes the buffer it was given, as the lane call does, so both paths work in the
        // caller's buffer or in the thread's scratch alike.
        return oneSetArray<T, P, Set>(src, dst, re.base, im.base, c.size.n, c.count(), buffer);
    }
};

}  // namespace qel::ge
