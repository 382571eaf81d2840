// Element-wise operations of vectors, vector arrays and constants: the
// kernels as templates over the operation (OpAdd, OpSub, OpSubFrom; operands
// always in argument order), element type and operand views, the choice
// between the contiguous and the general kernel, and the parallel split of
// arrays. The subtractions instantiate the same templates (src/sub).
//
// Every result is one operation in the element type, so the contiguous,
// general, element-pointer and parallel paths give the same bits; they differ
// only in how they find the elements.
//
// Where each named kernel lives (32f shown; 64f alike; op = Add or Sub):
//   h9_ownqelm<op>_vv_32f          opVector<Op, float, InOrder>   (single vectors)
//   h9_ownqelm<op>_vc_32f, h9_ownqelmSub_cv_32f
//                                  opVector with a value for src2
//   h9_ownqelm<op>_vv_32f_S2       vvStridedKernel<Op>
//   h9_ownqelm<op>_vc_32f_S2, h9_ownqelm<op>_v{v,c}_32f_P (and cv)
//                                  opGeneral over Repeated<...> views, count 1
//   h9_ownqelm<op>_<g>_32f         opContiguous over RunsS views
//   h9_ownqelm<op>_<g>_32f_L       opContiguous over RunsL views
//   h9_ownqelm<op>_<g>_32f_S2      opGeneral over VecArrS views (steps.h)
//   h9_ownqelm<op>_<g>_32f_LS2     opGeneral over VecArrL views (steps.h)
//   h9_ownqelm<op>_<g>_32f_P       opGeneral over VecArrP views
//   h9_ownOMP_qelm<op>_<g>_32f[_L|_P]  the layer's drive() over the group's
//                                  Group description
// for the array groups g = vac, vaca, vav, vava, vca and, subtraction only,
// cva, cava, cav, vva.
#pragma once
#include <cstdint>
#include <type_traits>

#include "elementwise/steps.h"
#include "elementwise/vector_pieces.h"
#include "array_views.h"
#include "checks.h"
#include "forms.h"
#include "layer.h"
#include "qelm.h"

namespace qel::addv {

// ---- operands seen element by element: at(k, i) --------------------------

// One vector used for every vector of the call (src2 of vav, src1 of vca,
// and every operand of a single-vector call) is a Repeated view.

// A constant array: constant k for every element of vector k.
template <class C>
struct PerVector {
    C c;
    static constexpr bool kShared = false;
    auto at(int k, int) const { return c.at(k); }
    auto vec(int k) const { return c.at(k); }
    PerVector slice(int first) const { return {c.slice(first)}; }
};

// The scalar constant of vac and vc.
template <class T>
struct Scalar {
    T v;
    static constexpr bool kShared = true;
    T at(int, int) const { return v; }
    T vec(int) const { return v; }
    Scalar slice(int) const { return *this; }
};

// ---- operands of the contiguous kernels: vec(k) ---------------------------
// Each gives vector k as a pointer to its first element (elements adjacent)
// or, for constants, as the value itself.

template <class T>
struct RunsS {
    T* base;
    Off objStride;
    static constexpr bool kShared = false;
    T* vec(int k) const { return byteOffset(base, k * objStride); }
};

template <class T>
struct RunsL {
    PtrArr<T> pp;
    Off shift;
    static constexpr bool kShared = false;
    T* vec(int k) const { return byteOffset(pp[k], shift); }
};

template <class T>
struct SameRun {
    T* p;
    static constexpr bool kShared = true;
    T* vec(int) const { return p; }
};

template <class T>
RunsS<T> contig(const VecArrS<T>& v) { return {v.base, v.objStride}; }
template <class T>
RunsL<T> contig(const VecArrL<T>& v) { return {v.pp, v.shift}; }
template <class T>
SameRun<T> contig(const Repeated<VecS<T>>& s) { return {s.m.base}; }
template <class C>
PerVector<C> contig(const PerVector<C>& c) { return c; }

// The same operands for the stepping kernel (steps.h).
template <class C>
auto stepsOf(const PerVector<C>& c) { return steps::stepsOf(c.c); }
template <class T>
steps::Same<T> stepsOf(const Scalar<T>& s) { return {s.v}; }
using steps::stepsOf;
template <class T>
Scalar<T> contig(const Scalar<T>& s) { return s; }

// ---- contiguous kernel ----------------------------------------------------

// Source pieces for vector k; an operand that is the same for every vector is
// loaded once.
template <class P, class X>
class Source {
public:
    explicit Source(const X& x) : x_(x) {
        if constexpr (X::kShared) once_ = P::from(x.vec(0));
    }
    P operator()(int k) const {
        if constexpr (X::kShared) return once_;
        else return P::from(x_.vec(k));
    }

private:
    X x_;
    P once_{};
};

// Each vector read whole into registers, combined, then stored: exactly its
// N elements are touched.
template <class Op, class T, int N, class A, class B, class D>
void fixedVectors(const A& a, const B& b, const D& d, int count) {
    using P = Pieces<T, N>;
    const Source<P, A> sa(a);
    const Source<P, B> sb(b);
    for (int k = 0; k < count; ++k) P::template apply<Op>(sa(k), sb(k)).store(d.vec(k));
}

// Dense arrays: vectors that follow each other with no gap form one run of
// len * count elements. A constant or vector that is the same for every
// vector keeps the run going; a constant array does not.
template <class X>
bool dense(const X& x, int len) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(x.vec(0))>>;
    if constexpr (std::is_same_v<X, RunsS<const T>> || std::is_same_v<X, RunsS<T>>)
        return x.objStride == static_cast<Off>(len) * static_cast<Off>(sizeof(T));
    else
        return false;
}

// A dense array and one vector of N elements: the vector repeated over the
// least common multiple of N and the pack width, held in registers, so each
// step combines whole packs of several vectors. The vectors that do not fill
// a last step go one at a time. VecFirst: the vector is the first operand
// (v op x), else the second (x op v).
template <class Op, class T, int N, bool VecFirst>
void opRepeated(const T* a, const T* v, T* d, int count) {
    constexpr int W = Reg<T>::kCount;
    constexpr int P = [] {
        int p = N;
        while (p % W) p += N;
        return p;
    }();
    constexpr int R = P / W, perStep = P / N;
    T pattern[P];
    for (int i = 0; i < P; ++i) pattern[i] = v[i % N];
    Reg<T> rep[R];
    for (int r = 0; r < R; ++r) rep[r] = simd::loadPart<W>(pattern + r * W);
    auto f = [](auto x, auto y) {
        if constexpr (VecFirst) return Op::template pack<T>(y, x);
        else return Op::template pack<T>(x, y);
    };
    int k = 0;
    for (; k + perStep <= count; k += perStep) {
        const T* x = a + static_cast<Off>(k) * N;
        T* y = d + static_cast<Off>(k) * N;
        for (int r = 0; r < R; ++r) simd::storePart<W>(y + r * W, f(simd::loadPart<W>(x + r * W), rep[r]));
    }
    if (k < count) {
        using Pc = Pieces<T, N>;
        const Pc pv = Pc::from(v);
        for (; k < count; ++k) {
            const Pc px = Pc::from(a + static_cast<Off>(k) * N);
            (VecFirst ? Pc::template apply<Op>(pv, px) : Pc::template apply<Op>(px, pv))
                .store(d + static_cast<Off>(k) * N);
        }
    }
}

template <class Op, class T, int N, class A, class B, class D>
void repeatedOrEach(const A& a, const B& b, const D& d, int len, int count) {
    if constexpr (std::is_same_v<A, RunsS<const T>> && std::is_same_v<B, SameRun<const T>>) {
        if (dense(a, len) && dense(d, len)) return opRepeated<Op, T, N, false>(a.vec(0), b.vec(0), d.vec(0), count);
    }
    if constexpr (std::is_same_v<A, SameRun<const T>> && std::is_same_v<B, RunsS<const T>>) {
        if (dense(b, len) && dense(d, len)) return opRepeated<Op, T, N, true>(b.vec(0), a.vec(0), d.vec(0), count);
    }
    if constexpr (N >= 3) fixedVectors<Op, T, N>(a, b, d, count);
    else for (int k = 0; k < count; ++k) opRun<Op, T>(a.vec(k), b.vec(k), d.vec(k), len);
}

// Vectors whose elements are adjacent: dense arrays as one run, lengths 3 to
// 6 in registers, other lengths in packed runs. Nothing is touched for an
// empty call.
template <class Op, class A, class B, class D>
void opContiguous(const A& a, const B& b, const D& d, int len, int count) {
    using T = std::remove_pointer_t<decltype(d.vec(0))>;
    if (len <= 0 || count <= 0) return;
    constexpr bool kScalarB = std::is_same_v<B, Scalar<T>>;
    if (dense(a, len) && (kScalarB || dense(b, len)) && dense(d, len))
        return opRunDense<Op, T>(a.vec(0), b.vec(0), d.vec(0), Off{len} * count);
    switch (len) {
        case 1: return repeatedOrEach<Op, T, 1>(a, b, d, len, count);
        case 2: return repeatedOrEach<Op, T, 2>(a, b, d, len, count);
        case 3: return repeatedOrEach<Op, T, 3>(a, b, d, len, count);
        case 4: return repeatedOrEach<Op, T, 4>(a, b, d, len, count);
        case 5: return repeatedOrEach<Op, T, 5>(a, b, d, len, count);
        case 6: return repeatedOrEach<Op, T, 6>(a, b, d, len, count);
        default:
            for (int k = 0; k < count; ++k) opRun<Op, T>(a.vec(k), b.vec(k), d.vec(k), len);
    }
}
template <class A, class B, class D>
void addContiguous(const A& a, const B& b, const D& d, int len, int count) {
    opContiguous<OpAdd>(a, b, d, len, count);
}

// ---- single vectors, contiguous ------------------------------------------

template <class T>
inline bool disjoint(const T* d, const T* s, int len) {
    const auto dd = reinterpret_cast<std::uintptr_t>(d), ss = reinterpret_cast<std::uintptr_t>(s);
    const std::uintptr_t n = static_cast<std::uintptr_t>(len) * sizeof(T);
    return dd < ss ? ss - dd >= n : dd - ss >= n;  // the same address overlaps
}
template <class T>
inline bool disjoint(const T*, std::type_identity_t<T>, int) { return true; }

// InOrder: bit N set makes length N go element by element instead of reading
// the whole vector before its first store; this only matters for a
// destination that partly overlaps a source.
template <class Op, class T, int N, unsigned InOrder, class Y>
void fixedVector(const T* a, Y b, T* d) {
    if constexpr ((InOrder >> N) & 1u) {
        for (int i = 0; i < N; ++i) d[i] = Op::elem(elemAt<T>(a, i), elemAt<T>(b, i));
    } else {
        Pieces<T, N>::template apply<Op>(Pieces<T, N>::from(a), Pieces<T, N>::from(b)).store(d);
    }
}

// One vector op a vector (b a pointer) or a constant (b a value). Longer
// vectors run packed only when the destination is disjoint from every
// source; otherwise each element is read after the one before it is stored,
// so an overlapping destination sees the values written earlier in the call.
template <class Op, class T, unsigned InOrder, class Y>
void opVector(const T* a, Y b, T* d, int len) {
    if (len <= 0) return;
    switch (len) {
        case 3: return fixedVector<Op, T, 3, InOrder>(a, b, d);
        case 4: return fixedVector<Op, T, 4, InOrder>(a, b, d);
        case 5: return fixedVector<Op, T, 5, InOrder>(a, b, d);
        case 6: return fixedVector<Op, T, 6, InOrder>(a, b, d);
        default: break;
    }
    if (len > 6 && disjoint<T>(d, b, len) && disjoint<T>(d, a, len)) return opRun<Op, T>(a, b, d, len);
    for (int i = 0; i < len; ++i) d[i] = Op::elem(elemAt<T>(a, i), elemAt<T>(b, i));
}
template <class T, unsigned InOrder, class Y>
void addVector(const T* a, Y b, T* d, int len) {
    opVector<OpAdd, T, InOrder>(a, b, d, len);
}

// ---- general kernel -------------------------------------------------------

// Any element strides and pointer forms: vector after vector, element after
// element, each read, combined and stored before the next.
template <class Op, int N, class A, class B, class D>
void eachElement(const A& a, const B& b, const D& d, int len, int count) {
    const int n = N > 0 ? N : len;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i) d.at(k, i) = Op::elem(a.at(k, i), b.at(k, i));
}

// Strided and object-pointer vectors with constants: the stepping kernel;
// element pointers: element by element through the views.
template <class Op, class A, class B, class D>
void opGeneral(const A& a, const B& b, const D& d, int len, int count) {
    if (len <= 0 || count <= 0) return;
    if constexpr (steps::Steppable<A> && steps::Steppable<B> && steps::Steppable<D>) {
        steps::stepVectors([](auto x, auto y) { return Op::elem(x, y); }, stepsOf(d), len, count, stepsOf(a),
                           stepsOf(b));
    } else {
        switch (len) {
            case 3: return eachElement<Op, 3>(a, b, d, len, count);
            case 4: return eachElement<Op, 4>(a, b, d, len, count);
            case 5: return eachElement<Op, 5>(a, b, d, len, count);
            case 6: return eachElement<Op, 6>(a, b, d, len, count);
            default: return eachElement<Op, 0>(a, b, d, len, count);
        }
    }
}
template <class A, class B, class D>
void addGeneral(const A& a, const B& b, const D& d, int len, int count) {
    opGeneral<OpAdd>(a, b, d, len, count);
}

}  // namespace qel::addv

namespace qel::addv {

// ---- single vectors --------------------------------------------------------
// InOrder masks as for fixedVector, per operation and element type.

template <class Op, class T>
QelResult vvStridedKernel(const T* src1, int src1ElemStride, const T* src2, int src2ElemStride, T* dst,
                          int dstElemStride, int len) {
    opGeneral<Op>(Repeated<VecS<const T>>{{src1, src1ElemStride}}, Repeated<VecS<const T>>{{src2, src2ElemStride}},
                  Repeated<VecS<T>>{{dst, dstElemStride}}, len, 1);
    return qelOk;
}

// A single-vector call: no count, never split.
template <class A, class B, class D>
struct VecCall {
    A a;
    B b;
    D d;
    int len;
    bool unit;
};

// One vector op a vector: null, len, strides (shifts).
template <class Op, unsigned InOrder, class T>
struct Vv {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ElemStride, T* dst,
                     int dstElemStride, int len) {
        using C = VecCall<VecS<const T>, VecS<const T>, VecS<T>>;
        return checked(firstError(checkNotNull(src1, src2, dst), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride)),
                       C{{src1, src1ElemStride},
                         {src2, src2ElemStride},
                         {dst, dstElemStride},
                         len,
                         unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* const* src2, int src2Shift,
                     T* const* dst, int dstShift, int len) {
        using C = VecCall<VecP<const T>, VecP<const T>, VecP<T>>;
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkSize(len), checkShift<T>(src1Shift, src2Shift, dstShift)),
            C{{src1, src1Shift}, {src2, src2Shift}, {dst, dstShift}, len, false});
    }
    static QelResult run(const VecCall<VecS<const T>, VecS<const T>, VecS<T>>& c) {
        if (!c.unit)
            return vvStridedKernel<Op>(c.a.base, int(c.a.elemStride), c.b.base, int(c.b.elemStride), c.d.base,
                                    int(c.d.elemStride), c.len);
        opVector<Op, T, InOrder>(c.a.base, c.b.base, c.d.base, c.len);
        return qelOk;
    }
    static QelResult run(const VecCall<VecP<const T>, VecP<const T>, VecP<T>>& c) {
        opGeneral<Op>(Repeated<VecP<const T>>{c.a}, Repeated<VecP<const T>>{c.b}, Repeated<VecP<T>>{c.d}, c.len, 1);
        return qelOk;
    }
};

// One vector and a constant; the vector is the first operand whatever the
// operation makes of it. Null, len, strides (shifts).
template <class Op, unsigned InOrder, class T>
struct Vc {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcElemStride, T val, T* dst, int dstElemStride, int len) {
        using C = VecCall<VecS<const T>, Scalar<T>, VecS<T>>;
        return checked(
            firstError(checkNotNull(src, dst), checkSize(len), checkStride<T>(srcElemStride, dstElemStride)),
            C{{src, srcElemStride}, {val}, {dst, dstElemStride}, len, unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T val, T* const* dst, int dstShift, int len) {
        using C = VecCall<VecP<const T>, Scalar<T>, VecP<T>>;
        return checked(firstError(checkNotNull(src, dst), checkSize(len), checkShift<T>(srcShift, dstShift)),
                       C{{src, srcShift}, {val}, {dst, dstShift}, len, false});
    }
    static QelResult run(const VecCall<VecS<const T>, Scalar<T>, VecS<T>>& c) {
        if (c.unit)
            opVector<Op, T, InOrder>(c.a.base, c.b.v, c.d.base, c.len);
        else
            opGeneral<Op>(Repeated<VecS<const T>>{c.a}, c.b, Repeated<VecS<T>>{c.d}, c.len, 1);
        return qelOk;
    }
    static QelResult run(const VecCall<VecP<const T>, Scalar<T>, VecP<T>>& c) {
        opGeneral<Op>(Repeated<VecP<const T>>{c.a}, c.b, Repeated<VecP<T>>{c.d}, c.len, 1);
        return qelOk;
    }
};

// ---- one call: operands, sizes and the kernel choice ----------------------

template <class A, class B, class D>
struct Call {
    A a;
    B b;
    D d;
    int len, n;
    bool unit;  // every element stride the group tests equals the element size
    int count() const { return n; }
    bool contiguous() const { return unit; }
    Call slice(int first, int cnt) const { return {a.slice(first), b.slice(first), d.slice(first), len, cnt, unit}; }
};
template <class A, class B, class D>
Call(A, B, D, int, int, bool) -> Call<A, B, D>;

// The kernel for a whole array or one slice of it.
template <class Op, class A, class B, class D>
void opSlice(bool contiguous, const A& a, const B& b, const D& d, int len, int count) {
    if constexpr (requires {
                      contig(a);
                      contig(b);
                      contig(d);
                  }) {
        if (contiguous) return opContiguous<Op>(contig(a), contig(b), contig(d), len, count);
    }
    opGeneral<Op>(a, b, d, len, count);
}

// The kernel choice of every array group: made once per call, so the calling
// thread and every slice run the same kernel.
template <class Op>
struct VecKernel {
    template <class C>
    static QelResult run(const C& c) {
        opSlice<Op>(c.unit, c.a, c.b, c.d, c.len, c.n);
        return qelOk;
    }
};

// ---- work measures and limits ---------------------------------------------

// Above the limit the call goes to the parallel driver.
inline constexpr RouteRow kVecRoutes[] = {
    {kFormL, Unit::Any, 4, 40000, Cmp::Inclusive},
    {kAnyForm, Unit::Any, 0, 20000, Cmp::Inclusive},
};

inline std::int32_t measureVac(int len, int count) { return wrapMul(wrapAdd(wrapMul(2, count), 1), len); }
inline std::int32_t measureVav(int len, int count) { return measureVac(len, count); }
inline std::int32_t measureVava(int len, int count) { return wrapMul(wrapMul(3, len), count); }
inline std::int32_t measureVaca(int len, int count) { return wrapMul(count, wrapAdd(wrapMul(2, len), 1)); }
inline std::int32_t measureVca(int len, int count) { return wrapAdd(wrapAdd(wrapMul(len, count), len), count); }

// One array group of operation Op for the call layer: the operand shape's
// checks and views per form, its work measure and its limits.
template <class Op, class Shape, auto Measure, const auto& Routes>
struct Group : Shape, VecKernel<Op> {
    static constexpr const auto& routes = Routes;
    template <class C>
    static std::int32_t measure(const C& c) {
        return Measure(c.len, c.n);
    }
};

// ---- operand shapes of the array groups -----------------------------------
// Each take() lists its form's checks in their order (the first failing one
// is returned): vav tests count late, and its element-pointer form tests it
// before the shifts, its object-pointer form after them; the others test
// null pointers, count, len, strides, shifts. The views are formed first;
// forming them reads nothing. The element-pointer form has no contiguous
// kernel. Subtraction's groups take the shape of their addition twin (cva
// that of vac, cav of vca, cava of vaca).

template <class T>
struct Vac {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcElemStride, T val, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride, srcElemStride, dstObjStride, dstElemStride)),
                       Call{VecArrS<const T>{src, srcObjStride, srcElemStride}, Scalar<T>{val},
                            VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                            unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcElemStride, T val, T* const* dst,
                     int dstShift, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                       checkStride<T>(srcElemStride, dstElemStride), checkShift<T>(srcShift, dstShift)),
            Call{VecArrL<const T>{src, srcShift, srcElemStride}, Scalar<T>{val},
                 VecArrL<T>{dst, dstShift, dstElemStride}, len, count, unitStrides<T>(srcElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T val, T* const* dst,
                     int dstShift, int dstObjStride, int len, int count) {
        return checked(firstError(checkNotNull(src, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(srcObjStride, dstObjStride), checkShift<T>(srcShift, dstShift)),
                       Call{VecArrP<const T>{src, srcShift, srcObjStride}, Scalar<T>{val},
                            VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

template <class T>
struct Vaca {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1ElemStride, const T* src2,
                     int src2ObjStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, dstObjStride, dstElemStride)),
            Call{VecArrS<const T>{src1, src1ObjStride, src1ElemStride},
                 PerVector<ConstArrS<const T>>{{src2, src2ObjStride}}, VecArrS<T>{dst, dstObjStride, dstElemStride},
                 len, count, unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1ElemStride, const T* const* src2,
                     int src2Shift, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ElemStride, dstElemStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Call{VecArrL<const T>{src1, src1Shift, src1ElemStride}, PerVector<ConstArrL<const T>>{{src2, src2Shift}},
                 VecArrL<T>{dst, dstShift, dstElemStride}, len, count, unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* src2,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride), checkShift<T>(src1Shift, dstShift)),
            Call{VecArrP<const T>{src1, src1Shift, src1ObjStride}, PerVector<ConstArrS<const T>>{{src2, src2ObjStride}},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

template <class T>
struct Vca {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ObjStride, T* dst,
                     int dstObjStride, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ElemStride, src2ObjStride, dstObjStride, dstElemStride)),
            Call{Repeated<VecS<const T>>{{src1, src1ElemStride}}, PerVector<ConstArrS<const T>>{{src2, src2ObjStride}},
                 VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                 unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1ElemStride, const T* const* src2, int src2Shift,
                     T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ElemStride, dstElemStride), checkShift<T>(src2Shift, dstShift)),
            Call{Repeated<VecS<const T>>{{src1, src1ElemStride}}, PerVector<ConstArrL<const T>>{{src2, src2Shift}},
                 VecArrL<T>{dst, dstShift, dstElemStride}, len, count, unitStrides<T>(src1ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* src2, int src2ObjStride,
                     T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, dstShift)),
            Call{Repeated<VecP<const T>>{{src1, src1Shift}}, PerVector<ConstArrS<const T>>{{src2, src2ObjStride}},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

template <class T>
struct Vav {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1ElemStride, const T* src2,
                     int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkSize(len),
                       checkStride<T>(src1ObjStride, src1ElemStride, src2ElemStride, dstObjStride, dstElemStride),
                       checkCount(count)),
            Call{VecArrS<const T>{src1, src1ObjStride, src1ElemStride}, Repeated<VecS<const T>>{{src2, src2ElemStride}},
                 VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1ElemStride, const T* src2,
                     int src2ElemStride, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return checked(firstError(checkNotNull(src1, src2, dst), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src1Shift, dstShift), checkCount(count)),
                       Call{VecArrL<const T>{src1, src1Shift, src1ElemStride},
                            Repeated<VecS<const T>>{{src2, src2ElemStride}}, VecArrL<T>{dst, dstShift, dstElemStride},
                            len, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2,
                     int src2Shift, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkSize(len), checkStride<T>(src1ObjStride, dstObjStride),
                       checkCount(count), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Call{VecArrP<const T>{src1, src1Shift, src1ObjStride}, Repeated<VecP<const T>>{{src2, src2Shift}},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

template <class T>
struct Vava {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ObjStride, int src1ElemStride, const T* src2,
                     int src2ObjStride, int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int len,
                     int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ObjStride, src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride,
                                      dstElemStride)),
            Call{VecArrS<const T>{src1, src1ObjStride, src1ElemStride},
                 VecArrS<const T>{src2, src2ObjStride, src2ElemStride}, VecArrS<T>{dst, dstObjStride, dstElemStride},
                 len, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* const* src1, int src1Shift, int src1ElemStride, const T* const* src2,
                     int src2Shift, int src2ElemStride, T* const* dst, int dstShift, int dstElemStride, int len,
                     int count) {
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src1Shift, src2Shift, dstShift)),
                       Call{VecArrL<const T>{src1, src1Shift, src1ElemStride},
                            VecArrL<const T>{src2, src2Shift, src2ElemStride}, VecArrL<T>{dst, dstShift, dstElemStride},
                            len, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, int src1ObjStride, const T* const* src2,
                     int src2Shift, int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len,
                     int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ObjStride, src2ObjStride, dstObjStride),
                       checkShift<T>(src1Shift, src2Shift, dstShift)),
            Call{VecArrP<const T>{src1, src1Shift, src1ObjStride}, VecArrP<const T>{src2, src2Shift, src2ObjStride},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

// vva, one vector with each vector of an array (subtraction's vva, Saxpy's
// vva): count right after the pointers, as vava does; the single vector keeps
// the strided description in the object-pointer form.
template <class T>
struct Vva {
    using Elem = T;
    static auto take(FormTag<Form::S>, const T* src1, int src1ElemStride, const T* src2, int src2ObjStride,
                     int src2ElemStride, T* dst, int dstObjStride, int dstElemStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src1ElemStride, src2ObjStride, src2ElemStride, dstObjStride, dstElemStride)),
            Call{Repeated<VecS<const T>>{{src1, src1ElemStride}}, VecArrS<const T>{src2, src2ObjStride, src2ElemStride},
                 VecArrS<T>{dst, dstObjStride, dstElemStride}, len, count,
                 unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::L>, const T* src1, int src1ElemStride, const T* const* src2, int src2Shift,
                     int src2ElemStride, T* const* dst, int dstShift, int dstElemStride, int len, int count) {
        return checked(firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                                  checkStride<T>(src1ElemStride, src2ElemStride, dstElemStride),
                                  checkShift<T>(src2Shift, dstShift)),
                       Call{Repeated<VecS<const T>>{{src1, src1ElemStride}},
                            VecArrL<const T>{src2, src2Shift, src2ElemStride}, VecArrL<T>{dst, dstShift, dstElemStride},
                            len, count, unitStrides<T>(src1ElemStride, src2ElemStride, dstElemStride)});
    }
    static auto take(FormTag<Form::P>, const T* const* src1, int src1Shift, const T* const* src2, int src2Shift,
                     int src2ObjStride, T* const* dst, int dstShift, int dstObjStride, int len, int count) {
        return checked(
            firstError(checkNotNull(src1, src2, dst), checkCount(count), checkSize(len),
                       checkStride<T>(src2ObjStride, dstObjStride), checkShift<T>(src1Shift, src2Shift, dstShift)),
            Call{Repeated<VecP<const T>>{{src1, src1Shift}}, VecArrP<const T>{src2, src2Shift, src2ObjStride},
                 VecArrP<T>{dst, dstShift, dstObjStride}, len, count, false});
    }
};

}  // namespace qel::addv
