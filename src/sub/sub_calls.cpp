// The differences of matrices and of a matrix array with one matrix on the
// call layer: the descriptions of the sums over the differences' kernel sets
// (sub_kernels.h); entry functions stamped from the public header, the
// layer's drive() as every driver. The groups with an array as the second
// operand are in sub_arrays_ops.h, the vectors in sub_vec_calls.cpp.
#include "elementwise/groups.h"
#include "entries.h"
#include "sub_kernels.h"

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

}  // namespace qel::ops

#include "sub_entries.inc"
