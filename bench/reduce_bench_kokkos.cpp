// The compact peer of the determinant benchmarks: the LU benchmarks' peer
// (its unpivoted LU and the product of the diagonal).
#include "lu_bench_kokkos.cpp"
