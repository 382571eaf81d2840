// The kernel of one entry of kPackedShapes (mul_shapes_packed_avx2.cpp): the
// build generates a unit per entry that includes this and instantiates it
// for both types.
#pragma once
#include "mul_shapes_packed.h"

namespace qel::mul::shapes {
inline namespace isa_avx2 {

// The entry's kernel where it is of type T.
template <class T, int I>
Kernel<T> packedEntry() {
    constexpr PackedShape s = kPackedShapes[I];
    if constexpr (s.elemBytes == int(sizeof(T))) return &packed<T, s.m, s.n, s.k>;
    else return nullptr;
}

}  // namespace isa_avx2
}  // namespace qel::mul::shapes
