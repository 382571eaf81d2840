// The one unit that opens OpenMP regions: the region of the parallel split
// and the runtime's scratch allocator. Every other unit reaches the runtime
// through these two, so only this one is compiled with OpenMP.
#include "parallel.h"

#include <omp.h>

#include <cstdlib>

#if defined(KMP_VERSION_MAJOR)
#define QEL_HAVE_KMP_MALLOC 1
#endif

namespace qel {
namespace detail {
namespace {
void mergeStatus(QelResult& shared, QelResult s) {
    if (s != qelOk) {
#pragma omp critical
        {
            if (shared == qelOk) shared = s;
        }
    }
}
}  // namespace

// Every thread reads the same team size, so each forms chunk and rem itself:
// a rendezvous before the work would make every thread wait for the last one
// the system schedules, once more than the region's end already does.
QelResult runRegion(int n, int count, SliceBody body, void* bodyCtx, SliceCheck check, const void* checkCtx) {
    const FpControl fp = FpControl::capture();
    QelResult status = qelOk, rejected = qelOk;
#pragma omp parallel num_threads(n) shared(status, rejected)
    {
        const int team = omp_get_num_threads();
        const int t = omp_get_thread_num();
        const Slice s = sliceOf(t, count / team, count % team);
        FpScope scope(fp);
        if (check != nullptr) {
            mergeStatus(rejected, check(checkCtx, s.first, s.count));
#pragma omp barrier
        }
        if (rejected == qelOk) mergeStatus(status, body(bodyCtx, s.first, s.count, t));
    }
    return rejected != qelOk ? rejected : status;
}
}  // namespace detail

void* scratchAlloc(std::size_t bytes) {
#ifdef QEL_HAVE_KMP_MALLOC
    return kmp_malloc(bytes);
#else
    return std::malloc(bytes);
#endif
}
void scratchFree(void* p) {
#ifdef QEL_HAVE_KMP_MALLOC
    kmp_free(p);
#else
    std::free(p);
#endif
}

}  // namespace qel
