// The matrix-matrix products on the call layer: one description per group
// and type (the kernels it chooses from), and their entry functions,
// stamped from the public header. The parallel driver of every array group
// is the layer's drive().
#include <type_traits>

#include "entries.h"
#include "mul_mm_groups.h"

namespace qel::ops {

using mul::EachObject;
using mul::Engine;
using mul::Kernels;
using mul::Loop;
using mul::Orders;
using mul::Orders3to6;
using Blocked = Engine<Orders3to6, Loop::Blocked>;

// Two single matrices: strided and element-pointer forms; 4x4 of 32f.
#define QEL_MUL_MM_OPS(g, t1, t2)                 \
    using Mul_##g##_32f = mul::Mm<float, t1, t2>; \
    using Mul_##g##_64f = mul::Mm<double, t1, t2>;
QEL_MUL_MM_OPS(mm, false, false)
QEL_MUL_MM_OPS(mt, false, true)
QEL_MUL_MM_OPS(tm, true, false)
QEL_MUL_MM_OPS(tt, true, true)
using Mul_mm4x4_32f = mul::Mm4x4;

// A matrix array times one matrix: G(grp, tn, T, t1, t2, S2 orders, P
// orders, P loop). The contiguous kernels carry orders 3 to 6 and the
// blocked loop; _S2 stores every partial sum; the 32f object-pointer
// general-stride kernels carry order 3 and accumulate in dst row by row,
// the 64f ones run the single-matrix kernel once per object.
template <class T, bool T1, bool T2, class OrdS2, class OrdP, Loop LoopP>
using Mam = mul::Mam<T, T1, T2,
                     Kernels<T, T1, T2, Blocked, Blocked, Engine<OrdS2, Loop::EveryPartialSum>,
                             std::conditional_t<sizeof(T) == 8, EachObject, Engine<Orders<3>, Loop::AccumulateRows>>,
                             Engine<OrdP, LoopP>>>;
using Mul_mam_32f = Mam<float, false, false, Orders3to6, Orders<3>, Loop::AccumulateRows>;
using Mul_mat_32f = Mam<float, false, true, Orders<3>, Orders<3>, Loop::AccumulateRows>;
using Mul_tam_32f = Mam<float, true, false, Orders<3>, Orders<3>, Loop::AccumulateRows>;
using Mul_tat_32f = Mam<float, true, true, Orders3to6, Orders3to6, Loop::AccumulateColumns>;
using Mul_mam_64f = Mam<double, false, false, Orders3to6, Orders3to6, Loop::AccumulateRows>;
using Mul_mat_64f = Mam<double, false, true, Orders3to6, Orders3to6, Loop::AccumulateRows>;
using Mul_tam_64f = Mam<double, true, false, Orders3to6, Orders3to6, Loop::AccumulateRows>;
using Mul_tat_64f = Mam<double, true, true, Orders3to6, Orders3to6, Loop::AccumulateColumns>;

// Two matrix arrays: the contiguous kernels carry orders 3 to 6 and, but
// for 64f mata, the blocked loop; _S2 stores every partial sum; _LS2 runs
// the single-matrix kernel once per object; _P carries orders 3 to 6 and
// accumulates in dst.
template <class T, bool T1, bool T2, class OrdS2, Loop LoopC, Loop LoopP>
using Mama = mul::Mama<T, T1, T2,
                       Kernels<T, T1, T2, Engine<Orders3to6, LoopC>, Blocked, Engine<OrdS2, Loop::EveryPartialSum>,
                               EachObject, Engine<Orders3to6, LoopP>>>;
using Mul_mama_32f = Mama<float, false, false, Orders<3, 4, 5>, Loop::Blocked, Loop::AccumulateRows>;
using Mul_mata_32f = Mama<float, false, true, Orders3to6, Loop::Blocked, Loop::AccumulateRows>;
using Mul_tama_32f = Mama<float, true, false, Orders3to6, Loop::Blocked, Loop::AccumulateRows>;
using Mul_tata_32f = Mama<float, true, true, Orders3to6, Loop::Blocked, Loop::AccumulateColumns>;
using Mul_mama_64f = Mama<double, false, false, Orders3to6, Loop::Blocked, Loop::AccumulateRows>;
using Mul_mata_64f = Mama<double, false, true, Orders3to6, Loop::EveryPartialSum, Loop::AccumulateRows>;
using Mul_tama_64f = Mama<double, true, false, Orders3to6, Loop::Blocked, Loop::AccumulateRows>;
using Mul_tata_64f = Mama<double, true, true, Orders3to6, Loop::Blocked, Loop::AccumulateColumns>;

// One matrix times a matrix array: the strided kernels carry orders 3 to 6
// (blocked loop for dense rows, every partial sum stored otherwise), _P
// orders 3 to 6 and the loop that accumulates in dst; _L the blocked loop
// and the orders named here; _LS2 runs the single-matrix kernel once per
// object.
template <class T, bool T1, bool T2, class OrdL, Loop LoopP>
using Mma = mul::Mma<T, T1, T2,
                     Kernels<T, T1, T2, Blocked, Engine<OrdL, Loop::Blocked>,
                             Engine<Orders3to6, Loop::EveryPartialSum>, EachObject, Engine<Orders3to6, LoopP>>>;
using Mul_mma_32f = Mma<float, false, false, Orders3to6, Loop::AccumulateRows>;
using Mul_mta_32f = Mma<float, false, true, Orders<>, Loop::AccumulateRows>;
using Mul_tma_32f = Mma<float, true, false, Orders3to6, Loop::AccumulateRows>;
using Mul_tta_32f = Mma<float, true, true, Orders<>, Loop::AccumulateColumns>;
using Mul_mma_64f = Mma<double, false, false, Orders3to6, Loop::AccumulateRows>;
using Mul_mta_64f = Mma<double, false, true, Orders3to6, Loop::AccumulateRows>;
using Mul_tma_64f = Mma<double, true, false, Orders3to6, Loop::AccumulateRows>;
using Mul_tta_64f = Mma<double, true, true, Orders<>, Loop::AccumulateColumns>;

}  // namespace qel::ops

#include "mul_mm_entries.inc"
