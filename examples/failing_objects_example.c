/* Finishing array calls that stop at a failing object, and iterating a batch
 * until each object has converged.
 *
 * A single-thread array call stops at its first failing object: the objects
 * before it are written, the failing one as its family's block says (a
 * Cholesky factor keeps the rows before the failing row), and every later
 * object is left as it was. So the failing object is the one before the first
 * destination still as it was, or that one; it is handled on its own and the
 * call resumed on the objects after it. Stages 1 and 2 do this for 50,000 4x4
 * double Cholesky factors, 1% of the matrices indefinite: out of place, a
 * sentinel in every destination, each failing matrix factored again shifted
 * to positive definite, on one thread and over threads (blocks shared out,
 * each call staying on its thread); in place through object pointers (_L), a
 * saved copy, each failing matrix restored and listed. Stage 3 takes square
 * roots of 10,000 4x4 matrices by the Denman-Beavers iteration, dropping each
 * matrix from the object-pointer lists once it has converged. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#ifdef _OPENMP
#include <omp.h>
#endif

#include <qelm.h>

/* The array is finished in blocks of BLOCK matrices: a block's copy (in
 * place) stays in the cache, and a resumed call covers only the rest of its
 * block. */
enum { N = 4, COUNT = 50000, FAILING = COUNT / 100, BLOCK = 64, REPS = 9, SQRT_COUNT = 10000, MAX_STEPS = 40 };
enum { E = sizeof(double), ROW = N * E, OBJ = N * N * E };

typedef double Mat[N][N];

/* Not a Cholesky factor's (0, 0), which is 1/L(0,0) > 0. */
static const double SENTINEL = -1.0;

static double rnd(void) { return 2.0 * rand() / RAND_MAX - 1.0; }

static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* The fastest of n runs: the others met other work on the machine. */
static double fastest(const double* t, int n) {
    double m = t[0];
    for (int i = 1; i < n; ++i)
        if (t[i] < m) m = t[i];
    return m;
}

/* How one array call is finished: what is done to a block before its
 * calls, the call on objects first .. first+count-1, whether destination k is
 * as it was before the call, the same call on object k alone, and what is
 * done with a failing object. */
typedef struct Finish Finish;
struct Finish {
    void (*prepare)(Finish* s, int first, int count);
    QelResult (*call)(Finish* s, int first, int count);
    int (*asItWas)(const Finish* s, int k);
    QelResult (*alone)(Finish* s, int k);
    void (*handle)(Finish* s, int k);
    Mat* src;       /* out of place: the matrices */
    Mat* dst;       /* out of place: the factors */
    Mat* saved;     /* in place: the block's matrices as they were */
    int savedFirst; /* in place: the object saved[0] holds */
    double** list;  /* in place: one pointer per object, source and destination */
    double* shift;  /* out of place: the shift of each failing matrix */
    int* failed;    /* the failing objects found, in order */
    int found, confirmations;
};

/* The first failing object of a call that failed on objects first .. end-1,
 * or -1. The objects after it are as they were, so it is the object before
 * the first one as it was, or that one; but a written object can look as it
 * was (in place, the identity is its own factor), so each candidate is
 * confirmed by the call on it alone, going on past the ones that pass. */
static int firstFailing(Finish* s, int first, int end) {
    int passed = first - 1; /* the last object confirmed to pass */
    for (int u = first;; ++u) {
        while (u < end && !s->asItWas(s, u)) ++u;
        if (u - 1 > passed) {
            ++s->confirmations;
            if (s->alone(s, u - 1) != qelOk) return u - 1;
            passed = u - 1;
        }
        if (u == end) return -1;
        ++s->confirmations;
        if (s->alone(s, u) != qelOk) return u;
        passed = u;
    }
}

/* Calls on objects first .. end-1, each failing object handled and the call
 * resumed after it, until the whole run is done. Returns the first call's
 * status, or 1 when a failing call has no failing object. */
static int finishRun(Finish* s, int first, int end) {
    int firstStatus = qelOk;
    while (first < end) {
        const QelResult st = s->call(s, first, end - first);
        if (firstStatus == qelOk) firstStatus = st;
        if (st == qelOk) break;
        const int k = firstFailing(s, first, end);
        if (k < 0) return 1;
        s->handle(s, k);
        s->failed[s->found++] = k;
        first = k + 1;
    }
    return firstStatus;
}

/* The largest count whose calls stay on the calling thread: with OpenMP the
 * core library is made to answer 1 (omp_set_num_threads(1)), so any count;
 * without, 45 matrices, whose work measure (order*order*count, 720) is within
 * the lowest limit of the Cholesky functions. */
static int singleThreadCount(void) {
#ifdef _OPENMP
    omp_set_num_threads(1);
    return COUNT;
#else
    return 720 / (N * N);
#endif
}

/* How the calls without failures are made, for the printout. */
static const char* plainName(int callMax) {
    static char name[40];
    if (callMax >= COUNT) return "one call";
    snprintf(name, sizeof name, "calls of %d", callMax);
    return name;
}

/* The calls without failures: the whole array in calls of callMax objects. */
static QelResult plainCalls(Finish* s, int callMax) {
    QelResult st = qelOk;
    for (int b = 0; b < COUNT && st == qelOk; b += callMax)
        st = s->call(s, b, b + callMax < COUNT ? callMax : COUNT - b);
    return st;
}

/* Objects from .. to-1, block by block, each prepared and then finished;
 * the first failing call's status in *firstStatus. Returns 0 when a failing
 * call had no failing object. */
static int finishRange(Finish* s, int from, int to, int block, QelResult* firstStatus) {
    s->found = s->confirmations = 0;
    *firstStatus = qelOk;
    for (int b = from; b < to; b += block) {
        const int end = b + block < to ? b + block : to;
        if (s->prepare) s->prepare(s, b, end - b);
        const int st = finishRun(s, b, end);
        if (st == 1) return 0;
        if (*firstStatus == qelOk) *firstStatus = (QelResult)st;
    }
    return 1;
}

static int finishAll(Finish* s, int block, QelResult* firstStatus) {
    return finishRange(s, 0, COUNT, block, firstStatus);
}

#ifdef _OPENMP
/* The blocks shared out in one parallel region, each thread finishing its
 * own run of them. Every thread of the region starts with the calling
 * thread's setting, so the core library answers 1 to it and each call stays
 * on its thread. The failing objects found are gathered in order. */
static int finishThreads(Finish* s, int block, int threads, QelResult* firstStatus) {
    int* from = malloc(sizeof(int) * (size_t)threads);
    int* found = malloc(sizeof(int) * (size_t)threads);
    int* confirmations = malloc(sizeof(int) * (size_t)threads);
    QelResult* status = malloc(sizeof(QelResult) * (size_t)threads);
    int team = 1, ok = 1;
    if (!from || !found || !confirmations || !status) return 0;
    const int blocks = (COUNT + block - 1) / block;
#pragma omp parallel num_threads(threads) reduction(&& : ok)
    {
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        const int to = (int)((long)blocks * (t + 1) / n) * block;
        Finish mine = *s;
        from[t] = (int)((long)blocks * t / n) * block;
        mine.failed = s->failed + from[t]; /* its failing objects lie in its own run */
        ok = finishRange(&mine, from[t], to < COUNT ? to : COUNT, block, &status[t]);
        found[t] = mine.found;
        confirmations[t] = mine.confirmations;
        if (t == 0) team = n;
    }
    s->found = s->confirmations = 0;
    *firstStatus = qelOk;
    for (int t = 0; t < team; ++t) {
        memmove(s->failed + s->found, s->failed + from[t], sizeof(int) * (size_t)found[t]);
        s->found += found[t];
        s->confirmations += confirmations[t];
        if (*firstStatus == qelOk) *firstStatus = status[t];
    }
    free(from);
    free(found);
    free(confirmations);
    free(status);
    return ok;
}
#endif

/* Stage 1: out of place, strided. */
static void fillSentinels(Finish* s, int first, int count) {
    for (int k = first; k < first + count; ++k) s->dst[k][0][0] = SENTINEL;
}
static QelResult callOut(Finish* s, int first, int count) {
    return qelmCholeskyDecomp_ma_64f(&s->src[first][0][0], OBJ, ROW, E, &s->dst[first][0][0], OBJ, ROW, E, N, count);
}
static int sentinelLeft(const Finish* s, int k) { return s->dst[k][0][0] == SENTINEL; }
static QelResult aloneOut(Finish* s, int k) {
    Mat scratch;
    return qelmCholeskyDecomp_ma_64f(&s->src[k][0][0], OBJ, ROW, E, &scratch[0][0], OBJ, ROW, E, N, 1);
}

/* The factor of A + shift*I, the shift past Gershgorin's bound on the
 * smallest eigenvalue (doubled while rounding still defeats it); a matrix
 * that no shift mends (infinite entries) gets NaN for a factor. */
static void factorShifted(Finish* s, int k) {
    Mat* a = &s->src[k];
    double low = INFINITY, big = 0;
    for (int i = 0; i < N; ++i) {
        double off = 0;
        for (int j = 0; j < N; ++j) {
            if (j != i) off += fabs((*a)[i][j]);
            if (fabs((*a)[i][j]) > big) big = fabs((*a)[i][j]);
        }
        if ((*a)[i][i] - off < low) low = (*a)[i][i] - off;
    }
    double shift = (low < 0 ? -low : 0) + 0x1p-20 * big;
    for (int tries = 0;; ++tries, shift *= 2) {
        Mat b;
        memcpy(b, *a, sizeof b);
        for (int i = 0; i < N; ++i) b[i][i] += shift;
        if (qelmCholeskyDecomp_m_64f(&b[0][0], ROW, E, &s->dst[k][0][0], ROW, E, N) == qelOk) break;
        if (tries == 64) {
            for (int i = 0; i < N * N; ++i) s->dst[k][i / N][i % N] = NAN;
            break;
        }
    }
    s->shift[k] = shift;
}

/* Stage 2: in place, object pointers. */
static void saveBlock(Finish* s, int first, int count) {
    for (int k = first; k < first + count; ++k) memcpy(s->saved[k - first], s->list[k], sizeof(Mat));
    s->savedFirst = first;
}
static QelResult callIn(Finish* s, int first, int count) {
    double* const* p = s->list + first;
    return qelmCholeskyDecomp_ma_64f_L((const double* const*)p, 0, ROW, E, p, 0, ROW, E, N, count);
}
/* Element (0, 0) as saved, bit for bit: every object the call did not reach
 * passes; a factor passes only where A(0,0) = 1 (its (0, 0) is 1/sqrt(A(0,0))),
 * and the confirmation then tells. */
static int sameAsSaved(const Finish* s, int k) {
    return memcmp(s->list[k], &s->saved[k - s->savedFirst][0][0], sizeof(double)) == 0;
}
static QelResult aloneIn(Finish* s, int k) {
    Mat scratch;
    double* p[1] = {&scratch[0][0]};
    memcpy(scratch, s->saved[k - s->savedFirst], sizeof scratch);
    return qelmCholeskyDecomp_ma_64f_L((const double* const*)p, 0, ROW, E, p, 0, ROW, E, N, 1);
}
static void restore(Finish* s, int k) { memcpy(s->list[k], s->saved[k - s->savedFirst], sizeof(Mat)); }

/* max |L L^T - A| / max |A| over the lower triangle, L from the factor's
 * storage (1/L(i,i) on the diagonal), A + shift*I. */
static double factorError(Mat f, Mat a, double shift) {
    double l[N][N] = {{0}}, err = 0, big = 0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) l[i][j] = j < i ? f[i][j] : 1.0 / f[i][i];
    for (int i = 0; i < N; ++i)
        for (int j = 0; j <= i; ++j) {
            double p = 0;
            for (int t = 0; t <= j; ++t) p += l[i][t] * l[j][t];
            const double want = a[i][j] + (i == j ? shift : 0.0);
            if (fabs(p - want) > err) err = fabs(p - want);
            if (fabs(want) > big) big = fabs(want);
        }
    return err / big;
}

/* The planted failures found, no more and no other. */
static int foundPlanted(const Finish* s, const int* planted) {
    int n = 0;
    for (int k = 0; k < COUNT; ++k)
        if (planted[k] && (n >= s->found || s->failed[n++] != k)) return 0;
    return n == s->found;
}

/* A = M M^T + N*I; the identity before one failing matrix in four (in place it
 * is its own factor, so it looks as it was); 1% indefinite, a diagonal element
 * set to -1 (the factor then fails at that row). */
static void makeBatch(Mat* good, Mat* bad, int* planted) {
    for (int k = 0; k < COUNT; ++k) {
        Mat m;
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) m[r][c] = rnd();
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) {
                double v = r == c ? N : 0;
                for (int t = 0; t < N; ++t) v += m[r][t] * m[c][t];
                good[k][r][c] = v;
            }
        planted[k] = 0;
    }
    for (int n = 0; n < FAILING;) {
        const int k = rand() % COUNT;
        if (planted[k] || (k > 0 && planted[k - 1]) || (k + 1 < COUNT && planted[k + 1])) continue;
        planted[k] = 1;
        if (n++ % 4 == 0 && k > 0)
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c) good[k - 1][r][c] = r == c;
    }
    memcpy(bad, good, sizeof(Mat) * COUNT);
    for (int k = 0; k < COUNT; ++k)
        if (planted[k]) {
            const int r = rand() % N;
            bad[k][r][r] = -1.0;
        }
}

/* The factors of stage 1: the largest error of the factors of the matrices
 * that pass and of the shifted ones. */
static void outErrors(Mat* dst, Mat* bad, const int* planted, const double* shift, double* worst,
                      double* worstShifted) {
    *worst = *worstShifted = 0;
    for (int k = 0; k < COUNT; ++k) {
        const double err = factorError(dst[k], bad[k], planted[k] ? shift[k] : 0.0);
        if (planted[k] && err > *worstShifted) *worstShifted = err;
        if (!planted[k] && err > *worst) *worst = err;
    }
}

#ifdef _OPENMP
/* Stage 1 over threads, against one call split over them. */
static int outOfPlaceThreads(Finish* s, Mat* good, Mat* bad, const int* planted, int block, int threads) {
    double tSplit[REPS], tShared[REPS], worst, worstShifted;
    QelResult st = qelOk;
    int ok = 1;
    for (int rep = 0; rep < REPS; ++rep) {
        omp_set_num_threads(threads);
        double t0 = seconds();
        ok &= qelmCholeskyDecomp_ma_64f(&good[0][0][0], OBJ, ROW, E, &s->dst[0][0][0], OBJ, ROW, E, N, COUNT) == qelOk;
        tSplit[rep] = seconds() - t0;
        omp_set_num_threads(1);

        t0 = seconds();
        ok &= finishThreads(s, block, threads, &st);
        tShared[rep] = seconds() - t0;
    }
    outErrors(s->dst, bad, planted, s->shift, &worst, &worstShifted);
    const int same = foundPlanted(s, planted);
    const double split = fastest(tSplit, REPS), shared = fastest(tShared, REPS);
    printf("  over %d threads, the blocks shared out: %d failing found (%s), max errors %.2e, %.2e\n", threads,
           s->found, same ? "the planted ones" : "NOT the planted ones", worst, worstShifted);
    printf("  time, fastest of %d: one call split over the threads, none failing %.2f ms; finished with 1%% "
           "failing %.2f ms (%.2f times)\n", REPS, 1e3 * split, 1e3 * shared, shared / split);
    return ok && same && st == qelErrNotPositiveDefinite && worst < 1e-14 && worstShifted < 1e-14;
}
#endif

static int outOfPlace(Mat* good, Mat* bad, const int* planted, int callMax, int block, int threads) {
    (void)threads; /* used with OpenMP */
    Mat* dst = malloc(sizeof(Mat) * COUNT);
    double* shift = calloc(COUNT, sizeof *shift);
    int* failed = malloc(sizeof(int) * COUNT);
    if (!dst || !shift || !failed) return 0;
    Finish s = {fillSentinels, callOut, sentinelLeft, aloneOut, factorShifted, bad, dst, NULL, 0, NULL, shift, failed,
                0, 0};
    Finish clean = s;
    clean.src = good;
    double tOne[REPS], tFinish[REPS], tEach[REPS];
    QelResult st = qelOk;
    int ok = 1;
    for (int rep = 0; rep < REPS; ++rep) {
        double t0 = seconds();
        ok &= plainCalls(&clean, callMax) == qelOk;
        tOne[rep] = seconds() - t0;

        t0 = seconds();
        ok &= finishAll(&s, block, &st);
        tFinish[rep] = seconds() - t0;

        t0 = seconds();
        for (int k = 0; k < COUNT; ++k)
            if (qelmCholeskyDecomp_m_64f(&good[k][0][0], ROW, E, &dst[k][0][0], ROW, E, N) != qelOk) ok = 0;
        tEach[rep] = seconds() - t0;
    }
    /* The last pass left the clean factors: finish the failing batch again. */
    ok &= finishAll(&s, block, &st);
    double worst, worstShifted;
    outErrors(dst, bad, planted, shift, &worst, &worstShifted);
    const int same = foundPlanted(&s, planted);
    const double one = fastest(tOne, REPS), fin = fastest(tFinish, REPS), each = fastest(tEach, REPS);
    printf("out of place, %d 4x4 double Cholesky factors, %d indefinite: first call status %d "
           "(qelErrNotPositiveDefinite is %d)\n", COUNT, FAILING, (int)st, (int)qelErrNotPositiveDefinite);
    printf("  %d failing found (%s), %d calls on one matrix to confirm them, each factored again shifted\n",
           s.found, same ? "the planted ones" : "NOT the planted ones", s.confirmations);
    printf("  max |L L^T - A| / |A|: %.2e, shifted ones against A + shift*I: %.2e\n", worst, worstShifted);
    printf("  time, fastest of %d: %s, none failing %.2f ms; finished with 1%% failing %.2f ms (%.2f times); "
           "one-matrix calls %.2f ms\n", REPS, plainName(callMax), 1e3 * one, 1e3 * fin, fin / one, 1e3 * each);
    ok &= same && st == qelErrNotPositiveDefinite && worst < 1e-14 && worstShifted < 1e-14;
#ifdef _OPENMP
    if (threads > 1) ok &= outOfPlaceThreads(&s, good, bad, planted, block, threads);
#endif
    free(dst);
    free(shift);
    free(failed);
    return ok;
}

static int inPlace(Mat* good, Mat* bad, const int* planted, int callMax, int block) {
    Mat* work = malloc(sizeof(Mat) * COUNT);
    Mat* saved = malloc(sizeof(Mat) * (size_t)block);
    double** list = malloc(sizeof(double*) * COUNT);
    int* failed = malloc(sizeof(int) * COUNT);
    if (!work || !saved || !list || !failed) return 0;
    for (int k = 0; k < COUNT; ++k) list[k] = &work[k][0][0];
    Finish s = {saveBlock, callIn, sameAsSaved, aloneIn, restore, NULL, NULL, saved, 0, list, NULL, failed, 0, 0};
    double tOne[REPS], tFinish[REPS];
    QelResult st = qelOk;
    int ok = 1;
    for (int rep = 0; rep < REPS; ++rep) {
        memcpy(work, good, sizeof(Mat) * COUNT);
        double t0 = seconds();
        ok &= plainCalls(&s, callMax) == qelOk;
        tOne[rep] = seconds() - t0;

        memcpy(work, bad, sizeof(Mat) * COUNT);
        t0 = seconds();
        ok &= finishAll(&s, block, &st);
        tFinish[rep] = seconds() - t0;
    }
    double worst = 0;
    int restored = 1;
    for (int k = 0; k < COUNT; ++k) {
        if (planted[k]) restored &= memcmp(work[k], bad[k], sizeof(Mat)) == 0;
        else {
            const double err = factorError(work[k], bad[k], 0.0);
            if (err > worst) worst = err;
        }
    }
    const int same = foundPlanted(&s, planted);
    const double one = fastest(tOne, REPS), fin = fastest(tFinish, REPS);
    printf("in place, object pointers (_L), the same matrices: first call status %d\n", (int)st);
    printf("  %d failing found (%s), %d calls on one matrix to confirm them, each restored from the copy (%s)\n",
           s.found, same ? "the planted ones" : "NOT the planted ones", s.confirmations,
           restored ? "all as they were" : "NOT as they were");
    printf("  max |L L^T - A| / |A|: %.2e\n", worst);
    printf("  time, fastest of %d: %s, none failing %.2f ms; finished with 1%% failing, the copy included %.2f ms "
           "(%.2f times)\n", REPS, plainName(callMax), 1e3 * one, 1e3 * fin, fin / one);
    ok &= same && restored && st == qelErrNotPositiveDefinite && worst < 1e-14;
    free(work);
    free(saved);
    free(list);
    free(failed);
    return ok;
}

/* Stage 3: Y <- (Y + Z^-1) / 2, Z <- (Z + Y^-1) / 2 from Y = A, Z = I gives
 * Y -> A^(1/2), Z -> A^(-1/2). A = Q diag(10^(s*u)) Q^T, Q a reflection, u in
 * [-1, 1] and s in [0, 1.5] per matrix: condition numbers up to 10^3. A matrix
 * leaves the lists once |Z^-1 - Y| <= 1e-9 |Y| (Frobenius); its last step
 * then leaves it converged. With drop = 0 every matrix steps until the last
 * has converged. Returns the largest |Y^2 - A| / |A| and |Y Z - I|. */
typedef struct {
    Mat* a;
    Mat *y, *z, *invY, *invZ, *diff;
    double **yList, **zList, **invYList, **invZList, **diffList, *dn, *yn;
    int *id, *steps, active[MAX_STEPS + 1];
} Roots;

static int sqrtSteps(Roots* r, int drop, int* stepsMade) {
    double buffer[N * N + N];
    int active = SQRT_COUNT, step = 0;
    *stepsMade = 0;
    for (int k = 0; k < SQRT_COUNT; ++k) {
        memcpy(r->y[k], r->a[k], sizeof(Mat));
        for (int i = 0; i < N * N; ++i) r->z[k][i / N][i % N] = i / N == i % N;
        r->yList[k] = &r->y[k][0][0];
        r->zList[k] = &r->z[k][0][0];
        r->id[k] = k;
        r->steps[k] = 0;
    }
    r->active[0] = active;
    while (active > 0 && step < MAX_STEPS) {
        const double* const* y = (const double* const*)r->yList;
        const double* const* z = (const double* const*)r->zList;
        QelResult st = qelmInvert_ma_64f_L(z, 0, ROW, E, buffer, r->invZList, 0, ROW, E, N, active);
        if (st == qelOk) st = qelmInvert_ma_64f_L(y, 0, ROW, E, buffer, r->invYList, 0, ROW, E, N, active);
        if (st == qelOk)
            st = qelmSaxpy_vava_64f_L(y, 0, E, -1.0, (const double* const*)r->invZList, 0, E, r->diffList, 0, E, N * N,
                                      active);
        if (st == qelOk)
            st = qelmFrobNorm_ma_64f_L((const double* const*)r->diffList, 0, ROW, E, N, N, r->dn, active);
        if (st == qelOk) st = qelmFrobNorm_ma_64f_L(y, 0, ROW, E, N, N, r->yn, active);
        if (st == qelOk)
            st = qelmLComb_vava_64f_L(y, 0, E, 0.5, (const double* const*)r->invZList, 0, E, 0.5, r->yList, 0, E,
                                      N * N, active);
        if (st == qelOk)
            st = qelmLComb_vava_64f_L(z, 0, E, 0.5, (const double* const*)r->invYList, 0, E, 0.5, r->zList, 0, E,
                                      N * N, active);
        if (st != qelOk) {
            printf("square root step %d failed: %d\n", step + 1, (int)st);
            return 0;
        }
        *stepsMade += active;
        ++step;
        int converged = 0;
        for (int i = 0; i < active;) {
            const int done = r->dn[i] <= 1e-9 * r->yn[i];
            if (done && r->steps[r->id[i]] == 0) r->steps[r->id[i]] = step;
            converged += done;
            if (done && drop) { /* the last entry takes its place: pointers move, matrices stay */
                --active;
                r->yList[i] = r->yList[active];
                r->zList[i] = r->zList[active];
                r->id[i] = r->id[active];
                r->dn[i] = r->dn[active];
                r->yn[i] = r->yn[active];
            } else
                ++i;
        }
        if (!drop && converged == active) active = 0;
        r->active[step] = active;
    }
    return active == 0;
}

static void rootErrors(const Roots* r, double* square, double* product) {
    *square = *product = 0;
    for (int k = 0; k < SQRT_COUNT; ++k) {
        double big = 0, e2 = 0, ep = 0;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) {
                double yy = -r->a[k][i][j], yz = -(double)(i == j);
                for (int t = 0; t < N; ++t) {
                    yy += r->y[k][i][t] * r->y[k][t][j];
                    yz += r->y[k][i][t] * r->z[k][t][j];
                }
                if (fabs(r->a[k][i][j]) > big) big = fabs(r->a[k][i][j]);
                if (fabs(yy) > e2) e2 = fabs(yy);
                if (fabs(yz) > ep) ep = fabs(yz);
            }
        if (e2 / big > *square) *square = e2 / big;
        if (ep > *product) *product = ep;
    }
}

static int squareRoots(void) {
    Mat* a = malloc(sizeof(Mat) * SQRT_COUNT);
    Roots r = {a,
               malloc(sizeof(Mat) * SQRT_COUNT),
               malloc(sizeof(Mat) * SQRT_COUNT),
               malloc(sizeof(Mat) * SQRT_COUNT),
               malloc(sizeof(Mat) * SQRT_COUNT),
               malloc(sizeof(Mat) * SQRT_COUNT),
               malloc(sizeof(double*) * SQRT_COUNT),
               malloc(sizeof(double*) * SQRT_COUNT),
               malloc(sizeof(double*) * SQRT_COUNT),
               malloc(sizeof(double*) * SQRT_COUNT),
               malloc(sizeof(double*) * SQRT_COUNT),
               malloc(sizeof(double) * SQRT_COUNT),
               malloc(sizeof(double) * SQRT_COUNT),
               malloc(sizeof(int) * SQRT_COUNT),
               malloc(sizeof(int) * SQRT_COUNT),
               {0}};
    if (!a || !r.y || !r.z || !r.invY || !r.invZ || !r.diff || !r.yList || !r.zList || !r.invYList ||
        !r.invZList || !r.diffList || !r.dn || !r.yn || !r.id || !r.steps)
        return 0;
    for (int k = 0; k < SQRT_COUNT; ++k) {
        double v[N], vv = 0, lambda[N];
        const double s = 0.75 * (rnd() + 1.0);
        for (int i = 0; i < N; ++i) {
            v[i] = rnd();
            vv += v[i] * v[i];
            lambda[i] = pow(10.0, s * rnd());
        }
        for (int i = 0; i < N; ++i) /* Q diag(lambda) Q^T, Q = I - 2 v v^T / (v^T v) */
            for (int j = 0; j < N; ++j) {
                double sum = 0;
                for (int t = 0; t < N; ++t)
                    sum += ((i == t) - 2 * v[i] * v[t] / vv) * lambda[t] * ((j == t) - 2 * v[j] * v[t] / vv);
                a[k][i][j] = sum;
            }
        /* scratch slots: they follow the list positions, not the matrices */
        r.invYList[k] = &r.invY[k][0][0];
        r.invZList[k] = &r.invZ[k][0][0];
        r.diffList[k] = &r.diff[k][0][0];
    }
    int made = 0, madeAll = 0, ok = 1;
    double t0 = seconds();
    ok &= sqrtSteps(&r, 0, &madeAll);
    const double tAll = seconds() - t0;
    double squareAll, productAll;
    rootErrors(&r, &squareAll, &productAll);

    t0 = seconds();
    ok &= sqrtSteps(&r, 1, &made);
    const double tDrop = seconds() - t0;
    double square, product;
    rootErrors(&r, &square, &product);
    int fewest = MAX_STEPS, most = 0;
    for (int k = 0; k < SQRT_COUNT; ++k) {
        if (r.steps[k] < fewest) fewest = r.steps[k];
        if (r.steps[k] > most) most = r.steps[k];
    }
    printf("square roots of %d 4x4 double matrices (condition numbers up to 1e3), Denman-Beavers through "
           "object-pointer lists:\n", SQRT_COUNT);
    printf("  converged after %d to %d steps; matrices left in the lists after each step:", fewest, most);
    for (int s = 1; s <= most; ++s) printf(" %d", r.active[s]);
    printf("\n  %d matrix steps (%.2f ms) where every matrix stepping to the last takes %d (%.2f ms)\n", made,
           1e3 * tDrop, madeAll, 1e3 * tAll);
    printf("  max |Y^2 - A| / |A| %.2e, |Y Z - I| %.2e (every matrix stepping: %.2e, %.2e)\n", square, product,
           squareAll, productAll);
    ok &= fewest >= 1 && fewest < most && made < madeAll && square < 1e-11 && product < 1e-12 && squareAll < 1e-11 &&
          productAll < 1e-12;
    free(a);
    free(r.y);
    free(r.z);
    free(r.invY);
    free(r.invZ);
    free(r.diff);
    free(r.yList);
    free(r.zList);
    free(r.invYList);
    free(r.invZList);
    free(r.diffList);
    free(r.dn);
    free(r.yn);
    free(r.id);
    free(r.steps);
    return ok;
}

int main(void) {
    Mat* good = malloc(sizeof(Mat) * COUNT);
    Mat* bad = malloc(sizeof(Mat) * COUNT);
    int* planted = malloc(sizeof(int) * COUNT);
    if (!good || !bad || !planted) return 2;
    srand(58);
    makeBatch(good, bad, planted);
#ifdef _OPENMP
    const int threads = omp_get_max_threads();
#else
    const int threads = 1;
#endif
    const int callMax = singleThreadCount(), block = callMax < BLOCK ? callMax : BLOCK;
    printf("every call on the calling thread; finished in blocks of %d matrices\n", block);

    int ok = outOfPlace(good, bad, planted, callMax, block, threads);
    ok &= inPlace(good, bad, planted, callMax, block);
    ok &= squareRoots();

    /* An object-pointer shift that is not a multiple of the element size. */
    double* p[1] = {&bad[0][0][0]};
    const QelResult shifted = qelmCholeskyDecomp_ma_64f_L((const double* const*)p, 3, ROW, E, p, 3, ROW, E, N, 1);
    printf("shift 3: status %d (qelErrBadShift is %d)\n", (int)shifted, (int)qelErrBadShift);
    ok &= shifted == qelErrBadShift;

    printf("%s\n", ok ? "failing objects example: PASS" : "failing objects example: FAIL");
    free(good);
    free(bad);
    free(planted);
    return ok ? 0 : 1;
}
