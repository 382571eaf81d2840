// Parallel drivers of EigenValuesSym for matrix arrays: order*order scratch
// elements per thread, the contiguous or general-stride kernel chosen once,
// values advanced with each slice, the first failing status kept.
#include <cstddef>

#include "forms.h"
#include "parallel.h"
#include "sym_kernels.h"

using namespace qel;

// Computes the eigenvalues of symmetric matrix arrays in runs of consecutive matrices, with one
// lambda per operand form that finds a run's operands and calls the kernel. Both callbacks of
// parallelSplitScratch go through that lambda: one starts at matrix 0 with the caller's buffer,
// the other at first with the scratch block it is given, so the two paths cannot differ in their
// addressing. The scratch size is multiplied in std::size_t, because n * n leaves the int range
// above order 46340. The buffer comes before the values in these signatures, unlike in the general
// eigenvalue drivers.
#define QEL_SYM_VALUES_DRIVERS(tn, T)                                                                            \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn(const T* pSrc, int sos, int srs, int ses,          \
                                                              T* buffer, T* values, int n, int count) {          \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            const T* s = byteOffset(pSrc, Off(first) * sos);                                                    \
            T* v = values + std::ptrdiff_t(first) * n;                                                          \
            if (ses == int(sizeof(T))) return h9_ownqelmEigenValuesSym_ma_##tn(s, sos, srs, buf, v, n, cnt);    \
            return h9_ownqelmEigenValuesSym_ma_##tn##_S2(s, sos, srs, ses, buf, v, n, cnt);                     \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn##_L(const T* const* pp, int sh, int srs, int ses,  \
                                                                  T* buffer, T* values, int n, int count) {      \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            T* v = values + std::ptrdiff_t(first) * n;                                                          \
            if (ses == int(sizeof(T))) return h9_ownqelmEigenValuesSym_ma_##tn##_L(pp + first, sh, srs, buf, v, n, cnt); \
            return h9_ownqelmEigenValuesSym_ma_##tn##_LS2(pp + first, sh, srs, ses, buf, v, n, cnt);            \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesSym_ma_##tn##_P(const T* const* pp, int sh, int sos, T* buffer, \
                                                                  T* values, int n, int count) {                 \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            return h9_ownqelmEigenValuesSym_ma_##tn##_P(pp, sh + first * sos, sos, buf,                         \
                                                        values + std::ptrdiff_t(first) * n, n, cnt);             \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }

// The element stride is compared with the size of T, so the same ses can pick different kernels: 8
// is contiguous for double, but for float it selects the _S2 kernel, or _LS2 in the list form. The
// contiguous kernels take no ses, and the _P form has none to test. With n = 3 in float each
// scratch block is 9 elements or 36 bytes, and a run starting at matrix 5 with sos = 36 reads from
// byte 180 and writes from values[15].
QEL_SYM_VALUES_DRIVERS(32f, float)
QEL_SYM_VALUES_DRIVERS(64f, double)
