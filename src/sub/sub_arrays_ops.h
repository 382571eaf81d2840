// The differences with a matrix array as the second operand on the call
// layer: one matrix minus an array (mma, mta, tma, tta, the groups whose
// single matrix comes first) and two arrays (mama, mata, tama, tata), over the
// differences' kernel sets (sub_kernels.h); entry functions stamped from the
// public header, the layer's drive() as every driver.
#pragma once
#include "elementwise/groups.h"
#include "entries.h"
#include "sub_kernels.h"

namespace qel::ops {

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

}  // namespace qel::ops
