// Products of matrices by a constant on the call layer: one matrix (mc, and
// tc, the source used transposed) and matrix arrays (mac, tac). Per group one
// description (checks in the group's order, views, work measure, limits); the
// kernel choice, the same for a whole call and every slice of it:
//
//   element pointers, or any element stride other than the element size:
//       scaleMatrices over the views (a transposing source read transposed)
//   mc, mac with adjacent elements: scaleRows, or one run per call or slice
//       where the strided array has no gaps at all
//   tc, tac with adjacent elements: scaleMatrices over a dense destination;
//       64f tac forms the last row of an order-5 matrix as val * src where
//       bases, row and object strides are multiples of 16 (object pointers:
//       the matrix's own addresses and the row strides)
//
// A transposing product whose destination meets its source gets the product
// of the old values (mul_apart.h): the kernel runs on a copy of the source.
// mc and mac need none: each element is read before it is written, in place.
//
// The entry functions are stamped from the public header; the layer's
// drive() is every parallel driver.
#include <cstdint>
#include <type_traits>

#include "dense_views.h"
#include "entries.h"
#include "layer.h"
#include "mul/mul_apart.h"
#include "mul/mul_c.h"
#include "mul/mul_layer.h"

namespace qel::mulc {
namespace {

using mul::taken;

struct Sizes {
    int width, height;  // of the result
};
template <class... V>
using Call = ArrayCall<std::tuple<V...>, Sizes>;

// The stored sizes of the source (width rows where it is used transposed),
// the constant and the destination.
template <bool Transp>
struct CDims {
    static std::tuple<mul::apart::Dims, mul::apart::Dims, mul::apart::Dims> of(const Sizes& z) {
        const int w = z.width, h = z.height;
        return {{Transp ? w : h, Transp ? h : w}, {1, 1}, {h, w}};
    }
};

template <class V>
std::uintptr_t address(V v) {
    if constexpr (std::is_pointer_v<V>) return reinterpret_cast<std::uintptr_t>(v);
    else return static_cast<std::uintptr_t>(v);
}
// Every address and stride a multiple of 16.
template <class... V>
bool mult16(V... v) {
    return ((address(v) % 16 == 0) && ...);
}

template <class T, bool Transp>
struct Kernels {
    using Elem = T;
    // The source as the result sees it.
    template <class S>
    static auto seen(const S& s) {
        if constexpr (Transp) return transposed(s);
        else return s;
    }
    template <class S, class K, class D>
    [[gnu::always_inline]] static QelResult runOn(const Call<S, K, D>& c) {
        const auto& [s, k, d] = c.v;
        constexpr Form F = kFormOf<D>;
        if (F == Form::P || !c.unit) {
            scaleMatrices(seen(s), k.at(0), d, c.size.width, c.size.height, c.n, never);
        } else if constexpr (F != Form::P) {
            contiguous(s, k.at(0), d, c.size.width, c.size.height, c.n);
        }
        return qelOk;
    }
    // Element strides the element size (strided or object-pointer views).
    template <class S, class D>
    static void contiguous(const S& s, T val, const D& d, int w, int h, int n) {
        if constexpr (Transp) {
            const auto dd = denseOf(d);
            if constexpr (sizeof(T) == 4 || kRepeated<D>) {
                scaleMatrices(transposed(s), val, dd, w, h, n, never);
            } else if constexpr (kFormOf<D> == Form::S) {
                const bool a = mult16(s.base, d.base, s.objStride, d.objStride, s.rowStride, d.rowStride);
                scaleMatrices(transposed(s), val, dd, w, h, n, [a](int) { return a; });
            } else {
                scaleMatrices(transposed(s), val, dd, w, h, n, [&](int o) {
                    return mult16(s.object(o).base, dd.object(o).row(0), s.rowStride, d.rowStride);
                });
            }
        } else {
            if constexpr (kFormOf<D> == Form::S && !kRepeated<D>) {
                const int row = wrapMul(w, kE<T>), obj = wrapMul(row, h);
                if (s.rowStride == row && d.rowStride == row && s.objStride == obj && d.objStride == obj) {
                    scaleRunDense(s.base, val, d.base, w * h * n);  // no gaps: one run
                    return;
                }
            }
            scaleRows(denseOf(s), val, denseOf(d), w, h, n);
        }
    }
    // The kernel out of line, for both paths of the overlap test.
    template <class C>
    [[gnu::noinline]] static QelResult runApart(const C& c) {
        return runOn(c);
    }
};

// ---- one matrix (mc, tc); never split ----------------------------------------

// Null, sizes, strides (shifts).
template <class T, bool Transp>
struct Mc : Kernels<T, Transp> {
    using K = Kernels<T, Transp>;
    template <class C>
    [[gnu::always_inline]] static QelResult run(const C& c) {
        if constexpr (Transp)
            return mul::apart::single<T, CDims<Transp>>(
                c, [](const auto& h) __attribute__((always_inline)) { return K::runOn(h); }, &K::template runApart<C>);
        else
            return K::runOn(c);
    }
    static auto take(FormTag<Form::S>, const T* src, int srcRowStride, int srcElemStride, T val, T* dst,
                     int dstRowStride, int dstElemStride, int width, int height) {
        return taken(firstError(checkNotNull(src, dst), checkSize(width, height),
                                checkStride<T>(srcRowStride, srcElemStride, dstRowStride, dstElemStride)),
                     Sizes{width, height}, 1, unitStrides<T>(srcElemStride, dstElemStride),
                     Repeated<MatS<const T>>{{src, srcRowStride, srcElemStride}}, Repeated<Value<T>>{{val}},
                     Repeated<MatS<T>>{{dst, dstRowStride, dstElemStride}});
    }
    // The source of tc is stored with `width` rows of `height` elements.
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, T val, T* const* dst, int dstShift,
                     int width, int height) {
        return taken(firstError(checkNotNull(src, dst), checkSize(width, height), checkShift<T>(srcShift, dstShift)),
                     Sizes{width, height}, 1, false, Repeated<MatP<const T>>{{src, srcShift, Transp ? height : width}},
                     Repeated<Value<T>>{{val}}, Repeated<MatP<T>>{{dst, dstShift, width}});
    }
};

// ---- matrix arrays (mac, tac) ---------------------------------------------------

// Elements read and written, in wrapping 32-bit arithmetic.
inline std::int32_t measureMac(int w, int h, int count) { return wrapMul(wrapMul(2, w), wrapMul(h, count)); }

// The 32f object-pointer general-stride kernels go parallel sooner.
inline constexpr RouteRow kMacRoutes[] = {
    {kFormS, Unit::Any, 0, 35000, Cmp::Inclusive},
    {kFormL, Unit::No, 4, 15000, Cmp::Inclusive},
    {kFormL, Unit::Any, 0, 35000, Cmp::Inclusive},
    {kFormP, Unit::Any, 0, 17000, Cmp::Inclusive},
};

// Null, count, sizes, strides, shifts; the first three here.
template <class P1, class P2>
constexpr QelResult checkOperands(const P1* src, const P2* dst, int count, int width, int height) {
    return firstError(checkNotNull(src, dst), checkCount(count), checkSize(width, height));
}
template <class T, bool Transp>
struct Mac : Kernels<T, Transp> {
    using K = Kernels<T, Transp>;
    static constexpr const auto& routes = kMacRoutes;
    // 0 where a transposed source lies under another object's destination
    // (one thread, which copies it first).
    template <class C>
    static std::int32_t measure(const C& c) {
        const std::int32_t m = measureMac(c.size.width, c.size.height, c.n);
        if constexpr (Transp) return mul::apart::measured<Mac, CDims<Transp>>(c, m);
        return m;
    }
    template <class C>
    [[gnu::always_inline]] static QelResult run(const C& c) {
        if constexpr (Transp)
            return mul::apart::array<T, CDims<Transp>>(c, &K::template runApart<C>);
        else
            return K::runOn(c);
    }
    static auto take(FormTag<Form::S>, const T* src, int srcObjStride, int srcRowStride, int srcElemStride, T val,
                     T* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count) {
        return taken(firstError(checkOperands(src, dst, count, width, height),
                                checkStride<T>(srcObjStride, srcRowStride, srcElemStride),
                                checkStride<T>(dstObjStride, dstRowStride, dstElemStride)),
                     Sizes{width, height}, count, unitStrides<T>(srcElemStride, dstElemStride),
                     MatArrS<const T>{src, srcObjStride, srcRowStride, srcElemStride}, Repeated<Value<T>>{{val}},
                     MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride});
    }
    static auto take(FormTag<Form::L>, const T* const* src, int srcShift, int srcRowStride, int srcElemStride, T val,
                     T* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height,
                     int count) {
        return taken(
            firstError(checkOperands(src, dst, count, width, height), checkStride<T>(srcRowStride, srcElemStride),
                       checkStride<T>(dstRowStride, dstElemStride), checkShift<T>(srcShift), checkShift<T>(dstShift)),
            Sizes{width, height}, count, unitStrides<T>(srcElemStride, dstElemStride),
            MatArrL<const T>{src, srcShift, srcRowStride, srcElemStride}, Repeated<Value<T>>{{val}},
            MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride});
    }
    static auto take(FormTag<Form::P>, const T* const* src, int srcShift, int srcObjStride, T val, T* const* dst,
                     int dstShift, int dstObjStride, int width, int height, int count) {
        return taken(firstError(checkOperands(src, dst, count, width, height), checkStride<T>(srcObjStride),
                                checkStride<T>(dstObjStride), checkShift<T>(srcShift), checkShift<T>(dstShift)),
                     Sizes{width, height}, count, false,
                     MatArrP<const T>{src, srcShift, srcObjStride, Transp ? height : width}, Repeated<Value<T>>{{val}},
                     MatArrP<T>{dst, dstShift, dstObjStride, width});
    }
};

}  // namespace
}  // namespace qel::mulc

namespace qel::ops {
using Mul_mc_32f = mulc::Mc<float, false>;
using Mul_mc_64f = mulc::Mc<double, false>;
using Mul_tc_32f = mulc::Mc<float, true>;
using Mul_tc_64f = mulc::Mc<double, true>;
using Mul_mac_32f = mulc::Mac<float, false>;
using Mul_mac_64f = mulc::Mac<double, false>;
using Mul_tac_32f = mulc::Mac<float, true>;
using Mul_tac_64f = mulc::Mac<double, true>;
}  // namespace qel::ops

#include "mul_c_matrices_entries.inc"
