/* Lays two 3x3 matrices out densely, copies them into 16-byte row slots and
 * prints the library record and the result. */
#include <stdio.h>

#include <qelm.h>

int main(void) {
    const QelLibraryInfo* info = qelmGetLibVersion();
    printf("%s %s (built %s, code %s)\n", info->libraryName, info->versionText, info->buildDate, info->cpuCode);

    float src[2][3][3];
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) src[k][r][c] = (float)(100 * k + 10 * r + c);

    float dst[2][3][4] = {{{0}}};  /* 4th word of each row is padding */
    QelResult st = qelmCopy_ma_32f_SS(&src[0][0][0], sizeof src[0], sizeof src[0][0], sizeof(float),
                                      &dst[0][0][0], sizeof dst[0], sizeof dst[0][0], sizeof(float), 3, 3, 2);
    printf("qelmCopy_ma_32f_SS: %d\n", (int)st);
    for (int k = 0; k < 2; ++k) {
        for (int r = 0; r < 3; ++r) printf("  %6.1f %6.1f %6.1f | %4.1f\n", dst[k][r][0], dst[k][r][1], dst[k][r][2], dst[k][r][3]);
        printf("\n");
    }

    /* A rejected call writes nothing and says why. */
    st = qelmCopy_ma_32f_SS(&src[0][0][0], 36, 12, 4, &dst[0][0][0], 48, 16, 4, 3, 3, 0);
    printf("count 0: %d (qelErrBadCount is %d)\n", (int)st, (int)qelErrBadCount);
    return 0;
}
