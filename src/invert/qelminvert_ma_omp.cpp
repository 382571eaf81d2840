// Parallel drivers of array inversion: scratch of their own, one slice per
// thread with the layout of the caller's buffer, the contiguous or the
// general-stride kernel chosen once, and the first failing status kept.
#include <cstddef>

#include "forms.h"
#include "invert_kernels.h"
#include "parallel.h"

using namespace qel;

namespace {

// order*order elements and order row indices per thread, sized in size_t.
template <class T>
std::size_t sliceBytes(int order) {
    // Both factors are converted before the multiplication, so the square is never formed in int,
    // where an order of 50000 would already overflow. The row indices are counted at the size of T
    // as well: order 5 gives 25 + 5 = 30 slots, 120 bytes for float and 240 for double. The order
    // must not be negative, because the conversion would wrap it to a huge size.
    return (std::size_t(order) * std::size_t(order) + std::size_t(order)) * sizeof(T);
}
// Scratch reaches the slice callback as raw bytes. The cast changes only the pointer type, so the
// storage must already be aligned for T and hold sliceBytes<T>(order) bytes for the kernel that
// fills it.
template <class T>
T* asBuffer(void* p) { return static_cast<T*>(p); }

}  // namespace

// Defines the strided, _L and _P drivers for one type. The strided form moves both bases by whole
// matrices: first = 6 with sos = 64 starts 384 bytes in. _L advances the pointer tables and keeps
// the shifts. _P keeps its tables, whose entries address elements, and moves the shifts instead:
// first = 3 with sos = 64 adds 192 to ssh. It has no element stride, hence no contig choice. The
// one-argument callback starts at matrix 0 in the caller's buffer; slices take separate scratch
// because concurrent kernels would overwrite a shared one. Captures are by reference, so callbacks
// must finish before the driver returns.
#define QEL_INV_DRIVERS(tn, T)                                                                                    \
    extern "C" QelResult h9_ownOMP_qelmInvert_ma_##tn(const T* pSrc, int sos, int srs, int ses, T* buffer,       \
                                                      T* pDst, int dos, int drs, int des, int order, int count) { \
        const bool contig = ses == int(sizeof(T)) && des == int(sizeof(T));                                     \
        auto run = [&](int first, int n, T* buf) {                                                              \
            const T* s = byteOffset(pSrc, Off(first) * sos);                                                    \
            T* d = byteOffset(pDst, Off(first) * dos);                                                          \
            if (contig) return h9_ownqelmInvert_ma_##tn(s, sos, srs, order, buf, d, dos, drs, n);               \
            return h9_ownqelmInvert_ma_##tn##_S2(s, sos, srs, ses, order, buf, d, dos, drs, des, n);            \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, sliceBytes<T>(order), [&](int n) { return run(0, n, buffer); },                              \
            [&](int first, int n, void* scratch) { return run(first, n, asBuffer<T>(scratch)); });              \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmInvert_ma_##tn##_L(const T* const* ppSrc, int ssh, int srs, int ses,      \
                                                          T* buffer, T* const* ppDst, int dsh, int drs, int des, \
                                                          int order, int count) {                                \
        const bool contig = ses == int(sizeof(T)) && des == int(sizeof(T));                                     \
        auto run = [&](int first, int n, T* buf) {                                                              \
            if (contig)                                                                                         \
                return h9_ownqelmInvert_ma_##tn##_L(ppSrc + first, ssh, srs, order, buf, ppDst + first, dsh, drs, \
                                                    n);                                                         \
            return h9_ownqelmInvert_ma_##tn##_LS2(ppSrc + first, ssh, srs, ses, order, buf, ppDst + first, dsh,  \
                                                  drs, des, n);                                                 \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, sliceBytes<T>(order), [&](int n) { return run(0, n, buffer); },                              \
            [&](int first, int n, void* scratch) { return run(first, n, asBuffer<T>(scratch)); });              \
    }                                                                                                           \
    extern "C" QelResult h9_ownOMP_qelmInvert_ma_##tn##_P(const T* const* ppSrc, int ssh, int sos, T* buffer,    \
                                                          T* const* ppDst, int dsh, int dos, int order,          \
                                                          int count) {                                           \
        auto run = [&](int first, int n, T* buf) {                                                              \
            return h9_ownqelmInvert_ma_##tn##_P(ppSrc, ssh + first * sos, sos, order, buf, ppDst,               \
                                                dsh + first * dos, dos, n);                                     \
        };                                                                                                      \
        return parallelSplitScratch(                                                                            \
            count, sliceBytes<T>(order), [&](int n) { return run(0, n, buffer); },                              \
            [&](int first, int n, void* scratch) { return run(first, n, asBuffer<T>(scratch)); });              \
    }

// The suffix and the type must stay paired: the suffix picks the kernels by name, while T sets the
// scratch size and the contiguity test. An element stride of 8 bytes is therefore contiguous for
// 64f, but sends a 32f call to the _S2 or _LS2 kernel.
QEL_INV_DRIVERS(32f, float)
QEL_INV_DRIVERS(64f, double)
