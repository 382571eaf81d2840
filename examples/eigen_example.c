/* Two eigenproblem batches, each checked by its residual:
 *  - symmetric 3x3 float matrices shaped like inertia tensors: eigenvalues in
 *    descending order and orthonormal eigenvectors, |A v - lambda v| / |A|;
 *  - general 4x4 double matrices: eigenvalues (complex pairs included) and
 *    eigenvectors u with A u = lambda u, the scratch sized by the buffer-size
 *    query, |A u - lambda u| / |A| in complex arithmetic. This pass uses the
 *    object-pointer form (_L): one pointer per matrix. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <qelm.h>

enum { SYM_COUNT = 10000, GEN_COUNT = 1000 };

static double rnd(void) { return 2.0 * rand() / RAND_MAX - 1.0; }

/* Inertia tensor of eight random point masses: positive semidefinite. */
static void inertiaTensor(float t[3][3]) {
    double s[3][3] = {{0}};
    for (int p = 0; p < 8; ++p) {
        const double m = 0.5 + 0.5 * (rnd() + 1.0), q[3] = {rnd(), rnd(), rnd()};
        const double qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s[i][j] += m * ((i == j ? qq : 0.0) - q[i] * q[j]);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = (float)s[i][j];
}

static double maxAbs(const double* v, int n) {
    double m = 0;
    for (int i = 0; i < n; ++i)
        if (fabs(v[i]) > m) m = fabs(v[i]);
    return m;
}

static int symmetricBatch(void) {
    float (*a)[3][3] = malloc(sizeof(float[SYM_COUNT][3][3]));
    float (*vec)[3][3] = malloc(sizeof(float[SYM_COUNT][3][3]));
    float (*val)[3] = malloc(sizeof(float[SYM_COUNT][3]));
    if (!a || !vec || !val) return 0;
    for (int k = 0; k < SYM_COUNT; ++k) inertiaTensor(a[k]);

    float buffer[3 * 3]; /* order*order elements */
    const int obj = (int)sizeof a[0], row = (int)sizeof a[0][0], e = (int)sizeof(float);
    const QelResult st =
        qelmEigenValuesVectorsSym_ma_32f(&a[0][0][0], obj, row, e, buffer, &vec[0][0][0], obj, row, e, &val[0][0], 3,
                                         SYM_COUNT);
    double worst = 0;
    int sorted = 1;
    for (int k = 0; k < SYM_COUNT && st == qelOk; ++k) {
        double flat[9];
        for (int i = 0; i < 9; ++i) flat[i] = a[k][i / 3][i % 3];
        const double norm = maxAbs(flat, 9);
        for (int j = 0; j < 3; ++j) { /* column j belongs to value j */
            for (int r = 0; r < 3; ++r) {
                double s = -(double)val[k][j] * vec[k][r][j];
                for (int c = 0; c < 3; ++c) s += (double)a[k][r][c] * vec[k][c][j];
                if (fabs(s) / norm > worst) worst = fabs(s) / norm;
            }
        }
        sorted = sorted && val[k][0] >= val[k][1] && val[k][1] >= val[k][2];
    }
    printf("symmetric: %d 3x3 float inertia tensors, status %d, descending %s, max |A v - lambda v| / |A| = %.2e\n",
           SYM_COUNT, (int)st, sorted ? "yes" : "no", worst);

    /* The singularity test judges a matrix below 1 at the power of two that
     * brings its largest entry into [1, 2): a small body, 0.004 * I, is
     * regular, while a rank-deficient tensor (a rod, diag(0.004, 0.004, 0))
     * is singular at any scale; its values and vectors are written all the
     * same. */
    float small[3][3] = {{0.004f, 0, 0}, {0, 0.004f, 0}, {0, 0, 0.004f}}, smallVec[3][3], smallVal[3];
    const QelResult reg = qelmEigenValuesVectorsSym_m_32f(&small[0][0], row, e, buffer, &smallVec[0][0], row, e,
                                                          smallVal, 3);
    printf("0.004 * I: status %d (qelOk is %d), values %g %g %g\n", (int)reg, (int)qelOk, smallVal[0], smallVal[1],
           smallVal[2]);
    small[2][2] = 0;
    const QelResult sing = qelmEigenValuesVectorsSym_m_32f(&small[0][0], row, e, buffer, &smallVec[0][0], row, e,
                                                           smallVal, 3);
    printf("diag(0.004, 0.004, 0): status %d (qelErrSingular is %d)\n", (int)sing, (int)qelErrSingular);

    const int ok = st == qelOk && sorted && worst < 1e-5 && reg == qelOk && sing == qelErrSingular;
    free(a);
    free(vec);
    free(val);
    return ok;
}

static int generalBatch(void) {
    enum { N = 4 };
    double (*a)[N][N] = malloc(sizeof(double[GEN_COUNT][N][N]));
    double (*u)[N][N] = malloc(sizeof(double[GEN_COUNT][N][N]));
    double (*re)[N] = malloc(sizeof(double[GEN_COUNT][N]));
    double (*im)[N] = malloc(sizeof(double[GEN_COUNT][N]));
    const double** src = malloc(GEN_COUNT * sizeof *src);
    double** dst = malloc(GEN_COUNT * sizeof *dst);
    if (!a || !u || !re || !im || !src || !dst) return 0;
    for (int k = 0; k < GEN_COUNT; ++k) {
        for (int i = 0; i < N * N; ++i) a[k][i / N][i % N] = rnd();
        src[k] = &a[k][0][0];
        dst[k] = &u[k][0][0];
    }

    int bytes = 0;
    QelResult st = qelmEigenValuesVectorsGetBufSize_64f(N, &bytes);
    double* buffer = st == qelOk ? malloc((size_t)bytes) : NULL;
    if (!buffer) return 0;
    const int row = (int)sizeof a[0][0], e = (int)sizeof(double);
    st = qelmEigenValuesVectorsLeft_ma_64f_L(src, 0, row, e, dst, 0, row, e, &re[0][0], &im[0][0], N, GEN_COUNT,
                                             buffer);

    /* Column c holds the vector of a real value; for a pair at c, c + 1
     * (im[c] > 0) the vector of lambda_c is col c - i col c+1. */
    double worst = 0;
    int pairs = 0;
    for (int k = 0; k < GEN_COUNT && st == qelOk; ++k) {
        const double norm = maxAbs(&a[k][0][0], N * N);
        for (int c = 0; c < N; ++c) {
            const int pair = im[k][c] > 0, conj = c > 0 && im[k][c] < 0;
            if (conj) continue; /* its partner's residual covers it */
            pairs += pair;
            const double lr = re[k][c], li = im[k][c];
            for (int r = 0; r < N; ++r) {
                double sr = 0, si = 0; /* (A u - lambda u)(r), u = x - i y */
                for (int t = 0; t < N; ++t) {
                    sr += a[k][r][t] * u[k][t][c];
                    si -= pair ? a[k][r][t] * u[k][t][c + 1] : 0.0;
                }
                const double xr = u[k][r][c], yr = pair ? -u[k][r][c + 1] : 0.0;
                sr -= lr * xr - li * yr;
                si -= lr * yr + li * xr;
                const double d = hypot(sr, si) / norm;
                if (d > worst) worst = d;
            }
        }
    }
    printf("general: %d 4x4 double matrices (%d complex pairs), scratch %d bytes, status %d, "
           "max |A u - lambda u| / |A| = %.2e\n",
           GEN_COUNT, pairs, bytes, (int)st, worst);

    /* The size query rejects an order of 0. */
    int unused = -1;
    const QelResult bad = qelmEigenValuesVectorsGetBufSize_64f(0, &unused);
    printf("buffer size of order 0: status %d (qelErrBadSize is %d)\n", (int)bad, (int)qelErrBadSize);

    const int ok = st == qelOk && worst < 1e-13 && bad == qelErrBadSize;
    free(a);
    free(u);
    free(re);
    free(im);
    free(src);
    free(dst);
    free(buffer);
    return ok;
}

int main(void) {
    srand(5);
    const int symOk = symmetricBatch();
    const int genOk = generalBatch();
    const int ok = symOk && genOk;
    printf("%s\n", ok ? "eigen example: PASS" : "eigen example: FAIL");
    return ok ? 0 : 1;
}
