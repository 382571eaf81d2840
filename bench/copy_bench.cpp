// Copy of 3x3 32f matrix arrays between forms, against memcpy of the same bytes.
#include <cstring>
#include <numeric>
#include <vector>

#include "peers.h"
#include "qelm.h"

namespace {

// Times qelmCopy_ma_32f between several layouts of 3x3 float matrices, next to one memcpy of the
// same dense data. Each benchmark allocates and fills its buffers before its timing loop, so the
// first touch of the memory is not timed, and then reports through setBytes. The strides handed to
// the library are in bytes, while the constants here count floats: 9 floats make the 36-byte
// matrix stride.
constexpr int kN = 3;
constexpr int kDense = kN * kN;  // floats per dense matrix
constexpr int kSlot = kN * 4;    // floats per matrix in 16-byte row slots

void setBytes(benchmark::State& st, std::size_t bytesPerIter) {
    qb::report(st, st.range(0), static_cast<int64_t>(bytesPerIter));
}

void BM_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> a(count * kDense, 1.0f), b(count * kDense);
    for (auto _ : st) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
    setBytes(st, 2 * a.size() * sizeof(float));
}

void BM_copy_SS_dense(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> a(count * kDense, 1.0f), b(count * kDense);
    for (auto _ : st) {
        qelmCopy_ma_32f_SS(a.data(), 36, 12, 4, b.data(), 36, 12, 4, kN, kN, count);
        benchmark::ClobberMemory();
    }
    setBytes(st, 2 * a.size() * sizeof(float));
}

void BM_copy_SS_toSlots(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> a(count * kDense, 1.0f), b(count * kSlot);
    for (auto _ : st) {
        // The target strides leave one unused float after each row: 16 bytes a row and 48 a
        // matrix, against 12 and 36 in the source. The byte count below leaves that padding out.
        qelmCopy_ma_32f_SS(a.data(), 36, 12, 4, b.data(), 48, 16, 4, kN, kN, count);
        benchmark::ClobberMemory();
    }
    setBytes(st, 2 * a.size() * sizeof(float));
}

void BM_copy_SP(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> a(count * kDense, 1.0f), b(count * kDense);
    std::vector<float*> pp(kDense);
    // Element e of matrix k belongs at b[e * count + k]; with count 8, element 4 starts at b[32].
    for (int e = 0; e < kDense; ++e) pp[e] = b.data() + e * count;  // one lane per element
    for (auto _ : st) {
        qelmCopy_ma_32f_SP(a.data(), 36, 12, 4, pp.data(), 0, 4, kN, kN, count);
        benchmark::ClobberMemory();
    }
    setBytes(st, 2 * a.size() * sizeof(float));
}

void BM_copy_LS(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    std::vector<float> a(count * kDense, 1.0f), b(count * kDense);
    std::vector<const float*> pp(count);
    for (int k = 0; k < count; ++k) pp[k] = a.data() + k * kDense;
    for (auto _ : st) {
        qelmCopy_ma_32f_LS(pp.data(), 0, 12, 4, b.data(), 36, 12, 4, kN, kN, count);
        benchmark::ClobberMemory();
    }
    setBytes(st, 2 * a.size() * sizeof(float));
}

// Range adds both ends to the powers of 16 between them: 8, 16, 256, 4096, 65536, 1048576 and
// 4194304 matrices. The last takes 144 MiB per dense array.
#define COUNTS RangeMultiplier(16)->Range(8, 1 << 22)
BENCHMARK(BM_memcpy)->COUNTS;
BENCHMARK(BM_copy_SS_dense)->COUNTS;
BENCHMARK(BM_copy_SS_toSlots)->COUNTS;
BENCHMARK(BM_copy_SP)->COUNTS;
BENCHMARK(BM_copy_LS)->COUNTS;

}  // namespace
