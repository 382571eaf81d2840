/* Batched arithmetic on small dense matrices and vectors of 32-bit and 64-bit
 * floats. Every operation returns a QelResult; argument errors are reported
 * before anything is written. */
#ifndef QELM_H
#define QELM_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QELM_API __attribute__((visibility("default")))
#else
#define QELM_API
#endif

typedef enum QelResult {
    qelOk = 0,
    qelErrSmallPivot = -2,
    qelErrBadSize = -6,
    qelErrNullPointer = -8,
    qelErrZeroDivisor = -10,
    qelErrNotPositiveDefinite = -179,
    qelErrBadStride = -182,
    qelErrSingular = -195,
    qelErrBadShift = -202,
    qelErrBadCount = -203,
    qelErrSizeMismatch = -204,
    qelErrNoConvergence = -205
} QelResult;

typedef struct QelLibraryInfo {
    int versionMajor;
    int versionMinor;
    int buildNumber;
    int buildCode;
    char cpuCode[4];
    const char* libraryName;
    const char* versionText;
    const char* buildDate;
} QelLibraryInfo;

/* The library's constant information record; never null. */
QELM_API const QelLibraryInfo* qelmGetLibVersion(void);

/* Copy: vector arrays (va) or matrix arrays (ma) from one object form into
 * another. The two letters name the source form, then the destination form:
 * S strided, L object-pointer, P element-pointer. Elements move as raw words. */
QELM_API QelResult qelmCopy_va_32f_SS(const float* src, int srcObjStride, int srcElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SS(const double* src, int srcObjStride, int srcElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_SP(const float* src, int srcObjStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SP(const double* src, int srcObjStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_SL(const float* src, int srcObjStride, int srcElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_SL(const double* src, int srcObjStride, int srcElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LS(const float* const* src, int srcShift, int srcElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LS(const double* const* src, int srcShift, int srcElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PS(const float* const* src, int srcShift, int srcObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PS(const double* const* src, int srcShift, int srcObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LP(const float* const* src, int srcShift, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LP(const double* const* src, int srcShift, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_LL(const float* const* src, int srcShift, int srcElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_LL(const double* const* src, int srcShift, int srcElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PP(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PP(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmCopy_va_32f_PL(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_va_64f_PL(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmCopy_ma_32f_SS(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SS(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_SP(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SP(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_SL(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_SL(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LS(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LS(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PS(const float* const* src, int srcShift, int srcObjStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PS(const double* const* src, int srcShift, int srcObjStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LP(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LP(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_LL(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_LL(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PP(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PP(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_32f_PL(const float* const* src, int srcShift, int srcObjStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmCopy_ma_64f_PL(const double* const* src, int srcShift, int srcObjStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);

/* Identity fill, extraction and transposition. */
/* @data-movement */
/* Identity fill: every matrix of a matrix array becomes the identity (ones at
 * (j, j), zeros elsewhere; matrices need not be square). */
QELM_API QelResult qelmLoadIdentity_ma_32f(float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f(double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_32f_L(float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f_L(double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_32f_P(float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmLoadIdentity_ma_64f_P(double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Extraction: a vector, matrix or array of either, in any form, gathered into
 * one dense row-major buffer; t and ta store the transpose of the stored matrix. */
QELM_API QelResult qelmExtract_v_32f(const float* src, int srcElemStride, float* dst, int len);
QELM_API QelResult qelmExtract_v_64f(const double* src, int srcElemStride, double* dst, int len);
QELM_API QelResult qelmExtract_v_32f_P(const float* const* src, int srcShift, float* dst, int len);
QELM_API QelResult qelmExtract_v_64f_P(const double* const* src, int srcShift, double* dst, int len);
QELM_API QelResult qelmExtract_m_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int width, int height);
QELM_API QelResult qelmExtract_m_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int width, int height);
QELM_API QelResult qelmExtract_m_32f_P(const float* const* src, int srcShift, float* dst, int width, int height);
QELM_API QelResult qelmExtract_m_64f_P(const double* const* src, int srcShift, double* dst, int width, int height);
QELM_API QelResult qelmExtract_t_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int width, int height);
QELM_API QelResult qelmExtract_t_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int width, int height);
QELM_API QelResult qelmExtract_t_32f_P(const float* const* src, int srcShift, float* dst, int width, int height);
QELM_API QelResult qelmExtract_t_64f_P(const double* const* src, int srcShift, double* dst, int width, int height);
QELM_API QelResult qelmExtract_va_32f(const float* src, int srcObjStride, int srcElemStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f(const double* src, int srcObjStride, int srcElemStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_va_32f_L(const float* const* src, int srcShift, int srcElemStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f_L(const double* const* src, int srcShift, int srcElemStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_va_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int len, int count);
QELM_API QelResult qelmExtract_va_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int len, int count);
QELM_API QelResult qelmExtract_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_32f_P(const float* const* src, int srcShift, int srcObjStride, float* dst, int width, int height, int count);
QELM_API QelResult qelmExtract_ta_64f_P(const double* const* src, int srcShift, int srcObjStride, double* dst, int width, int height, int count);

/* Transposition: destination (c, r) = source (r, c) for one matrix or every
 * matrix of an array; width and height describe the source as stored. */
QELM_API QelResult qelmTranspose_m_32f(const float* src, int srcRowStride, int srcElemStride, int width, int height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmTranspose_m_64f(const double* src, int srcRowStride, int srcElemStride, int width, int height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmTranspose_m_32f_P(const float* const* src, int srcShift, int width, int height, float* const* dst, int dstShift);
QELM_API QelResult qelmTranspose_m_64f_P(const double* const* src, int srcShift, int width, int height, double* const* dst, int dstShift);
QELM_API QelResult qelmTranspose_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, int width, int height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, int width, int height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmTranspose_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, int width, int height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmTranspose_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, int width, int height, double* const* dst, int dstShift, int dstObjStride, int count);

/* Addition of single matrices, vectors, vector arrays and constants. */
/* @add-vectors */

/* Addition of single matrices (mm, tm, tt) and of matrix arrays. */
/* @add-matrices */

/* Products of single matrices. */
/* @mul-matrices */

#ifdef __cplusplus
}
#endif

#endif /* QELM_H */
