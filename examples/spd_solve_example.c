/* Solves a batch of 6x6 double symmetric positive definite systems A x = b
 * twice, by Cholesky and by LU with partial pivoting, and reports the largest
 * relative residual |A x - b| / (|A| |x|) of each (max norms). The LU pass
 * uses the element-pointer form (_P): one pointer per matrix element, the
 * objects of the array a fixed byte stride apart. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <qelm.h>

enum { N = 6, COUNT = 50000 };

static double rnd(void) { return 2.0 * rand() / RAND_MAX - 1.0; }

/* |A x - b| / (|A| |x|) for one system, max norms. */
static double relResidual(double a[N][N], const double x[N], const double b[N]) {
    double res = 0, na = 0, nx = 0;
    for (int r = 0; r < N; ++r) {
        double s = 0, rowSum = 0;
        for (int c = 0; c < N; ++c) {
            s += a[r][c] * x[c];
            rowSum += fabs(a[r][c]);
        }
        if (fabs(s - b[r]) > res) res = fabs(s - b[r]);
        if (rowSum > na) na = rowSum;
        if (fabs(x[r]) > nx) nx = fabs(x[r]);
    }
    return res / (na * nx);
}

/* The largest relative residual over the batch. */
static double worstResidual(double (*a)[N][N], double (*x)[N], double (*b)[N]) {
    double worst = 0;
    for (int k = 0; k < COUNT; ++k) {
        const double r = relResidual(a[k], x[k], b[k]);
        if (r > worst) worst = r;
    }
    return worst;
}

int main(void) {
    double (*a)[N][N] = malloc(sizeof(double[COUNT][N][N]));
    double (*f)[N][N] = malloc(sizeof(double[COUNT][N][N]));
    double (*b)[N] = malloc(sizeof(double[COUNT][N]));
    double (*x)[N] = malloc(sizeof(double[COUNT][N]));
    int* pivots = malloc(sizeof(int[COUNT][N]));
    if (!a || !f || !b || !x || !pivots) return 2;

    /* A = M * M^T + N * I, symmetric positive definite. */
    srand(11);
    for (int k = 0; k < COUNT; ++k) {
        double m[N][N];
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) m[r][c] = rnd();
        for (int r = 0; r < N; ++r) {
            for (int c = 0; c < N; ++c) {
                double s = r == c ? N : 0;
                for (int t = 0; t < N; ++t) s += m[r][t] * m[c][t];
                a[k][r][c] = s;
            }
            b[k][r] = rnd();
        }
    }
    const int obj = (int)sizeof a[0], row = (int)sizeof a[0][0], vobj = (int)sizeof b[0], e = (int)sizeof(double);

    /* Cholesky: the factor of each matrix, then one solve per matrix. */
    QelResult st = qelmCholeskyDecomp_ma_64f(&a[0][0][0], obj, row, e, &f[0][0][0], obj, row, e, N, COUNT);
    if (st == qelOk)
        st = qelmCholeskyBackSubst_mava_64f(&f[0][0][0], obj, row, e, &b[0][0], vobj, e, &x[0][0], vobj, e, N, COUNT);
    if (st != qelOk) {
        printf("Cholesky failed: %d\n", (int)st);
        return 1;
    }
    const double worstChol = worstResidual(a, x, b);

    /* LU in the element-pointer form: element e of object k lies at
     * ptrs[e] + shift + k * objStride. */
    const double* srcElems[N * N];
    double* dstElems[N * N];
    const double* bElems[N];
    double* xElems[N];
    for (int i = 0; i < N * N; ++i) {
        srcElems[i] = &a[0][i / N][i % N];
        dstElems[i] = &f[0][i / N][i % N];
    }
    for (int i = 0; i < N; ++i) {
        bElems[i] = &b[0][i];
        xElems[i] = &x[0][i];
    }
    st = qelmLUDecomp_ma_64f_P(srcElems, 0, obj, pivots, dstElems, 0, obj, N, COUNT);
    if (st == qelOk)
        st = qelmLUBackSubst_mava_64f_P((const double* const*)dstElems, 0, obj, pivots, bElems, 0, vobj, xElems, 0,
                                        vobj, N, COUNT);
    if (st != qelOk) {
        printf("LU failed: %d\n", (int)st);
        return 1;
    }
    const double worstLU = worstResidual(a, x, b);
    printf("solved %d 6x6 SPD systems: max relative residual %.2e (Cholesky), %.2e (LU, element-pointer)\n", COUNT,
           worstChol, worstLU);

    /* A stride that is not a multiple of the element size is rejected. */
    const QelResult bad = qelmCholeskyDecomp_ma_64f(&a[0][0][0], obj, row, 6, &f[0][0][0], obj, row, e, N, COUNT);
    printf("element stride 6: status %d (qelErrBadStride is %d)\n", (int)bad, (int)qelErrBadStride);

    /* A matrix that is not positive definite: diag(1, -1, 1, 1, 1, 1). */
    double indef[N][N] = {{0}}, factor[N][N];
    for (int i = 0; i < N; ++i) indef[i][i] = i == 1 ? -1 : 1;
    const QelResult npd = qelmCholeskyDecomp_m_64f(&indef[0][0], row, e, &factor[0][0], row, e, N);
    printf("diag(1, -1, 1, ...): status %d (qelErrNotPositiveDefinite is %d)\n", (int)npd,
           (int)qelErrNotPositiveDefinite);

    const int ok = worstChol < 1e-14 && worstLU < 1e-14 && bad == qelErrBadStride && npd == qelErrNotPositiveDefinite;
    printf("%s\n", ok ? "SPD solve example: PASS" : "SPD solve example: FAIL");
    free(a);
    free(f);
    free(b);
    free(x);
    free(pivots);
    return ok ? 0 : 1;
}
