// The single-thread kernels of mama, tama and tata that do their own work:
// contiguous (strided and object-pointer), general-stride strided, and
// element-pointer. The per-object kernels are in add_mama_perobject.cpp.
#include "add_mama.h"
#include "add_mama_contig.h"
#include "add_mama_loops.h"

namespace qel::arrsum {
namespace {

// Strided (V = MatArrS: object strides) or object-pointer (V = MatArrL:
// shifts) operands with contiguous rows.
template <class G, class T, template <class> class V, class Src, class Dst>
QelResult contiguous(Src src1, int src1At, int src1RowStride, Src src2, int src2At, int src2RowStride, Dst dst,
                     int dstAt, int dstRowStride, int width, int height, int count) {
    constexpr Off e = sizeof(T);
    return addContiguous<G, T>(V<const T>{src1, src1At, src1RowStride, e}, V<const T>{src2, src2At, src2RowStride, e},
                               V<T>{dst, dstAt, dstRowStride, e}, width, height, count);
}

// Fixed orders in row order, as the general loop.
template <class G, class T>
QelResult generalS(QEL_MAMA_ARGS_S(T)) {
    return addArrays<Fixed::InOrder>(
        use<G::a>(MatArrS<const T>{src1, src1ObjStride, src1RowStride, src1ElemStride}),
        use<G::b>(MatArrS<const T>{src2, src2ObjStride, src2RowStride, src2ElemStride}),
        MatArrS<T>{dst, dstObjStride, dstRowStride, dstElemStride}, width, height, count);
}

// Fixed orders read a whole object before writing it; the general loop goes
// element by element. A transposed source's pointer array is row-major over
// its stored rows of `height` elements.
template <class G, class T>
QelResult elementPtr(QEL_MAMA_ARGS_P(T)) {
    auto stored = [](Use u, int width, int height) { return u == Use::Stored ? width : height; };
    return addArrays<Fixed::ReadFirst>(
        use<G::a>(MatArrP<const T>{src1, src1Shift, src1ObjStride, stored(G::a, width, height)}),
        use<G::b>(MatArrP<const T>{src2, src2Shift, src2ObjStride, stored(G::b, width, height)}),
        MatArrP<T>{dst, dstShift, dstObjStride, width}, width, height, count);
}

}  // namespace
}  // namespace qel::arrsum

#define QEL_MAMA_OWN_KERNELS(g, T, tn)                                                                   \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_S2(QEL_MAMA_ARGS_S(T)) {                           \
        return qel::arrsum::generalS<qel::arrsum::g, T>(QEL_MAMA_PASS_S);                                \
    }                                                                                                    \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_P(QEL_MAMA_ARGS_P(T)) {                            \
        return qel::arrsum::elementPtr<qel::arrsum::g, T>(QEL_MAMA_PASS_P);                              \
    }                                                                                                    \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn(QEL_MAMA_ARGS_C(T)) {                                \
        return qel::arrsum::contiguous<qel::arrsum::g, T, qel::MatArrS>(QEL_MAMA_PASS_C);                             \
    }

QEL_MAMA_FOR_EACH(QEL_MAMA_OWN_KERNELS)

// Object-pointer contiguous kernels; mama 64f goes through the single-matrix
// contiguous kernel instead (add_mama_perobject.cpp).
#define QEL_MAMA_OWN_L(g, T, tn)                                                     \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_L(QEL_MAMA_ARGS_CL(T)) {       \
        return qel::arrsum::contiguous<qel::arrsum::g, T, qel::MatArrL>(QEL_MAMA_PASS_CL);        \
    }
QEL_MAMA_OWN_L(mama, float, 32f)
QEL_MAMA_OWN_L(tama, float, 32f)
QEL_MAMA_OWN_L(tama, double, 64f)
QEL_MAMA_OWN_L(tata, float, 32f)
QEL_MAMA_OWN_L(tata, double, 64f)
