// The single-thread kernels of the matrix sums, one kernel set per group and
// type: which orders have a fixed-size path in each form, and which object-
// pointer kernels hand each object to a single-matrix kernel. Sets and forms
// in elementwise/matrix_kernels.h, one_matrix.h and two_arrays.h. A
// destination described exactly like a source used as stored receives the
// sums in place.
#pragma once
#include "elementwise/one_matrix.h"
#include "elementwise/two_arrays.h"

namespace qel::addk {

using namespace ew::sets;

// Two single matrices: contiguous kernels with fixed orders 3 to 5.
using mm_32f = ew::MmKernels<OpAdd, float, false, false, 3, 4, 5>;
using mm_64f = ew::MmKernels<OpAdd, double, false, false, 3, 4, 5>;
using tm_32f = ew::MmKernels<OpAdd, float, true, false, 3, 4, 5>;
using tm_64f = ew::MmKernels<OpAdd, double, true, false, 3, 4, 5>;
using tt_32f = ew::MmKernels<OpAdd, float, true, true, 3, 4, 5>;
using tt_64f = ew::MmKernels<OpAdd, double, true, true, 3, 4, 5>;

// A matrix array plus one matrix, forms c, l, s2, ls2, p.
template <class T, bool Tr1, bool Tr2, class C, class L, class S2, class LS2, class P>
using Mam = ew::MamKernels<OpAdd, T, Tr1, Tr2, C, L, S2, LS2, P>;
using mam_32f = Mam<float, false, false, Fixed2to6, Fixed2to6, Fixed3to6, EachOf<mm_32f>, Fixed3to6>;
using mat_32f = Mam<float, false, true, Own<4, 5, 6>, Fixed3to6, Fixed3to6, Own<>, Own<>>;
using tam_32f = Mam<float, true, false, Fixed3to6, Fixed3to6, Fixed3to6, EachOf<tm_32f>, Fixed3to6>;
using tat_32f = Mam<float, true, true, Fixed3to6, Fixed3to6, Fixed3to6, EachOf<tt_32f>, Fixed3to6>;
using mam_64f = Mam<double, false, false, Fixed2to6, EachOf<mm_64f>, Fixed3to6, EachOf<mm_64f>, Fixed3to6>;
using mat_64f = Mam<double, false, true, Fixed3to6, Own<>, Own<>, Own<>, Own<>>;
using tam_64f = Mam<double, true, false, Fixed3to6, Fixed3to6, Fixed3to6, EachOf<tm_64f>, Fixed3to6>;
using tat_64f = Mam<double, true, true, Fixed3to6, Fixed3to6, Fixed3to6, EachOf<tt_64f>, Fixed3to6>;

// Two matrix arrays: the object-pointer forms (l, ls2). mama 64f goes through
// the single-matrix contiguous kernel: orders 3 to 5 take its fixed-size
// paths, every other shape (order 6 included) its row loop.
template <class G, class T, class L, class LS2>
using Mama = arrsum::MamaKernels<OpAdd, G, T, L, LS2>;
using mama_32f = Mama<arrsum::mama, float, Tiles, EachOf<mm_32f>>;
using mama_64f = Mama<arrsum::mama, double, EachOf<mm_64f>, EachOf<mm_64f>>;
using tama_32f = Mama<arrsum::tama, float, Tiles, EachOf<tm_32f>>;
using tama_64f = Mama<arrsum::tama, double, Tiles, EachOf<tm_64f>>;
using tata_32f = Mama<arrsum::tata, float, Tiles, EachOf<tt_32f>>;
using tata_64f = Mama<arrsum::tata, double, Tiles, EachOf<tt_64f>>;

}  // namespace qel::addk
