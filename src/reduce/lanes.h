// Several matrices side by side, one per SSE lane: 4 for 32f, 2 for 64f.
// Each lane performs the IEEE operations of the one-matrix code in the same
// order, so a kernel that evaluates its fixed formula on lanes gives each
// matrix the value it would get alone. The Frobenius-norm groupings are tied
// to this width; the determinant kernels also run at the AVX2 width.
#pragma once
#include "simd.h"

namespace qel::reduce {

template <class T>
using Lane = simd::Vec<T, simd::Sse>;

}  // namespace qel::reduce
