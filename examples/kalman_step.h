/* One step of a constant-velocity Kalman filter over an array of tracks,
 * in 20 array calls: 6 states (position and velocity in 3D), 3D position
 * measurements, the gain by Cholesky. A track is x (6 doubles), P (6x6) and
 * its measurement z (3), each array packed track after track. The
 * intermediates of a block live in KalmanScratch, sized for the largest
 * block; a step over many tracks is kalmanStep on one block after another,
 * so that every intermediate is written and read again while it is still in
 * the cache. Also compiled into the Kalman benchmark (C++). */
#ifndef KALMAN_STEP_H
#define KALMAN_STEP_H

#include <stdlib.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <qelm.h>

enum { KS = 6, KM = 3 }; /* states, measurements */

/* Transition F, process noise Q, measurement H = [I 0] and its noise R. */
typedef struct {
    double F[KS][KS], Q[KS][KS], H[KM][KS], R[KM][KM];
} KalmanModel;

/* The intermediates of one block: predicted state xp and covariance Pp, F P,
 * H xp, the innovation y, H Pp, S = H Pp H^T + R and its Cholesky factor L,
 * the transposed gain Kt = S^-1 H Pp (3x6), K y and K H Pp. */
typedef struct {
    int capacity;
    double *xp, *Pp, *FP, *Hx, *y, *HP, *S, *L, *Kt, *Ky, *KHP;
} KalmanScratch;

static inline void kalmanModel(KalmanModel* m, double dt, double q, double r) {
    for (int i = 0; i < KS; ++i)
        for (int j = 0; j < KS; ++j) {
            const int same = i % KM == j % KM;
            m->F[i][j] = i == j ? 1.0 : (j == i + KM ? dt : 0.0);
            /* white-noise acceleration: dt^3/3, dt^2/2, dt per axis */
            m->Q[i][j] = !same ? 0.0 : i < KM && j < KM ? q * dt * dt * dt / 3 : i >= KM && j >= KM ? q * dt : q * dt * dt / 2;
        }
    for (int i = 0; i < KM; ++i) {
        for (int j = 0; j < KS; ++j) m->H[i][j] = i == j ? 1.0 : 0.0;
        for (int j = 0; j < KM; ++j) m->R[i][j] = i == j ? r : 0.1 * r;
    }
}

static inline int kalmanScratchInit(KalmanScratch* w, int capacity) {
    const size_t n = (size_t)capacity;
    double** parts[] = {&w->xp, &w->Pp, &w->FP, &w->Hx, &w->y, &w->HP, &w->S, &w->L, &w->Kt, &w->Ky, &w->KHP};
    const size_t sizes[] = {KS, KS * KS, KS * KS, KM, KM, KM * KS, KM * KM, KM * KM, KM * KS, KS, KS * KS};
    w->capacity = capacity;
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) *parts[i] = NULL;
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
        *parts[i] = (double*)malloc(sizes[i] * n * sizeof(double));
        if (*parts[i] == NULL) return 0;
    }
    return 1;
}

static inline void kalmanScratchFree(KalmanScratch* w) {
    double* parts[] = {w->xp, w->Pp, w->FP, w->Hx, w->y, w->HP, w->S, w->L, w->Kt, w->Ky, w->KHP};
    for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) free(parts[i]);
}

/* Bytes of operands one track brings into a block: its x, P and z, and its
 * share of every intermediate. */
static inline int kalmanBytesPerTrack(void) {
    return (int)sizeof(double) * (KS + KS * KS + KM + KS + 3 * KS * KS + 2 * KM + 2 * KM * KS + 2 * KM * KM + KS);
}

/* One step for n tracks (n <= w->capacity): x, P and z point at the block's
 * first track; x and P are updated in place. Returns the first failing
 * status (a covariance that lost positive definiteness fails the factor). */
static inline QelResult kalmanStep(const KalmanModel* m, double* x, double* P, const double* z, int n,
                                   const KalmanScratch* w) {
    enum {
        E = sizeof(double),
        VS = KS * E,      /* a state vector; also a row of P and of H */
        MS = KS * KS * E, /* a 6x6 matrix */
        VM = KM * E,      /* a measurement vector; a row of S */
        HS = KM * KS * E, /* a 3x6 matrix */
        SS = KM * KM * E  /* a 3x3 matrix */
    };
    const double *F = &m->F[0][0], *Q = &m->Q[0][0], *H = &m->H[0][0], *R = &m->R[0][0];
    QelResult s;
    /* prediction: xp = F x, Pp = F P F^T + Q */
    if ((s = qelmMul_mva_64f(F, VS, E, KS, KS, x, VS, E, KS, w->xp, VS, E, n)) != qelOk) return s;
    if ((s = qelmMul_mma_64f(F, VS, E, KS, KS, P, MS, VS, E, KS, KS, w->FP, MS, VS, E, n)) != qelOk) return s;
    if ((s = qelmMul_mat_64f(w->FP, MS, VS, E, KS, KS, F, VS, E, KS, KS, w->Pp, MS, VS, E, n)) != qelOk) return s;
    if ((s = qelmAdd_mam_64f(w->Pp, MS, VS, E, Q, VS, E, w->Pp, MS, VS, E, KS, KS, n)) != qelOk) return s;
    /* innovation y = z - H xp and its covariance S = H Pp H^T + R */
    if ((s = qelmMul_mva_64f(H, VS, E, KS, KM, w->xp, VS, E, KS, w->Hx, VM, E, n)) != qelOk) return s;
    if ((s = qelmSub_vava_64f(z, VM, E, w->Hx, VM, E, w->y, VM, E, KM, n)) != qelOk) return s;
    if ((s = qelmMul_mma_64f(H, VS, E, KS, KM, w->Pp, MS, VS, E, KS, KS, w->HP, HS, VS, E, n)) != qelOk) return s;
    if ((s = qelmMul_mat_64f(w->HP, HS, VS, E, KS, KM, H, VS, E, KS, KM, w->S, SS, VM, E, n)) != qelOk) return s;
    if ((s = qelmAdd_mam_64f(w->S, SS, VM, E, R, VM, E, w->S, SS, VM, E, KM, KM, n)) != qelOk) return s;
    /* gain: S Kt = H Pp, column by column of H Pp through the factor of S */
    if ((s = qelmCholeskyDecomp_ma_64f(w->S, SS, VM, E, w->L, SS, VM, E, KM, n)) != qelOk) return s;
    for (int j = 0; j < KS; ++j)
        if ((s = qelmCholeskyBackSubst_mava_64f(w->L, SS, VM, E, w->HP + j, HS, VS, w->Kt + j, HS, VS, KM, n)) != qelOk)
            return s;
    /* update: x = xp + K y, P = Pp - K H Pp, with K = Kt^T */
    if ((s = qelmMul_tava_64f(w->Kt, HS, VS, E, KS, KM, w->y, VM, E, KM, w->Ky, VS, E, n)) != qelOk) return s;
    if ((s = qelmAdd_vava_64f(w->xp, VS, E, w->Ky, VS, E, x, VS, E, KS, n)) != qelOk) return s;
    if ((s = qelmMul_tama_64f(w->Kt, HS, VS, E, KS, KM, w->HP, HS, VS, E, KS, KM, w->KHP, MS, VS, E, n)) != qelOk)
        return s;
    return qelmSub_mama_64f(w->Pp, MS, VS, E, w->KHP, MS, VS, E, P, MS, VS, E, KS, KS, n);
}

/* The step over `count` tracks in blocks of `block` (the last one shorter). */
static inline QelResult kalmanStepBlocked(const KalmanModel* m, double* x, double* P, const double* z, int count,
                                          int block, const KalmanScratch* w) {
    for (int first = 0; first < count; first += block) {
        const int n = count - first < block ? count - first : block;
        const QelResult s = kalmanStep(m, x + (size_t)first * KS, P + (size_t)first * KS * KS,
                                       z + (size_t)first * KM, n, w);
        if (s != qelOk) return s;
    }
    return qelOk;
}

/* The same with the blocks handed out to the threads of one parallel region
 * where the program is built with OpenMP: w holds one scratch per thread
 * (omp_get_max_threads() of them), and each call inside the region stays on
 * its thread. Without OpenMP, kalmanStepBlocked with w[0]. */
static inline QelResult kalmanStepThreads(const KalmanModel* m, double* x, double* P, const double* z, int count,
                                          int block, const KalmanScratch* w) {
#ifdef _OPENMP
    const int blocks = (count + block - 1) / block;
    QelResult status = qelOk;
#pragma omp parallel
    {
        const KalmanScratch* mine = &w[omp_get_thread_num()];
#pragma omp for schedule(static)
        for (int b = 0; b < blocks; ++b) {
            const int first = b * block, n = count - first < block ? count - first : block;
            const QelResult s = kalmanStep(m, x + (size_t)first * KS, P + (size_t)first * KS * KS,
                                           z + (size_t)first * KM, n, mine);
            if (s != qelOk) {
#pragma omp critical
                if (status == qelOk) status = s;
            }
        }
    }
    return status;
#else
    return kalmanStepBlocked(m, x, P, z, count, block, w);
#endif
}

#endif
