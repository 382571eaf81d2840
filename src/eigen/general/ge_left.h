// The Left family: eigenvalues and the set u with A u = lambda u. The engine
// works on transpose(A), so this is the second vector pass of the engine
// (left eigenvectors of the transposed matrix), then the normalisation.
#pragma once
#include "eigen/general/ge_oneset.h"

namespace qel::ge {

struct LeftSet {
    template <class T>
    static QelResult pass(const T* Tm, T* Z, int n, T* w0, T* w1, T* w2, const VecConsts<T>& K) {
        columnNorms(Tm, n, w0);
        return secondSet(Tm, Z, n, w0, w1, w2, K);
    }
    template <class T>
    static void normalise(T* Z, int n, const T* im) {
        normaliseSet(Z, n, im);
    }
};

}  // namespace qel::ge

QEL_GE_ONESET_DECLS(EigenValuesVectorsLeft, 32f, float)
QEL_GE_ONESET_DECLS(EigenValuesVectorsLeft, 64f, double)
