// Single vectors: vector minus vector (vv), vector minus constant (vc) and
// constant minus vector (cv, the vector still the first argument).
#include "entries.h"
#include "sub/sub_vec.h"

namespace qel::subv {
namespace {

// Lengths whose double-precision fixed paths go element by element; cv
// moves pairs from length 4 on.
template <class T>
constexpr unsigned kVvInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 4 | 1u << 5) : 0;
template <class T>
constexpr unsigned kVcInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 4 | 1u << 5 | 1u << 6) : 0;
template <class T>
constexpr unsigned kCvInOrder = sizeof(T) == 8 ? (1u << 3) : 0;

}  // namespace
}  // namespace qel::subv

QV_VV(Sub, OpSub, qel::subv::kVvInOrder<float>, 32f, float)
QV_VV(Sub, OpSub, qel::subv::kVvInOrder<double>, 64f, double)
QV_VC(Sub, vc, OpSub, qel::subv::kVcInOrder<float>, 32f, float)
QV_VC(Sub, vc, OpSub, qel::subv::kVcInOrder<double>, 64f, double)
QV_VC(Sub, cv, OpSubFrom, qel::subv::kCvInOrder<float>, 32f, float)
QV_VC(Sub, cv, OpSubFrom, qel::subv::kCvInOrder<double>, 64f, double)
