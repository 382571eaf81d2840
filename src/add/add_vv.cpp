// Single vectors: vector plus vector (vv) and vector plus constant (vc).
#include "add/add_vec.h"
#include "entries.h"

namespace qel::addv {
namespace {

// Lengths whose double-precision fixed paths go element by element.
template <class T>
constexpr unsigned kVvInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 5) : 0;
template <class T>
constexpr unsigned kVcInOrder = sizeof(T) == 8 ? (1u << 3 | 1u << 4 | 1u << 5) : 0;

}  // namespace
}  // namespace qel::addv

QV_VV(Add, OpAdd, qel::addv::kVvInOrder<float>, 32f, float)
QV_VV(Add, OpAdd, qel::addv::kVvInOrder<double>, 64f, double)
QV_VC(Add, vc, OpAdd, qel::addv::kVcInOrder<float>, 32f, float)
QV_VC(Add, vc, OpAdd, qel::addv::kVcInOrder<double>, 64f, double)
