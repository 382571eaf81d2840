// The Right family: eigenvalues and the set v with transpose(A) v = lambda v.
// The engine works on transpose(A), so this is the first vector pass of the
// engine (right eigenvectors of the transposed matrix), then the
// normalisation.
#pragma once
#include "eigen/general/ge_oneset.h"

namespace qel::ge {

// The Schur stage of the array kernels (reciprocals, real shifts above
// tinyValue, the low root when y < -x, no early quarter turn) with the
// single-matrix vector pass (a real 2x2 update subtracts its two products in
// turn, the 32f complex 2x2 growth guard uses the refined reciprocal
// estimate); the negations of the standardisation stay -x. The same for every
// form and both element types.
inline constexpr SchurPolicy kRight{.recip = true, .discTiny = true, .lowByNeg = true};

// formQ scales by (0 - tau); the pass and its sign rules as the first set.
struct RightSet {
    static constexpr bool zeroMinusQ = true;
    static constexpr SchurEngine kEngine = SchurEngine::Right;
    template <class T>
    static QelResult pass(const T* Tm, T* Z, int n, T* w0, T* w1, T* w2, const VecConsts<T>& K) {
        return firstSet<T, kRight>(Tm, Z, n, w0, w1, w2, K);
    }
    template <class T>
    static void normalise(T* Z, int n, const T* im) {
        normaliseSet<T>(Z, n, im);
    }
};

}  // namespace qel::ge
