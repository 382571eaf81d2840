// The named kernels of the symmetric eigen families, each one instantiation
// of its family's procedure over the object form it reads:
//   EigenValuesSym_m_<t>[_S2|_P]          one matrix, eigenvalues
//   EigenValuesVectorsSym_m_<t>[_S2|_P]   one matrix, eigenvalues and vectors
//   EigenValuesSym_ma_<t>[_S2|_L|_LS2|_P]        arrays, eigenvalues
//   EigenValuesVectorsSym_ma_<t>[_S2|_L|_LS2|_P] arrays, eigenvalues and vectors
#include "sym_kernels.h"

#include <cmath>
#include <type_traits>

#include "forms.h"
#include "sym_array_vectors.h"
#include "sym_qlqr.h"

namespace qel::sym {
namespace {

// Turns each flat C entry point into a call of a shared solver template. A kernel wraps its raw
// pointers, strides and shifts in a matrix view, picks a policy, and passes both on with the
// caller's scratch buffer. Single matrices and eigenvalue arrays end in symEigen, arrays with
// vectors in symArrayVectors. The two array loops run objects in index order over one shared
// buffer and stop at the first status other than qelOk. No state is held between calls, so the
// variants differ only in view type and policy flags.
template <class T>
constexpr bool kSingle = std::is_same_v<T, float>;

// One matrix, eigenvalues: the 32f contiguous kernel takes the top-down
// root in double.
template <class T>
Policy<T, Family::Values> valuesPolicy(bool contiguous) {
    // Only the top-down root is chosen here. The other fields keep the defaults of Policy, so a
    // changed default reaches these kernels too.
    Policy<T, Family::Values> p;
    // Both conditions must hold: float with the dense view gives true, float with _S2 or _P gives
    // false, and double gives false for every form. The same 32f matrix can therefore round
    // differently through the dense and the strided kernel, so results of the two forms need not
    // match bit for bit.
    p.rootTopDouble = kSingle<T> && contiguous;
    return p;
}

// One matrix with vectors: both roots in double; the product test after the
// sort, but before it in the 32f general-stride kernel.
template <class T>
Policy<T, Family::Vectors> vectorsPolicy(bool generalStride) {
    // The argument names the kernel form, not the measured stride: _S2 passes true even when its
    // element stride happens to equal one element, while the dense and _P kernels pass false.
    Policy<T, Family::Vectors> p;
    // Set for both element types and all three forms, unlike the eigenvalue policy, which leaves
    // the bottom-up root at its default.
    p.rootTopDouble = p.rootBottomDouble = true;
    // Of the six one-matrix vector kernels only 32f _S2 gets true here. The order matters because
    // the test then sees the values as the iteration left them, not in sorted order.
    p.productBeforeSort = kSingle<T> && generalStride;
    return p;
}

// Arrays: roots in the element type; the 32f strided contiguous kernel
// bounds the order-2 determinant by 2^-52.
template <class T>
Policy<T, Family::Array> arrayPolicy(bool strided32Contiguous) {
    // Serves the eigenvalue arrays only; arrays with vectors carry a separate ArrayVectorsPolicy.
    // The root fields are left untouched, which keeps their defaults.
    Policy<T, Family::Array> p;
    // The type is not tested here: the dense caller passes kSingle<T>, so 64f arrives as false and
    // keeps the default bound. 2^-52 is about 2.2e-16, the double epsilon and far below the float
    // one of about 1.2e-7. Being a power of two within float's normal range, it converts to T
    // without rounding.
    if (strided32Contiguous) p.order2Bound = T(std::ldexp(1.0, -52));
    return p;
}

// The view needs only object(k), which is why one loop serves all five array forms. One policy
// applies to all objects. Results are packed without gaps, so values must have room for count * n
// elements. The buffer is reused by each object in turn, so iterations must not run concurrently
// on the same buffer. buffer and values have the same type and sit side by side, so swapping them
// would still compile.
template <class T, class SrcArr, class P>
QelResult arrayValues(const SrcArr& src, T* buffer, T* values, int n, int count, const P& pol) {
    // Object k writes from values + k * n: with n = 3, object 2 starts at element 6. The cast
    // comes before the multiplication because an int product can overflow, as with n = 6 and k =
    // 400000000, which gives 2400000000. On a failure the values of earlier objects stay in place
    // and later objects are not attempted.
    for (int k = 0; k < count; ++k)
        if (QelResult s = symEigen(src.object(k), buffer, values + std::ptrdiff_t(k) * n, n, pol, NoVectors{});
            s != qelOk)
            return s;
    // Reached when each object succeeded, and also for count <= 0, where the loop body never runs
    // and no output is touched.
    return qelOk;
}

// Source and destination views are indexed by the same k, so both must describe at least count
// objects. The vector view is the last argument of symArrayVectors but comes before values here.
// The default policy serves every form except _L, which passes its own flag.
template <class T, class SrcArr, class DstArr>
QelResult arrayVectors(const SrcArr& src, T* buffer, const DstArr& vec, T* values, int n, int count,
                       ArrayVectorsPolicy pol = {}) {
    // If object 1 of 4 fails, its status is returned, object 0 keeps its values and vectors, and
    // objects 2 and 3 are not started. The caller gets the status but not the index at which the
    // walk stopped.
    for (int k = 0; k < count; ++k)
        if (QelResult s = symArrayVectors(src.object(k), buffer, values + std::ptrdiff_t(k) * n, n, pol,
                                          vec.object(k));
            s != qelOk)
            return s;
    return qelOk;
}

}  // namespace
}  // namespace qel::sym

using namespace qel;
using namespace qel::sym;

// tn is only pasted into the names while T sets the types, so the two must be passed as a matching
// pair. Sources are viewed as const T and destinations as T, each destination in the same form as
// its source. Pointer forms (_P) also hand n to their views, which the strided forms do not need.
// Strides and shifts are all int and passed by position, so exchanging two of them, such as sos
// and srs, compiles without complaint. Parameter order has to follow the declarations in the
// header.
#define QEL_SYM_DEFINE(tn, T)                                                                                    \
    extern "C" QelResult h9_ownqelmEigenValuesSym_m_##tn(const T* pSrc, int srs, T* buffer, T* values, int n) {   \
        return symEigen(MatDense<const T>{pSrc, srs}, buffer, values, n, valuesPolicy<T>(true), NoVectors{});    \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_m_##tn##_S2(const T* pSrc, int srs, int ses, T* buffer,         \
                                                              T* values, int n) {                                \
        return symEigen(MatS<const T>{pSrc, srs, ses}, buffer, values, n, valuesPolicy<T>(false), NoVectors{});  \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_m_##tn##_P(const T* const* pp, int sh, T* buffer, T* values,   \
                                                             int n) {                                            \
        return symEigen(MatP<const T>{pp, sh, n}, buffer, values, n, valuesPolicy<T>(false), NoVectors{});       \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn(const T* pSrc, int srs, T* buffer, T* pDst,      \
                                                                int drs, T* values, int n) {                     \
        return symEigen(MatDense<const T>{pSrc, srs}, buffer, values, n, vectorsPolicy<T>(false),                \
                        MatDense<T>{pDst, drs});                                                                 \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn##_S2(const T* pSrc, int srs, int ses, T* buffer, \
                                                                     T* pDst, int drs, int des, T* values,       \
                                                                     int n) {                                    \
        return symEigen(MatS<const T>{pSrc, srs, ses}, buffer, values, n, vectorsPolicy<T>(true),                \
                        MatS<T>{pDst, drs, des});                                                                \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_m_##tn##_P(const T* const* pp, int sh, T* buffer,       \
                                                                    T* const* pd, int dsh, T* values, int n) {   \
        return symEigen(MatP<const T>{pp, sh, n}, buffer, values, n, vectorsPolicy<T>(false),                    \
                        MatP<T>{pd, dsh, n});                                                                    \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_ma_##tn(const T* pSrc, int sos, int srs, T* buffer, T* values, \
                                                          int n, int count) {                                    \
        return arrayValues(MatArrDense<const T>{pSrc, sos, srs}, buffer, values, n, count,                       \
                           arrayPolicy<T>(kSingle<T>));                                                          \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_ma_##tn##_S2(const T* pSrc, int sos, int srs, int ses,         \
                                                               T* buffer, T* values, int n, int count) {         \
        return arrayValues(MatArrS<const T>{pSrc, sos, srs, ses}, buffer, values, n, count,                      \
                           arrayPolicy<T>(false));                                                               \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_ma_##tn##_L(const T* const* pp, int sh, int srs, T* buffer,    \
                                                              T* values, int n, int count) {                     \
        return arrayValues(MatArrLDense<const T>{pp, sh, srs}, buffer, values, n, count, arrayPolicy<T>(false)); \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_ma_##tn##_LS2(const T* const* pp, int sh, int srs, int ses,    \
                                                                T* buffer, T* values, int n, int count) {        \
        return arrayValues(MatArrL<const T>{pp, sh, srs, ses}, buffer, values, n, count, arrayPolicy<T>(false)); \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesSym_ma_##tn##_P(const T* const* pp, int sh, int sos, T* buffer,    \
                                                              T* values, int n, int count) {                     \
        return arrayValues(MatArrP<const T>{pp, sh, sos, n}, buffer, values, n, count, arrayPolicy<T>(false));   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn(const T* pSrc, int sos, int srs, T* buffer,     \
                                                                 T* vectors, int dos, int drs, T* values, int n, \
                                                                 int count) {                                    \
        return arrayVectors(MatArrDense<const T>{pSrc, sos, srs}, buffer, MatArrDense<T>{vectors, dos, drs},     \
                            values, n, count);                                                                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_S2(const T* pSrc, int sos, int srs, int ses,  \
                                                                      T* buffer, T* vectors, int dos, int drs,   \
                                                                      int des, T* values, int n, int count) {    \
        return arrayVectors(MatArrS<const T>{pSrc, sos, srs, ses}, buffer, MatArrS<T>{vectors, dos, drs, des},   \
                            values, n, count);                                                                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_L(const T* const* pp, int sh, int srs,        \
                                                                     T* buffer, T* const* vectors, int dsh,      \
                                                                     int drs, T* values, int n, int count) {     \
        return arrayVectors(MatArrLDense<const T>{pp, sh, srs}, buffer, MatArrLDense<T>{vectors, dsh, drs},      \
                            values, n, count, ArrayVectorsPolicy{kSingle<T>});                                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_LS2(                                          \
        const T* const* pp, int sh, int srs, int ses, T* buffer, T* const* vectors, int dsh, int drs, int des,   \
        T* values, int n, int count) {                                                                           \
        return arrayVectors(MatArrL<const T>{pp, sh, srs, ses}, buffer, MatArrL<T>{vectors, dsh, drs, des},      \
                            values, n, count);                                                                   \
    }                                                                                                           \
    extern "C" QelResult h9_ownqelmEigenValuesVectorsSym_ma_##tn##_P(const T* const* pp, int sh, int sos,        \
                                                                     T* buffer, T* const* vectors, int dsh,      \
                                                                     int dos, T* values, int n, int count) {     \
        return arrayVectors(MatArrP<const T>{pp, sh, sos, n}, buffer, MatArrP<T>{vectors, dsh, dos, n}, values,  \
                            n, count);                                                                           \
    }

// Each expansion defines 16 functions: three forms for each one-matrix family and five for each
// array family. With float, kSingle<T> is true and switches on four special cases: the double
// top-down root of the dense value kernel, the early product test of the _S2 vector kernel, the
// 2^-52 bound of the dense value array, and the policy flag of the _L vector array. With double
// all four are false.
QEL_SYM_DEFINE(32f, float)
QEL_SYM_DEFINE(64f, double)
