// Single-matrix addition kernels: dst = src1 + src2, element by element, each
// source used as stored (m) or transposed (t); width and height are the
// destination's. They test nothing and always return qelOk; a width or height
// below 1 touches nothing. A destination described exactly like a source used
// as stored receives the sums in place.
#pragma once
#include "qelm.h"

// Contiguous: every element stride is the element size; row strides are free.
// Fixed-size paths for orders 3 to 5.
QelResult h9_ownqelmAdd_mm_32f(const float* src1, int src1RowStride, const float* src2, int src2RowStride, float* dst, int dstRowStride, int width, int height);
QelResult h9_ownqelmAdd_mm_64f(const double* src1, int src1RowStride, const double* src2, int src2RowStride, double* dst, int dstRowStride, int width, int height);
QelResult h9_ownqelmAdd_tm_32f(const float* src1, int src1RowStride, const float* src2, int src2RowStride, float* dst, int dstRowStride, int width, int height);
QelResult h9_ownqelmAdd_tm_64f(const double* src1, int src1RowStride, const double* src2, int src2RowStride, double* dst, int dstRowStride, int width, int height);
QelResult h9_ownqelmAdd_tt_32f(const float* src1, int src1RowStride, const float* src2, int src2RowStride, float* dst, int dstRowStride, int width, int height);
QelResult h9_ownqelmAdd_tt_64f(const double* src1, int src1RowStride, const double* src2, int src2RowStride, double* dst, int dstRowStride, int width, int height);

// General stride, strides in bytes. Destination rows are written in order,
// each from column 0 upwards. Fixed-size paths for orders 3 to 6.
QelResult h9_ownqelmAdd_mm_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QelResult h9_ownqelmAdd_mm_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QelResult h9_ownqelmAdd_tm_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QelResult h9_ownqelmAdd_tm_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);
QelResult h9_ownqelmAdd_tt_32f_S2(const float* src1, int src1RowStride, int src1ElemStride, const float* src2, int src2RowStride, int src2ElemStride, float* dst, int dstRowStride, int dstElemStride, int width, int height);
QelResult h9_ownqelmAdd_tt_64f_S2(const double* src1, int src1RowStride, int src1ElemStride, const double* src2, int src2RowStride, int src2ElemStride, double* dst, int dstRowStride, int dstElemStride, int width, int height);

// Element pointers, row-major over each operand as stored, plus a byte shift.
// Fixed-size paths for orders 3 to 6.
QelResult h9_ownqelmAdd_mm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QelResult h9_ownqelmAdd_mm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QelResult h9_ownqelmAdd_tm_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QelResult h9_ownqelmAdd_tm_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
QelResult h9_ownqelmAdd_tt_32f_P(const float* const* src1, int src1Shift, const float* const* src2, int src2Shift, float* const* dst, int dstShift, int width, int height);
QelResult h9_ownqelmAdd_tt_64f_P(const double* const* src1, int src1Shift, const double* const* src2, int src2Shift, double* const* dst, int dstShift, int width, int height);
