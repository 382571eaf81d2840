/* Inverts a batch of 4x4 float matrices and checks every inverse by
 * multiplying it back: the largest deviation of A * inv(A) from the identity
 * must stay at rounding level. The same batch is inverted twice, once laid
 * out densely (strided form) and once through one pointer per matrix
 * (object-pointer form, _L). */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <qelm.h>

enum { N = 4, COUNT = 100000 };

/* Largest |A * X - I| over the elements of one 4x4 pair. */
static double identityDeviation(float a[N][N], float x[N][N]) {
    double worst = 0;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            double s = 0;
            for (int k = 0; k < N; ++k) s += (double)a[r][k] * x[k][c];
            const double d = fabs(s - (r == c ? 1.0 : 0.0));
            if (d > worst) worst = d;
        }
    return worst;
}

int main(void) {
    float (*a)[N][N] = malloc(sizeof(float[COUNT][N][N]));
    float (*inv)[N][N] = malloc(sizeof(float[COUNT][N][N]));
    float (*invL)[N][N] = malloc(sizeof(float[COUNT][N][N]));
    const float** srcPtrs = malloc(COUNT * sizeof *srcPtrs);
    float** dstPtrs = malloc(COUNT * sizeof *dstPtrs);
    if (!a || !inv || !invL || !srcPtrs || !dstPtrs) return 2;

    /* Random entries in [-1, 1] plus 4 on the diagonal: well conditioned. */
    srand(7);
    for (int k = 0; k < COUNT; ++k)
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) a[k][r][c] = (float)(2.0 * rand() / RAND_MAX - 1.0) + (r == c ? 4.0f : 0.0f);

    /* Scratch: order*order elements, then order 32-bit integers. */
    float buffer[N * N + N];
    const int obj = (int)sizeof a[0], row = (int)sizeof a[0][0], elem = (int)sizeof(float);

    QelResult st = qelmInvert_ma_32f(&a[0][0][0], obj, row, elem, buffer, &inv[0][0][0], obj, row, elem, N, COUNT);
    if (st != qelOk) {
        printf("qelmInvert_ma_32f failed: %d\n", (int)st);
        return 1;
    }

    /* The object-pointer form: any matrix anywhere, one pointer each. */
    for (int k = 0; k < COUNT; ++k) {
        srcPtrs[k] = &a[k][0][0];
        dstPtrs[k] = &invL[k][0][0];
    }
    st = qelmInvert_ma_32f_L(srcPtrs, 0, row, elem, buffer, dstPtrs, 0, row, elem, N, COUNT);
    if (st != qelOk) {
        printf("qelmInvert_ma_32f_L failed: %d\n", (int)st);
        return 1;
    }

    double worst = 0, worstL = 0;
    for (int k = 0; k < COUNT; ++k) {
        const double d = identityDeviation(a[k], inv[k]), dL = identityDeviation(a[k], invL[k]);
        if (d > worst) worst = d;
        if (dL > worstL) worstL = dL;
    }
    printf("inverted %d 4x4 float matrices: max |A*inv(A) - I| = %.2e (strided), %.2e (object-pointer)\n", COUNT,
           worst, worstL);

    /* A null scratch buffer is rejected before anything is written. */
    st = qelmInvert_ma_32f(&a[0][0][0], obj, row, elem, NULL, &inv[0][0][0], obj, row, elem, N, COUNT);
    printf("null buffer: status %d (qelErrNullPointer is %d)\n", (int)st, (int)qelErrNullPointer);

    /* A matrix with two equal rows is singular. */
    float sing[N][N] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}}, out[N][N];
    const QelResult sst = qelmInvert_m_32f(&sing[0][0], row, elem, buffer, &out[0][0], row, elem, N);
    printf("two equal rows: status %d (qelErrSingular is %d)\n", (int)sst, (int)qelErrSingular);

    const int ok = worst < 1e-5 && worstL < 1e-5 && st == qelErrNullPointer && sst == qelErrSingular;
    printf("%s\n", ok ? "invert example: PASS" : "invert example: FAIL");
    free(a);
    free(inv);
    free(invL);
    free(srcPtrs);
    free(dstPtrs);
    return ok ? 0 : 1;
}
