// Array inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "invert/invert_lanes.h"

namespace qel::inv::lane {

template <class T, int N, Seq S>
int invertGroupsAvx2(const Objects<const T>& src, const Objects<T>& dst, int k, int count, int align,
                     bool checkEach) {
    return invertGroups<simd::Vec<T, simd::Avx2>, N, S>(src, dst, k, count, align, checkEach);
}

#define QEL_INV_LANES_AVX2(T, N, S) \
    template int invertGroupsAvx2<T, N, S>(const Objects<const T>&, const Objects<T>&, int, int, int, bool);
QEL_INV_LANES_AVX2(float, 3, Seq::Scheme)
QEL_INV_LANES_AVX2(float, 3, Seq::Contig)
QEL_INV_LANES_AVX2(float, 4, Seq::Contig)
QEL_INV_LANES_AVX2(float, 5, Seq::Contig)
QEL_INV_LANES_AVX2(float, 6, Seq::Contig)
QEL_INV_LANES_AVX2(double, 3, Seq::Contig)
QEL_INV_LANES_AVX2(double, 4, Seq::Contig)
QEL_INV_LANES_AVX2(double, 5, Seq::Contig)
QEL_INV_LANES_AVX2(double, 6, Seq::Contig)

}  // namespace qel::inv::lane
