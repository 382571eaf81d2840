// The differences of vectors and vector arrays on the call layer: the
// descriptions of the sums' vector groups with the operation as a parameter
// (sub_vec.h), the constant-first groups beside them; entry functions stamped
// from the public header, the layer's drive() as every driver.
#include "entries.h"
#include "sub_vec.h"

namespace qel::ops {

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

#include "sub_vec_entries.inc"
