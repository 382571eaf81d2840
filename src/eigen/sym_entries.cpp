// Entry functions of the symmetric eigen families: validate in each
// family's order, then one kernel on the calling thread or, for large
// arrays, the parallel driver.
#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "sym_kernels.h"

namespace {

// Turns a call on one matrix or on an array of matrices into a single kernel or driver call, and
// returns that call's status unchanged. Arguments are checked first, and a failed check returns
// before a kernel can touch the data. Array calls then compare a work measure built from order and
// count with a limit to choose between the calling thread and the parallel driver. On the calling
// thread the element strides pick the packed or the strided kernel. Nothing is kept between calls,
// so results live wholly in the caller's arrays.
template <class T>
constexpr int kE = int(sizeof(T));

// Work measures are 32-bit products that wrap; at or below the limit the
// kernel runs on the calling thread.
inline bool onCallingThread(std::int32_t measure, int limit) { return measure <= limit; }
// Order 4 gives 20 per matrix, so 1000 matrices measure 20000 and stay on the calling thread under
// a limit of 20000, while 1001 measure 20020 and go to the driver. A single matrix of order 141
// already measures 20022. The wrapping helpers matter because overflow in plain signed arithmetic
// is undefined. Order 100 with count 300000 would be 3030000000, which wraps to -1264967296 and so
// selects the calling thread. The measure only chooses a path; it must not be used as a size or an
// element count.
inline std::int32_t valuesMeasure(int n, int count) {  // (n*n + n) * count
    return qel::wrapMul(qel::wrapAdd(qel::wrapMul(n, n), n), count);
}
// The doubled square term makes a matrix weigh more here than in the values-only measure, and the
// entries compare it with the much lower limit of 1700. Order 3 gives 21 per matrix: 80 matrices
// measure 1680 and stay on the calling thread, 81 measure 1701 and go to the driver. An array of
// one matrix can cross the limit too, since order 28 measures 1596 but order 29 measures 1711.
// Both operations wrap as in valuesMeasure, so a negative result also selects the calling thread.
inline std::int32_t vectorsMeasure(int n, int count) {  // (2*n*n + n) * count
    return qel::wrapMul(qel::wrapAdd(qel::wrapMul(qel::wrapMul(2, n), n), n), count);
}

}  // namespace

using namespace qel;

// The position of a check in firstError ranks the errors: pointers come first, then order, then
// count for arrays, then shifts, then strides. Moving a check changes which status a caller sees
// when several arguments are bad at once. All the checks are evaluated before firstError is
// entered, in an order C++ leaves open, so none may rely on another having passed. They receive
// only the pointers and integers themselves. For the _L and _P forms that means the table pointer,
// and the pointers stored in the table are for the caller to keep valid.
#define QEL_SYM_ENTRIES(tn, T, limitL)                                                                           \
    extern "C" QelResult h9_qelmEigenValuesSym_m_##tn(const T* pSrc, int srcRowStride, int srcElemStride,        \
                                                      T* buffer, T* values, int order) {                         \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, values), checkSize(order),                       \
                                     checkStride<T>(srcRowStride, srcElemStride));                              \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (srcElemStride == kE<T>) return h9_ownqelmEigenValuesSym_m_##tn(pSrc, srcRowStride, buffer, values, order); \
        return h9_ownqelmEigenValuesSym_m_##tn##_S2(pSrc, srcRowStride, srcElemStride, buffer, values, order);   \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesSym_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer,        \
                                                          T* values, int order) {                                \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkShift<T>(srcShift)); \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        return h9_ownqelmEigenValuesSym_m_##tn##_P(ppSrc, srcShift, buffer, values, order);                      \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsSym_m_##tn(const T* pSrc, int srcRowStride, int srcElemStride, \
                                                             T* buffer, T* pDst, int dstRowStride,               \
                                                             int dstElemStride, T* values, int order) {          \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, values, pDst), checkSize(order),                 \
                                     checkStride<T>(srcRowStride, srcElemStride),                               \
                                     checkStride<T>(dstRowStride, dstElemStride));                              \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (srcElemStride == kE<T> && dstElemStride == kE<T>)                                                    \
            return h9_ownqelmEigenValuesVectorsSym_m_##tn(pSrc, srcRowStride, buffer, pDst, dstRowStride, values, \
                                                          order);                                                \
        return h9_ownqelmEigenValuesVectorsSym_m_##tn##_S2(pSrc, srcRowStride, srcElemStride, buffer, pDst,      \
                                                           dstRowStride, dstElemStride, values, order);          \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsSym_m_##tn##_P(const T* const* ppSrc, int srcShift, T* buffer, \
                                                                 T* const* ppDst, int dstShift, T* values,       \
                                                                 int order) {                                    \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, values, ppDst), checkSize(order),               \
                                     checkShift<T>(srcShift, dstShift));                                        \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        return h9_ownqelmEigenValuesVectorsSym_m_##tn##_P(ppSrc, srcShift, buffer, ppDst, dstShift, values, order); \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesSym_ma_##tn(const T* pSrc, int srcObjStride, int srcRowStride,        \
                                                       int srcElemStride, T* buffer, T* values, int order,       \
                                                       int count) {                                              \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, values), checkSize(order), checkCount(count),    \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride));                \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        const bool contig = srcElemStride == kE<T>;                                                              \
        if (!onCallingThread(valuesMeasure(order, count), 20000))                                                \
            return h9_ownOMP_qelmEigenValuesSym_ma_##tn(pSrc, srcObjStride, srcRowStride, srcElemStride, buffer, \
                                                        values, order, count);                                   \
        if (contig)                                                                                              \
            return h9_ownqelmEigenValuesSym_ma_##tn(pSrc, srcObjStride, srcRowStride, buffer, values, order, count); \
        return h9_ownqelmEigenValuesSym_ma_##tn##_S2(pSrc, srcObjStride, srcRowStride, srcElemStride, buffer,    \
                                                     values, order, count);                                      \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesSym_ma_##tn##_L(const T* const* ppSrc, int srcShift, int srcRowStride, \
                                                           int srcElemStride, T* buffer, T* values, int order,   \
                                                           int count) {                                          \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkCount(count),   \
                                     checkShift<T>(srcShift), checkStride<T>(srcRowStride, srcElemStride));     \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        const bool contig = srcElemStride == kE<T>;                                                              \
        if (!onCallingThread(valuesMeasure(order, count), contig ? limitL : 20000))                              \
            return h9_ownOMP_qelmEigenValuesSym_ma_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride,        \
                                                            buffer, values, order, count);                       \
        if (contig)                                                                                              \
            return h9_ownqelmEigenValuesSym_ma_##tn##_L(ppSrc, srcShift, srcRowStride, buffer, values, order,    \
                                                        count);                                                  \
        return h9_ownqelmEigenValuesSym_ma_##tn##_LS2(ppSrc, srcShift, srcRowStride, srcElemStride, buffer,      \
                                                      values, order, count);                                     \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesSym_ma_##tn##_P(const T* const* ppSrc, int srcShift, int srcObjStride, \
                                                           T* buffer, T* values, int order, int count) {         \
        if (QelResult s = firstError(checkNotNull(ppSrc, buffer, values), checkSize(order), checkCount(count),   \
                                     checkShift<T>(srcShift), checkStride<T>(srcObjStride));                    \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (!onCallingThread(valuesMeasure(order, count), 20000))                                                \
            return h9_ownOMP_qelmEigenValuesSym_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, values,       \
                                                            order, count);                                       \
        return h9_ownqelmEigenValuesSym_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, values, order, count); \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsSym_ma_##tn(                                                   \
        const T* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, T* buffer, T* vectors,             \
        int dstObjStride, int dstRowStride, int dstElemStride, T* values, int order, int count) {                \
        if (QelResult s = firstError(checkNotNull(pSrc, buffer, values, vectors), checkSize(order),              \
                                     checkCount(count),                                                         \
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride),                 \
                                     checkStride<T>(dstObjStride, dstRowStride, dstElemStride));                \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (!onCallingThread(vectorsMeasure(order, count), 1700))                                                \
            return h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn(pSrc, srcObjStride, srcRowStride, srcElemStride,  \
                                                               buffer, vectors, dstObjStride, dstRowStride,      \
                                                               dstElemStride, values, order, count);             \
        if (srcElemStride == kE<T> && dstElemStride == kE<T>)                                                    \
            return h9_ownqelmEigenValuesVectorsSym_ma_##tn(pSrc, srcObjStride, srcRowStride, buffer, vectors,    \
                                                           dstObjStride, dstRowStride, values, order, count);    \
        return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_S2(pSrc, srcObjStride, srcRowStride, srcElemStride,     \
                                                            buffer, vectors, dstObjStride, dstRowStride,         \
                                                            dstElemStride, values, order, count);                \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsSym_ma_##tn##_L(                                               \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, T* buffer, T* const* vectors,   \
        int dstShift, int dstRowStride, int dstElemStride, T* values, int order, int count) {                    \
        if (QelResult s = firstError(checkNotNull(ppSrc, vectors, buffer, values), checkSize(order),             \
                                     checkCount(count), checkShift<T>(srcShift, dstShift),                      \
                                     checkStride<T>(srcRowStride, srcElemStride),                               \
                                     checkStride<T>(dstRowStride, dstElemStride));                              \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (!onCallingThread(vectorsMeasure(order, count), 1700))                                                \
            return h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_L(ppSrc, srcShift, srcRowStride, srcElemStride, \
                                                                   buffer, vectors, dstShift, dstRowStride,      \
                                                                   dstElemStride, values, order, count);         \
        if (srcElemStride == kE<T> && dstElemStride == kE<T>)                                                    \
            return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_L(ppSrc, srcShift, srcRowStride, buffer, vectors,   \
                                                               dstShift, dstRowStride, values, order, count);    \
        return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_LS2(ppSrc, srcShift, srcRowStride, srcElemStride,       \
                                                             buffer, vectors, dstShift, dstRowStride,            \
                                                             dstElemStride, values, order, count);               \
    }                                                                                                           \
    extern "C" QelResult h9_qelmEigenValuesVectorsSym_ma_##tn##_P(const T* const* ppSrc, int srcShift,           \
                                                                  int srcObjStride, T* buffer,                   \
                                                                  T* const* vectors, int dstShift,               \
                                                                  int dstObjStride, T* values, int order,        \
                                                                  int count) {                                   \
        if (QelResult s = firstError(checkNotNull(ppSrc, vectors, buffer, values), checkSize(order),             \
                                     checkCount(count), checkShift<T>(srcShift, dstShift),                      \
                                     checkStride<T>(srcObjStride, dstObjStride));                               \
            s != qelOk)                                                                                          \
            return s;                                                                                            \
        if (!onCallingThread(vectorsMeasure(order, count), 1700))                                                \
            return h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer,        \
                                                                   vectors, dstShift, dstObjStride, values,      \
                                                                   order, count);                                \
        return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_P(ppSrc, srcShift, srcObjStride, buffer, vectors,       \
                                                           dstShift, dstObjStride, values, order, count);        \
    }

// Each line defines the full set of entries for one element type, and the types differ in a single
// limit. Take the _L values-only entry with order 4 and 1500 packed matrices, a measure of 30000:
// the float entry stays on the calling thread because 30000 is below 40000, while the double entry
// goes to the driver. With a float element stride of 8 the same call also goes to the driver, as
// the limit is then 20000. The suffix must match kernels and drivers declared under the same name.
QEL_SYM_ENTRIES(32f, float, 40000)
QEL_SYM_ENTRIES(64f, double, 20000)
