// The double-precision cases of eigen_sym_bench.cpp, compiled as an object of
// their own so that each element type's peer instantiations compile apart.
#define QB_BENCH_64F 1
#include "eigen_sym_bench.cpp"
