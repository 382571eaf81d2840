// The differences of matrices, matrix arrays, vectors and vector arrays on
// the call layer: the descriptions of the sums over the differences' kernel
// sets (sub_kernels.h), with the groups whose single matrix comes first (mma,
// mta, tma, tta) added; entry functions stamped from the public header, the
// layer's drive() as every driver.
#include "elementwise/groups.h"
#include "entries.h"
#include "sub_kernels.h"
#include "sub_vec.h"

namespace qel::ops {

using Sub_mm_32f = ew::Mm<subk::mm_32f>;
using Sub_mm_64f = ew::Mm<subk::mm_64f>;
using Sub_mt_32f = ew::Mm<subk::mt_32f>;
using Sub_mt_64f = ew::Mm<subk::mt_64f>;
using Sub_tm_32f = ew::Mm<subk::tm_32f>;
using Sub_tm_64f = ew::Mm<subk::tm_64f>;
using Sub_tt_32f = ew::Mm<subk::tt_32f>;
using Sub_tt_64f = ew::Mm<subk::tt_64f>;

using Sub_mam_32f = ew::Mam<subk::mam_32f>;
using Sub_mam_64f = ew::Mam<subk::mam_64f>;
using Sub_mat_32f = ew::Mam<subk::mat_32f>;
using Sub_mat_64f = ew::Mam<subk::mat_64f>;
using Sub_tam_32f = ew::Mam<subk::tam_32f>;
using Sub_tam_64f = ew::Mam<subk::tam_64f>;
using Sub_tat_32f = ew::Mam<subk::tat_32f>;
using Sub_tat_64f = ew::Mam<subk::tat_64f>;

using Sub_mma_32f = ew::Mma<subk::mma_32f>;
using Sub_mma_64f = ew::Mma<subk::mma_64f>;
using Sub_mta_32f = ew::Mma<subk::mta_32f>;
using Sub_mta_64f = ew::Mma<subk::mta_64f>;
using Sub_tma_32f = ew::Mma<subk::tma_32f>;
using Sub_tma_64f = ew::Mma<subk::tma_64f>;
using Sub_tta_32f = ew::Mma<subk::tta_32f>;
using Sub_tta_64f = ew::Mma<subk::tta_64f>;

using Sub_mama_32f = ew::Mama<subk::mama_32f>;
using Sub_mama_64f = ew::Mama<subk::mama_64f>;
using Sub_mata_32f = ew::Mama<subk::mata_32f>;
using Sub_mata_64f = ew::Mama<subk::mata_64f>;
using Sub_tama_32f = ew::Mama<subk::tama_32f>;
using Sub_tama_64f = ew::Mama<subk::tama_64f>;
using Sub_tata_32f = ew::Mama<subk::tata_32f>;
using Sub_tata_64f = ew::Mama<subk::tata_64f>;

// Single vectors: vector minus vector (vv), vector minus constant (vc) and
// constant minus vector (cv, the vector still the first argument). The
// InOrder masks name the lengths whose double-precision fixed paths go
// element by element; cv moves pairs from length 4 on.
using Sub_vv_32f = addv::Vv<OpSub, 0, float>;
using Sub_vv_64f = addv::Vv<OpSub, 1u << 3 | 1u << 4 | 1u << 5, double>;
using Sub_vc_32f = addv::Vc<OpSub, 0, float>;
using Sub_vc_64f = addv::Vc<OpSub, 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6, double>;
using Sub_cv_32f = addv::Vc<OpSubFrom, 0, float>;
using Sub_cv_64f = addv::Vc<OpSubFrom, 1u << 3, double>;

// Vector arrays: operation, shape, work measure and limits per group; the
// constant-first groups take the shape of their twin.
template <class Op, template <class> class Shape, auto Measure, const auto& Routes, class T>
using SubVec = addv::Group<Op, Shape<T>, Measure, Routes>;
using Sub_vac_32f = SubVec<OpSub, addv::Vac, addv::measureVac, addv::kVecRoutes, float>;
using Sub_vac_64f = SubVec<OpSub, addv::Vac, addv::measureVac, addv::kVecRoutes, double>;
using Sub_cva_32f = SubVec<OpSubFrom, addv::Vac, subv::measureCva, subv::kCvaRoutes, float>;
using Sub_cva_64f = SubVec<OpSubFrom, addv::Vac, subv::measureCva, subv::kCvaRoutes, double>;
using Sub_vaca_32f = SubVec<OpSub, addv::Vaca, addv::measureVaca, addv::kVecRoutes, float>;
using Sub_vaca_64f = SubVec<OpSub, addv::Vaca, addv::measureVaca, addv::kVecRoutes, double>;
using Sub_cava_32f = SubVec<OpSubFrom, addv::Vaca, addv::measureVaca, addv::kVecRoutes, float>;
using Sub_cava_64f = SubVec<OpSubFrom, addv::Vaca, addv::measureVaca, addv::kVecRoutes, double>;
using Sub_vca_32f = SubVec<OpSub, addv::Vca, addv::measureVca, addv::kVecRoutes, float>;
using Sub_vca_64f = SubVec<OpSub, addv::Vca, addv::measureVca, addv::kVecRoutes, double>;
using Sub_cav_32f = SubVec<OpSubFrom, addv::Vca, addv::measureVca, addv::kVecRoutes, float>;
using Sub_cav_64f = SubVec<OpSubFrom, addv::Vca, addv::measureVca, addv::kVecRoutes, double>;
using Sub_vav_32f = SubVec<OpSub, addv::Vav, addv::measureVav, addv::kVecRoutes, float>;
using Sub_vav_64f = SubVec<OpSub, addv::Vav, addv::measureVav, addv::kVecRoutes, double>;
using Sub_vava_32f = SubVec<OpSub, addv::Vava, addv::measureVava, addv::kVecRoutes, float>;
using Sub_vava_64f = SubVec<OpSub, addv::Vava, addv::measureVava, addv::kVecRoutes, double>;
using Sub_vva_32f = SubVec<OpSub, addv::Vva, addv::measureVav, subv::kVvaRoutes, float>;
using Sub_vva_64f = SubVec<OpSub, addv::Vva, addv::measureVav, subv::kVvaRoutes, double>;

}  // namespace qel::ops

#include "sub_entries.inc"
