/* Batched arithmetic on small dense matrices and vectors of 32-bit and 64-bit
 * floats. Every operation returns a QelResult; argument errors are reported
 * before anything is written.
 *
 * Arguments come in operand order (sources, then the destination), each
 * operand as its description, then the sizes; count (objects per array) is the
 * last size. The exceptions: Transpose puts the sizes between source and
 * destination; the matrix products (Mul of matrices and of matrices by
 * vectors, Gaxpy) give each source's sizes right after its own description; a
 * constant or scale factor follows the description of the operand it applies
 * to; the reductions (Trace, FrobNorm, Det) put the matrix sizes before pDst
 * and count after it; scratch buffers and pivot arrays stand between source
 * and destination (Det: before pDst; the solves: after the factor; the
 * symmetric eigen functions: after the source, their values array after the
 * vectors); the general eigen functions end with order, count, buffer, and the
 * buffer-size queries take order, then pSize; the fixed-size 3D functions take
 * pointers and integers first, floats last.
 *
 * Whose sizes, by family:
 *   products of matrices (Mul mm ... tata)   each source's width and height as
 *                                            stored, right after that source;
 *                                            dst has the rows of op1(src1) and
 *                                            the columns of op2(src2)
 *   matrix-vector products (Mul mv ... tava) the matrix's width and height as
 *                                            stored, then the vector length
 *                                            (width for m, height for t)
 *   Gaxpy                                    the matrix's width and height,
 *                                            then the lengths of x and y
 *   sums and differences (Add, Sub)          width and height at the end: the
 *                                            destination's (a transposed
 *                                            source is stored height x width
 *                                            the other way round)
 *   products by a constant (Mul mc ... tac)  the destination's at the end
 *   Transpose, Copy, Extract                 the source's as stored
 *   decompositions, solves, inversion,       order (QR: width and height of
 *   determinants, eigen functions            the matrix as stored)
 *
 * A description is, by the suffix of the name:
 *   (none) strided: base pointer, then byte strides (ObjStride between the
 *          objects of an array, RowStride between rows, ElemStride between the
 *          elements of a row or vector);
 *   _L     object-pointer: one pointer per object, a byte Shift, then the
 *          row and element strides inside each object;
 *   _P     element-pointer: one pointer per element (row-major), a byte Shift,
 *          and for arrays the ObjStride added per object.
 * In an _L call the single operands keep the strided description; in a _P call
 * they are element-pointer too (pointers and a Shift, no ObjStride). Scalar
 * result arrays (pDst of Trace, FrobNorm, Det, DotProduct, L2Norm) are dense
 * in every form; a constant array is a plain pointer with an ObjStride in the
 * strided and _P forms, one pointer per constant and a Shift in _L.
 *
 * Statuses of every family but the fixed-size 3D functions (which test no
 * argument; qelmAffineTransform3DH_mva_32f does): qelErrNullPointer (a base
 * pointer, pointer array, scratch buffer, pivot array or scalar destination is
 * null), qelErrBadSize (a size of 0 or less), qelErrBadCount (count of 0 or
 * less), qelErrBadStride (a stride that is not a positive multiple of the
 * element size), qelErrBadShift (a shift that is negative or not a multiple of
 * it) and qelErrSizeMismatch (sizes that do not agree: the products, Gaxpy,
 * QR), tested in a fixed order per family. qelErrBadSize also comes from the
 * LU solves (a pivot entry outside 0 to order-1) and the buffer-size queries
 * (a size beyond 32 bits). The numerical statuses (qelErrSingular,
 * qelErrNotPositiveDefinite, qelErrZeroDivisor, qelErrSmallPivot,
 * qelErrNoConvergence) are named in the blocks of the families that return
 * them.
 *
 * Scale rule of the numerical tests at the level of the element type's
 * epsilon (the symmetric eigen product test, the QR column test, the LU pivot
 * test outside orders 3 to 6, the Cholesky diagonal test where it is not 0,
 * the pivot test of qelmInvert_m4_32f and Unproject): a matrix whose largest
 * entry magnitude is below 1 is judged as if it were scaled up by the power
 * of two 2^s that brings that entry into [1, 2), that is against the
 * threshold times 2^(-s*p), p the degree of the tested quantity in the
 * entries (1 for a pivot or a diagonal value, 2 for a sum of squares, the
 * order for a product of eigenvalues). So 1.7e-3*I of order 3 in 32f is
 * regular. NaN entries do not count toward the largest entry (an infinite
 * one makes it at least 1). A matrix whose largest entry is at least 1 is
 * judged as the block states. A rank-deficient matrix is refused at every
 * scale where the elimination meets exact zeros, as in diag(1, 1, 0) times
 * any power of ten; where rounding leaves a residue in place of the zero,
 * the residue is judged like any other value and can pass: a 32f order-7
 * matrix with two equal rows (largest entry 1.5) gives qelOk from
 * qelmLUDecomp_m_32f with a last pivot of -1.6e-7, at scale 1 as at every
 * other power of two. The bounds at the level of the underflow (2*order^3
 * times the smallest normal number, 2^-125, 2^-1021, zero) do not scale. A
 * matrix the plain threshold accepts keeps its results bit for bit (for the
 * symmetric eigen order-2 trace test see its block).
 *
 * count: every array family refuses a count of 0 or less with qelErrBadCount;
 * the fixed-size 3D array functions (the a forms of AffineTransform,
 * AffineTransformCoord, AffineTransformNormal, Project, Unproject) and
 * qelmAffineTransform3DH_mva_32f accept it and write nothing. The count is
 * tested after the null pointers: the products test, in this order, null
 * pointers, count (arrays), sizes, the size relation, strides, then shifts,
 * so a product with count 0 and a null destination returns qelErrNullPointer,
 * and one with a size mismatch and a bad stride qelErrSizeMismatch.
 *
 * Not tested, the caller's part: the entries of pointer arrays (a null or bad
 * entry is dereferenced like any bad pointer); whether strides leave room for
 * the elements (rows, vectors or objects may overlap or coincide, and a call
 * gives what its arithmetic gives on them); the alignment of pointers; the
 * sizes of scratch buffers, pivot arrays and value arrays; and the 32-bit
 * offset limit: every byte offset inside an operand (k*ObjStride, Shift +
 * k*ObjStride, r*RowStride + c*ElemStride) must fit a 32-bit signed integer,
 * that is an array operand spans less than 2^31 bytes.
 *
 * An object-pointer or element-pointer source may name one object or element
 * several times (many observations pointing at one point's block): sources
 * are only read. Destination pointers must name distinct objects.
 *
 * In place: a destination may be a source only where its family's block says
 * so, with the destination described exactly like that source (same pointer or
 * pointer array, same shift and strides). That holds for the sums and
 * differences (a source used as stored, not transposed), the products by a
 * constant that do not transpose (mc, vc, mac, vac, vaca), Saxpy and LComb,
 * the LU, Cholesky and QR decompositions (dst = src) and their solves (x = b),
 * inversion up to order 6, EigenValuesVectorsLeft, qelmMul_mm4x4_32f and the
 * fixed-size 3D functions that their blocks name. The products of the matrix
 * and matrix-vector groups (qelmMul mm, mt, tm, tt, mam to tat, mama to tata,
 * mma to tta, mv, tv, mav, tav, mva, tva, mava, tava) and the transposing
 * products by a constant (tc, tac) give the product of the old values, with
 * the bits of the same call on separate copies of its sources, where a
 * destination meets a source as follows: a single product's destination
 * starting at a source's first element (element pointers: any overlap); an
 * array product's destination object over its own source object, its
 * destination over a single (shared) source anywhere, and in the strided and
 * element-pointer forms a destination object over another object of a source
 * array (dst shifted by one object). Calls of the last two kinds stay on the
 * calling thread. Every other overlap of a destination with a source (of an
 * object-pointer array: over another object's source), or of two destination
 * objects, is not supported and not detected.
 *
 * Threads: an array call asks the core library's ownGetNumThreads once (the
 * bundled core library answers omp_get_max_threads(), so OMP_NUM_THREADS sets
 * it). It stays on the calling thread when the answer is below 2, when count
 * is below it, or when its work measure (a 32-bit product of sizes and count,
 * roughly the elements read and written; 2*order*count for inversion) is
 * within its family's limit, set per form and type: 9216 to 40000 for the
 * sums, differences and products, the vector operations, Saxpy and LComb, the
 * reductions, LU decomposition, inversion and the symmetric eigenvalues; 5000
 * Gaxpy; 7000 and 10000 the general eigen functions; 720 to 7500 the Cholesky
 * and QR functions, the LU solves and the symmetric eigenvectors;
 * AffineTransform3DH splits from 331 points. Above its limit a call cuts the
 * objects into one contiguous slice per thread, never one object. Copy,
 * Extract, LoadIdentity, Transpose and the single-object functions never
 * split. The thread count does not change any result except the grouped sums
 * of FrobNorm (strided arrays), qelmL2Norm_va_32f and qelmDotProduct_vava_32f,
 * and the QRDecomp arrays from height 9 on (each thread's scratch has its own
 * address). Drivers with scratch allocate their own per thread; the caller's
 * buffer then serves only a call that stays on the calling thread (or one
 * whose scratch cannot be allocated). On a numerical failure a single-thread
 * array call stops at the failing matrix, while a split call stops each slice
 * at its own first failure and completes the others, and returns the failure
 * of the lowest failing slice (the status a single-thread call returns):
 * which matrices are written depends on the thread count. To find the failing object, make the call on one thread (the core
 * library answering 1, for example OMP_NUM_THREADS=1, or an array within its
 * family's limit): the objects before the failing one are then written as the
 * same array call writes each alone, the failing one as its family's block
 * says, and every object after it is left as it was. Filling the destination
 * beforehand with a pattern the call cannot produce shows where it stopped.
 *
 * NaN results: where two NaNs meet in one operation, or an operation makes a
 * new one, which sign and payload come through is the processor's choice for
 * the operand order the compiler picked. In the array functions that run
 * several objects side by side (the determinants of arrays, the LU and
 * Cholesky decompositions and solves, the inversion of arrays) that order can
 * differ from the one-matrix function's, between register widths (SSE,
 * AVX2), between counts and with an object's position in the array. So the
 * sign and payload of a NaN result may differ between those calls; whether a
 * result is a NaN, every other result and every status do not, but for the
 * one case the Det block names (the array's finish of a singular elimination
 * at orders 1, 2 and from 7). */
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
/* dst = src + val, one vector plus a constant. */
QELM_API QelResult qelmAdd_vc_32f(const float* src, int srcElemStride, float val, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vc_32f_P(const float* const* src, int srcShift, float val, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmAdd_vc_64f(const double* src, int srcElemStride, double val, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vc_64f_P(const double* const* src, int srcShift, double val, double* const* dst, int dstShift, int len);
/* dst = src1 + src2, element by element, single vectors. */
QELM_API QelResult qelmAdd_vv_32f(const float* src1, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vv_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmAdd_vv_64f(const double* src1, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmAdd_vv_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int len);
/* dst_k = src_k + val for every vector k of an array. */
QELM_API QelResult qelmAdd_vac_32f(const float* src, int srcObjStride, int srcElemStride, float val, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_32f_L(const float* const* src, int srcShift, int srcElemStride, float val, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_32f_P(const float* const* src, int srcShift, int srcObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f(const double* src, int srcObjStride, int srcElemStride, double val, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f_L(const double* const* src, int srcShift, int srcElemStride, double val, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vac_64f_P(const double* const* src, int srcShift, int srcObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2[k], each vector plus its own constant. */
QELM_API QelResult qelmAdd_vaca_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vaca_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1 + src2[k], one vector plus each constant of an array. */
QELM_API QelResult qelmAdd_vca_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_32f_P(const float* const* src1, int src1Shift, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vca_64f_P(const double* const* src1, int src1Shift, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2, one vector added to every vector of an array. */
QELM_API QelResult qelmAdd_vav_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* src2, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* src2, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vav_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k + src2_k, two vector arrays vector by vector. */
QELM_API QelResult qelmAdd_vava_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmAdd_vava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);

/* Addition of single matrices (mm, tm, tt) and of matrix arrays. */
/* @add-matrices */
/* Sum of two single matrices, dst = src1 + src2 (mm), src1 transposed + src2 (tm),
 * src1 transposed + src2 transposed (tt); width and height are the destination's.
 * Strided form, strides in bytes. */
QELM_API QelResult qelmAdd_mm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_mm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tt_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmAdd_tt_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
/* The same sums in the element-pointer form: one pointer per stored element, plus a byte shift. */
QELM_API QelResult qelmAdd_mm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_mm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tt_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmAdd_tt_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);

/* A matrix array with one matrix: dst_k = src1_k + src2 (mam), src1_k + src2 transposed (mat),
 * src1_k transposed + src2 (tam), src1_k transposed + src2 transposed (tat). Strided form. */
QELM_API QelResult qelmAdd_mam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same sums with src1 and dst as arrays of object pointers plus a byte shift; src2 stays strided. */
QELM_API QelResult qelmAdd_mam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same sums in the element-pointer form: one pointer per stored element, plus a byte shift. */
QELM_API QelResult qelmAdd_mam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Sums of two matrix arrays, object by object. */
/* mama: dst_k = src1_k + src2_k. */
QELM_API QelResult qelmAdd_mama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_mama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* tama: dst_k = transpose(src1_k) + src2_k. */
QELM_API QelResult qelmAdd_tama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* tata: dst_k = transpose(src1_k) + transpose(src2_k). */
QELM_API QelResult qelmAdd_tata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmAdd_tata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Products of single matrices. */
/* @mul-matrices */
/* dst = op1(src1) * op2(src2), each source as stored (m) or transposed (t), in
 * the strided form; sizes are those of each source as stored, dst has M rows of N. */
QELM_API QelResult qelmMul_mm_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mm_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tm_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tm_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mt_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_mt_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tt_32f(const float* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstRowStride, int dstElemStride);
QELM_API QelResult qelmMul_tt_64f(const double* src1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstRowStride, int dstElemStride);
/* The same products in the element-pointer form: one pointer per element, row-major
 * over each operand as stored (dst: over the result), each offset by its shift. */
QELM_API QelResult qelmMul_mm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_mm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_tm_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_tm_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_mt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_mt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_tt_32f_P(const float* const* src1, int src1Shift, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_tt_64f_P(const double* const* src1, int src1Shift, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift);
/* Product of two packed row-major 4x4 matrices; dst may be src1 or src2. */
QELM_API QelResult qelmMul_mm4x4_32f(const float* src1, const float* src2, float* dst);

/* Products of matrices and vectors. */
/* @mul-vectors */
/* dst = src1 * src2 (mv) or transpose(src1) * src2 (tv), one matrix as stored (height rows of width)
 * by one vector; dst has height (mv) or width (tv) elements. */
QELM_API QelResult qelmMul_mv_32f(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* dst, int dstElemStride);
QELM_API QelResult qelmMul_mv_32f_P(const float* const* src1, int src1Shift, int width, int height, const float* const* src2, int src2Shift, int src2Len, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_mv_64f(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* dst, int dstElemStride);
QELM_API QelResult qelmMul_mv_64f_P(const double* const* src1, int src1Shift, int width, int height, const double* const* src2, int src2Shift, int src2Len, double* const* dst, int dstShift);
QELM_API QelResult qelmMul_tv_32f(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* dst, int dstElemStride);
QELM_API QelResult qelmMul_tv_32f_P(const float* const* src1, int src1Shift, int width, int height, const float* const* src2, int src2Shift, int src2Len, float* const* dst, int dstShift);
QELM_API QelResult qelmMul_tv_64f(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* dst, int dstElemStride);
QELM_API QelResult qelmMul_tv_64f_P(const double* const* src1, int src1Shift, int width, int height, const double* const* src2, int src2Shift, int src2Len, double* const* dst, int dstShift);
/* dst_k = src1_k * src2 (mav) or transpose(src1_k) * src2 (tav): every matrix of an array by one vector. */
QELM_API QelResult qelmMul_mav_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mav_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mav_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int width, int height, const float* const* src2, int src2Shift, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mav_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mav_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mav_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int width, int height, const double* const* src2, int src2Shift, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tav_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tav_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tav_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int width, int height, const float* const* src2, int src2Shift, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tav_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tav_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tav_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int width, int height, const double* const* src2, int src2Shift, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);
/* dst_k = src1_k * src2_k (mava) or transpose(src1_k) * src2_k (tava): matrix array by vector array. */
QELM_API QelResult qelmMul_mava_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ObjStride, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mava_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const float* const* src2, int src2Shift, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int width, int height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mava_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ObjStride, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mava_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const double* const* src2, int src2Shift, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int width, int height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tava_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ObjStride, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tava_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const float* const* src2, int src2Shift, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int width, int height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tava_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ObjStride, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tava_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int width, int height, const double* const* src2, int src2Shift, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int width, int height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);
/* dst_k = src1 * src2_k (mva) or transpose(src1) * src2_k (tva): one matrix by every vector of an array.
 * qelmMul_mva_32f with every element stride 4, outside width = height = 3 to 6, sums each vector that
 * starts on a 4-byte boundary by its 16-byte alignment once it reaches 8 products past its leading ones:
 * the products before the first element on a 16-byte boundary, then eight partial sums over blocks of
 * eight, ((A0+B0) + (A1+B1)) + ((A2+B2) + (A3+B3)), then the rest one by one; so the last bits of a result
 * follow its vector's address. Vectors off 4-byte boundaries, shorter sums, the other forms and the other
 * groups sum left to right from +0. */
QELM_API QelResult qelmMul_mva_32f(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ObjStride, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mva_32f_L(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* const* src2, int src2Shift, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mva_32f_P(const float* const* src1, int src1Shift, int width, int height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mva_64f(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ObjStride, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mva_64f_L(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* const* src2, int src2Shift, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_mva_64f_P(const double* const* src1, int src1Shift, int width, int height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tva_32f(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* src2, int src2ObjStride, int src2ElemStride, int src2Len, float* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tva_32f_L(const float* src1, int src1RowStride, int src1ElemStride, int width, int height, const float* const* src2, int src2Shift, int src2ElemStride, int src2Len, float* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tva_32f_P(const float* const* src1, int src1Shift, int width, int height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Len, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tva_64f(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* src2, int src2ObjStride, int src2ElemStride, int src2Len, double* dst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tva_64f_L(const double* src1, int src1RowStride, int src1ElemStride, int width, int height, const double* const* src2, int src2Shift, int src2ElemStride, int src2Len, double* const* dst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmMul_tva_64f_P(const double* const* src1, int src1Shift, int width, int height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Len, double* const* dst, int dstShift, int dstObjStride, int count);

/* Products by a constant. */
/* @mul-constants */
/* dst = src * val, one matrix (mc), one matrix written transposed (tc: dst[r][c] = src[c][r] * val,
 * width and height of dst), or one vector (vc). */
QELM_API QelResult qelmMul_mc_32f(const float* src, int srcRowStride, int srcElemStride, float val, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmMul_mc_32f_P(const float* const* src, int srcShift, float val, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmMul_mc_64f(const double* src, int srcRowStride, int srcElemStride, double val, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmMul_mc_64f_P(const double* const* src, int srcShift, double val, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmMul_tc_32f(const float* src, int srcRowStride, int srcElemStride, float val, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmMul_tc_32f_P(const float* const* src, int srcShift, float val, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmMul_tc_64f(const double* src, int srcRowStride, int srcElemStride, double val, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmMul_tc_64f_P(const double* const* src, int srcShift, double val, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmMul_vc_32f(const float* src, int srcElemStride, float val, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmMul_vc_32f_P(const float* const* src, int srcShift, float val, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmMul_vc_64f(const double* src, int srcElemStride, double val, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmMul_vc_64f_P(const double* const* src, int srcShift, double val, double* const* dst, int dstShift, int len);
/* dst_k = src_k * val for every matrix of an array, as stored (mac) or written transposed (tac). */
QELM_API QelResult qelmMul_mac_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float val, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_mac_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float val, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_mac_32f_P(const float* const* src, int srcShift, int srcObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmMul_mac_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double val, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_mac_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double val, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_mac_64f_P(const double* const* src, int srcShift, int srcObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float val, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float val, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_32f_P(const float* const* src, int srcShift, int srcObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double val, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double val, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmMul_tac_64f_P(const double* const* src, int srcShift, int srcObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* dst_k = src_k * val for every vector of an array. */
QELM_API QelResult qelmMul_vac_32f(const float* src, int srcObjStride, int srcElemStride, float val, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vac_32f_L(const float* const* src, int srcShift, int srcElemStride, float val, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vac_32f_P(const float* const* src, int srcShift, int srcObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmMul_vac_64f(const double* src, int srcObjStride, int srcElemStride, double val, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vac_64f_L(const double* const* src, int srcShift, int srcElemStride, double val, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vac_64f_P(const double* const* src, int srcShift, int srcObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k * src2[k], each vector by its own constant. */
QELM_API QelResult qelmMul_vaca_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vaca_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vaca_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmMul_vaca_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vaca_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vaca_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1 * src2[k], one vector by each constant of an array. */
QELM_API QelResult qelmMul_vca_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vca_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vca_32f_P(const float* const* src1, int src1Shift, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmMul_vca_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vca_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmMul_vca_64f_P(const double* const* src1, int src1Shift, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* Vector products and norms. */
/* @vecops */
/* pDst[0] = sum over i of src1[i] * src2[i], in an order fixed per kernel and length;
 * pDst may point at a source element. With both element strides the element size,
 * vectors of 8 or more elements are summed in blocks that start where src2 reaches a
 * 16-byte boundary: their last bits depend on the address of src2. */
QELM_API QelResult qelmDotProduct_vv_32f(const float* pSrc1, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* pDst, int len);
QELM_API QelResult qelmDotProduct_vv_32f_P(const float* const* ppSrc1, int src1Shift, const float* const* ppSrc2, int src2Shift, float* pDst, int len);
QELM_API QelResult qelmDotProduct_vv_64f(const double* pSrc1, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* pDst, int len);
QELM_API QelResult qelmDotProduct_vv_64f_P(const double* const* ppSrc1, int src1Shift, const double* const* ppSrc2, int src2Shift, double* pDst, int len);
/* pDst[0] = square root of the sum of squares of one vector; a sum that overflows,
 * or underflows to zero or a subnormal for finite elements not all zero, is formed
 * again on the vector scaled by a power of two; pDst may point at a source element. With the element stride the element size, vectors of 8
 * or more elements are summed in blocks that start where pSrc reaches a 16-byte
 * boundary: their last bits depend on the address of pSrc. */
QELM_API QelResult qelmL2Norm_v_32f(const float* pSrc, int srcElemStride, float* pDst, int len);
QELM_API QelResult qelmL2Norm_v_32f_P(const float* const* ppSrc, int srcShift, float* pDst, int len);
QELM_API QelResult qelmL2Norm_v_64f(const double* pSrc, int srcElemStride, double* pDst, int len);
QELM_API QelResult qelmL2Norm_v_64f_P(const double* const* ppSrc, int srcShift, double* pDst, int len);
/* pDst[k] = dot product of vector k of src1 with the one vector src2. */
QELM_API QelResult qelmDotProduct_vav_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vav_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vav_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, const float* const* ppSrc2, int src2Shift, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vav_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vav_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vav_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, const double* const* ppSrc2, int src2Shift, double* pDst, int len, int count);
/* pDst[k] = dot product of vector k of src1 with vector k of src2. Strided form with
 * both element strides the element size: vectors of 8 or more elements follow the
 * address of each src2 vector modulo 16 (as qelmDotProduct_vv), and 32f vectors of
 * length 3 take another order in groups of four when the call (or each thread's
 * slice) has at least 5 objects and every base, object stride and pDst lies on a
 * 16-byte boundary: values may depend on alignment and on the split over threads. */
QELM_API QelResult qelmDotProduct_vava_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, const float* pSrc2, int src2ObjStride, int src2ElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vava_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vava_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vava_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, const double* pSrc2, int src2ObjStride, int src2ElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vava_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmDotProduct_vava_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* pDst, int len, int count);
/* pDst[k] = Euclidean norm of vector k of an array, formed again on the vector scaled
 * by a power of two where its plain sum of squares leaves the normal range (as
 * qelmL2Norm_v). The 32f strided and
 * object-pointer functions with the element stride 4 sum length 5 in another order
 * inside groups of four counted from the first vector of the call or of each
 * thread's slice; the 32f element-pointer function of length 3 takes an approximate
 * square root (one Newton step) on the vectors from pDst's first 16-byte boundary
 * when pDst lies apart from the source and count allows: values may depend on the
 * position, on pDst's address and on the split over threads. */
QELM_API QelResult qelmL2Norm_va_32f(const float* pSrc, int srcObjStride, int srcElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmL2Norm_va_32f_L(const float* const* ppSrc, int srcShift, int srcElemStride, float* pDst, int len, int count);
QELM_API QelResult qelmL2Norm_va_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* pDst, int len, int count);
QELM_API QelResult qelmL2Norm_va_64f(const double* pSrc, int srcObjStride, int srcElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmL2Norm_va_64f_L(const double* const* ppSrc, int srcShift, int srcElemStride, double* pDst, int len, int count);
QELM_API QelResult qelmL2Norm_va_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* pDst, int len, int count);
/* dst = src1 x src2, cross product of two 3-vectors. */
QELM_API QelResult qelmCrossProduct_vv_32f(const float* pSrc1, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* pDst, int dstElemStride);
QELM_API QelResult qelmCrossProduct_vv_32f_P(const float* const* ppSrc1, int src1Shift, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift);
QELM_API QelResult qelmCrossProduct_vv_64f(const double* pSrc1, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* pDst, int dstElemStride);
QELM_API QelResult qelmCrossProduct_vv_64f_P(const double* const* ppSrc1, int src1Shift, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift);
/* Cross products over arrays of 3-vectors: vav dst_k = src1_k x src2, vva dst_k = src1 x src2_k,
 * vava dst_k = src1_k x src2_k. */
QELM_API QelResult qelmCrossProduct_vav_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vav_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, const float* pSrc2, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vav_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmCrossProduct_vav_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vav_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, const double* pSrc2, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vav_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmCrossProduct_vva_32f(const float* pSrc1, int src1ElemStride, const float* pSrc2, int src2ObjStride, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vva_32f_L(const float* pSrc1, int src1ElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vva_32f_P(const float* const* ppSrc1, int src1Shift, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmCrossProduct_vva_64f(const double* pSrc1, int src1ElemStride, const double* pSrc2, int src2ObjStride, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vva_64f_L(const double* pSrc1, int src1ElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vva_64f_P(const double* const* ppSrc1, int src1Shift, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmCrossProduct_vava_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, const float* pSrc2, int src2ObjStride, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vava_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vava_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmCrossProduct_vava_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, const double* pSrc2, int src2ObjStride, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vava_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmCrossProduct_vava_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int count);

/* Linear combinations: scaled sums of two vectors (Saxpy, LComb) and a matrix
 * times a vector plus a vector (Gaxpy). Every product and sum is rounded to the
 * element type, with no fused multiply-add. */
/* @lincomb */
/* dst = src1*scale + src2, single vectors. */
QELM_API QelResult qelmSaxpy_vv_32f(const float* pSrc1, int src1ElemStride, float scale, const float* pSrc2, int src2ElemStride, float* pDst, int dstElemStride, int len);
QELM_API QelResult qelmSaxpy_vv_32f_P(const float* const* ppSrc1, int src1Shift, float scale, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int len);
QELM_API QelResult qelmSaxpy_vv_64f(const double* pSrc1, int src1ElemStride, double scale, const double* pSrc2, int src2ElemStride, double* pDst, int dstElemStride, int len);
QELM_API QelResult qelmSaxpy_vv_64f_P(const double* const* ppSrc1, int src1Shift, double scale, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int len);
/* dst_k = src1*scale + src2_k, one scaled vector added to every vector of an array. */
QELM_API QelResult qelmSaxpy_vva_32f(const float* pSrc1, int src1ElemStride, float scale, const float* pSrc2, int src2ObjStride, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vva_32f_L(const float* pSrc1, int src1ElemStride, float scale, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vva_32f_P(const float* const* ppSrc1, int src1Shift, float scale, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSaxpy_vva_64f(const double* pSrc1, int src1ElemStride, double scale, const double* pSrc2, int src2ObjStride, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vva_64f_L(const double* pSrc1, int src1ElemStride, double scale, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vva_64f_P(const double* const* ppSrc1, int src1Shift, double scale, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k*scale + src2, every scaled vector of an array plus one vector. */
QELM_API QelResult qelmSaxpy_vav_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, float scale, const float* pSrc2, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vav_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, float scale, const float* pSrc2, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vav_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, float scale, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSaxpy_vav_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, double scale, const double* pSrc2, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vav_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, double scale, const double* pSrc2, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vav_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, double scale, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k*scale + src2_k, two vector arrays vector by vector. */
QELM_API QelResult qelmSaxpy_vava_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, float scale, const float* pSrc2, int src2ObjStride, int src2ElemStride, float* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vava_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, float scale, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vava_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, float scale, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSaxpy_vava_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, double scale, const double* pSrc2, int src2ObjStride, int src2ElemStride, double* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vava_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, double scale, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSaxpy_vava_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, double scale, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int len, int count);
/* dst = src1*scale1 + src2*scale2, single vectors. */
QELM_API QelResult qelmLComb_vv_32f(const float* pSrc1, int src1ElemStride, float scale1, const float* pSrc2, int src2ElemStride, float scale2, float* pDst, int dstElemStride, int len);
QELM_API QelResult qelmLComb_vv_32f_P(const float* const* ppSrc1, int src1Shift, float scale1, const float* const* ppSrc2, int src2Shift, float scale2, float* const* ppDst, int dstShift, int len);
QELM_API QelResult qelmLComb_vv_64f(const double* pSrc1, int src1ElemStride, double scale1, const double* pSrc2, int src2ElemStride, double scale2, double* pDst, int dstElemStride, int len);
QELM_API QelResult qelmLComb_vv_64f_P(const double* const* ppSrc1, int src1Shift, double scale1, const double* const* ppSrc2, int src2Shift, double scale2, double* const* ppDst, int dstShift, int len);
/* dst_k = src1_k*scale1 + src2*scale2, a vector array and one vector. */
QELM_API QelResult qelmLComb_vav_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, float scale1, const float* pSrc2, int src2ElemStride, float scale2, float* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vav_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, float scale1, const float* pSrc2, int src2ElemStride, float scale2, float* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vav_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, float scale1, const float* const* ppSrc2, int src2Shift, float scale2, float* const* ppDst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmLComb_vav_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, double scale1, const double* pSrc2, int src2ElemStride, double scale2, double* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vav_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, double scale1, const double* pSrc2, int src2ElemStride, double scale2, double* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vav_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, double scale1, const double* const* ppSrc2, int src2Shift, double scale2, double* const* ppDst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k*scale1 + src2_k*scale2, two vector arrays vector by vector. */
QELM_API QelResult qelmLComb_vava_32f(const float* pSrc1, int src1ObjStride, int src1ElemStride, float scale1, const float* pSrc2, int src2ObjStride, int src2ElemStride, float scale2, float* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vava_32f_L(const float* const* ppSrc1, int src1Shift, int src1ElemStride, float scale1, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float scale2, float* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vava_32f_P(const float* const* ppSrc1, int src1Shift, int src1ObjStride, float scale1, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float scale2, float* const* ppDst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmLComb_vava_64f(const double* pSrc1, int src1ObjStride, int src1ElemStride, double scale1, const double* pSrc2, int src2ObjStride, int src2ElemStride, double scale2, double* pDst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vava_64f_L(const double* const* ppSrc1, int src1Shift, int src1ElemStride, double scale1, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double scale2, double* const* ppDst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmLComb_vava_64f_P(const double* const* ppSrc1, int src1Shift, int src1ObjStride, double scale1, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double scale2, double* const* ppDst, int dstShift, int dstObjStride, int len, int count);
/* dst = A*x + y: A (src1) height x width, x (src2, src2Len = width), y (src3, src3Len = height). */
QELM_API QelResult qelmGaxpy_mv_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const float* pSrc2, int src2ElemStride, int src2Len, const float* pSrc3, int src3ElemStride, int src3Len, float* pDst, int dstElemStride);
QELM_API QelResult qelmGaxpy_mv_32f_P(const float* const* ppSrc1, int src1Shift, int width, int height, const float* const* ppSrc2, int src2Shift, int src2Len, const float* const* ppSrc3, int src3Shift, int src3Len, float* const* ppDst, int dstShift);
QELM_API QelResult qelmGaxpy_mv_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const double* pSrc2, int src2ElemStride, int src2Len, const double* pSrc3, int src3ElemStride, int src3Len, double* pDst, int dstElemStride);
QELM_API QelResult qelmGaxpy_mv_64f_P(const double* const* ppSrc1, int src1Shift, int width, int height, const double* const* ppSrc2, int src2Shift, int src2Len, const double* const* ppSrc3, int src3Shift, int src3Len, double* const* ppDst, int dstShift);
/* dst_k = A*x_k + y_k: one matrix, x and y both arrays. */
QELM_API QelResult qelmGaxpy_mva_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const float* pSrc2, int src2ObjStride, int src2ElemStride, int src2Len, const float* pSrc3, int src3ObjStride, int src3ElemStride, int src3Len, float* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mva_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const float* const* ppSrc2, int src2Shift, int src2ElemStride, int src2Len, const float* const* ppSrc3, int src3Shift, int src3ElemStride, int src3Len, float* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mva_32f_P(const float* const* ppSrc1, int src1Shift, int width, int height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Len, const float* const* ppSrc3, int src3Shift, int src3ObjStride, int src3Len, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmGaxpy_mva_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const double* pSrc2, int src2ObjStride, int src2ElemStride, int src2Len, const double* pSrc3, int src3ObjStride, int src3ElemStride, int src3Len, double* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mva_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const double* const* ppSrc2, int src2Shift, int src2ElemStride, int src2Len, const double* const* ppSrc3, int src3Shift, int src3ElemStride, int src3Len, double* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mva_64f_P(const double* const* ppSrc1, int src1Shift, int width, int height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Len, const double* const* ppSrc3, int src3Shift, int src3ObjStride, int src3Len, double* const* ppDst, int dstShift, int dstObjStride, int count);
/* dst_k = A*x_k + y: one matrix, an array of x, one y. */
QELM_API QelResult qelmGaxpy_mvav_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const float* pSrc2, int src2ObjStride, int src2ElemStride, int src2Len, const float* pSrc3, int src3ElemStride, int src3Len, float* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mvav_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const float* const* ppSrc2, int src2Shift, int src2ElemStride, int src2Len, const float* pSrc3, int src3ElemStride, int src3Len, float* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mvav_32f_P(const float* const* ppSrc1, int src1Shift, int width, int height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Len, const float* const* ppSrc3, int src3Shift, int src3Len, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmGaxpy_mvav_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const double* pSrc2, int src2ObjStride, int src2ElemStride, int src2Len, const double* pSrc3, int src3ElemStride, int src3Len, double* pDst, int dstObjStride, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mvav_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int width, int height, const double* const* ppSrc2, int src2Shift, int src2ElemStride, int src2Len, const double* pSrc3, int src3ElemStride, int src3Len, double* const* ppDst, int dstShift, int dstElemStride, int count);
QELM_API QelResult qelmGaxpy_mvav_64f_P(const double* const* ppSrc1, int src1Shift, int width, int height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Len, const double* const* ppSrc3, int src3Shift, int src3Len, double* const* ppDst, int dstShift, int dstObjStride, int count);

/* Matrix reductions. */
/* @reduce */
/* Trace: the sum of the diagonal of one square matrix (m) or of each matrix of
 * an array (ma), one scalar per matrix in pDst (matrix k in pDst[k]). */
QELM_API QelResult qelmTrace_m_32f(const float* src, int srcRowStride, int srcElemStride, int order, float* pDst);
QELM_API QelResult qelmTrace_m_32f_P(const float* const* ppSrc, int srcShift, int order, float* pDst);
QELM_API QelResult qelmTrace_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int order, float* pDst, int count);
QELM_API QelResult qelmTrace_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int order, float* pDst, int count);
QELM_API QelResult qelmTrace_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, int order, float* pDst, int count);
QELM_API QelResult qelmTrace_m_64f(const double* src, int srcRowStride, int srcElemStride, int order, double* pDst);
QELM_API QelResult qelmTrace_m_64f_P(const double* const* ppSrc, int srcShift, int order, double* pDst);
QELM_API QelResult qelmTrace_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int order, double* pDst, int count);
QELM_API QelResult qelmTrace_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int order, double* pDst, int count);
QELM_API QelResult qelmTrace_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, int order, double* pDst, int count);
/* Frobenius norm: the square root of the sum of the squares of all elements,
 * summed in the element type; where that sum overflows, or underflows to zero or a
 * subnormal for finite elements not all zero, the matrix is summed again scaled by
 * a power of two, so the norm is finite whenever it is representable. The grouping of the sum, and so
 * the last bits, depends on the kernel, the sizes, packed rows, the alignment of
 * the addresses, the element stride, the form and, in the strided arrays, on a
 * matrix's position in the call (and so on the parallel split). */
QELM_API QelResult qelmFrobNorm_m_32f(const float* src, int srcRowStride, int srcElemStride, int width, int height, float* pDst);
QELM_API QelResult qelmFrobNorm_m_32f_P(const float* const* ppSrc, int srcShift, int width, int height, float* pDst);
QELM_API QelResult qelmFrobNorm_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, float* pDst, int count);
QELM_API QelResult qelmFrobNorm_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int width, int height, float* pDst, int count);
QELM_API QelResult qelmFrobNorm_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, int width, int height, float* pDst, int count);
QELM_API QelResult qelmFrobNorm_m_64f(const double* src, int srcRowStride, int srcElemStride, int width, int height, double* pDst);
QELM_API QelResult qelmFrobNorm_m_64f_P(const double* const* ppSrc, int srcShift, int width, int height, double* pDst);
QELM_API QelResult qelmFrobNorm_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int width, int height, double* pDst, int count);
QELM_API QelResult qelmFrobNorm_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int width, int height, double* pDst, int count);
QELM_API QelResult qelmFrobNorm_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, int width, int height, double* pDst, int count);
/* Determinant: orders 3 to 6 by a closed cofactor expansion, other orders by
 * elimination with partial pivoting on a copy in buffer (order*order elements
 * then order ints, before pDst); below the threshold 2*order^3 times the
 * smallest normal number the result is zero, with qelOk: no numerical status.
 * A non-null buffer is required for every order, also 3 to 6, which do not use
 * it. A matrix whose evaluation overflows or underflows (a minor, product,
 * multiplier or pivot beyond the range, or rounded to zero or a subnormal:
 * rows or columns of very different scale) is evaluated again with each row
 * and column scaled by a power of two and the result scaled back, so
 * diag(2^100, 2^100, 2^-100) gives 2^100 in 32f; every other result is that
 * of the plain evaluation. An elimination pivot (or last element) below the
 * threshold on a row that still holds non-zero entries counts as leaving the
 * range too: the result is zero only where the scaled matrix is singular as
 * well or its determinant is itself below the threshold. So [[-2, 1],
 * [-2, -1]] with rows scaled by 2^-125 and 2^-76 and columns by 2^112 and 2^1
 * gives 2^-86 in 32f, though its last element, 2^-123, is below 2^-122.
 * Arrays: a matrix of order 1, 2 or from 7 whose elimination meets a pivot
 * below the threshold before its last step is finished with a sign of 0, so
 * its result is (last element * 0) * the product of the pivots before: a zero
 * of their sign, or a NaN where one of them is infinite, where the one-matrix
 * call gives +0.0 (order 7, first column zero, element (6, 6) = -5: -0.0 from
 * qelmDet_ma, +0.0 from qelmDet_m). That is the one difference between them
 * besides the sign and payload of a NaN.
 * Accuracy: the cofactor expansions (orders 3 to 6) are not backward stable;
 * on an ill-conditioned or nearly singular matrix their error grows well
 * beyond that of elimination. The rank-one 32f matrix u v^T, u = (0.1, 0.7,
 * 1.3), v = (0.3, 1.1, 0.9), gives -1.9e-9, where the exact determinant of the
 * stored entries is 8.0e-17 and qelmLUDecomp_m_32f reports it singular. Where
 * that matters, factor with qelmLUDecomp (the determinant is the product of
 * the diagonal of U, its sign that of the permutation, and the smallest
 * against the largest |U(i,i)| tells how near singular the matrix is).
 * The elimination (orders 1, 2 and from 7) pivots on the largest magnitude in
 * its column, so on rows of very different scale the pivots follow the scales
 * rather than the matrix, and an in-range result can lose its digits or its
 * sign: an order-8 64f integer matrix of determinant 12,312, its rows and
 * columns scaled by up to 2^192, came back with the wrong sign. Scale the rows
 * first (each by the power of two that brings its largest entry near 1; the
 * determinant scales by their product); the LU diagonal shows the trouble, a
 * smallest |U(i,i)| far below the largest. */
QELM_API QelResult qelmDet_m_32f(const float* src, int srcRowStride, int srcElemStride, int order, float* buffer, float* pDst);
QELM_API QelResult qelmDet_m_32f_P(const float* const* ppSrc, int srcShift, int order, float* buffer, float* pDst);
QELM_API QelResult qelmDet_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int order, float* buffer, float* pDst, int count);
QELM_API QelResult qelmDet_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int order, float* buffer, float* pDst, int count);
QELM_API QelResult qelmDet_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, int order, float* buffer, float* pDst, int count);
QELM_API QelResult qelmDet_m_64f(const double* src, int srcRowStride, int srcElemStride, int order, double* buffer, double* pDst);
QELM_API QelResult qelmDet_m_64f_P(const double* const* ppSrc, int srcShift, int order, double* buffer, double* pDst);
QELM_API QelResult qelmDet_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int order, double* buffer, double* pDst, int count);
QELM_API QelResult qelmDet_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int order, double* buffer, double* pDst, int count);
QELM_API QelResult qelmDet_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, int order, double* buffer, double* pDst, int count);

/* LU decomposition and solve. */
/* @lu */
/* LU decomposition with partial pivoting of one square matrix (m) or of each
 * matrix of an array (ma). Rows never move: dst row r holds the factor of
 * source row r, and pivotIndex[i] (matrix k: pivotIndex[k*order + i]) names
 * the physical row of logical row i; the multipliers of L sit before the pivot
 * column, U from it on. pivotIndex (order ints per matrix, between source and
 * destination) must not be null. qelErrSingular when the largest pivot
 * candidate of a column, or the last pivot, is small: below 2^-125 (32f) or
 * 2^-1021 (64f) at orders 3 to 6; at the other orders at or below 2^-23 or
 * 2^-52 judged at the matrix's scale, as if the matrix were scaled by the
 * power of two 2^s that brings its largest |entry| into [1, 2) where that is
 * below 1 (the bound times 2^-s), a pivot below 2^-125 or 2^-1021 being
 * singular at every scale. So 1e-8*I is factored in 32f at every order, while
 * diag(1, 1e-8) and diag(1, 1, 0) times any power of ten are singular; the
 * factor does not depend on s. An array call stops at its first singular
 * matrix (per slice when split over threads). dst may be src with the same
 * description. */
QELM_API QelResult qelmLUDecomp_m_32f(const float* src, int srcRowStride, int srcElemStride, int* pivotIndex, float* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmLUDecomp_m_32f_P(const float* const* ppSrc, int srcShift, int* pivotIndex, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmLUDecomp_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, int* pivotIndex, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUDecomp_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int* pivotIndex, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUDecomp_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, int* pivotIndex, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmLUDecomp_m_64f(const double* src, int srcRowStride, int srcElemStride, int* pivotIndex, double* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmLUDecomp_m_64f_P(const double* const* ppSrc, int srcShift, int* pivotIndex, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmLUDecomp_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, int* pivotIndex, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUDecomp_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, int* pivotIndex, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUDecomp_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, int* pivotIndex, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
/* Solves A x = b from the factor and pivot entries of qelmLUDecomp: one system
 * (mv), one factor with an array of right-hand sides (mva), or an array of
 * factors each with its own right-hand side (mava). No tolerance: a zero pivot
 * gives infinities or NaN with qelOk. Every pivot entry read must lie in
 * 0 .. order-1, else qelErrBadSize and nothing is written. dst may be src2
 * with the same description, at every order. */
QELM_API QelResult qelmLUBackSubst_mv_32f(const float* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int order);
QELM_API QelResult qelmLUBackSubst_mv_32f_P(const float* const* ppSrc, int srcShift, const int* pivotIndex, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmLUBackSubst_mva_32f(const float* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mva_32f_L(const float* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mva_32f_P(const float* const* ppSrc, int srcShift, const int* pivotIndex, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, const int* pivotIndex, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const int* pivotIndex, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, const int* pivotIndex, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mv_64f(const double* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int order);
QELM_API QelResult qelmLUBackSubst_mv_64f_P(const double* const* ppSrc, int srcShift, const int* pivotIndex, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmLUBackSubst_mva_64f(const double* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mva_64f_L(const double* src, int srcRowStride, int srcElemStride, const int* pivotIndex, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mva_64f_P(const double* const* ppSrc, int srcShift, const int* pivotIndex, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, const int* pivotIndex, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const int* pivotIndex, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmLUBackSubst_mava_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, const int* pivotIndex, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
/* Cholesky decomposition and solve of symmetric positive definite systems. */
/* @cholesky */
/* CholeskyDecomp: A = L*L^T for one matrix (m) or every matrix of an array
 * (ma). Only the lower triangle of src is read. dst receives L below the
 * diagonal and 1/L(i,i) on the diagonal; its upper triangle is not written.
 * L itself is L(i,j) = dst(i,j) for j < i, L(i,i) = 1/dst(i,i), 0 above.
 * qelErrNotPositiveDefinite when a diagonal value d is at or below an absolute
 * threshold: 0, except 2^-23 in the element-pointer forms at order 3 and 2^-52
 * in the 64f strided arrays with general element strides at order 6 and at
 * orders other than 3 to 5; a NaN passes. These two thresholds judge the
 * matrix at its scale: as if it were scaled by the power of two 2^s that
 * brings the largest |entry| of its lower triangle into [1, 2) where that is
 * below 1 (the threshold times 2^-s), so 1e-8*I of order 3 is factored
 * through _P while diag(1, 1, 1e-8) is not; the factor does not depend on s.
 * A failing call leaves the rows before
 * the failing one complete. 32f reciprocals come from the processor's estimate
 * and one refinement step. A single-thread array call stops at its first
 * failing matrix; a call split over threads completes every other slice.
 * CholeskyBackSubst: x = A^-1 b from that factor, for one vector (mv), a vector
 * array with one factor (mva), or arrays of factors and vectors (mava); no
 * value is tested. The order of the backward sums differs between contiguous
 * and general element strides (and, in 32f, the one-vector fixed orders), so
 * results differ in the last bits; the 32f contiguous solves with one factor
 * (mv, mva) from order 9 on also depend on the 16-byte alignment of each
 * destination vector. dst may be src2 with the same description. */
QELM_API QelResult qelmCholeskyDecomp_m_32f(const float* src, int srcRowStride, int srcElemStride, float* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyDecomp_m_32f_P(const float* const* ppSrc, int srcShift, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyDecomp_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mv_32f(const float* src, int srcRowStride, int srcElemStride, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyBackSubst_mv_32f_P(const float* const* ppSrc, int srcShift, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f(const float* src, int srcRowStride, int srcElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f_L(const float* src, int srcRowStride, int srcElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_32f_P(const float* const* ppSrc, int srcShift, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_m_64f(const double* src, int srcRowStride, int srcElemStride, double* dst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyDecomp_m_64f_P(const double* const* ppSrc, int srcShift, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyDecomp_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyDecomp_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mv_64f(const double* src, int srcRowStride, int srcElemStride, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int order);
QELM_API QelResult qelmCholeskyBackSubst_mv_64f_P(const double* const* ppSrc, int srcShift, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f(const double* src, int srcRowStride, int srcElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f_L(const double* src, int srcRowStride, int srcElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mva_64f_P(const double* const* ppSrc, int srcShift, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int order, int count);
QELM_API QelResult qelmCholeskyBackSubst_mava_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);

/* QR decomposition by Householder reflections. */
/* @qr */
/* QRDecomp: A = Q*R for one height x width matrix (m) or every matrix of an
 * array (ma), height >= width (else qelErrSizeMismatch). dst receives R on and
 * above the diagonal and, below it, the vector v_j of reflection
 * H_j = I - 2 v_j v_j^T / (v_j^T v_j) (entry j of v_j is 1 and not stored); a
 * square matrix has no reflection for its last column, which is not tested.
 * buffer holds height elements: the scratch of the calling thread, never null.
 * qelErrZeroDivisor when a column's sum of squares below the diagonal is under
 * 2^-23 (32f) or 2^-52 (64f) judged at the matrix's scale: as if the matrix
 * were scaled by the power of two 2^s that brings its largest |entry| into
 * [1, 2) where that is below 1 (the bound times 2^-2s); a sum below the
 * smallest normal number fails at every scale. So 1e-4 times a diagonally
 * dominant 4x4 is factored in 32f, a matrix with a zero column is not, and
 * the factor does not depend on s; a NaN passes. A column whose
 * sum of squares or reflection overflows for finite entries is reduced again
 * from its entries scaled by a power of two (the bound is still judged on the
 * plain sum). The last bits
 * depend on the buffer's address modulo 16 (a blocked sum), and on a call
 * split over threads on the scratch of each thread. A single-thread array call
 * stops at its first failing matrix and leaves later ones unwritten; a split
 * call completes every other slice. dst may be src with the same description. */
QELM_API QelResult qelmQRDecomp_m_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRDecomp_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRDecomp_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_m_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRDecomp_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRDecomp_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRDecomp_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
/* QRBackSubst: x from the factor of QRDecomp and b (height elements) for one
 * vector (mv), a vector array with one factor (mva), or arrays of factors and
 * vectors (mava): Q^T b, then R x by back substitution; for height > width the
 * least-squares solution. No value is tested: a zero on R's diagonal gives
 * infinities or NaNs with qelOk. buffer (height elements, never null) is
 * used on the calling thread by the general path and then holds Q^T b of the
 * last vector; square orders 3 to 6 do not use it. Those orders group their
 * sums differently from the general path, and per group and element-stride
 * case (the last bits differ); x may be b with the same description. A vector
 * whose reflected right side or back-substitution products overflow for finite
 * operands is solved again from b scaled by a power of two, so x is finite
 * wherever it is representable. */
QELM_API QelResult qelmQRBackSubst_mv_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRBackSubst_mv_32f_P(const float* const* ppSrc, int srcShift, float* buffer, const float* const* ppSrc2, int src2Shift, float* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRBackSubst_mva_32f(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_32f_L(const float* src, int srcRowStride, int srcElemStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_32f_P(const float* const* ppSrc, int srcShift, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ElemStride, float* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, const float* const* ppSrc2, int src2Shift, int src2ObjStride, float* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mv_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int width, int height);
QELM_API QelResult qelmQRBackSubst_mv_64f_P(const double* const* ppSrc, int srcShift, double* buffer, const double* const* ppSrc2, int src2Shift, double* const* ppDst, int dstShift, int width, int height);
QELM_API QelResult qelmQRBackSubst_mva_64f(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_64f_L(const double* src, int srcRowStride, int srcElemStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mva_64f_P(const double* const* ppSrc, int srcShift, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ElemStride, double* const* ppDst, int dstShift, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmQRBackSubst_mava_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, const double* const* ppSrc2, int src2Shift, int src2ObjStride, double* const* ppDst, int dstShift, int dstObjStride, int width, int height, int count);

/* Inversion of square matrices. */
/* @invert */
/* dst = inverse of src, for one matrix (m) or every matrix of an array (ma).
 * buffer, between source and destination, holds order*order elements followed
 * by order 32-bit integers: the scratch of orders 2 and from 7 on, on the
 * calling thread. It must not be null at any order, also where it is not used
 * (orders 1 and 3 to 6). The integers start right after the elements, at
 * buffer + order*order, so a buffer aligned for its element type is aligned
 * for them too.
 * Orders 2 and from 7 on invert by cofactors, each minor eliminated anew:
 * about n^5 operations, meant for small orders (in 64f order 100 takes about
 * 1.6 s, order 200 about 40 s; 32f about half). A matrix is singular
 * (qelErrSingular) when its determinant or a pivot falls below an absolute
 * threshold of 2*order^3 times the smallest normal number (4*order^3 in the
 * 64f contiguous kernels of orders 3 and 4; order 1: |a| not above 2 times
 * it). A single-thread array call stops at its first singular matrix; in a
 * call split over threads every other slice still completes. Orders up to 6
 * may be inverted in place; from order 7 the destination must not overlap the
 * source. 32f results differ in the last bits between contiguous rows (a
 * refined reciprocal estimate, pivoting at orders 5 and 6), general strides
 * and arrays. Packed, 16-byte aligned 4x4 32f arrays are inverted two at a
 * time; a pair with a singular matrix is inverted one matrix after the other,
 * so the matrices before the failing one are written as always.
 * Accuracy: inversion by cofactors (orders 3 to 6 in closed form, and the
 * general path) is not backward stable, and the singular test is absolute:
 * ill-conditioned matrices lose far more than with elimination, and a
 * numerically singular matrix can come back with qelOk. Of 200 exactly
 * singular 5x5 integer matrices (entries -9 to 9, the last row r1 + r2 - r3),
 * qelmInvert_m_32f returns 162 with qelOk and entries up to 1.3e8. To solve
 * systems, use qelmLUDecomp with
 * qelmLUBackSubst (or qelmCholeskyDecomp and qelmCholeskyBackSubst for
 * symmetric positive definite matrices), which are backward stable, and judge
 * the condition from the LU diagonal. */
QELM_API QelResult qelmInvert_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmInvert_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmInvert_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* ppDst, int dstShift, int dstObjStride, int order, int count);
QELM_API QelResult qelmInvert_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstRowStride, int dstElemStride, int order);
QELM_API QelResult qelmInvert_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, int order);
QELM_API QelResult qelmInvert_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int order, int count);
QELM_API QelResult qelmInvert_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* ppDst, int dstShift, int dstObjStride, int order, int count);

/* Eigenvalues and eigenvectors of symmetric matrices. */
/* @eigen-sym */
/* Eigenvalues of one symmetric matrix (m) or of every matrix of an array (ma),
 * in descending order per matrix; EigenValuesVectorsSym also returns an
 * orthonormal set of eigenvectors, column j belonging to value j. The source
 * must be symmetric: order 2 reads elements (0,0), (0,1) and (1,1), higher
 * orders read the whole matrix, both triangles. buffer, after the source,
 * holds order*order elements (calling thread only; never null). values holds
 * order elements per matrix and serves as scratch while a matrix is reduced.
 * qelErrSingular when the bound refuses the matrix and it is singular to
 * working precision. The bound: |product of the eigenvalues| (order 2:
 * |determinant|) at most the element type's epsilon, 2^-23 or 2^-52 (2^-52
 * for the order-2 determinant in qelmEigenValuesSym_ma_32f with element
 * stride 4), judged by the scale rule: a matrix whose largest entry magnitude
 * is below 1 is judged as if scaled up by the power of two 2^s that brings
 * that entry into [1, 2) (the bound times 2^(-s*order)); where the bound
 * refuses such a matrix it is computed so scaled and its values scaled back
 * (so 2^-j A gives the values of A times 2^-j, its vectors those of A). A
 * matrix whose largest entry is at least 1 is judged against the bound as it
 * stands. Singular to working precision: the smallest eigenvalue magnitude is
 * at most order * epsilon times the largest, decided exactly on the values of
 * the run that judges the matrix (as it stands, or so scaled; order 2: the
 * two values of the closed form). A matrix the bound refuses but whose values
 * are not so singular is computed on as if the bound had passed it: it gives
 * qelOk with the values and vectors of that run. So diag(1, 1, 1e-9, 1e-9)
 * in 64f (product 1e-18), diag(1, 1, 1e-4, 1e-4) in 32f, 0.004*I and
 * 1.7e-3*I are regular, while diag(1, 1, 0) times any power of ten is
 * singular. A matrix with two equal rows has a rounding residue of about
 * epsilon times its norm in place of a zero eigenvalue, singular to working
 * precision: it is refused where the bound refuses its product, and passes
 * where the residue times the other values exceeds the bound. Order 1: the
 * zero (+0 or -0) is singular, and any other entry (subnormal, infinite or
 * NaN too) gives qelOk with itself as the value and 1 as the vector. The
 * scale rule changes no result of a call the bound accepts as it stands but
 * at order 2: there a trace within epsilon is taken as zero only where it is
 * within epsilon at the matrix's scale too, in every form, so a matrix below
 * 1 whose trace lies within epsilon but not at its scale takes its values by
 * the trace's sign (32f diag(2^-10, -(2^-10 - 2^-23)) gives 0x1p-10 and
 * -0x1.fffp-11 in every form). The other tolerances (negligible couplings,
 * skipped columns) stay absolute. With
 * qelErrSingular orders 1 and 2 write nothing; from order 3 on the values
 * (and vectors) are written, sorted in qelmEigenValuesVectorsSym_m (but for
 * its 32f kernel of general element strides), in the order found elsewhere.
 * qelErrNoConvergence after 30 sweeps for one eigenvalue. The array forms
 * follow formulas of their own: they give every matrix, in every mode, the
 * bytes of the same array call with that matrix alone, which may differ in
 * the last bits from the _m call's (random 32f 3x3: the values of 3% of them,
 * and of nearly all with vectors, whose arrays sweep in double). Rounding
 * modes: under round-down and toward zero an overflow (which stops at the
 * largest finite number) starts the range rescue as under round-to-nearest,
 * so a 3x3 at 2^120 in 32f converges in each of these modes. With
 * flush-to-zero or denormals-are-zero a matrix whose largest entry exceeds
 * about 2^100 (32f) or 2^970 (64f) may end with qelErrNoConvergence: the
 * absolute coupling tolerance then needs rotations whose sines are
 * subnormal, and flushed to zero they stop the sweeps; up to 2^96 and 2^960
 * such matrices converge.
 * Long sums are accumulated in ascending order; a sum of squares (a
 * reflector's column, a rotation's radius, the order-2 radius) that leaves
 * the normal range for finite entries is formed from the entries scaled by a
 * power of two, so a matrix far from 1 in scale keeps finite values. The
 * product of the eigenvalues is tested as the exact product decides: where
 * the running product overflows or underflows it is formed again with its
 * exponent kept apart, so diag(1e-30, 1e-30, 1e30, 1e30) in 32f (product 1)
 * is not singular. A single-thread array call stops at its first failing
 * matrix; a split call completes every other slice. */
QELM_API QelResult qelmEigenValuesSym_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* values, int order);
QELM_API QelResult qelmEigenValuesSym_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* buffer, float* pDst, int dstRowStride, int dstElemStride, float* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_32f_P(const float* const* ppSrc, int srcShift, float* buffer, float* const* ppDst, int dstShift, float* values, int order);
QELM_API QelResult qelmEigenValuesSym_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f(const float* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, float* buffer, float* vectors, int dstObjStride, int dstRowStride, int dstElemStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* buffer, float* const* vectors, int dstShift, int dstRowStride, int dstElemStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* buffer, float* const* vectors, int dstShift, int dstObjStride, float* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* values, int order);
QELM_API QelResult qelmEigenValuesSym_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* buffer, double* pDst, int dstRowStride, int dstElemStride, double* values, int order);
QELM_API QelResult qelmEigenValuesVectorsSym_m_64f_P(const double* const* ppSrc, int srcShift, double* buffer, double* const* ppDst, int dstShift, double* values, int order);
QELM_API QelResult qelmEigenValuesSym_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesSym_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f(const double* pSrc, int srcObjStride, int srcRowStride, int srcElemStride, double* buffer, double* vectors, int dstObjStride, int dstRowStride, int dstElemStride, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* buffer, double* const* vectors, int dstShift, int dstRowStride, int dstElemStride, double* values, int order, int count);
QELM_API QelResult qelmEigenValuesVectorsSym_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* buffer, double* const* vectors, int dstShift, int dstObjStride, double* values, int order, int count);
/* Fixed-size 3D graphics: packed single-precision 2-, 3- and 4-vectors and
 * row-major 4x4 matrices (element (r, c) at 4r + c), points as row vectors
 * multiplied from the left (v * mat), except qelmAffineTransform3DH_mva_32f,
 * which takes column vectors (mat * v). No argument is tested; pointers and integers come
 * first, floats last. Degenerate inputs (a zero vector to normalise, a zero
 * axis, eye equal to target, W = 0, empty viewports or planes) give infinities
 * or NaNs with qelOk. */
/* @graphics3d */
/* dst = src1 + src2, element by element. */
QELM_API QelResult qelmAdd_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmAdd_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmAdd_v4_32f(const float* src1, const float* src2, float* dst);
/* dst = src1 - src2, element by element. */
QELM_API QelResult qelmSub_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmSub_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmSub_v4_32f(const float* src1, const float* src2, float* dst);
/* dst[i] = src1[i] < src2[i] ? src1[i] : src2[i] (src2 on ties and NaN). */
QELM_API QelResult qelmMin_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmMin_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmMin_v4_32f(const float* src1, const float* src2, float* dst);
/* dst[i] = src1[i] > src2[i] ? src1[i] : src2[i] (src2 on ties and NaN). */
QELM_API QelResult qelmMax_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmMax_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmMax_v4_32f(const float* src1, const float* src2, float* dst);
/* dst = src * val. */
QELM_API QelResult qelmMulC_v2_32f(const float* src, float* dst, float val);
QELM_API QelResult qelmMulC_v3_32f(const float* src, float* dst, float val);
QELM_API QelResult qelmMulC_v4_32f(const float* src, float* dst, float val);
/* *dst = dot product of src1 and src2. */
QELM_API QelResult qelmDotProduct_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmDotProduct_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmDotProduct_v4_32f(const float* src1, const float* src2, float* dst);
/* Cross products: v2 one float (src1[0]*src2[1] - src1[1]*src2[0]); v3 three floats;
 * v4 the four-vector orthogonal to src1, src2 and src3. dst must not overlap a source (v3, v4). */
QELM_API QelResult qelmCrossProduct_v2_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmCrossProduct_v3_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmCrossProduct_v4_32f(const float* src1, const float* src2, const float* src3, float* dst);
/* *dst = sum of squares of src. */
QELM_API QelResult qelmLenSqr_v2_32f(const float* src, float* dst);
QELM_API QelResult qelmLenSqr_v3_32f(const float* src, float* dst);
QELM_API QelResult qelmLenSqr_v4_32f(const float* src, float* dst);
/* *dst = Euclidean length of src; a sum of squares that leaves the normal range is
 * formed again on src scaled by a power of two. */
QELM_API QelResult qelmLen_v2_32f(const float* src, float* dst);
QELM_API QelResult qelmLen_v3_32f(const float* src, float* dst);
QELM_API QelResult qelmLen_v4_32f(const float* src, float* dst);
/* dst = src / length(src); where the sum of squares leaves the normal range, src
 * scaled by a power of two divided by its own length; a zero vector gives NaN (the
 * length is not tested). */
QELM_API QelResult qelmNormalize_v2_32f(const float* src, float* dst);
QELM_API QelResult qelmNormalize_v3_32f(const float* src, float* dst);
QELM_API QelResult qelmNormalize_v4_32f(const float* src, float* dst);
/* dst = src1 + (src2 - src1) * factor. */
QELM_API QelResult qelmInterpolationLinear_v2_32f(const float* src1, const float* src2, float* dst, float factor);
QELM_API QelResult qelmInterpolationLinear_v3_32f(const float* src1, const float* src2, float* dst, float factor);
QELM_API QelResult qelmInterpolationLinear_v4_32f(const float* src1, const float* src2, float* dst, float factor);
/* Cubic Hermite segment from pos1 (tangent tan1) to pos2 (tangent tan2) at factor. */
QELM_API QelResult qelmHermite_v2_32f(const float* pos1, const float* tan1, const float* pos2, const float* tan2, float* dst, float factor);
QELM_API QelResult qelmHermite_v3_32f(const float* pos1, const float* tan1, const float* pos2, const float* tan2, float* dst, float factor);
QELM_API QelResult qelmHermite_v4_32f(const float* pos1, const float* tan1, const float* pos2, const float* tan2, float* dst, float factor);
/* Catmull-Rom segment between pos1 and pos2 at factor, with pos0 and pos3 as neighbours. */
QELM_API QelResult qelmInterpolationCatmullRom_v2_32f(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst, float factor);
QELM_API QelResult qelmInterpolationCatmullRom_v3_32f(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst, float factor);
QELM_API QelResult qelmInterpolationCatmullRom_v4_32f(const float* pos0, const float* pos1, const float* pos2, const float* pos3, float* dst, float factor);
/* dst = src1 + (src2 - src1) * weight2 + (src3 - src1) * weight3. */
QELM_API QelResult qelmBaryCentric_v2_32f(const float* src1, const float* src2, const float* src3, float* dst, float weight2, float weight3);
QELM_API QelResult qelmBaryCentric_v3_32f(const float* src1, const float* src2, const float* src3, float* dst, float weight2, float weight3);
QELM_API QelResult qelmBaryCentric_v4_32f(const float* src1, const float* src2, const float* src3, float* dst, float weight2, float weight3);
/* 4x4 matrices: identity fill and test (IEEE equality), transposition (bit copies),
 * determinant, transpose of the product src1 * src2, and inversion by Gauss-Jordan
 * elimination with column pivoting: qelErrSingular, dst untouched and *det = 0, when
 * every pivot candidate of a row is below 3*2^-21; det may be null; dst may be src.
 * The bound follows the scale rule: a matrix whose largest entry magnitude is below
 * 1 is judged as if scaled up by the power of two 2^s that brings that entry into
 * [1, 2) (the bound times 2^-s), so 2^-j M gives 2^j times the inverse of M and its
 * determinant times 2^-4j; a matrix whose largest entry is at least 1 meets 3*2^-21
 * as it stands. 1e-7*I is inverted; diag(1, 1, 1, 0) times any power of ten is
 * singular. qelmUnproject_m4v3 and _m4v3a judge their matrix product so. The
 * elimination suits this library's row-vector layout, the
 * translation in the last row: a rigid transform (rotation and a translation of
 * up to 100) inverts there with an error of about 2e-7 times its largest entry;
 * stored with the translation in the last column it is about 2e-6. */
QELM_API QelResult qelmIdentity_m4_32f(float* dst);
QELM_API QelResult qelmIsIdentity_m4_32f(const float* src, int* result);
QELM_API QelResult qelmTranspose_m4_32f(const float* src, float* dst);
QELM_API QelResult qelmDet_m4_32f(const float* src, float* det);
QELM_API QelResult qelmMulTranspose_m4_32f(const float* src1, const float* src2, float* dst);
QELM_API QelResult qelmInvert_m4_32f(const float* src, float* det, float* dst);
/* Points and directions times mat: AffineTransform gives (x, y[, z], 1) * mat (v4: (x, y, z, w) * mat),
 * four floats; Coord divides that by its fourth element; Normal uses the upper-left block only.
 * The array forms (a) step each pointer by its byte stride (any sign) per vector; count <= 0
 * writes nothing. Only the single Coord_m4v3 may run in place. */
QELM_API QelResult qelmAffineTransform_m4v2_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransform_m4v3_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransform_m4v4_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransform_m4v2a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransform_m4v3a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransform_m4v4a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransformCoord_m4v2_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransformCoord_m4v3_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransformCoord_m4v2a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransformCoord_m4v3a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransformNormal_m4v2_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransformNormal_m4v3_32f(const float* mat, const float* src, float* dst);
QELM_API QelResult qelmAffineTransformNormal_m4v2a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
QELM_API QelResult qelmAffineTransformNormal_m4v3a_32f(const float* mat, const float* src, int srcObjStride, float* dst, int dstObjStride, int count);
/* Projection of points through mat3, then mat2, then mat1 onto a viewport of width W, height H and
 * depth range [minZ, maxZ], and back through the inverse of mat3 * mat2 * mat1 (qelErrSingular when
 * it cannot be inverted). dst may be src. */
QELM_API QelResult qelmProject_m4v3_32f(const float* mat1, const float* mat2, const float* mat3, const float* src, float* dst, float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ);
QELM_API QelResult qelmProject_m4v3a_32f(const float* mat1, const float* mat2, const float* mat3, const float* src, int srcObjStride, float* dst, int dstObjStride, int count, float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ);
QELM_API QelResult qelmUnproject_m4v3_32f(const float* mat1, const float* mat2, const float* mat3, const float* src, float* dst, float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ);
QELM_API QelResult qelmUnproject_m4v3a_32f(const float* mat1, const float* mat2, const float* mat3, const float* src, int srcObjStride, float* dst, int dstObjStride, int count, float viewportWidth, float viewportHeight, float viewportMinZ, float viewportMaxZ);
/* Builders of transformation matrices (angles in radians; look-at views for left- and right-handed spaces). */
QELM_API QelResult qelmScaling_m4_32f(float* dst, float sx, float sy, float sz);
QELM_API QelResult qelmTranslation_m4_32f(float* dst, float tx, float ty, float tz);
QELM_API QelResult qelmRotationX_m4_32f(float* dst, float angle);
QELM_API QelResult qelmRotationY_m4_32f(float* dst, float angle);
QELM_API QelResult qelmRotationZ_m4_32f(float* dst, float angle);
QELM_API QelResult qelmRotationAxis_v3m4_32f(const float* axis, float* dst, float angle);
QELM_API QelResult qelmRotationYawPitchRoll_m4_32f(float* dst, float yaw, float pitch, float roll);
QELM_API QelResult qelmLookAtLH_m4_32f(const float* eye, const float* at, const float* up, float* dst);
QELM_API QelResult qelmLookAtRH_m4_32f(const float* eye, const float* at, const float* up, float* dst);
/* Builders of perspective and orthographic projection matrices, left- and right-handed. */
QELM_API QelResult qelmPerspectiveLH_m4_32f(float* dst, float viewWidth, float viewHeight, float zNear, float zFar);
QELM_API QelResult qelmPerspectiveRH_m4_32f(float* dst, float viewWidth, float viewHeight, float zNear, float zFar);
QELM_API QelResult qelmPerspectiveFovLH_m4_32f(float* dst, float fovY, float aspect, float zNear, float zFar);
QELM_API QelResult qelmPerspectiveFovRH_m4_32f(float* dst, float fovY, float aspect, float zNear, float zFar);
QELM_API QelResult qelmPerspectiveOffCenterLH_m4_32f(float* dst, float left, float right, float bottom, float top, float zNear, float zFar);
QELM_API QelResult qelmPerspectiveOffCenterRH_m4_32f(float* dst, float left, float right, float bottom, float top, float zNear, float zFar);
QELM_API QelResult qelmOrthoLH_m4_32f(float* dst, float viewWidth, float viewHeight, float zNear, float zFar);
QELM_API QelResult qelmOrthoRH_m4_32f(float* dst, float viewWidth, float viewHeight, float zNear, float zFar);
QELM_API QelResult qelmOrthoOffCenterLH_m4_32f(float* dst, float left, float right, float bottom, float top, float zNear, float zFar);
QELM_API QelResult qelmOrthoOffCenterRH_m4_32f(float* dst, float left, float right, float bottom, float top, float zNear, float zFar);
/* Homogeneous transform of a strided array of 3D points by one strided 4x4 matrix taking column
 * vectors: (x', y', z', w') = src1 * (x, y, z, 1), the translation in the last column of src1
 * (the transpose of the matrix the row-vector functions above take), each result divided by its w; a point whose |w| <= FLT_MIN (or NaN) gets FLT_MAX in all
 * three elements and the call returns qelErrZeroDivisor after completing every point. Unlike
 * the other 3D functions it tests its arguments: null pointers, then count, then the strides. */
QELM_API QelResult qelmAffineTransform3DH_mva_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int count);
/* Subtraction involving vectors, vector arrays, constants and constant arrays. */
/* @sub-vectors */
/* dst = src1 - val, one vector minus a constant. */
QELM_API QelResult qelmSub_vc_32f(const float* src1, int src1ElemStride, float val, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_vc_32f_P(const float* const* src1, int src1Shift, float val, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmSub_vc_64f(const double* src1, int src1ElemStride, double val, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_vc_64f_P(const double* const* src1, int src1Shift, double val, double* const* dst, int dstShift, int len);
/* dst = val - src1, a constant minus each element of one vector (the vector is still the first argument). */
QELM_API QelResult qelmSub_cv_32f(const float* src1, int src1ElemStride, float val, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_cv_32f_P(const float* const* src1, int src1Shift, float val, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmSub_cv_64f(const double* src1, int src1ElemStride, double val, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_cv_64f_P(const double* const* src1, int src1Shift, double val, double* const* dst, int dstShift, int len);
/* dst = src1 - src2, element by element, single vectors. */
QELM_API QelResult qelmSub_vv_32f(const float* src1, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_vv_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int len);
QELM_API QelResult qelmSub_vv_64f(const double* src1, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstElemStride, int len);
QELM_API QelResult qelmSub_vv_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int len);
/* dst_k = src1_k - val, every vector of an array minus one constant. */
QELM_API QelResult qelmSub_vac_32f(const float* src1, int src1ObjStride, int src1ElemStride, float val, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vac_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, float val, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vac_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vac_64f(const double* src1, int src1ObjStride, int src1ElemStride, double val, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vac_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, double val, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vac_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = val - src1_k, one constant minus every vector of an array. */
QELM_API QelResult qelmSub_cva_32f(const float* src1, int src1ObjStride, int src1ElemStride, float val, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cva_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, float val, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cva_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, float val, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_cva_64f(const double* src1, int src1ObjStride, int src1ElemStride, double val, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cva_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, double val, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cva_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, double val, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1 - src2[k], one vector minus each constant of a constant array. */
QELM_API QelResult qelmSub_vca_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vca_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vca_32f_P(const float* const* src1, int src1Shift, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vca_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vca_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vca_64f_P(const double* const* src1, int src1Shift, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src2[k] - src1, each constant of a constant array minus one vector. */
QELM_API QelResult qelmSub_cav_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cav_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cav_32f_P(const float* const* src1, int src1Shift, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_cav_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cav_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cav_64f_P(const double* const* src1, int src1Shift, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k - src2[k], each vector of an array minus its own constant. */
QELM_API QelResult qelmSub_vaca_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vaca_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vaca_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vaca_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vaca_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vaca_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src2[k] - src1_k, each constant minus its own vector of an array. */
QELM_API QelResult qelmSub_cava_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cava_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* src2, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_cava_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cava_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_cava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* src2, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k - src2, every vector of an array minus one vector. */
QELM_API QelResult qelmSub_vav_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vav_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* src2, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vav_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vav_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vav_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* src2, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vav_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1 - src2_k, one vector minus every vector of an array. */
QELM_API QelResult qelmSub_vva_32f(const float* src1, int src1ElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vva_32f_L(const float* src1, int src1ElemStride, const float* const* src2, int src2Shift, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vva_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vva_64f(const double* src1, int src1ElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vva_64f_L(const double* src1, int src1ElemStride, const double* const* src2, int src2Shift, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vva_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* dst_k = src1_k - src2_k, two vector arrays vector by vector. */
QELM_API QelResult qelmSub_vava_32f(const float* src1, int src1ObjStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2ElemStride, float* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vava_32f_L(const float* const* src1, int src1Shift, int src1ElemStride, const float* const* src2, int src2Shift, int src2ElemStride, float* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vava_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int len, int count);
QELM_API QelResult qelmSub_vava_64f(const double* src1, int src1ObjStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2ElemStride, double* dst, int dstObjStride, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vava_64f_L(const double* const* src1, int src1Shift, int src1ElemStride, const double* const* src2, int src2Shift, int src2ElemStride, double* const* dst, int dstShift, int dstElemStride, int len, int count);
QELM_API QelResult qelmSub_vava_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int len, int count);
/* Eigenvalues of general real matrices and the buffer-size queries. */
/* @eigen-general */
/* GetBufSize: bytes of the caller scratch of the general eigen functions,
 * order*(order+5) elements (EigenValues) or order*(3*order+5) elements
 * (EigenValuesVectors, also the size for Left and Right); qelErrBadSize when
 * order is 0 or less or the size does not fit 32 bits. No other family has a
 * size query: each block gives its scratch size. EigenValues: real and
 * imaginary parts of the eigenvalues of one matrix (m) or of every matrix of
 * an array (ma), order values per matrix, unsorted at the diagonal positions
 * where they are found; a conjugate pair takes two adjacent positions,
 * positive imaginary part first; real values have imaginary part +0. The
 * matrix is worked on as its transpose (row i of A is read as column i).
 * Deflation is absolute (|subdiagonal| <= epsilon of the type); a matrix whose
 * run drops a subdiagonal entry larger than order*epsilon times its Frobenius
 * norm (possible only when every entry is below 1/order) is solved again scaled
 * by the power of two that brings its largest entry into [0.5, 1), and its
 * values are scaled back, so small matrices keep their accuracy relative to
 * their size. The values may differ in the last bits from those of the
 * eigenvector functions, which deflate relative to the diagonal. qelErrNoConvergence after
 * 30*order sweeps: values found so far are written, the rest keep the caller's
 * contents; a single-thread array call stops at its first failing matrix, a
 * split call completes every other slice. buffer, the last argument, holds the
 * EigenValuesGetBufSize bytes, is used on the calling thread only and must not
 * be null. */
QELM_API QelResult qelmEigenValuesGetBufSize_32f(int order, int* pSize);
QELM_API QelResult qelmEigenValuesGetBufSize_64f(int order, int* pSize);
QELM_API QelResult qelmEigenValuesVectorsGetBufSize_32f(int order, int* pSize);
QELM_API QelResult qelmEigenValuesVectorsGetBufSize_64f(int order, int* pSize);
QELM_API QelResult qelmEigenValues_m_32f(const float* pSrc, int rowStride, int elemStride, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValues_m_32f_P(const float* const* ppSrc, int shift, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValues_ma_32f(const float* pSrc, int objStride, int rowStride, int elemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValues_ma_32f_L(const float* const* ppSrc, int shift, int rowStride, int elemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValues_ma_32f_P(const float* const* ppSrc, int shift, int objStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValues_m_64f(const double* pSrc, int rowStride, int elemStride, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValues_m_64f_P(const double* const* ppSrc, int shift, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValues_ma_64f(const double* pSrc, int objStride, int rowStride, int elemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValues_ma_64f_L(const double* const* ppSrc, int shift, int rowStride, int elemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValues_ma_64f_P(const double* const* ppSrc, int shift, int objStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
/* EigenValuesVectors: the values as EigenValues (deflation relative to the
 * diagonal) and two sets of unit eigenvectors, column k for position k; a pair
 * takes columns k, k+1 (real and imaginary part), turned so that its largest
 * component is real. Because the matrix is worked on as its transpose, the
 * names are the reverse of the usual ones: columns v of vectorsRight satisfy
 * transpose(A) v = lambda v, columns u of vectorsLeft A u = lambda u (for a
 * pair, v = col k + i col k+1 and u = col k - i col k+1 belong to the value at
 * k). qelErrNoConvergence (no convergence, or a vanished complex vector) and
 * qelErrSmallPivot (a 2x2 block without a usable pivot) leave both vector
 * destinations untouched. buffer, the last argument, holds the
 * EigenValuesVectorsGetBufSize bytes and must not be null. */
QELM_API QelResult qelmEigenValuesVectors_m_32f(const float* pSrc, int srcRowStride, int srcElemStride, float* vectorsRight, int rightRowStride, int rightElemStride, float* vectorsLeft, int leftRowStride, int leftElemStride, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectors_m_32f_P(const float* const* ppSrc, int srcShift, float* const* vectorsRight, int rightShift, float* const* vectorsLeft, int leftShift, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectors_m_64f(const double* pSrc, int srcRowStride, int srcElemStride, double* vectorsRight, int rightRowStride, int rightElemStride, double* vectorsLeft, int leftRowStride, int leftElemStride, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValuesVectors_m_64f_P(const double* const* ppSrc, int srcShift, double* const* vectorsRight, int rightShift, double* const* vectorsLeft, int leftShift, double* valuesRe, double* valuesIm, int order, double* buffer);
/* EigenValuesVectors_ma: the same for every matrix of an array (values and
 * vectors matrix after matrix); a single-thread call stops at its first
 * failing matrix, whose vectors are not written; a split call completes
 * every other slice. */
QELM_API QelResult qelmEigenValuesVectors_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* vectorsRight, int rightObjStride, int rightRowStride, int rightElemStride, float* vectorsLeft, int leftObjStride, int leftRowStride, int leftElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectors_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* vectorsRight, int rightShift, int rightRowStride, int rightElemStride, float* const* vectorsLeft, int leftShift, int leftRowStride, int leftElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectors_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, float* const* vectorsRight, int rightShift, int rightObjStride, float* const* vectorsLeft, int leftShift, int leftObjStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectors_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* vectorsRight, int rightObjStride, int rightRowStride, int rightElemStride, double* vectorsLeft, int leftObjStride, int leftRowStride, int leftElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectors_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* vectorsRight, int rightShift, int rightRowStride, int rightElemStride, double* const* vectorsLeft, int leftShift, int leftRowStride, int leftElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectors_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, double* const* vectorsRight, int rightShift, int rightObjStride, double* const* vectorsLeft, int leftShift, int leftObjStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
/* Left eigenvectors of general real matrices. */
/* @eigen-general-left */
/* EigenValuesVectorsLeft: the values and the second set of EigenValuesVectors,
 * computed by a pass of its own, so they agree up to rounding (64f: most
 * matrices differ in the last bits, and a real eigenvector may come out with
 * the opposite sign): unit eigenvectors u with A u = lambda u, column c for
 * position c. For a complex pair at c, c+1 the columns a = col c, b = col c+1
 * give a - i b, the eigenvector of lambda_c (valuesIm[c] > 0), and a + i b
 * that of its conjugate; the pair is turned so that its largest component is
 * real. buffer: the EigenValuesVectorsGetBufSize size. qelErrNoConvergence and
 * qelErrSmallPivot leave the vector destination untouched; an array call on
 * one thread stops at its first failing matrix, a split call completes every
 * other slice. The destination may be the source (same description). */
QELM_API QelResult qelmEigenValuesVectorsLeft_m_32f(const float* src, int srcRowStride, int srcElemStride, float* vectorsLeft, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_m_32f_P(const float* const* src, int srcShift, float* const* vectorsLeft, int dstShift, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_m_64f(const double* src, int srcRowStride, int srcElemStride, double* vectorsLeft, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_m_64f_P(const double* const* src, int srcShift, double* const* vectorsLeft, int dstShift, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* vectorsLeft, int dstObjStride, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_32f_L(const float* const* src, int srcShift, int srcRowStride, int srcElemStride, float* const* vectorsLeft, int dstShift, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_32f_P(const float* const* src, int srcShift, int srcObjStride, float* const* vectorsLeft, int dstShift, int dstObjStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* vectorsLeft, int dstObjStride, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_64f_L(const double* const* src, int srcShift, int srcRowStride, int srcElemStride, double* const* vectorsLeft, int dstShift, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsLeft_ma_64f_P(const double* const* src, int srcShift, int srcObjStride, double* const* vectorsLeft, int dstShift, int dstObjStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
/* Eigenvalues and the right-named eigenvectors of general real matrices. */
/* @eigen-general-right */
/* EigenValuesVectorsRight: the values and the first set of EigenValuesVectors,
 * computed by a pass of its own, so they agree up to rounding (64f: most
 * matrices differ in the last bits, and a real eigenvector may come out with
 * the opposite sign). Because the matrix is worked on as its transpose, the
 * columns v of vectorsRight satisfy transpose(A) v = lambda v (not
 * A v = lambda v): column k for a real value at k, of unit length; a pair at
 * k, k+1 (positive imaginary part first) gives v = col k + i col k+1 for the
 * value at k, of unit length, its largest component real. Whole matrices far
 * outside the normal range are solved scaled by a power of two.
 * qelErrNoConvergence and qelErrSmallPivot leave vectorsRight untouched;
 * buffer holds at least the size that EigenValuesVectorsGetBufSize reports, is
 * used on the calling thread only and must not be null. Arrays (ma): matrix
 * after matrix; a single-thread call stops at its first failing matrix, a
 * split call completes every other slice. */
QELM_API QelResult qelmEigenValuesVectorsRight_m_32f(const float* src, int srcRowStride, int srcElemStride, float* vectorsRight, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_m_32f_P(const float* const* ppSrc, int srcShift, float* const* ppDst, int dstShift, float* valuesRe, float* valuesIm, int order, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_m_64f(const double* src, int srcRowStride, int srcElemStride, double* vectorsRight, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_m_64f_P(const double* const* ppSrc, int srcShift, double* const* ppDst, int dstShift, double* valuesRe, double* valuesIm, int order, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_32f(const float* src, int srcObjStride, int srcRowStride, int srcElemStride, float* vectorsRight, int dstObjStride, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_32f_L(const float* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_32f_P(const float* const* ppSrc, int srcShift, int srcObjStride, float* const* ppDst, int dstShift, int dstObjStride, float* valuesRe, float* valuesIm, int order, int count, float* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_64f(const double* src, int srcObjStride, int srcRowStride, int srcElemStride, double* vectorsRight, int dstObjStride, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_64f_L(const double* const* ppSrc, int srcShift, int srcRowStride, int srcElemStride, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);
QELM_API QelResult qelmEigenValuesVectorsRight_ma_64f_P(const double* const* ppSrc, int srcShift, int srcObjStride, double* const* ppDst, int dstShift, int dstObjStride, double* valuesRe, double* valuesIm, int order, int count, double* buffer);

/* Subtraction of single matrices and matrix arrays. */
/* @sub-matrices */
/* Difference of two single matrices, dst = op1(src1) - op2(src2), each source as stored (m)
 * or transposed (t): mm, mt, tm, tt; width and height are the destination's, a transposed
 * source is stored width rows by height columns. Strided form, strides in bytes. */
QELM_API QelResult qelmSub_mm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_mm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_mt_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_mt_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_tm_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_tm_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_tt_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QELM_API QelResult qelmSub_tt_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
/* The same differences in the element-pointer form: one pointer per stored element, plus a byte shift. */
QELM_API QelResult qelmSub_mm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_mm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_mt_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_mt_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_tm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_tm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_tt_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QELM_API QelResult qelmSub_tt_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);

/* A matrix array minus one matrix: dst_k = op1(src1_k) - op2(src2) (mam, mat, tam, tat). Strided form. */
QELM_API QelResult qelmSub_mam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same differences with src1 and dst as arrays of object pointers plus a byte shift; src2 stays strided. */
QELM_API QelResult qelmSub_mam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
/* The same differences in the element-pointer form. */
QELM_API QelResult qelmSub_mam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* Differences of two matrix arrays, object by object: dst_k = op1(src1_k) - op2(src2_k)
 * (mama, mata, tama, tata), in the strided, object-pointer (_L) and element-pointer (_P) forms. */
QELM_API QelResult qelmSub_mama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);

/* One matrix minus every matrix of an array: dst_k = op1(src1) - op2(src2_k) (mma, mta, tma, tta);
 * src1 has no object stride and keeps its strided description in the object-pointer form. */
QELM_API QelResult qelmSub_mma_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mma_32f_L(const float* src1, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mma_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mma_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mma_64f_L(const double* src1, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mma_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_32f_L(const float* src1, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_64f_L(const double* src1, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_mta_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_32f_L(const float* src1, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_64f_L(const double* src1, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tma_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_32f(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_32f_L(const float* src1, int src1RowStride, int src1ElemStride, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, int src2ObjStride, float* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_64f(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_64f_L(const double* src1, int src1RowStride, int src1ElemStride, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int width, int height, int count);
QELM_API QelResult qelmSub_tta_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, int src2ObjStride, double* const* dst, int dstShift, int dstObjStride, int width, int height, int count);
/* Products of a matrix array with one matrix. */
/* @mul-matarray-matrix */
/* dst_k = op1(src1_k) * op2(src2) for every object k, each source as stored (m) or
 * transposed (t); sizes are those of each source as stored, src2 is one matrix. */
QELM_API QelResult qelmMul_mam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tam_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tam_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tam_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tam_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tam_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tam_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tat_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tat_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tat_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tat_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tat_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tat_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);

/* Products of matrix arrays with matrix arrays. */
/* @mul-matarray-matarray */
/* dst_k = op1(src1_k) * op2(src2_k) for every object k, each source as stored (m) or
 * transposed (t); sizes are those of each source as stored. */
QELM_API QelResult qelmMul_mama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tama_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tama_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tama_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tama_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tama_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tama_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tata_32f(const float* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tata_32f_L(const float* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tata_32f_P(const float* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const float* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* dst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tata_64f(const double* src1, int src1ObjStride, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* src2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* dst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tata_64f_L(const double* const* src1, int src1Shift, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tata_64f_P(const double* const* src1, int src1Shift, int src1ObjStride, int src1Width, int src1Height, const double* const* src2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* dst, int dstShift, int dstObjStride, int count);

/* Products of one matrix with a matrix array. */
/* @mul-matrix-matarray */
/* dst_k = op1(src1) * op2(src2_k) for every object k, each source as stored (m) or
 * transposed (t); sizes are those of each source as stored, src1 is one matrix. */
QELM_API QelResult qelmMul_mma_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mma_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mma_32f_P(const float* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mma_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mma_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mma_64f_P(const double* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mta_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mta_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mta_32f_P(const float* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_mta_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mta_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_mta_64f_P(const double* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tma_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tma_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tma_32f_P(const float* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tma_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tma_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tma_64f_P(const double* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tta_32f(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tta_32f_L(const float* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tta_32f_P(const float* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const float* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, float* const* ppDst, int dstShift, int dstObjStride, int count);
QELM_API QelResult qelmMul_tta_64f(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* pSrc2, int src2ObjStride, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* pDst, int dstObjStride, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tta_64f_L(const double* pSrc1, int src1RowStride, int src1ElemStride, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2RowStride, int src2ElemStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstRowStride, int dstElemStride, int count);
QELM_API QelResult qelmMul_tta_64f_P(const double* const* ppSrc1, int src1Shift, int src1Width, int src1Height, const double* const* ppSrc2, int src2Shift, int src2ObjStride, int src2Width, int src2Height, double* const* ppDst, int dstShift, int dstObjStride, int count);

#ifdef __cplusplus
}
#endif

#endif /* QELM_H */
