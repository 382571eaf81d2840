// Array inversion lane groups at the AVX2 width: 8 matrices of 32f, 4 of 64f.
#include "invert/invert_lanes.h"

namespace qel::inv::lane {

// Returns the index of the first object left unfinished, where runGroups goes on with the SSE
// groups; it calls this only after simd::useAvx2() holds.
template <class T, int N, Seq S>
int Avx2Groups<T, N, S>::run(const Objects<const T>& src, const Objects<T>& dst, int k, int count, int align,
                             bool checkEach) {
    return invertGroups<simd::Vec<T, simd::Avx2>, N, S>(src, dst, k, count, align, checkEach);
}

// The body of run is defined in this unit, so a combination runGroups names must be instantiated
// here to link; Scheme serves 32f strided order 3, Contig the rest.
template struct Avx2Groups<float, 3, Seq::Scheme>;
template struct Avx2Groups<float, 3, Seq::Contig>;
template struct Avx2Groups<float, 4, Seq::Contig>;
template struct Avx2Groups<float, 5, Seq::Contig>;
template struct Avx2Groups<float, 6, Seq::Contig>;
template struct Avx2Groups<double, 3, Seq::Contig>;
template struct Avx2Groups<double, 4, Seq::Contig>;
template struct Avx2Groups<double, 5, Seq::Contig>;
template struct Avx2Groups<double, 6, Seq::Contig>;

}  // namespace qel::inv::lane
