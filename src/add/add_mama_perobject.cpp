// Object-pointer kernels that hand each object to a single-matrix kernel:
// the general-stride ones (mm, tm, tt for mama, tama, tata) and the 64f
// contiguous mama one (mm). Statuses of the per-object calls are not examined.
#include "add_mama.h"
#include "add_mama_loops.h"
#include "add_mm_kernels.h"

namespace qel::arrsum {
namespace {

template <class T>
struct Single {
    using Fn = QelResult (*)(const T*, int, int, const T*, int, int, T*, int, int, int, int);
};

template <class T, typename Single<T>::Fn Kernel>
QelResult generalL(QEL_MAMA_ARGS_L(T)) {
    return eachObject<T>(MatArrL<const T>{src1, src1Shift, src1RowStride, src1ElemStride},
                         MatArrL<const T>{src2, src2Shift, src2RowStride, src2ElemStride},
                         MatArrL<T>{dst, dstShift, dstRowStride, dstElemStride}, width, height, count,
                         [&](const MatS<const T>& a, const MatS<const T>& b, const MatS<T>& d) {
                             return Kernel(a.base, int(a.rowStride), int(a.elemStride), b.base, int(b.rowStride),
                                           int(b.elemStride), d.base, int(d.rowStride), int(d.elemStride), width,
                                           height);
                         });
}

}  // namespace
}  // namespace qel::arrsum

#define QEL_MAMA_LS2(g, T, tn, single)                                            \
    extern "C" QelResult h9_ownqelmAdd_##g##_##tn##_LS2(QEL_MAMA_ARGS_L(T)) {   \
        return qel::arrsum::generalL<T, single>(QEL_MAMA_PASS_L);                 \
    }
QEL_MAMA_LS2(mama, float, 32f, h9_ownqelmAdd_mm_32f_S2)
QEL_MAMA_LS2(mama, double, 64f, h9_ownqelmAdd_mm_64f_S2)
QEL_MAMA_LS2(tama, float, 32f, h9_ownqelmAdd_tm_32f_S2)
QEL_MAMA_LS2(tama, double, 64f, h9_ownqelmAdd_tm_64f_S2)
QEL_MAMA_LS2(tata, float, 32f, h9_ownqelmAdd_tt_32f_S2)
QEL_MAMA_LS2(tata, double, 64f, h9_ownqelmAdd_tt_64f_S2)

// Orders 3 to 5 take the single-matrix kernel's fixed-size paths, every other
// shape (order 6 included) its row loop.
extern "C" QelResult h9_ownqelmAdd_mama_64f_L(QEL_MAMA_ARGS_CL(double)) {
    using namespace qel;
    constexpr Off e = sizeof(double);
    return arrsum::eachObject<double>(MatArrL<const double>{src1, src1Shift, src1RowStride, e},
                                      MatArrL<const double>{src2, src2Shift, src2RowStride, e},
                                      MatArrL<double>{dst, dstShift, dstRowStride, e}, width, height, count,
                                      [&](const MatS<const double>& a, const MatS<const double>& b,
                                          const MatS<double>& d) {
                                          return h9_ownqelmAdd_mm_64f(a.base, src1RowStride, b.base,
                                                                      src2RowStride, d.base, dstRowStride,
                                                                      width, height);
                                      });
}
