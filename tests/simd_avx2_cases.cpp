// The lane-layer checks at the AVX2 width (this unit is built with -mavx2).
#include "simd_layer_cases.h"

namespace qel::simd_cases {

int avx2Arithmetic32f(std::uint64_t seed, char* msg, std::size_t len) {
    return checkArithmetic<float, simd::Avx2>(seed, msg, len);
}
int avx2Arithmetic64f(std::uint64_t seed, char* msg, std::size_t len) {
    return checkArithmetic<double, simd::Avx2>(seed, msg, len);
}
int avx2Rows32f(std::uint64_t seed, char* msg, std::size_t len) { return checkRows<float, simd::Avx2>(seed, msg, len); }
int avx2Rows64f(std::uint64_t seed, char* msg, std::size_t len) { return checkRows<double, simd::Avx2>(seed, msg, len); }

}  // namespace qel::simd_cases
