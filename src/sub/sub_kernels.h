// The single-thread kernels of the matrix differences, one kernel set per
// group and type: which orders have a fixed-size path in each form, and which
// object-pointer kernels hand each object to a single-matrix kernel. Sets and
// forms in elementwise/matrix_kernels.h, one_matrix.h and two_arrays.h; the
// groups whose single matrix comes first (mma, mta, tma, tta) keep its
// strided description in the object-pointer form. A destination described
// exactly like a source used as stored receives the differences in place.
#pragma once
#include "elementwise/one_matrix.h"
#include "elementwise/two_arrays.h"

namespace qel::subk {

using namespace ew::sets;

// Two single matrices: every kernel with fixed orders 3 to 6; the element-
// pointer ones read every source value of a fixed order before any write.
template <class T, bool Tr1, bool Tr2>
using Mm = ew::MmKernels<OpSub, T, Tr1, Tr2, 3, 4, 5, 6>;
using mm_32f = Mm<float, false, false>;
using mm_64f = Mm<double, false, false>;
using mt_32f = Mm<float, false, true>;
using mt_64f = Mm<double, false, true>;
using tm_32f = Mm<float, true, false>;
using tm_64f = Mm<double, true, false>;
using tt_32f = Mm<float, true, true>;
using tt_64f = Mm<double, true, true>;

// A matrix array minus one matrix: the strided kernels with fixed orders 3
// to 6 (the contiguous one C, as listed), the object-pointer and element-
// pointer ones as listed (l, ls2, p).
template <class T, bool Tr1, bool Tr2, class L, class LS2, class P, class C = Fixed3to6>
using Mam = ew::MamKernels<OpSub, T, Tr1, Tr2, C, L, Fixed3to6, LS2, P>;
using mam_32f = Mam<float, false, false, Fixed2to6, EachOf<mm_32f>, Fixed3to6, Fixed2to6>;
using mam_64f = Mam<double, false, false, EachOf<mm_64f>, EachOf<mm_64f>, Fixed3to6, Fixed2to6>;
using mat_32f = Mam<float, false, true, EachOf<mt_32f>, EachOf<mt_32f>, Own<>>;
using mat_64f = Mam<double, false, true, EachOf<mt_64f>, EachOf<mt_64f>, Own<>>;
using tam_32f = Mam<float, true, false, Fixed3to6, EachOf<tm_32f>, Fixed3to6>;
using tam_64f = Mam<double, true, false, Fixed3to6, EachOf<tm_64f>, Fixed3to6>;
using tat_32f = Mam<float, true, true, Fixed3to6, EachOf<tt_32f>, Fixed3to6>;
using tat_64f = Mam<double, true, true, Fixed3to6, EachOf<tt_64f>, Fixed3to6>;

// One matrix minus a matrix array: fixed orders 3 to 6 (the contiguous
// kernel C as listed) except where the object-pointer kernels (l, ls2) go
// object by object.
template <class T, bool Tr1, bool Tr2, class L, class LS2, class C = Fixed3to6>
using Mma = ew::MmaKernels<OpSub, T, Tr1, Tr2, C, L, Fixed3to6, LS2, Fixed3to6>;
using mma_32f = Mma<float, false, false, Fixed2to6, EachOf<mm_32f>, Fixed2to6>;
using mma_64f = Mma<double, false, false, EachOf<mm_64f>, EachOf<mm_64f>, Fixed2to6>;
using mta_32f = Mma<float, false, true, Fixed3to6, EachOf<mt_32f>>;
using mta_64f = Mma<double, false, true, Fixed3to6, EachOf<mt_64f>>;
using tma_32f = Mma<float, true, false, Fixed3to6, EachOf<tm_32f>>;
using tma_64f = Mma<double, true, false, EachOf<tm_64f>, EachOf<tm_64f>>;
using tta_32f = Mma<float, true, true, Fixed3to6, EachOf<tt_32f>>;
using tta_64f = Mma<double, true, true, Fixed3to6, EachOf<tt_64f>>;

// Two matrix arrays: the object-pointer forms (l, ls2); mata computes every
// object itself, its general-stride and element-pointer kernels by the
// general loop alone.
template <class G, class T, class L, class LS2>
using Mama = arrsum::MamaKernels<OpSub, G, T, L, LS2>;
using mama_32f = Mama<arrsum::mama, float, Tiles, EachOf<mm_32f>>;
using mama_64f = Mama<arrsum::mama, double, EachOf<mm_64f>, EachOf<mm_64f>>;
using mata_32f = arrsum::MamaKernels<OpSub, arrsum::mata, float, Tiles, Loops<Fixed::None>, Fixed::None, Fixed::None>;
using mata_64f = arrsum::MamaKernels<OpSub, arrsum::mata, double, Loops<Fixed::None>, Loops<Fixed::None>, Fixed::None,
                                     Fixed::None>;
using tama_32f = Mama<arrsum::tama, float, Tiles, EachOf<tm_32f>>;
using tama_64f = Mama<arrsum::tama, double, EachOf<tm_64f>, EachOf<tm_64f>>;
using tata_32f = Mama<arrsum::tata, float, EachOf<tt_32f>, EachOf<tt_32f>>;
using tata_64f = Mama<arrsum::tata, double, Tiles, EachOf<tt_64f>>;

}  // namespace qel::subk
