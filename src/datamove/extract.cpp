// Extraction of vectors, matrices and arrays of either, in any form, into one
// dense row-major buffer; t and ta gather the transpose of the stored matrix.
// A vector is handled as a one-row matrix and a single object as a
// one-object array, so one gather serves every group. On the call layer; an
// extraction never splits.
#include "checks.h"
#include "entries.h"
#include "forms.h"
#include "layer.h"
#include "transpose.h"

namespace qel {
namespace {

// dst[k*width*height + r*width + c] = value (r, c) of object k, in increasing
// destination order. `v` is the source view (transposed for t and ta).
template <class T, class V>
void gather(const V& v, T* dst, int width, int height, int count) {
    const Off objElems = wrapMul(width, height);
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) moveWord(dst + k * objElems + r * width + c, &v.at(k, r, c));
}

// Element-pointer arrays as stored: each entry of the pointer array in turn,
// that element of every object.
template <class T>
void gatherByEntry(const MatArrP<const T>& v, T* dst, int width, int height, int count) {
    const int objElems = wrapMul(width, height);
    for (int e = 0; e < objElems; ++e)
        for (int k = 0; k < count; ++k)
            moveWord(dst + static_cast<Off>(k) * objElems + e, &v.at(k, e / width, e % width));
}

// The source's view (transposed for t and ta), the buffer and the sizes.
// ByEntry: element-pointer arrays as stored, gathered entry by entry.
template <bool ByEntry, class V, class T>
struct ExtractCall {
    V v;
    T* dst;
    int width, height, count;
};
template <bool ByEntry, class V, class T>
ExtractCall<ByEntry, V, T> extractCall(V v, T* dst, int width, int height, int count) {
    return {v, dst, width, height, count};
}

template <class T>
struct Extracts {
    using Elem = T;
    template <bool ByEntry, class V>
    static QelResult run(const ExtractCall<ByEntry, V, T>& c) {
        if constexpr (ByEntry)
            gatherByEntry(c.v, c.dst, c.width, c.height, c.count);
        else
            gather(c.v, c.dst, c.width, c.height, c.count);
        return qelOk;
    }
};

}  // namespace

// Stored views of the source: a vector is a one-row matrix (row stride 0);
// for t and ta the stored matrix has `width` rows of `height` elements.

// One vector. The element-pointer ones differ in precedence: the 32-bit one
// tests its pointers first, the 64-bit one its length first.
template <class T>
struct ExtractV : Extracts<T> {
    static auto take(FormTag<Form::S>, const T* src, int srcElemStride, T* dst, int len) {
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride)),
                       extractCall<false>(MatArrS<const T>{src, 0, 0, srcElemStride}, dst, len, 1, 1));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T* dst, int len) {
        const QelResult pointers = checkNotNull(src, dst), size = checkSize(len);
        return checked(
            firstError(sizeof(T) == 4 ? pointers : size, sizeof(T) == 4 ? size : pointers, checkShift<T>(srcShift)),
            extractCall<false>(MatArrP<const T>{src, srcShift, 0, len}, dst, len, 1, 1));
    }
};

// One matrix, as stored (m) or transposed (t). Single element-pointer
// objects test the sizes before the pointers.
template <class T, bool Tr = false>
struct ExtractM : Extracts<T> {
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T* dst, int width,
                     int height) {
        return checked(
            firstError(checkNotNull(src, dst), checkSize(width, height), checkStride<T>(srcElemStride, srcRowStride)),
            extractCall<false>(transposedIf<Tr>(MatArrS<const T>{src, 0, srcRowStride, srcElemStride}), dst, width,
                               height, 1));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T* dst, int width, int height) {
        return checked(firstError(checkSize(width, height), checkNotNull(src, dst), checkShift<T>(srcShift)),
                       extractCall<false>(transposedIf<Tr>(MatArrP<const T>{src, srcShift, 0, Tr ? height : width}),
                                          dst, width, height, 1));
    }
};

template <class T>
struct ExtractVa : Extracts<T> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcElemStride, T* dst, int len, int count) {
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkCount(count),
                                  checkStride<T>(srcObjStride, srcElemStride)),
                       extractCall<false>(MatArrS<const T>{src, srcObjStride, 0, srcElemStride}, dst, len, 1, count));
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcElemStride, T* dst, int len,
                     int count) {
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkCount(count), checkShift<T>(srcShift),
                                  checkStride<T>(srcElemStride)),
                       extractCall<false>(MatArrL<const T>{src, srcShift, 0, srcElemStride}, dst, len, 1, count));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T* dst, int len,
                     int count) {
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkCount(count), checkShift<T>(srcShift),
                                  checkStride<T>(srcObjStride)),
                       extractCall<true>(MatArrP<const T>{src, srcShift, srcObjStride, len}, dst, len, 1, count));
    }
};

// Matrix arrays, as stored (ma) or transposed (ta); ta's element pointers go
// in destination order.
template <class T, bool Tr = false>
struct ExtractMa : Extracts<T> {
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T* dst,
                     int width, int height, int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkSize(width, height), checkCount(count),
                       checkStride<T>(srcObjStride, srcRowStride, srcElemStride)),
            extractCall<false>(transposedIf<Tr>(MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride}), dst,
                               width, height, count));
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcRowStride, int srcElemStride, T* dst,
                     int width, int height, int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),
                       checkStride<T>(srcElemStride, srcRowStride)),
            extractCall<false>(transposedIf<Tr>(MatArrL<const T>{src, srcShift, srcRowStride, srcElemStride}), dst,
                               width, height, count));
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T* dst, int width,
                     int height, int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkSize(width, height), checkCount(count), checkShift<T>(srcShift),
                       checkStride<T>(srcObjStride)),
            extractCall<!Tr>(transposedIf<Tr>(MatArrP<const T>{src, srcShift, srcObjStride, Tr ? height : width}), dst,
                             width, height, count));
    }
};

template <class T>
using ExtractT = ExtractM<T, true>;
template <class T>
using ExtractTa = ExtractMa<T, true>;

}  // namespace qel

#include "extract_entries.inc"
