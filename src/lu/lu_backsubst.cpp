// Entry functions and parallel drivers of the LU solves (mv, mva, mava). Every
// kernel is lu::solveArray over the views of its form:
//   h9_ownqelmLUBackSubst_{mv,mva,mava}_*       element strides e
//   h9_ownqelmLUBackSubst_{mv,mva,mava}_*_S2    general strides
//   h9_ownqelmLUBackSubst_{mva,mava}_*_L/_LS2   object pointers
//   h9_ownqelmLUBackSubst_{mv,mva,mava}_*_P     element pointers
// and the drivers h9_ownOMP_qelmLUBackSubst_{mva,mava}_* are splitSolve.
// The mva and mava kernels with element strides e (strided and object
// pointers) solve 4 or 8 systems per register at orders 3 to 6 (solveLanes).
// After the argument checks every pivot entry the call reads is checked to
// name a row (0 .. order-1): qelErrBadSize, and nothing written, otherwise.
#include "checks.h"
#include "entries.h"
#include "lu/lu_solve.h"
#include "parallel.h"

namespace qel::lu {
namespace {

// Inclusive upper bound on the work measure for staying on the calling thread. At order 4 the
// shared-factor measure is 4 * (4 + 2 * count), so 210 vectors give 1696 and run serially, while
// 211 give 1704 and are split. With a factor per vector it is 24 * count, so the change comes
// between 70 systems (1680) and 71 (1704).
constexpr int kLimit = 1700;

// Common tail of the mva and mava solvers, reached only after their argument and pivot checks have
// passed. sys, b and x must describe the same count systems in the same order, because both routes
// pair them by index.
template <class T, class Sys, class BA, class XA>
QelResult splitSolve(std::int32_t measure, Sys sys, BA b, XA x, int order, int count) {
    // The measure is signed and can wrap. With a factor per vector, order 1000 and count 3000 make
    // 3,006,000,000, which wraps to -1,288,967,296 and so takes this branch. The measure picks the
    // route and nothing else: both branches call solveArray with the same views and order.
    if (measure <= kLimit) {
        solveArray<T>(sys, b, x, order, count);
        return qelOk;
    }
    // The lambda holds sys, b and x by reference to this frame, so the split has to finish before
    // this function returns.
    return parallelSplit(count, [&](int first, int n) {
        // All three views move on by the same first, which keeps every right-hand side with its
        // own factor and destination. A slice with first 8 and n 4 covers systems 8 to 11. Moving
        // only some of them would mix up systems.
        solveArray<T>(sys.slice(first), b.slice(first), x.slice(first), order, n);
    });
}

// Strides are in bytes, so the test is against sizeof(T): for float 4, 4, 4 passes and 4, 4, 8
// does not. All three element strides must match, since one result selects the view for the whole
// call. Row and object strides play no part.
template <class T>
constexpr bool unit(int a, int b, int c) {
    return a == int(sizeof(T)) && b == int(sizeof(T)) && c == int(sizeof(T));
}

// Both factors are widened before the multiplication, so where std::size_t has 64 bits, 50,000 by
// 50,000 gives 2,500,000,000 rather than overflowing int. A negative argument would turn into a
// huge count, so callers run checkSize, and checkCount where there is a count, beforehand.
std::size_t entries(int order, int count) { return static_cast<std::size_t>(order) * static_cast<std::size_t>(count); }

// ---- mv --------------------------------------------------------------------

template <class T>
QelResult solveMv(const T* src, int srcRowStride, int srcElemStride, const int* pivots, const T* src2,
                  int src2ElemStride, T* dst, int dstElemStride, int order) {
    // These checks look at the pivots pointer but not at the entries behind it. They have to pass
    // before the pivot scan, which reads through that pointer and uses order as both length and
    // bound.
    if (QelResult s = firstError(checkNotNull(src, src2, dst, pivots), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride));
        s != qelOk)
        return s;
    // One system has one run of order pivots. The scan comes before any view is solved, so a
    // rejected entry leaves dst untouched.
    if (QelResult s = checkPivots(pivots, entries(order, 1), order); s != qelOk) return s;
    // With a count of 1 there is no next vector to step to, so the object stride of both vector
    // views is 0.
    const VecArrS<const T> b{src2, 0, src2ElemStride};
    const VecArrS<T> x{dst, 0, dstElemStride};
    // The two factor views are different types, so the generic lambda is instantiated once for
    // each and decltype(f) carries the choice into solveArray. MatDense has no element stride,
    // which is why it may be used only when unit holds. The vector views keep their explicit
    // strides either way.
    eitherView(unit<T>(srcElemStride, src2ElemStride, dstElemStride), MatDense<const T>{src, srcRowStride},
               MatS<const T>{src, srcRowStride, srcElemStride},
               [&](auto f) { solveArray<T>(OneFactor<decltype(f)>{{f, pivots}}, b, x, order, 1); });
    // Errors come only from the checks above; no status is taken from the solve itself.
    return qelOk;
}

// Element-pointer form of the single solve. No element strides exist here, so there is no dense
// alternative to choose and one view type serves every call. Shifts are checked in place of
// strides.
template <class T>
QelResult solveMvP(const T* const* ppSrc, int srcShift, const int* pivots, const T* const* ppSrc2, int src2Shift,
                   T* const* ppDst, int dstShift, int order) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkSize(order),
                                 checkShift<T>(srcShift, src2Shift, dstShift));
        s != qelOk)
        return s;
    if (QelResult s = checkPivots(pivots, entries(order, 1), order); s != qelOk) return s;
    // MatP is given order where the strided factor views are given a row stride. The trailing 0 in
    // both vector views is the object stride, unused with a single system.
    solveArray<T>(OneFactor<MatP<const T>>{{{ppSrc, srcShift, order}, pivots}}, VecArrP<const T>{ppSrc2, src2Shift, 0},
                  VecArrP<T>{ppDst, dstShift, 0}, order, 1);
    return qelOk;
}

// ---- mva: one factor, vector arrays ------------------------------------------

std::int32_t measureMva(int order, int count) { return wrapMul(order, wrapAdd(order, wrapMul(2, count))); }

// Solves count right-hand sides against one factor. The vectors are independent of each other,
// which is what allows splitSolve to hand out ranges of them.
template <class T>
QelResult solveMva(const T* src, int srcRowStride, int srcElemStride, const int* pivots, const T* src2,
                   int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int order,
                   int count) {
    if (QelResult s = firstError(checkNotNull(src, src2, dst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride, src2ObjStride, src2ElemStride,
                                                dstObjStride, dstElemStride));
        s != qelOk)
        return s;
    // The pivot run is shared, so order entries are scanned whatever count is. Using count here
    // would read past the end of a run that holds only order entries.
    if (QelResult s = checkPivots(pivots, entries(order, 1), order); s != qelOk) return s;
    const VecArrS<const T> b{src2, src2ObjStride, src2ElemStride};
    const VecArrS<T> x{dst, dstObjStride, dstElemStride};
    // The measure is taken once for the whole call, before the view is chosen, so the dense and
    // general views split at the same sizes.
    const std::int32_t w = measureMva(order, count);
    // Both instantiations of the lambda return QelResult from splitSolve, so the status of a split
    // call passes straight through to the caller.
    return eitherView(unit<T>(srcElemStride, src2ElemStride, dstElemStride), MatDense<const T>{src, srcRowStride},
                      MatS<const T>{src, srcRowStride, srcElemStride}, [&](auto f) {
                          // SharedFactor pairs the one factor with its one pivot run. Slicing must
                          // leave both in place: only order pivots were checked, and advancing
                          // them by first would leave that range.
                          return splitSolve<T>(w, SharedFactor<decltype(f)>{f, pivots}, b, x, order, count);
                      });
}

// Object-pointer form: the vectors are reached through pointer lists with a byte shift, while the
// shared factor is still a plain strided matrix.
template <class T>
QelResult solveMvaL(const T* src, int srcRowStride, int srcElemStride, const int* pivots, const T* const* ppSrc2,
                    int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, int order,
                    int count) {
    // src has no shift of its own, so checkShift covers only the two vector lists, and checkStride
    // has no vector object strides to test because the pointer lists take their place.
    if (QelResult s = firstError(checkNotNull(src, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                                 checkShift<T>(src2Shift, dstShift));
        s != qelOk)
        return s;
    if (QelResult s = checkPivots(pivots, entries(order, 1), order); s != qelOk) return s;
    // The list supplies the start of each vector, so the view needs only the shift and the element
    // stride.
    const VecArrL<const T> b{ppSrc2, src2Shift, src2ElemStride};
    const VecArrL<T> x{ppDst, dstShift, dstElemStride};
    const std::int32_t w = measureMva(order, count);
    return eitherView(unit<T>(srcElemStride, src2ElemStride, dstElemStride), MatDense<const T>{src, srcRowStride},
                      MatS<const T>{src, srcRowStride, srcElemStride}, [&](auto f) {
                          return splitSolve<T>(w, SharedFactor<decltype(f)>{f, pivots}, b, x, order, count);
                      });
}

// Element-pointer form with a shared factor. The vectors have object strides but the factor has
// none, since the same matrix serves every vector.
template <class T>
QelResult solveMvaP(const T* const* ppSrc, int srcShift, const int* pivots, const T* const* ppSrc2, int src2Shift,
                    int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int order, int count) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(src2ObjStride, dstObjStride),
                                 checkShift<T>(srcShift, src2Shift, dstShift));
        s != qelOk)
        return s;
    if (QelResult s = checkPivots(pivots, entries(order, 1), order); s != qelOk) return s;
    // The factor view is fixed, so splitSolve is called directly, without eitherView. The views
    // are built in the call and passed by value.
    return splitSolve<T>(measureMva(order, count), SharedFactor<MatP<const T>>{{ppSrc, srcShift, order}, pivots},
                         VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride},
                         order, count);
}

// ---- mava: a factor and pivot run per vector ----------------------------------

std::int32_t measureMava(int order, int count) { return wrapMul(wrapMul(wrapAdd(order, 2), order), count); }

// Each vector has its own factor and its own pivot run, so the factor needs an object stride as
// well, and it is checked with the others.
template <class T>
QelResult solveMava(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, const int* pivots,
                    const T* src2, int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride,
                    int order, int count) {
    if (QelResult s = firstError(checkNotNull(src, src2, dst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcObjStride, srcRowStride, srcElemStride, src2ObjStride,
                                                src2ElemStride, dstObjStride, dstElemStride));
        s != qelOk)
        return s;
    // Every run is scanned here, order * count entries: order 4 with count 3 reads 12. Doing so
    // before splitSolve means a bad entry in the last system is found before the first system is
    // written.
    if (QelResult s = checkPivots(pivots, entries(order, count), order); s != qelOk) return s;
    const VecArrS<const T> b{src2, src2ObjStride, src2ElemStride};
    const VecArrS<T> x{dst, dstObjStride, dstElemStride};
    // The measure is (order + 2) * order * count, so here the factor's share of the work grows
    // with count too. Order 3 with count 100 gives 1500 and stays serial; count 120 gives 1800 and
    // is split.
    const std::int32_t w = measureMava(order, count);
    return eitherView(unit<T>(srcElemStride, src2ElemStride, dstElemStride),
                      MatArrDense<const T>{src, srcObjStride, srcRowStride},
                      MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride}, [&](auto f) {
                          // FactorArray takes order beside the pivots because the runs lie one
                          // after another: at order 4, system 3 starts at pivot entry 12. A slice
                          // therefore has to move the factor and the pivots together.
                          return splitSolve<T>(w, FactorArray<decltype(f)>{f, pivots, order}, b, x, order, count);
                      });
}

// Factors, right-hand sides and destinations each come through their own pointer list, but the
// pivots remain a single contiguous array of count runs.
template <class T>
QelResult solveMavaL(const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const int* pivots,
                     const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift,
                     int dstElemStride, int order, int count) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcRowStride, srcElemStride, src2ElemStride, dstElemStride),
                                 checkShift<T>(srcShift, src2Shift, dstShift));
        s != qelOk)
        return s;
    // The pivots are not behind a pointer list, so the scan length is order * count as in the
    // strided form.
    if (QelResult s = checkPivots(pivots, entries(order, count), order); s != qelOk) return s;
    const VecArrL<const T> b{ppSrc2, src2Shift, src2ElemStride};
    const VecArrL<T> x{ppDst, dstShift, dstElemStride};
    const std::int32_t w = measureMava(order, count);
    return eitherView(unit<T>(srcElemStride, src2ElemStride, dstElemStride),
                      MatArrLDense<const T>{ppSrc, srcShift, srcRowStride},
                      MatArrL<const T>{ppSrc, srcShift, srcRowStride, srcElemStride}, [&](auto f) {
                          return splitSolve<T>(w, FactorArray<decltype(f)>{f, pivots, order}, b, x, order, count);
                      });
}

// Element-pointer form with a factor per vector. Here the factor also has an object stride, which
// steps from one system's matrix to the next.
template <class T>
QelResult solveMavaP(const T* const* ppSrc, int srcShift, int srcObjStride, const int* pivots, const T* const* ppSrc2,
                     int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int order,
                     int count) {
    if (QelResult s = firstError(checkNotNull(ppSrc, ppSrc2, ppDst, pivots), checkCount(count), checkSize(order),
                                 checkStride<T>(srcObjStride, src2ObjStride, dstObjStride),
                                 checkShift<T>(srcShift, src2Shift, dstShift));
        s != qelOk)
        return s;
    if (QelResult s = checkPivots(pivots, entries(order, count), order); s != qelOk) return s;
    // order appears twice in FactorArray: inside the braces it belongs to the matrix view, outside
    // them it gives the length of each pivot run.
    return splitSolve<T>(measureMava(order, count),
                         FactorArray<MatArrP<const T>>{{ppSrc, srcShift, srcObjStride, order}, pivots, order},
                         VecArrP<const T>{ppSrc2, src2Shift, src2ObjStride}, VecArrP<T>{ppDst, dstShift, dstObjStride},
                         order, count);
}

}  // namespace
}  // namespace qel::lu

// Stamps the eight exported solves for one element type; tn becomes part of each name, as in
// h9_qelmLUBackSubst_mva_32f_L. With C linkage the names cannot be overloaded, so each form needs
// its own suffix. The bodies only forward, and many neighbouring parameters are plain ints, so a
// swapped pair of strides would still compile. Every line but the last must end in a backslash.
#define QEL_LUSOLVE_ENTRIES(T, tn)                                                                                   \
    extern "C" QelResult h9_qelmLUBackSubst_mv_##tn(const T* src, int srcRowStride, int srcElemStride,              \
                                                    const int* pivotIndex, const T* src2, int src2ElemStride,       \
                                                    T* dst, int dstElemStride, int order) {                          \
        return qel::lu::solveMv<T>(src, srcRowStride, srcElemStride, pivotIndex, src2, src2ElemStride, dst,          \
                                   dstElemStride, order);                                                            \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mv_##tn##_P(const T* const* ppSrc, int srcShift, const int* pivotIndex, \
                                                        const T* const* ppSrc2, int src2Shift, T* const* ppDst,     \
                                                        int dstShift, int order) {                                   \
        return qel::lu::solveMvP<T>(ppSrc, srcShift, pivotIndex, ppSrc2, src2Shift, ppDst, dstShift, order);         \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mva_##tn(const T* src, int srcRowStride, int srcElemStride,             \
                                                     const int* pivotIndex, const T* src2, int src2ObjStride,       \
                                                     int src2ElemStride, T* dst, int dstObjStride,                  \
                                                     int dstElemStride, int order, int count) {                     \
        return qel::lu::solveMva<T>(src, srcRowStride, srcElemStride, pivotIndex, src2, src2ObjStride,               \
                                    src2ElemStride, dst, dstObjStride, dstElemStride, order, count);                 \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mva_##tn##_L(const T* src, int srcRowStride, int srcElemStride,         \
                                                         const int* pivotIndex, const T* const* ppSrc2,             \
                                                         int src2Shift, int src2ElemStride, T* const* ppDst,        \
                                                         int dstShift, int dstElemStride, int order, int count) {   \
        return qel::lu::solveMvaL<T>(src, srcRowStride, srcElemStride, pivotIndex, ppSrc2, src2Shift,                \
                                     src2ElemStride, ppDst, dstShift, dstElemStride, order, count);                  \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mva_##tn##_P(const T* const* ppSrc, int srcShift,                       \
                                                         const int* pivotIndex, const T* const* ppSrc2,             \
                                                         int src2Shift, int src2ObjStride, T* const* ppDst,         \
                                                         int dstShift, int dstObjStride, int order, int count) {    \
        return qel::lu::solveMvaP<T>(ppSrc, srcShift, pivotIndex, ppSrc2, src2Shift, src2ObjStride, ppDst,           \
                                     dstShift, dstObjStride, order, count);                                          \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mava_##tn(const T* src, int srcObjStride, int srcRowStride,             \
                                                      int srcElemStride, const int* pivotIndex, const T* src2,      \
                                                      int src2ObjStride, int src2ElemStride, T* dst,                \
                                                      int dstObjStride, int dstElemStride, int order, int count) {  \
        return qel::lu::solveMava<T>(src, srcObjStride, srcRowStride, srcElemStride, pivotIndex, src2,               \
                                     src2ObjStride, src2ElemStride, dst, dstObjStride, dstElemStride, order, count); \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mava_##tn##_L(                                                           \
        const T* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const int* pivotIndex,             \
        const T* const* ppSrc2, int src2Shift, int src2ElemStride, T* const* ppDst, int dstShift, int dstElemStride, \
        int order, int count) {                                                                                      \
        return qel::lu::solveMavaL<T>(ppSrc, srcShift, srcRowStride, srcElemStride, pivotIndex, ppSrc2, src2Shift,   \
                                      src2ElemStride, ppDst, dstShift, dstElemStride, order, count);                 \
    }                                                                                                                \
    extern "C" QelResult h9_qelmLUBackSubst_mava_##tn##_P(                                                           \
        const T* const* ppSrc, int srcShift, int srcObjStride, const int* pivotIndex, const T* const* ppSrc2,        \
        int src2Shift, int src2ObjStride, T* const* ppDst, int dstShift, int dstObjStride, int order, int count) {   \
        return qel::lu::solveMavaP<T>(ppSrc, srcShift, srcObjStride, pivotIndex, ppSrc2, src2Shift, src2ObjStride,   \
                                      ppDst, dstShift, dstObjStride, order, count);                                  \
    }

// T and tn must agree, since the suffix is all that tells a C caller the element type. T also sets
// the dense-view test: element strides of 4 bytes for float and 8 for double.
QEL_LUSOLVE_ENTRIES(float, 32f)
QEL_LUSOLVE_ENTRIES(double, 64f)
