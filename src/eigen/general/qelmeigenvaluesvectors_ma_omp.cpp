// Parallel drivers of EigenValuesVectors for matrix arrays: one scratch
// slice of the eigenvector buffer size per thread, every operand advanced to
// the slice's first matrix, the first failing status kept. When the slice
// size cannot be had or the block cannot be allocated, the kernel runs on
// the calling thread with the caller's buffer.
#include <cstddef>

#include "eigen/general/ge_kernels.h"
#include "forms.h"
#include "parallel.h"

using namespace qel;

using qel::ge::driveSlices;

// Spreads the eigenvalue and eigenvector computation of a matrix array over runs of consecutive
// matrices, each run done by the serial kernel of the same operand form. The source, the right set
// and the left set have strides of their own, so each is advanced by its own: by bytes in the
// plain form, by list position in the _L form, and through the shift, with the pointer tables
// unchanged, in the _P form. The values are packed n to a matrix and advance by first * n
// elements. An operand left at its start would make runs read or write the wrong matrices.
#define QEL_GE_VECTORS_DRIVERS(tn, T)                                                                           \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn(const T* src, int sos, int srs, int ses, T* right,        \
                                                       int ros, int rrs, int res, T* left, int los, int lrs,    \
                                                       int les, T* re, T* im, int n, int count, T* buffer) {    \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectors_ma_##tn(                                                        \
                byteOffset(src, Off(first) * sos), sos, srs, ses, byteOffset(right, Off(first) * ros), ros, rrs, \
                res, byteOffset(left, Off(first) * los), los, lrs, les, re + v, im + v, n, cnt, buf);           \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_L(const T* const* src, int ssh, int srs, int ses,       \
                                                           T* const* right, int rsh, int rrs, int res,          \
                                                           T* const* left, int lsh, int lrs, int les, T* re,    \
                                                           T* im, int n, int count, T* buffer) {                \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectors_ma_##tn##_L(src + first, ssh, srs, ses, right + first, rsh,     \
                                                            rrs, res, left + first, lsh, lrs, les, re + v,      \
                                                            im + v, n, cnt, buf);                               \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValuesVectors_ma_##tn##_P(const T* const* src, int ssh, int sos,                \
                                                           T* const* right, int rsh, int ros, T* const* left,   \
                                                           int lsh, int los, T* re, T* im, int n, int count,    \
                                                           T* buffer) {                                         \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValuesVectors_ma_##tn##_P(src, ssh + first * sos, sos, right,                 \
                                                            rsh + first * ros, ros, left, lsh + first * los,    \
                                                            los, re + v, im + v, n, cnt, buf);                  \
        });                                                                                                     \
    }

// With n = 4, a run starting at matrix 3 with sos = 64, ros = 128 and los = 256 reads from byte
// 192, writes its right vectors from byte 384, its left ones from byte 768 and its values from
// re[12] and im[12]. The eigenvector buffer for that order is 4 * (3 * 4 + 5) = 68 elements, or
// 272 bytes in float and 544 in double. It holds the working matrix, both vector sets and the work
// columns of one matrix at a time, so it grows with the order and not with the length of a run.
QEL_GE_VECTORS_DRIVERS(32f, float)
QEL_GE_VECTORS_DRIVERS(64f, double)
