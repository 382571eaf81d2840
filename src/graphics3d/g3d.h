// Fixed-size 3D graphics functions: packed single-precision vectors of 2, 3
// and 4 floats and row-major 4x4 matrices. No checks, one thread, one
// rounding per operation in the written order: each export's description on
// the call layer is its kernel, called with the arguments as they are. This
// header names the internal calls between them and the layers of the
// homogeneous array transform.
#pragma once
#include <type_traits>

#include "entries.h"
#include "layer.h"
#include "qelm.h"

extern "C" {
// The 3-element dot product the look-at builders call; the same bits as
// h9_qelmDotProduct_v3_32f. No entry-table slot.
QelResult h9_qelmMul_v3_32f(const float* src1, const float* src2, float* dst);

// Layers of qelmAffineTransform3DH_mva_32f.
QelResult h9_ownqelmAffineTransform3DH_mva_32f(const float* src1, int src1RowStride, const float* src2,
                                               int src2ObjStride, float* dst, int dstObjStride, int count);
QelResult h9_ownqelmAffineTransform3DH_mva_32f_S2(const float* src1, int src1RowStride, int src1ElemStride,
                                                  const float* src2, int src2ObjStride, int src2ElemStride,
                                                  float* dst, int dstObjStride, int dstElemStride, int count);
}

namespace qel::g3d {

// An export that takes its arguments as they are: no checks, never split.
// Kernel is a function, or Self::kernel for a description that holds its
// kernel (Own<Self>).
template <auto Kernel>
struct Direct {
    template <class... A>
    static auto take(FormTag<Form::S>, A... a) {
        return checked(qelOk, [=] { return Kernel(a...); });
    }
    template <class Call>
    static QelResult run(const Call& call) {
        return call();
    }
};
template <class Self>
struct Own {
    template <class... A>
    static auto take(FormTag<Form::S>, A... a) {
        return checked(qelOk, [=] { return Self::kernel(a...); });
    }
    template <class Call>
    static QelResult run(const Call& call) {
        return call();
    }
};

// Row-major 4x4 element (r, c).
constexpr int at4(int r, int c) { return 4 * r + c; }

// One step of an array form: the pointer moved by its sign-extended byte
// stride, in 64-bit address arithmetic.
template <class T>
inline T* step(T* p, int stride) {
    using B = std::conditional_t<std::is_const_v<T>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<B*>(p) + static_cast<long>(stride));
}

}  // namespace qel::g3d
