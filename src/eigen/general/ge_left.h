// The Left family: eigenvalues and the set u with A u = lambda u. The engine
// works on transpose(A), so this is the second vector pass of the engine
// (left eigenvectors of the transposed matrix), then the normalisation.
#pragma once
#include "eigen/general/ge_oneset.h"

namespace qel::ge {

// The engine runs with kLeft: the array engine's passes (no growth guard in
// the solves; a vector whose solution overflows is solved again with the
// power-of-two guard) and negations spelled 0 - x (formQ, the 2x2
// standardisation, the right-hand sides, the pair turn's sign rule), so
// zeros come out +0 where the data give them.
struct LeftSet {
    static constexpr bool zeroMinusQ = true;
    static constexpr SchurEngine kEngine = SchurEngine::Left;
    template <class T>
    static QelResult pass(const T* Tm, T* Z, int n, T* w0, T* w1, T* w2, const VecConsts<T>& K) {
        columnNorms(Tm, n, w0);
        return secondSet<T, kLeft>(Tm, Z, n, w0, w1, w2, K);
    }
    template <class T>
    static void normalise(T* Z, int n, const T* im) {
        normaliseSet<T, true>(Z, n, im);
    }
};

}  // namespace qel::ge
