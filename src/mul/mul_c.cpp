// Entry functions of the products by a constant: checks in each group's
// order, the work measure, then the kernel on the calling thread or the
// parallel split. Where each named kernel lives (mul_c.h):
//
//   h9_ownqelmMul_{mc,mac}_<tn>[_L]   scaleRows over dense rows
//   h9_ownqelmMul_{tc,tac}_<tn>[_L]   scaleMatrices over a transposed dense
//                                     source (64f tac: the aligned order-5 row)
//   h9_ownqelmMul_{mc,tc}_<tn>_S2     named functions, scaleMatrices over
//                                     strided views; the per-matrix workers
//   h9_ownqelmMul_{mac,tac}_<tn>_S2, _P  scaleMatrices over array views
//   h9_ownqelmMul_{mac,tac}_<tn>_LS2  perMatrix through the _S2 above
//   h9_ownqelmMul_vc_<tn>             scaleVector
//   h9_ownqelmMul_<g>_<tn>[_L]        scaleRuns (g = vac, vaca, vca; dense
//                                     vac arrays as one run)
//   h9_ownqelmMul_<g>_<tn>_S2, _LS2, _P  scaleEach (vaca and vca _P read
//                                     the constant for every element)
//   h9_ownOMP_qelmMul_<g>_<tn>[_L|_P] runOrSplit over the same kernel,
//                                     chosen by the entry's contiguity test
#include "checks.h"
#include "entries.h"
#include "mul/mul_c.h"

#include <type_traits>

namespace qel::mulc {
namespace {

using mulv::shared;
using mulv::VecArrDenseL;
using mulv::VecArrDenseS;

// True when every stride passed equals the element size, so neighbours lie side by side: 4 for
// float, 8 for double. The entries pass the source and destination element strides together, and
// one that differs is enough to rule out the dense kernels.
template <class T, class... I>
constexpr bool unit(I... s) {
    // The size is cast to int so that both sides are signed. Compared as size_t, a negative stride
    // would first turn into a huge unsigned value.
    return ((s == static_cast<int>(sizeof(T))) && ...);
}
// Brings pointers and strides to one unsigned type, so that mult16 can take both in a single
// argument list.
template <class V>
std::uintptr_t address(V v) {
    // A negative stride wraps modulo a power of two that 16 divides, so the remainder stays
    // meaningful: -32 still counts as a multiple of 16, while -8 leaves 8.
    if constexpr (std::is_pointer_v<V>) return reinterpret_cast<std::uintptr_t>(v);
    else return static_cast<std::uintptr_t>(v);
}
// Every address and stride a multiple of 16.
template <class... V>
bool mult16(V... v) {
    // Five packed doubles make a row stride of 40, which fails here (40 % 16 = 8); rows padded to
    // 48 bytes pass.
    return ((address(v) % 16 == 0) && ...);
}

// Work measures, in wrapping 32-bit arithmetic, each product and sum formed
// in the order written.
std::int32_t measureMac(int w, int h, int count) { return wrapMul(wrapMul(2, w), wrapMul(h, count)); }
// Twice the elements written: len 8 and count 100 give 16 * 100 = 1600. The result is signed and
// may wrap, and the callers compare it with their limits as it comes.
std::int32_t measureVac(int len, int count) { return wrapMul(wrapAdd(len, len), count); }
// As for vac, plus one for each vector's own constant: len 8 and count 100 give 1600 + 100 = 1700.
std::int32_t measureVaca(int len, int count) { return wrapAdd(wrapMul(wrapMul(2, len), count), count); }
// The product is not doubled here; the one source vector and the constants are added once each:
// len 8 and count 100 give 800 + 8 + 100 = 908.
std::int32_t measureVca(int len, int count) { return wrapAdd(wrapAdd(wrapMul(len, count), len), count); }

// ---- one matrix or vector ---------------------------------------------------

template <class T, bool Transp>
auto source(const T* src, int rowStride, int elemStride) {
    // The two branches return different view types. The deduced return type works only because if
    // constexpr drops the branch not taken for this Transp.
    if constexpr (Transp) return transposed(MatS<const T>{src, rowStride, elemStride});
    else return MatS<const T>{src, rowStride, elemStride};
}

// The work behind the named _S2 functions. It checks nothing: one() calls it after its own checks,
// and the _L entries of the matrix arrays hand the same functions to perMatrix after theirs. A new
// caller has to validate pointers, sizes and strides first.
template <class T, bool Transp>
QelResult oneGeneral(const T* src, int srcRowStride, int srcElemStride, T val, T* dst, int dstRowStride,
                     int dstElemStride, int width, int height) {
    // A single matrix is treated as an array of one object, hence shared() on both views and the
    // count of 1. The last argument answers, per object, whether the aligned order-5 form applies;
    // here it never does.
    scaleMatrices(shared(source<T, Transp>(src, srcRowStride, srcElemStride)), val,
                  shared(MatS<T>{dst, dstRowStride, dstElemStride}), width, height, 1, never);
    return qelOk;
}

// The 64f transposing array kernels' aligned order 5 (bases, row and
// object strides multiples of 16) forms its last row as val * src.
template <class T, bool Transp>
constexpr bool kRevRow5 = Transp && sizeof(T) == 8;

// Entry body for one matrix. GeneralStride is the exported _S2 function itself, passed as a
// template argument, so the general-stride path runs through that named function instead of
// calling oneGeneral directly.
template <class T, bool Transp, auto GeneralStride>
QelResult one(const T* src, int srcRowStride, int srcElemStride, T val, T* dst, int dstRowStride, int dstElemStride,
              int width, int height) {
    // The order of the checks is part of the behaviour: a call with several bad arguments reports
    // the earliest one, so a null pointer wins over a bad size and a bad size over a bad stride.
    if (QelResult s = firstError(checkNotNull(src, dst), checkSize(width, height),
                                 checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride));
        s != qelOk)
        return s;
    // Both element strides must be unit for the dense kernels. Floats read at stride 4 but written
    // at stride 8 already take the general function.
    if (!unit<T>(srcElemStride, dstElemStride))
        return GeneralStride(src, srcRowStride, srcElemStride, val, dst, dstRowStride, dstElemStride, width, height);
    // A transposed source cannot use scaleRows: neighbours in an output row lie a whole source row
    // stride apart. Only the destination is given as dense rows, while the source keeps a strided
    // view whose element stride is the constant sizeof(T).
    if constexpr (Transp) {
        scaleMatrices(shared(source<T, true>(src, srcRowStride, sizeof(T))), val,
                      shared(MatDense<T>{dst, dstRowStride}), width, height, 1, never);
    } else {
        // Only the elements within a row have to be adjacent here. The row strides are passed on
        // as given, so gaps between rows are allowed on either side.
        scaleRows(shared(MatDense<const T>{src, srcRowStride}), val, shared(MatDense<T>{dst, dstRowStride}), width,
                  height, 1);
    }
    return qelOk;
}

// Form in which every matrix element has its own pointer and the shift is applied to each
// pointed-to address. There is no element stride to test, so there is no dense path.
template <class T, bool Transp>
QelResult onePointers(const T* const* src, int srcShift, T val, T* const* dst, int dstShift, int width, int height) {
    if (QelResult s = firstError(checkNotNull(src, dst), checkSize(width, height), checkShift<T>(srcShift, dstShift));
        s != qelOk)
        return s;
    // the source of tc is stored with `width` rows of `height` elements
    const MatP<const T> sp{src, srcShift, Transp ? height : width};
    // The destination view uses width in both branches, because width and height describe the
    // result. Only the source's stored row length changes: for a result 3 wide and 2 high, tc
    // reads a source of 3 rows of 2 elements.
    if constexpr (Transp)
        scaleMatrices(shared(transposed(sp)), val, shared(MatP<T>{dst, dstShift, width}), width, height, 1, never);
    else
        scaleMatrices(shared(sp), val, shared(MatP<T>{dst, dstShift, width}), width, height, 1, never);
    return qelOk;
}

// One vector by one constant, always on the calling thread: no work measure is taken, whatever the
// length.
template <class T>
QelResult vectorStrided(const T* src, int srcElemStride, T val, T* dst, int dstElemStride, int len) {
    if (QelResult s = firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride, dstElemStride));
        s != qelOk)
        return s;
    // Adjacent elements on both sides go to scaleVector as plain pointers. Any other stride uses
    // the array kernel with a count of 1, the constant wrapped as OneConst so that it fits the
    // same interface as an array of constants.
    if (unit<T>(srcElemStride, dstElemStride)) scaleVector(src, val, dst, len);
    else
        scaleEach<ConstRead::PerObject>(shared(VecS<const T>{src, srcElemStride}), OneConst<T>{val},
                                        shared(VecS<T>{dst, dstElemStride}), len, 1);
    return qelOk;
}

// As vectorStrided, but each element is reached through its own pointer. Adjacency cannot be known
// from the arguments, so this goes element by element without a dense branch.
template <class T>
QelResult vectorPointers(const T* const* src, int srcShift, T val, T* const* dst, int dstShift, int len) {
    if (QelResult s = firstError(checkNotNull(src, dst), checkSize(len), checkShift<T>(srcShift, dstShift)); s != qelOk)
        return s;
    scaleEach<ConstRead::PerObject>(shared(VecP<const T>{src, srcShift}), OneConst<T>{val},
                                    shared(VecP<T>{dst, dstShift}), len, 1);
    return qelOk;
}

// ---- matrix arrays (mac, tac) ----------------------------------------------

template <class T, bool Transp>
struct MatArr {
    // Turns the source for tac and passes it through for mac. It is applied to a slice already
    // cut, so slicing deals in whole stored matrices and the transposition only swaps rows and
    // columns inside each. The pointer parameters below are called src_ because a parameter named
    // src would hide this helper.
    template <class S>
    static auto src(const S& s) {
        if constexpr (Transp) return transposed(s);
        else return s;
    }

    // Matrices at a fixed object stride. The path narrows step by step: general element strides,
    // then a transposed dense source, then dense rows, and for an array without any gaps a single
    // run over all elements.
    static QelResult strided(const T* src_, int srcObjStride, int srcRowStride, int srcElemStride, T val, T* dst,
                             int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count) {
        // Null pointers come first, then count, size, source strides and destination strides; the
        // first failure is what the caller gets back, and nothing has been written by then.
        if (QelResult s = firstError(checkNotNull(src_, dst), checkCount(count), checkSize(width, height),
                                     checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                     checkStride<T>(dstObjStride, dstRowStride, dstElemStride));
            s != qelOk)
            return s;
        // The limit is inclusive. A 5 by 5 matrix measures 50, so 700 of them (35000) stay on the
        // calling thread and 701 (35050) may be split.
        const bool onCaller = measureMac(width, height, count) <= 35000;
        if (!unit<T>(srcElemStride, dstElemStride)) {
            const MatArrS<const T> s{src_, srcObjStride, srcRowStride, srcElemStride};
            const MatArrS<T> d{dst, dstObjStride, dstRowStride, dstElemStride};
            // The lambda handles n matrices starting with matrix f, and both views must be cut at
            // the same f to keep source and destination paired. It captures locals by reference,
            // so every slice has to be finished before runOrSplit returns.
            return runOrSplit(onCaller, count, [&](int f, int n) {
                scaleMatrices(src(s.slice(f)), val, d.slice(f), width, height, n, never);
            });
        }
        // From here on both element strides are sizeof(T), which is what allows a destination view
        // that carries no element stride.
        const MatArrDense<T> d{dst, dstObjStride, dstRowStride};
        if constexpr (Transp) {
            // One answer serves the whole array: when the base and the object stride are multiples
            // of 16, every matrix base is too. Only alignment is tested here, not the order of the
            // matrix. For float kRevRow5 is false and the addresses are not looked at.
            const bool a = kRevRow5<T, Transp> &&
                           mult16(src_, dst, srcObjStride, dstObjStride, srcRowStride, dstRowStride);
            return runOrSplit(onCaller, count, [&](int f, int n) {
                // The view is built at the slice's first matrix instead of being cut from a larger
                // one. The index is converted to Off before the multiplication, so the byte offset
                // is not formed in int. The predicate ignores its index because the alignment
                // answer is common to all matrices.
                scaleMatrices(transposed(MatArrS<const T>{byteOffset(src_, Off(f) * srcObjStride), srcObjStride,
                                                          srcRowStride, Off(sizeof(T))}),
                              val, d.slice(f), width, height, n, [&](int) { return a; });
            });
        } else {
            // Byte sizes of a row and a matrix without gaps: 3 by 3 floats give row = 12 and obj =
            // 36.
            const int row = width * static_cast<int>(sizeof(T)), obj = row * height;
            // All four strides have to match. A single padded row or a space between two matrices,
            // on either side, would put foreign bytes inside the run.
            if (srcRowStride == row && dstRowStride == row && srcObjStride == obj && dstObjStride == obj)
                return runOrSplit(onCaller, count, [&](int f, int n) {  // no gaps: one run per slice
                    // With obj = 36, a slice of 10 matrices from f = 20 starts 720 bytes in and
                    // covers 3 * 3 * 10 = 90 elements. Row and matrix borders no longer matter,
                    // since each element is scaled by the same constant.
                    scaleRun(byteOffset(src_, Off(f) * obj), val, byteOffset(dst, Off(f) * obj), width * height * n);
                });
            // Reached when the elements of a row are adjacent but some row or object stride
            // differs from the packed size, so the kernel has to step by the strides.
            const MatArrDense<const T> s{src_, srcObjStride, srcRowStride};
            return runOrSplit(onCaller, count,
                              [&](int f, int n) { scaleRows(s.slice(f), val, d.slice(f), width, height, n); });
        }
    }

    // Matrices found through a list of base pointers, each moved by the shift. PerObject is the
    // exported single-matrix _S2 function of the same type and direction, supplied by QEL_MAC.
    template <auto PerObject>
    static QelResult objects(const T* const* src_, int srcShift, int srcRowStride, int srcElemStride, T val,
                             T* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height,
                             int count) {
        // Unlike the strided form, the shifts are checked after all strides, so a bad stride is
        // reported ahead of a bad shift.
        if (QelResult s = firstError(checkNotNull(src_, dst), checkCount(count), checkSize(width, height),
                                     checkStride<T>(srcRowStride, srcElemStride),
                                     checkStride<T>(dstRowStride, dstElemStride), checkShift<T>(srcShift),
                                     checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // Measured once, since two limits apply below. With 5 by 5 matrices at 50 each, general
        // strides in float stay on the calling thread up to 300 matrices (15000), while double and
        // the dense paths stay there up to 700 (35000).
        const std::int32_t m = measureMac(width, height, count);
        if (!unit<T>(srcElemStride, dstElemStride)) {
            // 32f general strides go parallel sooner
            const bool onCaller = m <= (sizeof(T) == 4 ? 15000 : 35000);
            const MatArrL<const T> s{src_, srcShift, srcRowStride, srcElemStride};
            const MatArrL<T> d{dst, dstShift, dstRowStride, dstElemStride};
            // General strides work matrix by matrix through the named function, which repeats no
            // checks; those made above cover the whole array.
            return runOrSplit(onCaller, count, [&](int f, int n) {
                perMatrix<PerObject>(s.slice(f), val, d.slice(f), width, height, n);
            });
        }
        const bool onCaller = m <= 35000;
        const MatArrLDense<T> d{dst, dstShift, dstRowStride};
        if constexpr (Transp) {
            // The source keeps a full strided view because it is about to be transposed, but its
            // element stride is the constant sizeof(T) established by the test above.
            const MatArrL<const T> s{src_, srcShift, srcRowStride, Off(sizeof(T))};
            return runOrSplit(onCaller, count, [&](int f, int n) {
                // The slices get names because the alignment test below has to look at the same
                // matrices as the kernel. Its k counts from the start of the slice, so k = 0 in a
                // slice from f = 40 is matrix 40 of the array; indexing s or d with k would test
                // the wrong ones.
                const auto sl = s.slice(f);
                const auto dl = d.slice(f);
                scaleMatrices(transposed(sl), val, dl, width, height, n, [&](int k) {
                    // Asked anew for each matrix: the bases come from a pointer list, so one
                    // aligned base says nothing about the next. The row strides are common to all.
                    // Object strides do not exist in this form and so are not part of the test.
                    return kRevRow5<T, Transp> &&
                           mult16(sl.object(k).base, dl.object(k).row(0), srcRowStride, dstRowStride);
                });
            });
        } else {
            // There is no single-run shortcut as in the strided form, because consecutive matrices
            // lie wherever their pointers lead.
            const MatArrLDense<const T> s{src_, srcShift, srcRowStride};
            return runOrSplit(onCaller, count,
                              [&](int f, int n) { scaleRows(s.slice(f), val, d.slice(f), width, height, n); });
        }
    }

    // One pointer per element position, shared by all matrices; the object stride leads from one
    // matrix to the next under the same pointers. No element stride is given, so both directions
    // use the general kernel.
    static QelResult pointers(const T* const* src_, int srcShift, int srcObjStride, T val, T* const* dst,
                              int dstShift, int dstObjStride, int width, int height, int count) {
        if (QelResult s = firstError(checkNotNull(src_, dst), checkCount(count), checkSize(width, height),
                                     checkStride<T>(srcObjStride), checkStride<T>(dstObjStride),
                                     checkShift<T>(srcShift), checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // The last field is the length of a stored row. For tac the stored source has height
        // elements per row: a result 2 wide and 3 high is read from 2 rows of 3.
        const MatArrP<const T> s{src_, srcShift, srcObjStride, Transp ? height : width};
        const MatArrP<T> d{dst, dstShift, dstObjStride, width};
        // About half the limit of the dense paths: at 50 per 5 by 5 matrix, 340 matrices (17000)
        // still run on the calling thread.
        return runOrSplit(measureMac(width, height, count) <= 17000, count, [&](int f, int n) {
            scaleMatrices(src(s.slice(f)), val, d.slice(f), width, height, n, never);
        });
    }
};

// ---- vector arrays (vac, vaca, vca) ----------------------------------------

// The kernel on one slice: dense views take runs, others element by element.
template <ConstRead R, class S, class C, class D>
QelResult runVectors(bool onCaller, const S& s, const C& c, const D& d, int len, int count) {
    // Source, constants and destination are all cut at the same f, which keeps constant f + i with
    // vector f + i when every vector has its own.
    return runOrSplit(onCaller, count, [&](int f, int n) {
        // The choice is made at compile time by whether the source view's objects have a member p;
        // the object(0) call is never executed. Only the source is asked, so callers must pair a
        // dense source with a dense destination, as those below do. R matters only to scaleEach.
        if constexpr (requires { s.object(0).p; }) scaleRuns(s.slice(f), c.slice(f), d.slice(f), len, n);
        else scaleEach<R>(s.slice(f), c.slice(f), d.slice(f), len, n);
    });
}

// An array of vectors by one constant. Since the constant is common to all, this is the vector
// group that can treat a gapless array as one long run.
template <class T>
struct Vac {
    static QelResult strided(const T* src, int srcObjStride, int srcElemStride, T val, T* dst, int dstObjStride,
                             int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(srcObjStride, srcElemStride),
                                     checkStride<T>(dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // Two limits follow, the dense one twice as high. Vectors of 8 measure 16 each, so general
        // strides stay on the calling thread up to 1152 vectors (18432) and adjacent elements up
        // to 2304 (36864).
        const std::int32_t m = measureVac(len, count);
        if (!unit<T>(srcElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(m <= 18432, VecArrS<const T>{src, srcObjStride, srcElemStride},
                                                    OneConst<T>{val}, VecArrS<T>{dst, dstObjStride, dstElemStride},
                                                    len, count);
        // Bytes of one vector without padding. If both object strides equal it, each vector starts
        // where the previous one ends; 4 floats give 16.
        const int packed = len * static_cast<int>(sizeof(T));
        if (srcObjStride == packed && dstObjStride == packed)  // no gaps: one run per slice
            return runOrSplit(m <= 36864, count, [&](int f, int n) {
                // With packed = 16, a slice of 50 vectors from f = 100 starts at byte 1600 and is
                // one run of 200 elements.
                scaleRun(byteOffset(src, Off(f) * packed), val, byteOffset(dst, Off(f) * packed), len * n);
            });
        // Elements are adjacent but the vectors are spaced otherwise, so each vector becomes a run
        // of its own.
        return runVectors<ConstRead::PerObject>(m <= 36864, VecArrDenseS<const T>{src, srcObjStride},
                                                OneConst<T>{val}, VecArrDenseS<T>{dst, dstObjStride}, len, count);
    }
    // Vectors reached through a list of base pointers. Even adjacent elements are handled vector
    // by vector, as nothing ties the end of one to the start of the next.
    static QelResult objects(const T* const* src, int srcShift, int srcElemStride, T val, T* const* dst,
                             int dstShift, int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(srcElemStride), checkStride<T>(dstElemStride),
                                     checkShift<T>(srcShift, dstShift));
            s != qelOk)
            return s;
        // The same limit holds for both element-stride cases here, unlike the strided form, where
        // adjacent elements get the higher one.
        const bool onCaller = measureVac(len, count) <= 18432;
        if (unit<T>(srcElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(onCaller, VecArrDenseL<const T>{src, srcShift}, OneConst<T>{val},
                                                    VecArrDenseL<T>{dst, dstShift}, len, count);
        return runVectors<ConstRead::PerObject>(onCaller, VecArrL<const T>{src, srcShift, srcElemStride},
                                                OneConst<T>{val}, VecArrL<T>{dst, dstShift, dstElemStride}, len,
                                                count);
    }
    // One pointer per element position, with the object stride leading to the next vector.
    static QelResult pointers(const T* const* src, int srcShift, int srcObjStride, T val, T* const* dst,
                              int dstShift, int dstObjStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(srcObjStride), checkStride<T>(dstObjStride),
                                     checkShift<T>(srcShift, dstShift));
            s != qelOk)
            return s;
        // The lowest of the vac limits: with vectors of 8, up to 576 of them (9216) run on the
        // calling thread.
        return runVectors<ConstRead::PerObject>(measureVac(len, count) <= 9216,
                                                VecArrP<const T>{src, srcShift, srcObjStride}, OneConst<T>{val},
                                                VecArrP<T>{dst, dstShift, dstObjStride}, len, count);
    }
};

// An array of vectors, each scaled by its own constant. Even gapless vectors cannot be joined into
// one run, because the constant changes at every vector border.
template <class T>
struct Vaca {
    static QelResult strided(const T* src1, int src1ObjStride, int src1ElemStride, const T* src2, int src2ObjStride,
                             T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src1ObjStride, src1ElemStride), checkStride<T>(src2ObjStride),
                                     checkStride<T>(dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // Vectors of 8 measure 17 each with their constant: 2168 of them (36856) stay on the
        // calling thread, 2169 (36873) may be split. The limit does not depend on the element
        // strides.
        const bool onCaller = measureVaca(len, count) <= 36864;
        // src2ObjStride is the distance in bytes from one constant to the next. It plays no part
        // in the adjacency test below, so widely spaced constants do not prevent the dense runs.
        const ConstArrS<const T> c{src2, src2ObjStride};
        if (unit<T>(src1ElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(onCaller, VecArrDenseS<const T>{src1, src1ObjStride}, c,
                                                    VecArrDenseS<T>{dst, dstObjStride}, len, count);
        return runVectors<ConstRead::PerObject>(onCaller, VecArrS<const T>{src1, src1ObjStride, src1ElemStride}, c,
                                                VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count);
    }
    // Here the constants come through a pointer list as well, with a shift of their own, checked
    // between those of the vectors and the destination.
    static QelResult objects(const T* const* src1, int src1Shift, int src1ElemStride, const T* const* src2,
                             int src2Shift, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src1ElemStride), checkStride<T>(dstElemStride),
                                     checkShift<T>(src1Shift), checkShift<T>(src2Shift), checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // Half the limit of the strided form: with vectors of 8, 1084 of them (18428) still run on
        // the calling thread.
        const bool onCaller = measureVaca(len, count) <= 18432;
        const ConstArrL<const T> c{src2, src2Shift};
        if (unit<T>(src1ElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(onCaller, VecArrDenseL<const T>{src1, src1Shift}, c,
                                                    VecArrDenseL<T>{dst, dstShift}, len, count);
        return runVectors<ConstRead::PerObject>(onCaller, VecArrL<const T>{src1, src1Shift, src1ElemStride}, c,
                                                VecArrL<T>{dst, dstShift, dstElemStride}, len, count);
    }
    // Mixed addressing: the vector elements are found through per-element pointers, but the
    // constants sit at a plain base and stride, so src2 has a stride check and no shift check.
    static QelResult pointers(const T* const* src1, int src1Shift, int src1ObjStride, const T* src2,
                              int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src1ObjStride), checkStride<T>(src2ObjStride),
                                     checkStride<T>(dstObjStride), checkShift<T>(src1Shift), checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // The constant is read again for every element instead of once per vector. That shows when
        // a destination element shares storage with the constant: elements computed after that
        // write use the new value. Changing this to PerObject would change such results.
        return runVectors<ConstRead::PerElement>(measureVaca(len, count) <= 9216,
                                                 VecArrP<const T>{src1, src1Shift, src1ObjStride},
                                                 ConstArrS<const T>{src2, src2ObjStride},
                                                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count);
    }
};

// One vector scaled by an array of constants, each giving a result vector of its own; count is the
// number of constants and of results.
template <class T>
struct Vca {
    static QelResult strided(const T* src1, int src1ElemStride, const T* src2, int src2ObjStride, T* dst,
                             int dstObjStride, int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src1ElemStride), checkStride<T>(src2ObjStride),
                                     checkStride<T>(dstObjStride, dstElemStride));
            s != qelOk)
            return s;
        // With len 8 the measure is 9 * count + 8, so 4095 constants (36863) stay on the calling
        // thread and 4096 (36872) may be split.
        const bool onCaller = measureVca(len, count) <= 36864;
        const ConstArrS<const T> c{src2, src2ObjStride};
        // shared() lets the one source stand in for every object of the array, so that it can be
        // sliced along with the constants and destinations while each slice still reads the same
        // vector.
        if (unit<T>(src1ElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(onCaller, shared(VecDense<const T>{src1}), c,
                                                    VecArrDenseS<T>{dst, dstObjStride}, len, count);
        return runVectors<ConstRead::PerObject>(onCaller, shared(VecS<const T>{src1, src1ElemStride}), c,
                                                VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count);
    }
    // src1 is a plain pointer even in this form; only the constants and the destinations come
    // through lists, so only those two have shifts to check.
    static QelResult objects(const T* src1, int src1ElemStride, const T* const* src2, int src2Shift, T* const* dst,
                             int dstShift, int dstElemStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src1ElemStride), checkStride<T>(dstElemStride),
                                     checkShift<T>(src2Shift), checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // Half the strided limit: with len 8, 2047 constants (18431) are still handled on the
        // calling thread.
        const bool onCaller = measureVca(len, count) <= 18432;
        const ConstArrL<const T> c{src2, src2Shift};
        if (unit<T>(src1ElemStride, dstElemStride))
            return runVectors<ConstRead::PerObject>(onCaller, shared(VecDense<const T>{src1}), c,
                                                    VecArrDenseL<T>{dst, dstShift}, len, count);
        return runVectors<ConstRead::PerObject>(onCaller, shared(VecS<const T>{src1, src1ElemStride}), c,
                                                VecArrL<T>{dst, dstShift, dstElemStride}, len, count);
    }
    // src1 is a list of element pointers for a single vector, so it has a shift but no object
    // stride; the constants use a plain base and stride.
    static QelResult pointers(const T* const* src1, int src1Shift, const T* src2, int src2ObjStride, T* const* dst,
                              int dstShift, int dstObjStride, int len, int count) {
        if (QelResult s = firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                     checkStride<T>(src2ObjStride), checkStride<T>(dstObjStride),
                                     checkShift<T>(src1Shift), checkShift<T>(dstShift));
            s != qelOk)
            return s;
        // As in the vaca form with element pointers, the constant is read for each element, so a
        // destination written over it affects the elements that follow. With len 8, up to 1023
        // constants (9215) run on the calling thread.
        return runVectors<ConstRead::PerElement>(measureVca(len, count) <= 9216, shared(VecP<const T>{src1, src1Shift}),
                                                 ConstArrS<const T>{src2, src2ObjStride},
                                                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count);
    }
};

}  // namespace
}  // namespace qel::mulc

// ---- one matrix or vector ----------------------------------------------------

#define QEL_MC_ONE(g, tn, T, transp)                                                                            \
    extern "C" QelResult h9_ownqelmMul_##g##_##tn##_S2(const T* src, int srcRowStride, int srcElemStride, T val, \
                                                       T* dst, int dstRowStride, int dstElemStride, int width,   \
                                                       int height) {                                             \
        return qel::mulc::oneGeneral<T, transp>(src, srcRowStride, srcElemStride, val, dst, dstRowStride,       \
                                                dstElemStride, width, height);                                   \
    }                                                                                                            \
    extern "C" QelResult h9_qelmMul_##g##_##tn(const T* src, int srcRowStride, int srcElemStride, T val, T* dst, \
                                               int dstRowStride, int dstElemStride, int width, int height) {     \
        return qel::mulc::one<T, transp, h9_ownqelmMul_##g##_##tn##_S2>(src, srcRowStride, srcElemStride, val,   \
                                                                        dst, dstRowStride, dstElemStride, width, \
                                                                        height);                                 \
    }                                                                                                            \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(const T* const* src, int srcShift, T val, T* const* dst,      \
                                                   int dstShift, int width, int height) {                        \
        return qel::mulc::onePointers<T, transp>(src, srcShift, val, dst, dstShift, width, height);             \
    }

// Each use defines the _S2 worker ahead of the checked entry, which takes it as a template
// argument and so needs it declared. The QEL_MAC uses further down name the same workers, so these
// lines have to stay above them.
QEL_MC_ONE(mc, 32f, float, false)
QEL_MC_ONE(mc, 64f, double, false)
QEL_MC_ONE(tc, 32f, float, true)
QEL_MC_ONE(tc, 64f, double, true)

#define QEL_VC_ONE(tn, T)                                                                                    \
    extern "C" QelResult h9_qelmMul_vc_##tn(const T* src, int srcElemStride, T val, T* dst, int dstElemStride, \
                                            int len) {                                                       \
        return qel::mulc::vectorStrided<T>(src, srcElemStride, val, dst, dstElemStride, len);                \
    }                                                                                                        \
    extern "C" QelResult h9_qelmMul_vc_##tn##_P(const T* const* src, int srcShift, T val, T* const* dst,     \
                                                int dstShift, int len) {                                     \
        return qel::mulc::vectorPointers<T>(src, srcShift, val, dst, dstShift, len);                         \
    }
QEL_VC_ONE(32f, float)
QEL_VC_ONE(64f, double)

// ---- the array groups ----------------------------------------------------------

#define QEL_MAC(g, tn, T, transp, perObj)                                                                          \
    extern "C" QelResult h9_qelmMul_##g##_##tn(const T* src, int srcObjStride, int srcRowStride, int srcElemStride, \
                                               T val, T* dst, int dstObjStride, int dstRowStride,                  \
                                               int dstElemStride, int width, int height, int count) {              \
        return qel::mulc::MatArr<T, transp>::strided(src, srcObjStride, srcRowStride, srcElemStride, val, dst,     \
                                                     dstObjStride, dstRowStride, dstElemStride, width, height,     \
                                                     count);                                                       \
    }                                                                                                              \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_L(const T* const* src, int srcShift, int srcRowStride,            \
                                                   int srcElemStride, T val, T* const* dst, int dstShift,          \
                                                   int dstRowStride, int dstElemStride, int width, int height,     \
                                                   int count) {                                                    \
        return qel::mulc::MatArr<T, transp>::template objects<perObj>(src, srcShift, srcRowStride, srcElemStride,  \
                                                                      val, dst, dstShift, dstRowStride,            \
                                                                      dstElemStride, width, height, count);        \
    }                                                                                                              \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(const T* const* src, int srcShift, int srcObjStride, T val,     \
                                                   T* const* dst, int dstShift, int dstObjStride, int width,       \
                                                   int height, int count) {                                        \
        return qel::mulc::MatArr<T, transp>::pointers(src, srcShift, srcObjStride, val, dst, dstShift,             \
                                                      dstObjStride, width, height, count);                         \
    }

QEL_MAC(mac, 32f, float, false, h9_ownqelmMul_mc_32f_S2)
QEL_MAC(mac, 64f, double, false, h9_ownqelmMul_mc_64f_S2)
QEL_MAC(tac, 32f, float, true, h9_ownqelmMul_tc_32f_S2)
QEL_MAC(tac, 64f, double, true, h9_ownqelmMul_tc_64f_S2)

// X(group, struct) with the argument lists of mul_c's vector groups.
#define QEL_MC_VEC_SIG_S_vac(T) \
    const T *src, int srcObjStride, int srcElemStride, T val, T *dst, int dstObjStride, int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_S_vac src, srcObjStride, srcElemStride, val, dst, dstObjStride, dstElemStride, len, count
#define QEL_MC_VEC_SIG_L_vac(T) \
    const T *const *src, int srcShift, int srcElemStride, T val, T *const *dst, int dstShift, int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_L_vac src, srcShift, srcElemStride, val, dst, dstShift, dstElemStride, len, count
#define QEL_MC_VEC_SIG_P_vac(T) \
    const T *const *src, int srcShift, int srcObjStride, T val, T *const *dst, int dstShift, int dstObjStride, int len, int count
#define QEL_MC_VEC_ARGS_P_vac src, srcShift, srcObjStride, val, dst, dstShift, dstObjStride, len, count

#define QEL_MC_VEC_SIG_S_vaca(T)                                                                             \
    const T *src1, int src1ObjStride, int src1ElemStride, const T *src2, int src2ObjStride, T *dst,          \
        int dstObjStride, int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_S_vaca \
    src1, src1ObjStride, src1ElemStride, src2, src2ObjStride, dst, dstObjStride, dstElemStride, len, count
#define QEL_MC_VEC_SIG_L_vaca(T)                                                                             \
    const T *const *src1, int src1Shift, int src1ElemStride, const T *const *src2, int src2Shift,            \
        T *const *dst, int dstShift, int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_L_vaca src1, src1Shift, src1ElemStride, src2, src2Shift, dst, dstShift, dstElemStride, len, count
#define QEL_MC_VEC_SIG_P_vaca(T)                                                                             \
    const T *const *src1, int src1Shift, int src1ObjStride, const T *src2, int src2ObjStride, T *const *dst, \
        int dstShift, int dstObjStride, int len, int count
#define QEL_MC_VEC_ARGS_P_vaca \
    src1, src1Shift, src1ObjStride, src2, src2ObjStride, dst, dstShift, dstObjStride, len, count

#define QEL_MC_VEC_SIG_S_vca(T)                                                                              \
    const T *src1, int src1ElemStride, const T *src2, int src2ObjStride, T *dst, int dstObjStride,           \
        int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_S_vca src1, src1ElemStride, src2, src2ObjStride, dst, dstObjStride, dstElemStride, len, count
#define QEL_MC_VEC_SIG_L_vca(T)                                                                              \
    const T *src1, int src1ElemStride, const T *const *src2, int src2Shift, T *const *dst, int dstShift,     \
        int dstElemStride, int len, int count
#define QEL_MC_VEC_ARGS_L_vca src1, src1ElemStride, src2, src2Shift, dst, dstShift, dstElemStride, len, count
#define QEL_MC_VEC_SIG_P_vca(T)                                                                              \
    const T *const *src1, int src1Shift, const T *src2, int src2ObjStride, T *const *dst, int dstShift,      \
        int dstObjStride, int len, int count
#define QEL_MC_VEC_ARGS_P_vca src1, src1Shift, src2, src2ObjStride, dst, dstShift, dstObjStride, len, count

#define QEL_MC_VEC(g, Impl, tn, T)                                                                          \
    extern "C" QelResult h9_qelmMul_##g##_##tn(QEL_MC_VEC_SIG_S_##g(T)) {                                   \
        return qel::mulc::Impl<T>::strided(QEL_MC_VEC_ARGS_S_##g);                                          \
    }                                                                                                       \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_L(QEL_MC_VEC_SIG_L_##g(T)) {                               \
        return qel::mulc::Impl<T>::objects(QEL_MC_VEC_ARGS_L_##g);                                          \
    }                                                                                                       \
    extern "C" QelResult h9_qelmMul_##g##_##tn##_P(QEL_MC_VEC_SIG_P_##g(T)) {                               \
        return qel::mulc::Impl<T>::pointers(QEL_MC_VEC_ARGS_P_##g);                                         \
    }

QEL_MC_VEC(vac, Vac, 32f, float)
QEL_MC_VEC(vac, Vac, 64f, double)
QEL_MC_VEC(vaca, Vaca, 32f, float)
QEL_MC_VEC(vaca, Vaca, 64f, double)
QEL_MC_VEC(vca, Vca, 32f, float)
QEL_MC_VEC(vca, Vca, 64f, double)
