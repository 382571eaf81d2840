// Parallel drivers of EigenValuesVectorsRight for matrix arrays: one scratch
// slice of the eigenvector buffer size per thread, every array operand
// advanced to the slice's first matrix, the first failing status kept. When
// the slice size cannot be had or the block cannot be allocated, the kernel
// runs on the calling thread with the caller's buffer.
#include <cstddef>

#include "eigen/general/ge_kernels.h"
#include "eigen/general/ge_right.h"
#include "forms.h"

using namespace qel;

#define QEL_GE_RIGHT_DRIVERS(tn, T)                                                                             \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn(const T* src, int sos, int srs, int ses, T* dst,     \
                                                            int dos, int drs, int des, T* re, T* im, int n,     \
                                                            int count, T* buffer) {                             \
        return ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                              \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectorsRight_ma_##tn(byteOffset(src, Off(first) * sos), sos, srs, ses,  \
                                                             byteOffset(dst, Off(first) * dos), dos, drs, des,  \
                                                             re + v, im + v, n, cnt, buf);                      \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,  \
                                                                T* const* dst, int dsh, int drs, int des,       \
                                                                T* re, T* im, int n, int count, T* buffer) {    \
        return ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                              \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectorsRight_ma_##tn##_L(src + first, ssh, srs, ses, dst + first, dsh,  \
                                                                 drs, des, re + v, im + v, n, cnt, buf);        \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValuesVectorsRight_ma_##tn##_P(const T* const* src, int ssh, int sos,           \
                                                                T* const* dst, int dsh, int dos, T* re, T* im,  \
                                                                int n, int count, T* buffer) {                  \
        return ge::driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                              \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectorsRight_ma_##tn##_P(src, ssh + first * sos, sos, dst,              \
                                                                 dsh + first * dos, dos, re + v, im + v, n,     \
                                                                 cnt, buf);                                     \
        });                                                                                                     \
    }

QEL_GE_RIGHT_DRIVERS(32f, float)
QEL_GE_RIGHT_DRIVERS(64f, double)
