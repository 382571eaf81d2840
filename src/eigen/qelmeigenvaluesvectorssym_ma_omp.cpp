// Parallel drivers of EigenValuesVectorsSym for matrix arrays: order*order
// scratch elements per thread; the vectors and values move with each slice.
#include <cstddef>

#include "forms.h"
#include "parallel.h"
#include "sym_kernels.h"

using namespace qel;

// Splits an array of symmetric matrices into slices of whole objects and runs the serial kernel on
// each slice. In the three generated functions a lambda moves the source, vectors and values to
// the slice's first object, and parallelSplitScratch gets two callbacks built on it: one covers
// the full count with the caller's buffer, the other a slice with the scratch it is handed.
// Objects share no working storage across slices, so a slice needs only its first index, its count
// and its own scratch. Arguments are used as they come, so checks belong before the call.
#define QEL_SYM_VECTORS_DRIVERS(tn, T)                                                                           \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn(const T* pSrc, int sos, int srs, int ses,   \
                                                                     T* buffer, T* vectors, int dos, int drs,    \
                                                                     int des, T* values, int n, int count) {     \
        const bool contig = ses == int(sizeof(T)) && des == int(sizeof(T));                                     \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            const T* s = byteOffset(pSrc, Off(first) * sos);                                                    \
            T* d = byteOffset(vectors, Off(first) * dos);                                                       \
            T* v = values + std::ptrdiff_t(first) * n;                                                          \
            if (contig) return h9_ownqelmEigenValuesVectorsSym_ma_##tn(s, sos, srs, buf, d, dos, drs, v, n, cnt); \
            return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_S2(s, sos, srs, ses, buf, d, dos, drs, des, v, n,  \
                                                                cnt);                                           \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_L(                                        \
        const T* const* pp, int sh, int srs, int ses, T* buffer, T* const* vectors, int dsh, int drs, int des,   \
        T* values, int n, int count) {                                                                           \
        const bool contig = ses == int(sizeof(T)) && des == int(sizeof(T));                                     \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            T* v = values + std::ptrdiff_t(first) * n;                                                          \
            if (contig)                                                                                         \
                return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_L(pp + first, sh, srs, buf, vectors + first, dsh, \
                                                                   drs, v, n, cnt);                             \
            return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_LS2(pp + first, sh, srs, ses, buf, vectors + first, \
                                                                 dsh, drs, des, v, n, cnt);                     \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmEigenValuesVectorsSym_ma_##tn##_P(const T* const* pp, int sh, int sos,    \
                                                                         T* buffer, T* const* vectors, int dsh,  \
                                                                         int dos, T* values, int n, int count) { \
        auto run = [&](int first, int cnt, T* buf) {                                                            \
            return h9_ownqelmEigenValuesVectorsSym_ma_##tn##_P(pp, sh + first * sos, sos, buf, vectors,         \
                                                               dsh + first * dos, dos,                          \
                                                               values + std::ptrdiff_t(first) * n, n, cnt);     \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, std::size_t(n) * std::size_t(n) * sizeof(T), [&](int cnt) { return run(0, cnt, buffer); },   \
            [&](int first, int cnt, void* scratch) { return run(first, cnt, static_cast<T*>(scratch)); });      \
    }

// The first argument is pasted into the function and kernel names, the second is the element type,
// and the two must agree. With extern "C" there is no overloading, so the suffix alone keeps the
// symbols apart. The contiguous kernel is taken when both element strides equal 4 here, or 8 for
// double; if just one side is packed, the strided kernel serves both.
QEL_SYM_VECTORS_DRIVERS(32f, float)
QEL_SYM_VECTORS_DRIVERS(64f, double)
