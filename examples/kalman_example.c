/* A constant-velocity Kalman step for 200,000 tracks (6 states, 3D position
 * measurements, the gain by Cholesky), made as 20 array calls per block of
 * tracks (kalman_step.h), the blocks shared out among the threads when the
 * program is built with OpenMP (every call then stays on its thread). The block is chosen so that its operands and
 * intermediates stay in the second-level cache: each call then reads what
 * the previous one wrote from the cache, where the same calls on whole
 * arrays stream every intermediate through memory. The step is checked
 * against a long double reference of the same step, and timed. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "kalman_step.h"

enum { COUNT = 200000, STEPS = 10 };

static double rnd(void) { return 2.0 * rand() / RAND_MAX - 1.0; }

/* The second-level cache in bytes as the C library reports it, else 1 MiB. */
static long l2Bytes(void) {
    long v = -1;
#ifdef _SC_LEVEL2_CACHE_SIZE
    v = sysconf(_SC_LEVEL2_CACHE_SIZE);
#endif
    return v > 0 ? v : 1L << 20;
}

/* Half the cache for the block's operands (the rest for the code, the model
 * and the neighbours' lines), in a power of two of tracks from 64 to 8192. */
static int blockFor(long cacheBytes) {
    const long fit = cacheBytes / 2 / kalmanBytesPerTrack();
    int block = 64;
    while (block < 8192 && 2L * block <= fit) block *= 2;
    return block;
}

/* The same step for one track in long double: the gain by Cholesky of S,
 * then forward and back substitution for each column of H Pp. */
static void referenceStep(const KalmanModel* m, const double x0[KS], const double P0[KS][KS], const double z[KM],
                          long double x[KS], long double P[KS][KS]) {
    long double xp[KS], FP[KS][KS], Pp[KS][KS], y[KM], HP[KM][KS], S[KM][KM], L[KM][KM], Kt[KM][KS];
    for (int i = 0; i < KS; ++i) {
        xp[i] = 0;
        for (int j = 0; j < KS; ++j) xp[i] += (long double)m->F[i][j] * x0[j];
        for (int j = 0; j < KS; ++j) {
            FP[i][j] = 0;
            for (int t = 0; t < KS; ++t) FP[i][j] += (long double)m->F[i][t] * P0[t][j];
        }
    }
    for (int i = 0; i < KS; ++i)
        for (int j = 0; j < KS; ++j) {
            long double s = m->Q[i][j];
            for (int t = 0; t < KS; ++t) s += FP[i][t] * m->F[j][t];
            Pp[i][j] = s;
        }
    for (int i = 0; i < KM; ++i) {
        long double hx = 0;
        for (int t = 0; t < KS; ++t) hx += m->H[i][t] * xp[t];
        y[i] = z[i] - hx;
        for (int j = 0; j < KS; ++j) {
            HP[i][j] = 0;
            for (int t = 0; t < KS; ++t) HP[i][j] += m->H[i][t] * Pp[t][j];
        }
    }
    for (int i = 0; i < KM; ++i)
        for (int j = 0; j < KM; ++j) {
            long double s = m->R[i][j];
            for (int t = 0; t < KS; ++t) s += HP[i][t] * m->H[j][t];
            S[i][j] = s;
        }
    for (int j = 0; j < KM; ++j) { /* S = L L^T */
        long double d = S[j][j];
        for (int t = 0; t < j; ++t) d -= L[j][t] * L[j][t];
        L[j][j] = sqrtl(d);
        for (int i = j + 1; i < KM; ++i) {
            long double s = S[i][j];
            for (int t = 0; t < j; ++t) s -= L[i][t] * L[j][t];
            L[i][j] = s / L[j][j];
        }
    }
    for (int c = 0; c < KS; ++c) {
        long double u[KM];
        for (int i = 0; i < KM; ++i) {
            long double s = HP[i][c];
            for (int t = 0; t < i; ++t) s -= L[i][t] * u[t];
            u[i] = s / L[i][i];
        }
        for (int i = KM - 1; i >= 0; --i) {
            long double s = u[i];
            for (int t = i + 1; t < KM; ++t) s -= L[t][i] * Kt[t][c];
            Kt[i][c] = s / L[i][i];
        }
    }
    for (int i = 0; i < KS; ++i) {
        long double s = xp[i];
        for (int t = 0; t < KM; ++t) s += Kt[t][i] * y[t];
        x[i] = s;
        for (int j = 0; j < KS; ++j) {
            long double p = Pp[i][j];
            for (int t = 0; t < KM; ++t) p -= Kt[t][i] * HP[t][j];
            P[i][j] = p;
        }
    }
}

/* Largest |a - r| over the largest |r|, for n elements. */
static double relDiff(const double* a, const long double* r, int n) {
    long double d = 0, s = 0;
    for (int i = 0; i < n; ++i) {
        if (fabsl(a[i] - r[i]) > d) d = fabsl(a[i] - r[i]);
        if (fabsl(r[i]) > s) s = fabsl(r[i]);
    }
    return (double)(d / s);
}

static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static int byValue(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(void) {
    double (*x)[KS] = malloc(sizeof(double[COUNT][KS]));
    double (*P)[KS][KS] = malloc(sizeof(double[COUNT][KS][KS]));
    double (*z)[KM] = malloc(sizeof(double[COUNT][KM]));
    double (*x0)[KS] = malloc(sizeof(double[COUNT][KS]));
    double (*P0)[KS][KS] = malloc(sizeof(double[COUNT][KS][KS]));
    KalmanModel m;
    KalmanScratch* w;
    int threads = 1;
    if (!x || !P || !z || !x0 || !P0) return 2;
    kalmanModel(&m, 0.1, 0.5, 0.04);

    /* Tracks near the origin at walking speed: an estimate, a covariance
     * D + u u^T (symmetric positive definite) and a position measurement. */
    srand(38);
    for (int k = 0; k < COUNT; ++k) {
        double u[KS];
        for (int i = 0; i < KS; ++i) {
            x0[k][i] = i < KM ? 100 * rnd() : 2 * rnd();
            u[i] = 0.3 * rnd();
        }
        for (int i = 0; i < KS; ++i)
            for (int j = 0; j < KS; ++j) P0[k][i][j] = (i == j ? (i < KM ? 1.0 : 0.25) : 0.0) + u[i] * u[j];
        for (int i = 0; i < KM; ++i) z[k][i] = x0[k][i] + 0.1 * x0[k][i + KM] + 0.2 * rnd();
    }

    const long cache = l2Bytes();
    const int block = blockFor(cache);
#ifdef _OPENMP
    threads = omp_get_max_threads();
#endif
    w = calloc((size_t)threads, sizeof *w);
    if (!w) return 2;
    for (int t = 0; t < threads; ++t)
        if (!kalmanScratchInit(&w[t], block)) return 2;
    printf("second-level cache %ld KiB, %d bytes per track: blocks of %d tracks over %d thread(s)\n", cache / 1024,
           kalmanBytesPerTrack(), block, threads);

    /* One step, checked track by track against the reference. */
    memcpy(x, x0, sizeof(double[COUNT][KS]));
    memcpy(P, P0, sizeof(double[COUNT][KS][KS]));
    QelResult st = kalmanStepThreads(&m, &x[0][0], &P[0][0][0], &z[0][0], COUNT, block, w);
    if (st != qelOk) {
        printf("Kalman step failed: %d\n", (int)st);
        return 1;
    }
    double worstX = 0, worstP = 0;
    for (int k = 0; k < COUNT; ++k) {
        long double rx[KS], rP[KS][KS];
        referenceStep(&m, x0[k], P0[k], z[k], rx, rP);
        const double dx = relDiff(x[k], rx, KS), dP = relDiff(&P[k][0][0], &rP[0][0], KS * KS);
        if (dx > worstX) worstX = dx;
        if (dP > worstP) worstP = dP;
    }
    printf("%d tracks against the long double step: largest relative difference %.2e (state), %.2e (covariance)\n",
           COUNT, worstX, worstP);

    /* Time per step: the median of STEPS steps, each from the state the
     * previous one left. */
    double t[STEPS];
    for (int s = 0; s < STEPS && st == qelOk; ++s) {
        const double t0 = seconds();
        st = kalmanStepThreads(&m, &x[0][0], &P[0][0][0], &z[0][0], COUNT, block, w);
        t[s] = seconds() - t0;
    }
    if (st != qelOk) {
        printf("Kalman step failed: %d\n", (int)st);
        return 1;
    }
    qsort(t, STEPS, sizeof t[0], byValue);
    printf("time per step: %.2f ms (%.0f ns per track), median of %d\n", 1e3 * t[STEPS / 2],
           1e9 * t[STEPS / 2] / COUNT, STEPS);

    /* H (3x6) times P needs P with 6 rows: a 3-row P is rejected. */
    const QelResult bad = qelmMul_mma_64f(&m.H[0][0], KS * 8, 8, KS, KM, &P[0][0][0], KS * KS * 8, KS * 8, 8, KS, KM,
                                          w[0].HP, KM * KS * 8, KS * 8, 8, block);
    printf("H (3x6) times 3-row covariances: status %d (qelErrSizeMismatch is %d)\n", (int)bad,
           (int)qelErrSizeMismatch);

    const int ok = worstX < 1e-12 && worstP < 1e-12 && bad == qelErrSizeMismatch;
    printf("%s\n", ok ? "Kalman example: PASS" : "Kalman example: FAIL");
    for (int t = 0; t < threads; ++t) kalmanScratchFree(&w[t]);
    free(w);
    free(x);
    free(P);
    free(z);
    free(x0);
    free(P0);
    return ok ? 0 : 1;
}
