// Parallel drivers of EigenValues for matrix arrays: one scratch slice of
// the eigenvector buffer size per thread, values advanced with each slice,
// the first failing status kept. When the slice size cannot be had or the
// block cannot be allocated, the kernel runs on the calling thread with the
// caller's buffer.
#include <cstddef>

#include "eigen/general/ge_kernels.h"
#include "forms.h"
#include "parallel.h"

using namespace qel;

using qel::ge::driveSlices;

// Splits an array of matrices into runs of consecutive ones and hands each run to the serial
// kernel of the same operand form. The form decides how the source moves to matrix first: the
// plain form steps first * os bytes, the _L form steps the pointer list and keeps sh, and the _P
// form keeps the pointer table and adds first * os to the shift. The values move by first * n
// elements in all three, so runs that do not overlap write separate parts of re and im. The kernel
// must use buf, not buffer, as threads working in one scratch area would overwrite each other.
#define QEL_GE_VALUES_DRIVERS(tn, T)                                                                            \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn(const T* pSrc, int os, int rs, int es, T* re, T* im, int n,      \
                                                int count, T* buffer) {                                         \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValues_ma_##tn(byteOffset(pSrc, Off(first) * os), os, rs, es, re + v, im + v, \
                                                 n, cnt, buf);                                                  \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn##_L(const T* const* pp, int sh, int rs, int es, T* re, T* im,    \
                                                    int n, int count, T* buffer) {                              \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValues_ma_##tn##_L(pp + first, sh, rs, es, re + v, im + v, n, cnt, buf);      \
        });                                                                                                     \
    }                                                                                                           \
    QelResult h9_ownOMP_qelmEigenValues_ma_##tn##_P(const T* const* pp, int sh, int os, T* re, T* im, int n,     \
                                                    int count, T* buffer) {                                     \
        return driveSlices(n, count, buffer, [&](int first, int cnt, T* buf) {                                        \
            const std::ptrdiff_t v = std::ptrdiff_t(first) * n;                                                 \
            return h9_ownqelmEigenValues_ma_##tn##_P(pp, sh + first * os, os, re + v, im + v, n, cnt, buf);     \
        });                                                                                                     \
    }

// The first argument is pasted into the driver and kernel names and the second is the element
// type, so the two have to agree. With n = 4 and os = 64, a run starting at matrix 10 reads from
// byte 640 and writes its values from re[40] and im[40].
QEL_GE_VALUES_DRIVERS(32f, float)
QEL_GE_VALUES_DRIVERS(64f, double)
