// The one unit that opens OpenMP regions: the region of the parallel split,
// the team size and the runtime's scratch allocator. Every other unit reaches
// the runtime through these, so only this one is compiled with OpenMP.
#include "parallel.h"

#include <omp.h>

#include <cstdlib>

#if defined(KMP_VERSION_MAJOR)
#define QEL_HAVE_KMP_MALLOC 1
#endif

namespace qel {
namespace detail {
namespace {
// A failing status of thread t: the lowest failing thread's status is kept,
// so the call's status does not follow which thread finishes first when
// slices fail differently. It is the status the calling thread alone would
// return, since slices lie in thread order and each stops at its first
// failing object.
struct Merged {
    QelResult status = qelOk;
    int thread = 0;
};
void mergeStatus(Merged& shared, QelResult s, int t) {
    if (s != qelOk) {
#pragma omp critical
        {
            if (shared.status == qelOk || t < shared.thread) shared = {s, t};
        }
    }
}
}  // namespace

// Every thread reads the same team size, so each forms chunk and rem itself:
// a rendezvous before the work would make every thread wait for the last one
// the system schedules, once more than the region's end already does.
QelResult runRegion(int n, int count, SliceBody body, void* bodyCtx, SliceCheck check, const void* checkCtx) {
    const FpControl fp = FpControl::capture();
    Merged status, rejected;
#pragma omp parallel num_threads(n) shared(status, rejected)
    {
        const int team = omp_get_num_threads();
        const int t = omp_get_thread_num();
        const Slice s = sliceOf(t, count / team, count % team);
        FpScope scope(fp);
        if (check != nullptr) {
            mergeStatus(rejected, check(checkCtx, s.first, s.count), t);
#pragma omp barrier
        }
        if (rejected.status == qelOk) mergeStatus(status, body(bodyCtx, s.first, s.count, t), t);
    }
    return rejected.status != qelOk ? rejected.status : status.status;
}
}  // namespace detail

int regionThreads() { return omp_get_num_threads(); }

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
