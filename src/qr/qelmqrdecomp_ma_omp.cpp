// Parallel drivers of the matrix-array decomposition: one thread-count
// question, one scratch block of threads * height elements from the runtime
// allocator (the caller's buffer serves only the calling thread, also when
// the block cannot be had), the first failing status kept.
#include <cstddef>

#include "parallel.h"
#include "qr_groups.h"

using namespace qel;
using namespace qel::qr;

namespace {

template <class T, class Op>
QelResult splitWithScratch(const Op& op, T* buffer, int height, int count) {
    return parallelSplitScratch(
        count, std::size_t(height) * sizeof(T), [&](int n) { return op(0, n, buffer); },
        [&](int first, int n, void* scratch) { return op(first, n, static_cast<T*>(scratch)); });
}

}  // namespace

#define QEL_QR_DECOMP_DRIVERS(tn, T)                                                                           \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn(const T* src, int sos, int srs, int ses, T* buffer,    \
                                                        T* dst, int dos, int drs, int des, int width,          \
                                                        int height, int count) {                               \
        return splitWithScratch(DecompMaS<T>{src, sos, srs, ses, dst, dos, drs, des, width, height}, buffer,   \
                                height, count);                                                                \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_L(const T* const* ppSrc, int ssh, int srs, int ses,  \
                                                            T* buffer, T* const* ppDst, int dsh, int drs,      \
                                                            int des, int width, int height, int count) {       \
        return splitWithScratch(DecompMaL<T>{ppSrc, ssh, srs, ses, ppDst, dsh, drs, des, width, height},       \
                                buffer, height, count);                                                        \
    }                                                                                                          \
    extern "C" QelResult h9_ownOMP_qelmQRDecomp_ma_##tn##_P(const T* const* ppSrc, int ssh, int sos,           \
                                                            T* buffer, T* const* ppDst, int dsh, int dos,      \
                                                            int width, int height, int count) {                \
        return splitWithScratch(DecompMaP<T>{ppSrc, ssh, sos, ppDst, dsh, dos, width, height}, buffer, height, \
                                count);                                                                        \
    }

QEL_QR_DECOMP_DRIVERS(32f, float)
QEL_QR_DECOMP_DRIVERS(64f, double)
