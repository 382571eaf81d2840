// Entry functions of the matrix-vector products: checks in each group's
// order, the work measure, then the kernel on the calling thread or the
// parallel split. Kernels are mulMatVec instantiations (mul_mv.h):
//
//   h9_ownqelmMul_<g>_<tn>        strided contiguous: dense views, the
//                                 group's own tree and loop (table below)
//   h9_ownqelmMul_<g>_<tn>_L      object-pointer contiguous: dense views,
//                                 its own tree, sums from +0
//   h9_ownqelmMul_<g>_<tn>_S2     strided views, left to right, running
//                                 sums stored (mv, tv: named functions)
//   h9_ownqelmMul_<g>_<tn>_LS2    perObject through h9_ownqelmMul_mv_<tn>_S2
//                                 (m groups) or h9_ownqelmMul_tv_<tn>_S2
//   h9_ownqelmMul_<g>_<tn>_P      element-pointer views, left to right,
//                                 sums kept in the destination
//   h9_ownOMP_qelmMul_<g>_<tn>[_L|_P]  runOrSplit over the same kernel,
//                                 chosen by the entry's contiguity test
#include "checks.h"
#include "entries.h"
#include "mul/mul_mv.h"

using qel::mulv::Loop;
using qel::mulv::Tree;

namespace qel::mulv {
namespace {

// Element strides are byte counts, so a view is contiguous exactly when each one equals the
// element size: 4 for float, 8 for double. Row and object strides are left out on purpose by the
// callers, since padding between rows or objects doesn't stop the elements of a row from being
// adjacent.
template <class T, class... I>
constexpr bool unit(I... s) {
    // The fold stops at the first stride that differs, so a single wide stride is enough to send
    // the whole call to the general kernel. The cast keeps the comparison between signed values,
    // where a negative stride stays negative and simply fails to match.
    return ((s == static_cast<int>(sizeof(T))) && ...);
}

// The vector runs along the stored rows (m groups) or down the columns (t).
template <bool Transp>
constexpr QelResult checkLen(int width, int height, int len) {
    // Only the source vector has its length passed in and tested. With width 3 and height 2, the
    // plain product needs a length of 3 and the transposed one a length of 2; the destination then
    // takes the other dimension, which the caller has to provide room for.
    return len == (Transp ? height : width) ? qelOk : qelErrSizeMismatch;
}

// Work measures, in wrapping 32-bit arithmetic, each product and sum formed
// in the order written.
template <bool Transp>
std::int32_t measureMav(int w, int h, int count) {  // (w*h + h)*count + w; t: (w*h + w)*count + h
    // For width 4, height 3 and count 10 this gives (12 + 3) * 10 + 4 = 154, and transposed (12 +
    // 4) * 10 + 3 = 163. The part multiplied by count is the matrix and the result vector of each
    // object; the part added once is the vector that all objects share.
    return wrapAdd(wrapMul(wrapAdd(wrapMul(w, h), Transp ? w : h), count), Transp ? h : w);
}
// Here the source vector also changes with the object, so both dimensions sit inside the product:
// width 4, height 3 and count 10 give (12 + 4 + 3) * 10 = 190. The formula is symmetric in width
// and height, so it needs no transposed variant.
std::int32_t measureMava(int w, int h, int count) { return wrapMul(wrapAdd(wrapAdd(wrapMul(w, h), w), h), count); }
// The single matrix enters once whatever the count, and only the two vectors scale with it: width
// 4, height 3 and count 10 give 12 + 10 * 7 = 82. Swapping width and height changes nothing, so
// plain and transposed groups share it.
std::int32_t measureMva(int w, int h, int count) {
    return wrapAdd(wrapMul(w, h), wrapMul(count, wrapAdd(w, h)));
}

// Largest measure that still runs on the calling thread, compared with <= by the callers; the
// second is half the first and the third a quarter. For 3 by 3 matrices times one vector the
// measure is 12 * count + 3, so the last count kept on the caller is 3071, 1535 or 767. A measure
// that wraps to a negative value is below all three and stays on the caller too.
constexpr std::int32_t kLimitContig = 36864, kLimitGeneral = 18432, kLimitElemPtr = 9216;

// Common path of the array kernels that work on whole ranges. The sum policy and the orientation
// are given explicitly, while the view types are deduced, so one body serves strided,
// object-pointer and element-pointer operands as long as each view has a slice method.
template <class T, Tree Tr, Loop Lp, bool Transp, class M, class X, class D>
QelResult run(bool onCaller, const M& m, const X& x, const D& d, int w, int h, int count) {
    // The lambda captures the views and sizes by reference, and they live in the caller's frame.
    // This relies on runOrSplit having finished every call of it before it returns.
    return runOrSplit(onCaller, count, [&](int first, int n) {
        // Slicing makes object first the new object 0, so the kernel can count from 0 to n - 1
        // without knowing its place in the array: first 8 and n 4 cover objects 8 to 11. A single
        // operand is wrapped as shared so that it can be sliced in the same way.
        mulMatVec<T, Tr, Lp, Transp>(m.slice(first), x.slice(first), d.slice(first), w, h, n);
    });
}

// Counterpart of run for object-pointer operands with wide strides: the work goes through a
// single-object kernel fixed at compile time instead of an array kernel. It takes len as well,
// because that kernel has the full argument list of a one-matrix product.
template <auto PerObject, class M, class X, class D>
QelResult runPerObject(bool onCaller, const M& m, const X& x, const D& d, int w, int h, int len, int count) {
    // As in run, the captured references must outlive all parts of the split, and each part
    // addresses its objects from 0 through sliced views.
    return runOrSplit(onCaller, count, [&](int first, int n) {
        perObject<PerObject>(m.slice(first), x.slice(first), d.slice(first), w, h, len, n);
    });
}

// Operand views by form. Contiguous views know elements are adjacent.
template <class T> MatArrDense<const T> denseMats(const T* p, int obj, int row) { return {p, obj, row}; }
// Given a table of pointers, the overload above would match as well, with T deduced as a pointer
// type; this one is more specialised and is therefore chosen. The second argument changes meaning
// with the overload: an object stride there, a shift here.
template <class T> MatArrLDense<const T> denseMats(const T* const* p, int shift, int row) { return {p, shift, row}; }
// Unlike the matrix helpers this one adds no const, so T carries it: a source pointer yields a
// view of const T and a destination pointer a writable view. That lets the same helper build both
// sides of a product.
template <class T> VecArrDenseS<T> denseVecs(T* p, int obj) { return {p, obj}; }
// Chosen over the strided overload for pointer tables by the same specialisation rule as for
// matrices, again with the constness of the elements taken from the argument.
template <class T> VecArrDenseL<T> denseVecs(T* const* p, int shift) { return {p, shift}; }
// The outer braces fill the Shared wrapper and the inner ones the view itself. The wrapper lets
// one matrix stand beside arrays of vectors in run.
template <class T> Shared<MatDense<const T>> denseMat(const T* p, int row) { return {{p, row}}; }
// Source vectors only, since the element type is made const. A single destination vector is
// therefore built directly with shared(VecDense<T>{dst}) in mulOne.
template <class T> Shared<VecDense<const T>> denseVec(const T* p) { return {{p}}; }

// ---- one matrix by one vector ------------------------------------------

template <class T, bool Transp, Tree ContigTree, auto GeneralStride>
QelResult mulOne(const T* src1, int src1RowStride, int src1ElemStride, int width, int height, const T* src2,
                 int src2ElemStride, int src2Len, T* dst, int dstElemStride) {
    // The order of the arguments is part of the behaviour: with several bad arguments the caller
    // gets the status of the earliest check, so a null pointer is reported ahead of a bad size,
    // and a length mismatch ahead of a bad stride. Nothing has been written to dst when an error
    // is returned.
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(src2Len, width, height),
                                 checkLen<Transp>(width, height, src2Len),
                                 checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride));
        s != qelOk)
        return s;
    // The general kernel is called through its named function, which is the same one the
    // object-pointer array groups use for each object. It takes src2Len only to keep that common
    // argument list.
    if (!unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
        return GeneralStride(src1, src1RowStride, src1ElemStride, width, height, src2, src2ElemStride, src2Len, dst,
                             dstElemStride);
    // All three element strides are known to be the element size here, so the dense views need
    // only the base pointers and the row stride. There is one object, so the kernel runs directly
    // with count 1 and no work measure is taken.
    mulMatVec<T, ContigTree, Loop::Zero, Transp>(denseMat(src1, src1RowStride), denseVec(src2),
                                                 shared(VecDense<T>{dst}), width, height, 1);
    return qelOk;
}

// Kernel body without any checks: mulOne and the array entry functions have validated the
// arguments before they get here. A new caller of the _S2 functions has to do the same.
template <class T, bool Transp>
QelResult mulOneGeneral(const T* src1, int src1RowStride, int src1ElemStride, int width, int height, const T* src2,
                        int src2ElemStride, int src2Len, T* dst, int dstElemStride) {
    (void)src2Len;
    // Left-to-right summation is fixed here rather than taken from the group's tree. For a type
    // whose contiguous tree differs, such as the 64f plain product with Pair, the same numbers can
    // therefore round differently once a stride is widened.
    mulMatVec<T, Tree::L2R, Loop::Stored, Transp>(shared(MatS<const T>{src1, src1RowStride, src1ElemStride}),
                                                  shared(VecS<const T>{src2, src2ElemStride}),
                                                  shared(VecS<T>{dst, dstElemStride}), width, height, 1);
    return qelOk;
}

// Each element is reached through its own pointer, so there are no element or row strides and no
// contiguity test, and one kernel covers all layouts. The shifts take the place of the strides in
// the checks.
template <class T, bool Transp>
QelResult mulOnePointers(const T* const* src1, int src1Shift, int width, int height, const T* const* src2,
                         int src2Shift, int src2Len, T* const* dst, int dstShift) {
    // Same order of errors as in mulOne, with the shift check in the last position.
    if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkSize(src2Len, width, height),
                                 checkLen<Transp>(width, height, src2Len), checkShift<T>(src1Shift, src2Shift, dstShift));
        s != qelOk)
        return s;
    // The matrix view is given the width because the pointer table comes with no row stride from
    // which to tell where a row starts. The running sums live in the destination elements, so a
    // destination that overlaps a source would change values still to be read.
    mulMatVec<T, Tree::L2R, Loop::InDest, Transp>(shared(MatP<const T>{src1, src1Shift, width}),
                                                  shared(VecP<const T>{src2, src2Shift}),
                                                  shared(VecP<T>{dst, dstShift}), width, height, 1);
    return qelOk;
}

// ---- a matrix array by one vector (mav, tav) ----------------------------

template <class T, bool Transp, Tree TreeS, Tree TreeL>
struct MatArrByVec {
    // The matrices advance by src1ObjStride and the results by dstObjStride, while src2 has no
    // object stride because every object uses the same vector. One call can take either of two
    // kernels, with different summation orders and different limits for leaving the calling
    // thread.
    static QelResult strided(const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width,
                             int height, const T* src2, int src2ElemStride, int src2Len, T* dst, int dstObjStride,
                             int dstElemStride, int count) {
        (void)src2Len;
        // The count is checked right after the pointers, so a bad count wins over a bad size. All
        // six strides are tested before the contiguity test below, which means both kernels
        // receive strides that passed.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride),
                                     checkStride<T>(src2ElemStride, dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // Computed once ahead of the branch, because both paths use the same measure and differ
        // only in the limit they compare it with.
        const std::int32_t m = measureMav<Transp>(width, height, count);
        // All three operands must be contiguous. For float, element strides 4, 4, 4 take this
        // path, while 4, 8, 4 send even the dense matrices to the general kernel. Object and row
        // strides are still handed on, so padded rows and spaced objects work here.
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeS, Loop::Zero, Transp>(m <= kLimitContig, denseMats(src1, src1ObjStride, src1RowStride),
                                                     denseVec(src2), denseVecs(dst, dstObjStride), width, height,
                                                     count);
        // The general kernel has half the limit: 2000 matrices of 3 by 3 measure 24003, which
        // stays on the calling thread when contiguous but exceeds 18432 here.
        return run<T, Tree::L2R, Loop::Stored, Transp>(
            m <= kLimitGeneral, MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
            shared(VecS<const T>{src2, src2ElemStride}), VecArrS<T>{dst, dstObjStride, dstElemStride}, width, height,
            count);
    }

    // PerObject is a template argument, so the single-object kernel is bound when the entry
    // function is instantiated. It must have the same element type and orientation as this struct;
    // it is used only when some element stride is wide.
    template <auto PerObject>
    static QelResult objects(const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width,
                             int height, const T* src2, int src2ElemStride, int src2Len, T* const* dst, int dstShift,
                             int dstElemStride, int count) {
        // Objects are found through pointer tables, so no object stride exists to be checked; the
        // shifts of the two tables are checked instead, after the strides. The shared vector is a
        // plain pointer and has no shift.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1RowStride, src1ElemStride),
                                     checkStride<T>(src2ElemStride, dstElemStride), checkShift<T>(src1Shift, dstShift));
            s != qelOk)
            return s;
        // One decision for both paths, with the general limit even when the data are contiguous.
        // An array of 2000 matrices of 3 by 3, measuring 24003, thus leaves the calling thread
        // here although the contiguous strided form would keep it.
        const bool onCaller = measureMav<Transp>(width, height, count) <= kLimitGeneral;
        // Uses TreeL, which need not equal the strided form's TreeS: for 64f transposed the two
        // are Pair and L2R. Identical data can therefore give results that differ in rounding
        // between the two forms.
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeL, Loop::Zero, Transp>(onCaller, denseMats(src1, src1Shift, src1RowStride),
                                                     denseVec(src2), denseVecs(dst, dstShift), width, height, count);
        // The shared vector is wrapped so that slicing works for it as for the arrays. src2Len
        // travels along only because the single-object kernel has it in its argument list.
        return runPerObject<PerObject>(onCaller, MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                                       shared(VecS<const T>{src2, src2ElemStride}),
                                       VecArrL<T>{dst, dstShift, dstElemStride}, width, height, src2Len, count);
    }

    // One table of element pointers serves all objects, and src1ObjStride and dstObjStride lead
    // from one object to the next. The vector has a table but no object stride, since it is the
    // same for every object.
    static QelResult pointers(const T* const* src1, int src1Shift, int src1ObjStride, int width, int height,
                              const T* const* src2, int src2Shift, int src2Len, T* const* dst, int dstShift,
                              int dstObjStride, int count) {
        // Only the two object strides are checked, as there are no row or element strides in this
        // form; each of the three pointer tables brings a shift.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1ObjStride, dstObjStride),
                                     checkShift<T>(src1Shift, src2Shift, dstShift));
            s != qelOk)
            return s;
        // There is just one kernel for this form, and it has the lowest limit: 3 by 3 matrices
        // stay on the calling thread up to a count of 767, where the measure is 9207, and 768
        // gives 9219.
        return run<T, Tree::L2R, Loop::InDest, Transp>(
            measureMav<Transp>(width, height, count) <= kLimitElemPtr, MatArrP<const T>{src1, src1Shift, src1ObjStride, width},
            shared(VecP<const T>{src2, src2Shift}), VecArrP<T>{dst, dstShift, dstObjStride}, width, height, count);
    }
};

// ---- a matrix array by a vector array (mava, tava) -----------------------

template <class T, bool Transp, Tree TreeS, Tree TreeL>
struct MatArrByVecArr {
    // Object k combines matrix k with vector k, so src2 has an object stride of its own. Apart
    // from that stride and the measure, the flow is the one of MatArrByVec::strided.
    static QelResult strided(const T* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width,
                             int height, const T* src2, int src2ObjStride, int src2ElemStride, int src2Len, T* dst,
                             int dstObjStride, int dstElemStride, int count) {
        // All seven strides go into a single check after the length test, so any bad stride is
        // reported behind a null pointer, a bad count or a bad size.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1ObjStride, src1RowStride, src1ElemStride, src2ObjStride,
                                                    src2ElemStride, dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // For 3 by 3 matrices the measure is 15 * count, so the last count kept on the calling
        // thread is 2457 on the contiguous path and 1228 on the general one.
        const std::int32_t m = measureMava(width, height, count);
        // src2ObjStride is not part of the test: vectors may lie any checked distance apart, as
        // long as the elements within each are adjacent.
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeS, Loop::Zero, Transp>(m <= kLimitContig, denseMats(src1, src1ObjStride, src1RowStride),
                                                     denseVecs(src2, src2ObjStride), denseVecs(dst, dstObjStride),
                                                     width, height, count);
        // Summation is left to right here whatever TreeS is, so widening one element stride can
        // change the rounding as well as the speed.
        return run<T, Tree::L2R, Loop::Stored, Transp>(
            m <= kLimitGeneral, MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride},
            VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}, width,
            height, count);
    }

    // Matrices, vectors and results each come from their own pointer table, and object k uses
    // entry k of all three. PerObject has to fit the struct's element type and orientation, as in
    // the single-vector family.
    template <auto PerObject>
    static QelResult objects(const T* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width,
                             int height, const T* const* src2, int src2Shift, int src2ElemStride, int src2Len,
                             T* const* dst, int dstShift, int dstElemStride, int count) {
        // The four strides within an object are checked together, then the three shifts, one for
        // each table.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride),
                                     checkShift<T>(src1Shift, src2Shift, dstShift));
            s != qelOk)
            return s;
        // The general limit holds for both branches below: 1500 objects of 3 by 3 measure 22500
        // and exceed it, though the contiguous strided form would still run them on the calling
        // thread.
        const bool onCaller = measureMava(width, height, count) <= kLimitGeneral;
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeL, Loop::Zero, Transp>(onCaller, denseMats(src1, src1Shift, src1RowStride),
                                                     denseVecs(src2, src2Shift), denseVecs(dst, dstShift), width,
                                                     height, count);
        // All three views are real arrays here, so a slice moves matrix, vector and result
        // together and keeps entry k of each paired within a split.
        return runPerObject<PerObject>(onCaller, MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                                       VecArrL<const T>{src2, src2Shift, src2ElemStride},
                                       VecArrL<T>{dst, dstShift, dstElemStride}, width, height, src2Len, count);
    }

    // Three element-pointer tables, each reused for all objects with its own object stride, so the
    // vector moves on with the matrix here.
    static QelResult pointers(const T* const* src1, int src1Shift, int src1ObjStride, int width, int height,
                              const T* const* src2, int src2Shift, int src2ObjStride, int src2Len, T* const* dst,
                              int dstShift, int dstObjStride, int count) {
        // Every operand has one object stride and one shift, and these are the only layout values
        // to check.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                                     checkShift<T>(src1Shift, src2Shift, dstShift));
            s != qelOk)
            return s;
        // The width completes the matrix view as in the single-matrix case, because rows can't be
        // located from the table alone. Counts up to 614 stay on the calling thread for 3 by 3
        // matrices, at 15 per object.
        return run<T, Tree::L2R, Loop::InDest, Transp>(
            measureMava(width, height, count) <= kLimitElemPtr, MatArrP<const T>{src1, src1Shift, src1ObjStride, width},
            VecArrP<const T>{src2, src2Shift, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride}, width, height,
            count);
    }
};

// ---- one matrix by a vector array (mva, tva) -----------------------------

template <class T, bool Transp, Tree TreeS, Loop LoopS, Tree TreeL>
struct MatByVecArr {
    // The matrix has no object stride because it is applied to every vector in turn. This is the
    // one family whose contiguous strided kernel also takes its loop from a template argument,
    // LoopS, instead of a fixed Loop::Zero.
    static QelResult strided(const T* src1, int src1RowStride, int src1ElemStride, int width, int height,
                             const T* src2, int src2ObjStride, int src2ElemStride, int src2Len, T* dst,
                             int dstObjStride, int dstElemStride, int count) {
        // Six strides are checked together: two for the single matrix, then object and element
        // strides of the vectors and of the results.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1RowStride, src1ElemStride, src2ObjStride, src2ElemStride,
                                                    dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // The matrix counts once, so the measure grows slowly: 100 vectors with a 4 by 4 matrix
        // give 16 + 100 * 8 = 816, where an array of matrices would give 2400. Calls of this
        // family therefore stay on the calling thread up to higher counts.
        const std::int32_t m = measureMva(width, height, count);
        // LoopS matters for 32f plain products, which pass Loop::Blocked32; the other three
        // instantiations pass Loop::Zero.
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeS, LoopS, Transp>(m <= kLimitContig, denseMat(src1, src1RowStride),
                                                denseVecs(src2, src2ObjStride), denseVecs(dst, dstObjStride), width,
                                                height, count);
        // Neither TreeS nor LoopS has any effect from here on: the general kernel sums left to
        // right with stored running sums for every type and orientation.
        return run<T, Tree::L2R, Loop::Stored, Transp>(
            m <= kLimitGeneral, shared(MatS<const T>{src1, src1RowStride, src1ElemStride}),
            VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride}, width,
            height, count);
    }

    // Only the vectors and the results come from pointer tables; the matrix is a plain strided
    // one. That is why src1 has no shift in this form.
    template <auto PerObject>
    static QelResult objects(const T* src1, int src1RowStride, int src1ElemStride, int width, int height,
                             const T* const* src2, int src2Shift, int src2ElemStride, int src2Len, T* const* dst,
                             int dstShift, int dstElemStride, int count) {
        // The shift check names just the two tables, and the matrix is covered by its row and
        // element strides.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len),
                                     checkStride<T>(src1RowStride, src1ElemStride, src2ElemStride, dstElemStride),
                                     checkShift<T>(src2Shift, dstShift));
            s != qelOk)
            return s;
        // With a 3 by 3 matrix the measure is 9 + 6 * count, so 3070 vectors are the most that
        // stay on the calling thread, for contiguous and wide strides alike.
        const bool onCaller = measureMva(width, height, count) <= kLimitGeneral;
        // The loop is Loop::Zero here even where the strided form has another LoopS. For 32f plain
        // products both the tree and the loop differ between the two forms, so their results need
        // not agree to the last bit.
        if (unit<T>(src1ElemStride, src2ElemStride, dstElemStride))
            return run<T, TreeL, Loop::Zero, Transp>(onCaller, denseMat(src1, src1RowStride),
                                                     denseVecs(src2, src2Shift), denseVecs(dst, dstShift), width,
                                                     height, count);
        // The shared wrapper hands the same matrix to the single-object kernel for every vector,
        // whichever part of the split it belongs to.
        return runPerObject<PerObject>(onCaller, shared(MatS<const T>{src1, src1RowStride, src1ElemStride}),
                                       VecArrL<const T>{src2, src2Shift, src2ElemStride},
                                       VecArrL<T>{dst, dstShift, dstElemStride}, width, height, src2Len, count);
    }

    // The matrix table has a shift but no object stride, and only the vector and result tables are
    // stepped from object to object.
    static QelResult pointers(const T* const* src1, int src1Shift, int width, int height, const T* const* src2,
                              int src2Shift, int src2ObjStride, int src2Len, T* const* dst, int dstShift,
                              int dstObjStride, int count) {
        // Strides are checked for the two operands that are arrays, shifts for all three tables.
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(src2Len, width, height),
                                     checkLen<Transp>(width, height, src2Len), checkStride<T>(src2ObjStride, dstObjStride),
                                     checkShift<T>(src1Shift, src2Shift, dstShift));
            s != qelOk)
            return s;
        // The matrix is a shared single view, and its width again stands in for the row stride
        // that this form lacks. With a 3 by 3 matrix, 1534 vectors measure 9213 and stay on the
        // calling thread; one more gives 9219.
        return run<T, Tree::L2R, Loop::InDest, Transp>(
            measureMva(width, height, count) <= kLimitElemPtr, shared(MatP<const T>{src1, src1Shift, width}),
            VecArrP<const T>{src2, src2Shift, src2ObjStride}, VecArrP<T>{dst, dstShift, dstObjStride}, width, height,
            count);
    }
};

}  // namespace
}  // namespace qel::mulv

// ---- one matrix by one vector: the general-stride kernels are named, the
// per-object workers of the array groups' object-pointer kernels ----------

#define QEL_MV_ONE(g, tn, T, transp, contigTree)                                                                 \
    extern "C" QelResult h9_ownqelmMul_##g##_##tn##_S2(const T* src1, int src1RowStride, int src1ElemStride,   \
                                                       int width, int height, const T* src2, int src2ElemStride, \
                                                       int src2Len, T* dst, int dstElemStride) {                \
        return qel::mulv::mulOneGeneral<T, transp>(src1, src1RowStride, src1ElemStride, width, height, src2,      \
                                                   src2ElemStride, src2Len, dst, dstElemStride);                 \
    }                                                                                                            \
    extern "C" QelResult h9_qelmMul_##g##_##tn(const T* src1, int src1RowStride, int src1ElemStride, int width,  \
                                               int height, const T* src2, int src2ElemStride, int src2Len, T* dst, \
                                               int dstElemStride) {                                              \
        return qel::mulv::mulOne<T, transp, Tree::contigTree, h9_ownqelmMul_##g##_##tn##_S2>(                    \
            src1, src1RowStride, src1ElemStride, width, height, src2, src2ElemStride, src2Len, dst, dstElemStride); \
    }                                                                                                            \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(const T* const* src1, int src1Shift, int width, int height,   \
                                                   const T* const* src2, int src2Shift, int src2Len,            \
                                                   T* const* dst, int dstShift) {                                \
        return qel::mulv::mulOnePointers<T, transp>(src1, src1Shift, width, height, src2, src2Shift, src2Len,   \
                                                    dst, dstShift);                                              \
    }

// group, type, element type, transposed, tree of h9_ownqelmMul_<g>_<tn>
QEL_MV_ONE(mv, 32f, float, false, L2R)
QEL_MV_ONE(mv, 64f, double, false, Pair)
QEL_MV_ONE(tv, 32f, float, true, L2R)
QEL_MV_ONE(tv, 64f, double, true, L2R)

// ---- the array groups ------------------------------------------------------

// The three entry functions of one array group and type. Impl is the
// family's struct; PerObj the single-object general-stride kernel.
#define QEL_MV_ARRAY(fam, g, tn, T, Impl, PerObj)                                                         \
    extern "C" QelResult h9_qelmMul_##g##_##tn(QEL_MV_SIG_S_##fam(T)) { return Impl::strided(QEL_MV_ARGS_S_##fam); } \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_L(QEL_MV_SIG_L_##fam(T)) {                              \
        return Impl::template objects<PerObj>(QEL_MV_ARGS_L_##fam);                                         \
    }                                                                                                       \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(QEL_MV_SIG_P_##fam(T)) { return Impl::pointers(QEL_MV_ARGS_P_##fam); }

// mav, tav
#define QEL_MV_SIG_S_mav(T)                                                                                  \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height,          \
        const T *src2, int src2ElemStride, int src2Len, T *dst, int dstObjStride, int dstElemStride, int count
#define QEL_MV_ARGS_S_mav                                                                                    \
    src1, src1ObjStride, src1RowStride, src1ElemStride, width, height, src2, src2ElemStride, src2Len, dst,  \
        dstObjStride, dstElemStride, count
#define QEL_MV_SIG_L_mav(T)                                                                                  \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height,       \
        const T *src2, int src2ElemStride, int src2Len, T *const *dst, int dstShift, int dstElemStride, int count
#define QEL_MV_ARGS_L_mav                                                                                    \
    src1, src1Shift, src1RowStride, src1ElemStride, width, height, src2, src2ElemStride, src2Len, dst,      \
        dstShift, dstElemStride, count
#define QEL_MV_SIG_P_mav(T)                                                                                  \
    const T *const *src1, int src1Shift, int src1ObjStride, int width, int height, const T *const *src2,     \
        int src2Shift, int src2Len, T *const *dst, int dstShift, int dstObjStride, int count
#define QEL_MV_ARGS_P_mav                                                                                    \
    src1, src1Shift, src1ObjStride, width, height, src2, src2Shift, src2Len, dst, dstShift, dstObjStride, count

// mava, tava
#define QEL_MV_SIG_S_mava(T)                                                                                 \
    const T *src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height,          \
        const T *src2, int src2ObjStride, int src2ElemStride, int src2Len, T *dst, int dstObjStride,         \
        int dstElemStride, int count
#define QEL_MV_ARGS_S_mava                                                                                   \
    src1, src1ObjStride, src1RowStride, src1ElemStride, width, height, src2, src2ObjStride, src2ElemStride, \
        src2Len, dst, dstObjStride, dstElemStride, count
#define QEL_MV_SIG_L_mava(T)                                                                                 \
    const T *const *src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height,       \
        const T *const *src2, int src2Shift, int src2ElemStride, int src2Len, T *const *dst, int dstShift,   \
        int dstElemStride, int count
#define QEL_MV_ARGS_L_mava                                                                                   \
    src1, src1Shift, src1RowStride, src1ElemStride, width, height, src2, src2Shift, src2ElemStride, src2Len, \
        dst, dstShift, dstElemStride, count
#define QEL_MV_SIG_P_mava(T)                                                                                 \
    const T *const *src1, int src1Shift, int src1ObjStride, int width, int height, const T *const *src2,     \
        int src2Shift, int src2ObjStride, int src2Len, T *const *dst, int dstShift, int dstObjStride, int count
#define QEL_MV_ARGS_P_mava                                                                                   \
    src1, src1Shift, src1ObjStride, width, height, src2, src2Shift, src2ObjStride, src2Len, dst, dstShift,  \
        dstObjStride, count

// mva, tva
#define QEL_MV_SIG_S_mva(T)                                                                                  \
    const T *src1, int src1RowStride, int src1ElemStride, int width, int height, const T *src2,              \
        int src2ObjStride, int src2ElemStride, int src2Len, T *dst, int dstObjStride, int dstElemStride, int count
#define QEL_MV_ARGS_S_mva                                                                                    \
    src1, src1RowStride, src1ElemStride, width, height, src2, src2ObjStride, src2ElemStride, src2Len, dst,  \
        dstObjStride, dstElemStride, count
#define QEL_MV_SIG_L_mva(T)                                                                                  \
    const T *src1, int src1RowStride, int src1ElemStride, int width, int height, const T *const *src2,       \
        int src2Shift, int src2ElemStride, int src2Len, T *const *dst, int dstShift, int dstElemStride, int count
#define QEL_MV_ARGS_L_mva                                                                                    \
    src1, src1RowStride, src1ElemStride, width, height, src2, src2Shift, src2ElemStride, src2Len, dst,      \
        dstShift, dstElemStride, count
#define QEL_MV_SIG_P_mva(T)                                                                                  \
    const T *const *src1, int src1Shift, int width, int height, const T *const *src2, int src2Shift,         \
        int src2ObjStride, int src2Len, T *const *dst, int dstShift, int dstObjStride, int count
#define QEL_MV_ARGS_P_mva                                                                                    \
    src1, src1Shift, width, height, src2, src2Shift, src2ObjStride, src2Len, dst, dstShift, dstObjStride, count

namespace qel::mulv {
// The sum policies of the contiguous kernels, one line per group and type:
// the strided kernel's tree (and, for mva/tva, its general loop), then the
// object-pointer kernel's tree. Every general-stride and element-pointer
// kernel sums left to right.
template <class T, bool Tp, Tree S, Tree L>
using Mav = MatArrByVec<T, Tp, S, L>;
// Tree S applies to the strided entry and L to the object-pointer entry, and both matter only
// while all element strides are the element size. Changing one changes how results round in that
// form alone.
template <class T, bool Tp, Tree S, Tree L>
using Mava = MatArrByVecArr<T, Tp, S, L>;
// LS sits between the two trees and belongs to the strided entry, like S. It has no counterpart
// for the object-pointer entry, which stays with Loop::Zero.
template <class T, bool Tp, Tree S, Loop LS, Tree L>
using Mva = MatByVecArr<T, Tp, S, LS, L>;
}  // namespace qel::mulv

using MavM32 = qel::mulv::Mav<float, false, Tree::Odd32, Tree::Odd32>;
using MavM64 = qel::mulv::Mav<double, false, Tree::Pair, Tree::Pair>;
using MavT32 = qel::mulv::Mav<float, true, Tree::Rows32, Tree::Rows32>;
using MavT64 = qel::mulv::Mav<double, true, Tree::L2R, Tree::Pair>;
using MavaM32 = qel::mulv::Mava<float, false, Tree::Odd32, Tree::Odd32>;
using MavaM64 = qel::mulv::Mava<double, false, Tree::Pair, Tree::Pair>;
using MavaT32 = qel::mulv::Mava<float, true, Tree::Rows32, Tree::Rows32>;
using MavaT64 = qel::mulv::Mava<double, true, Tree::L2R, Tree::None>;
using MvaM32 = qel::mulv::Mva<float, false, Tree::Odd32, Loop::Blocked32, Tree::None>;
using MvaM64 = qel::mulv::Mva<double, false, Tree::Pair, Loop::Zero, Tree::Pair>;
using MvaT32 = qel::mulv::Mva<float, true, Tree::Rows32, Loop::Zero, Tree::None>;
using MvaT64 = qel::mulv::Mva<double, true, Tree::L2R, Loop::Zero, Tree::None>;

// The first argument picks the signature macros and the second the function name, so tav borrows
// the argument list of mav. The structs are passed through aliases because the commas of a
// template argument list would split the macro arguments. The last argument must be an mv kernel
// for the m groups and a tv kernel for the t groups: both have the same signature, so a mix-up
// would compile and form the wrong product for wide strides.
QEL_MV_ARRAY(mav, mav, 32f, float, MavM32, h9_ownqelmMul_mv_32f_S2)
QEL_MV_ARRAY(mav, mav, 64f, double, MavM64, h9_ownqelmMul_mv_64f_S2)
QEL_MV_ARRAY(mav, tav, 32f, float, MavT32, h9_ownqelmMul_tv_32f_S2)
QEL_MV_ARRAY(mav, tav, 64f, double, MavT64, h9_ownqelmMul_tv_64f_S2)
QEL_MV_ARRAY(mava, mava, 32f, float, MavaM32, h9_ownqelmMul_mv_32f_S2)
QEL_MV_ARRAY(mava, mava, 64f, double, MavaM64, h9_ownqelmMul_mv_64f_S2)
QEL_MV_ARRAY(mava, tava, 32f, float, MavaT32, h9_ownqelmMul_tv_32f_S2)
QEL_MV_ARRAY(mava, tava, 64f, double, MavaT64, h9_ownqelmMul_tv_64f_S2)
QEL_MV_ARRAY(mva, mva, 32f, float, MvaM32, h9_ownqelmMul_mv_32f_S2)
QEL_MV_ARRAY(mva, mva, 64f, double, MvaM64, h9_ownqelmMul_mv_64f_S2)
QEL_MV_ARRAY(mva, tva, 32f, float, MvaT32, h9_ownqelmMul_tv_32f_S2)
QEL_MV_ARRAY(mva, tva, 64f, double, MvaT64, h9_ownqelmMul_tv_64f_S2)
