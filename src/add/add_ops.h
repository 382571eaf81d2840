// The sums of matrices, matrix arrays, vectors and vector arrays on the call
// layer: one description per group and type over its kernel set
// (add_kernels.h), and their entry functions, stamped from the public header.
// The parallel driver of every array group is the layer's drive().
#pragma once
#include "add_kernels.h"
#include "elementwise/groups.h"
#include "elementwise/vectors.h"
#include "entries.h"

namespace qel::ops {

using Add_mm_32f = ew::Mm<addk::mm_32f>;
using Add_mm_64f = ew::Mm<addk::mm_64f>;
using Add_tm_32f = ew::Mm<addk::tm_32f>;
using Add_tm_64f = ew::Mm<addk::tm_64f>;
using Add_tt_32f = ew::Mm<addk::tt_32f>;
using Add_tt_64f = ew::Mm<addk::tt_64f>;

using Add_mam_32f = ew::Mam<addk::mam_32f>;
using Add_mam_64f = ew::Mam<addk::mam_64f>;
using Add_mat_32f = ew::Mam<addk::mat_32f>;
using Add_mat_64f = ew::Mam<addk::mat_64f>;
using Add_tam_32f = ew::Mam<addk::tam_32f>;
using Add_tam_64f = ew::Mam<addk::tam_64f>;
using Add_tat_32f = ew::Mam<addk::tat_32f>;
using Add_tat_64f = ew::Mam<addk::tat_64f>;

using Add_mama_32f = ew::Mama<addk::mama_32f>;
using Add_mama_64f = ew::Mama<addk::mama_64f>;
using Add_tama_32f = ew::Mama<addk::tama_32f>;
using Add_tama_64f = ew::Mama<addk::tama_64f>;
using Add_tata_32f = ew::Mama<addk::tata_32f>;
using Add_tata_64f = ew::Mama<addk::tata_64f>;

// Single vectors: vector plus vector (vv) and vector plus constant (vc). The
// InOrder masks name the lengths whose double-precision fixed paths go
// element by element.
using Add_vv_32f = addv::Vv<OpAdd, 0, float>;
using Add_vv_64f = addv::Vv<OpAdd, 1u << 3 | 1u << 5, double>;
using Add_vc_32f = addv::Vc<OpAdd, 0, float>;
using Add_vc_64f = addv::Vc<OpAdd, 1u << 3 | 1u << 4 | 1u << 5, double>;

// Vector arrays: shape and work measure per group.
template <template <class> class Shape, auto Measure, class T>
using AddVec = addv::Group<OpAdd, Shape<T>, Measure, addv::kVecRoutes>;
using Add_vac_32f = AddVec<addv::Vac, addv::measureVac, float>;
using Add_vac_64f = AddVec<addv::Vac, addv::measureVac, double>;
using Add_vaca_32f = AddVec<addv::Vaca, addv::measureVaca, float>;
using Add_vaca_64f = AddVec<addv::Vaca, addv::measureVaca, double>;
using Add_vca_32f = AddVec<addv::Vca, addv::measureVca, float>;
using Add_vca_64f = AddVec<addv::Vca, addv::measureVca, double>;
using Add_vav_32f = AddVec<addv::Vav, addv::measureVav, float>;
using Add_vav_64f = AddVec<addv::Vav, addv::measureVav, double>;
using Add_vava_32f = AddVec<addv::Vava, addv::measureVava, float>;
using Add_vava_64f = AddVec<addv::Vava, addv::measureVava, double>;

}  // namespace qel::ops

