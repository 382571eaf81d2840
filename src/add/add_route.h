// Kernel or driver: the choice every entry function of the element-wise
// matrix-array operations (sums and differences) makes once its checks have
// passed, by form, element-stride case and work measure. Every limit is
// strict: a measure equal to it goes to the driver. Neither the number of
// threads nor a cache size enters the choice.
#pragma once
#include <cstdint>

#include "qelm.h"

namespace qel {

inline constexpr std::int32_t kContiguousLimit = 36864;  // strided form, every element stride e
inline constexpr std::int32_t kStridedLimit = 18432;     // strided form otherwise, and object-pointer form
inline constexpr std::int32_t kElementLimit = 9216;      // element-pointer form

// Whether the three element strides are the element size: the contiguous
// kernels (and regions) serve such calls.
template <class T>
constexpr bool unitElemStrides(int src1ElemStride, int src2ElemStride, int dstElemStride) {
    constexpr int e = sizeof(T);
    return src1ElemStride == e && src2ElemStride == e && dstElemStride == e;
}

// Each callee is a callable taking nothing: the kernel or driver call with
// the entry function's arguments.
template <class C, class G, class D>
QelResult routeStrided(std::int32_t measure, bool unit, C contiguous, G general, D driver) {
    if (unit) {
        if (measure < kContiguousLimit) return contiguous();
    } else if (measure < kStridedLimit) {
        return general();
    }
    return driver();
}

// The object-pointer form has one limit for both element-stride cases.
template <class C, class G, class D>
QelResult routeObjects(std::int32_t measure, bool unit, C contiguous, G general, D driver) {
    if (measure >= kStridedLimit) return driver();
    return unit ? contiguous() : general();
}

template <class K, class D>
QelResult routeElements(std::int32_t measure, K kernel, D driver) {
    return measure < kElementLimit ? kernel() : driver();
}

}  // namespace qel
