// Copy of vector and matrix arrays between any two object forms. The work is
// done in the entry functions: checks, then one plain pass of raw word moves.
#include <cstring>

#include "checks.h"
#include "entries.h"
#include "forms.h"

namespace qel {
namespace {

enum class Kind { Vec, Mat };

// The description of one array operand, as passed, in one of the three forms.
// Each knows which of its strides (row and element strides), shifts and
// object strides are to be checked, and how to become a view.
template <class T, Kind K>
struct DescS {
    T* p;
    int obj, row, elem;  // row unused for vectors
    QelResult strides() const { return K == Kind::Mat ? checkStride<T>(row, elem) : checkStride<T>(elem); }
    QelResult shifts() const { return qelOk; }
    QelResult objStrides() const { return checkStride<T>(obj); }
    auto view(int) const {
        if constexpr (K == Kind::Mat) return MatArrS<T>{p, obj, row, elem};
        else return VecArrS<T>{p, obj, elem};
    }
};

template <class T, Kind K>
struct DescL {
    PtrArr<T> p;
    int shift, row, elem;
    QelResult strides() const { return K == Kind::Mat ? checkStride<T>(row, elem) : checkStride<T>(elem); }
    QelResult shifts() const { return checkShift<T>(shift); }
    QelResult objStrides() const { return qelOk; }
    auto view(int) const {
        if constexpr (K == Kind::Mat) return MatArrL<T>{p, shift, row, elem};
        else return VecArrL<T>{p, shift, elem};
    }
};

template <class T, Kind K>
struct DescP {
    PtrArr<T> p;
    int shift, obj;
    QelResult strides() const { return qelOk; }
    QelResult shifts() const { return checkShift<T>(shift); }
    QelResult objStrides() const { return checkStride<T>(obj); }
    auto view(int width) const {
        if constexpr (K == Kind::Mat) return MatArrP<T>{p, shift, obj, width};
        else return VecArrP<T>{p, shift, obj};
    }
};

template <class W>
inline void moveWord(W& dst, const W& src) {
    std::memcpy(&dst, &src, sizeof(W));
}

// One matrix, element by element in row order.
template <class S, class D>
void copyObject(const S& s, const D& d, int width, int height) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) moveWord(d.at(r, c), s.at(r, c));
}

// Strided objects walk their rows by pointer; rows of adjacent elements move
// as a forward run of words, which keeps the element order.
template <int W, class T>
void copyRows(const T* sr, Off srs, T* dr, Off drs, int height) {
    for (int r = 0; r < height; ++r, sr = byteOffset(sr, srs), dr = byteOffset(dr, drs))
        for (int c = 0; c < W; ++c) moveWord(dr[c], sr[c]);
}

template <class T>
void copyObject(const MatS<const T>& s, const MatS<T>& d, int width, int height) {
    const T* sr = s.base;
    T* dr = d.base;
    constexpr Off e = sizeof(T);
    if (s.elemStride == e && d.elemStride == e) {
        switch (width) {
            case 3: return copyRows<3>(sr, s.rowStride, dr, d.rowStride, height);
            case 4: return copyRows<4>(sr, s.rowStride, dr, d.rowStride, height);
            case 5: return copyRows<5>(sr, s.rowStride, dr, d.rowStride, height);
            case 6: return copyRows<6>(sr, s.rowStride, dr, d.rowStride, height);
            default: break;
        }
    }
    for (int r = 0; r < height; ++r, sr = byteOffset(sr, s.rowStride), dr = byteOffset(dr, d.rowStride)) {
        if (s.elemStride == e && d.elemStride == e) {
            for (int c = 0; c < width; ++c) moveWord(dr[c], sr[c]);
        } else {
            const T* sp = sr;
            T* dp = dr;
            for (int c = 0; c < width; ++c, sp = byteOffset(sp, s.elemStride), dp = byteOffset(dp, d.elemStride))
                moveWord(*dp, *sp);
        }
    }
}

// Arrays of strided objects whose row elements are adjacent: the row width
// is settled once per call, not once per object.
template <int W, class SV, class DV>
void copyArrayRows(const SV& sv, const DV& dv, int height, int count) {
    for (int k = 0; k < count; ++k) {
        const auto so = sv.object(k);
        const auto dob = dv.object(k);
        copyRows<W>(so.base, so.rowStride, dob.base, dob.rowStride, height);
    }
}

template <class T, class SV, class DV>
bool copyArrayByRows(const SV& sv, const DV& dv, int width, int height, int count) {
    if constexpr (!std::is_same_v<decltype(sv.object(0)), MatS<const T>> ||
                  !std::is_same_v<decltype(dv.object(0)), MatS<T>>) {
        return false;
    } else {
        if (sv.elemStride != Off{sizeof(T)} || dv.elemStride != Off{sizeof(T)}) return false;
        switch (width) {
            case 1: copyArrayRows<1>(sv, dv, height, count); return true;
            case 2: copyArrayRows<2>(sv, dv, height, count); return true;
            case 3: copyArrayRows<3>(sv, dv, height, count); return true;
            case 4: copyArrayRows<4>(sv, dv, height, count); return true;
            case 5: copyArrayRows<5>(sv, dv, height, count); return true;
            case 6: copyArrayRows<6>(sv, dv, height, count); return true;
            default: return false;
        }
    }
}

// Whole dense strided arrays that do not overlap move as one block; the bytes
// are the same as the element-by-element order gives.
template <class T, Kind K, class S, class D>
bool copyDenseBlock(const S& s, const D& d, int width, int height, int count) {
    if constexpr (!std::is_same_v<S, DescS<const T, K>> || !std::is_same_v<D, DescS<T, K>>) {
        return false;
    } else {
        constexpr int e = sizeof(T);
        const long rowBytes = static_cast<long>(width) * e;
        const long objBytes = rowBytes * height;
        auto dense = [&](int obj, int row, int elem) {
            return elem == e && (K == Kind::Vec || height == 1 || row == rowBytes) && (count == 1 || obj == objBytes);
        };
        if (!dense(s.obj, s.row, s.elem) || !dense(d.obj, d.row, d.elem)) return false;
        const std::size_t bytes = static_cast<std::size_t>(objBytes) * count;
        const char* sp = reinterpret_cast<const char*>(s.p);
        char* dp = reinterpret_cast<char*>(d.p);
        if (sp < dp + bytes && dp < sp + bytes) return false;
        std::memcpy(dp, sp, bytes);
        return true;
    }
}

// ShiftsFirst: the two functions that test shifts before element strides.
template <class T, Kind K, bool ShiftsFirst, class S, class D>
QelResult copyArray(const S& s, const D& d, int width, int height, int count) {
    QelResult st = firstError(checkNotNull(s.p, d.p), checkSize(width, height), checkCount(count));
    if (st != qelOk) return st;
    if constexpr (ShiftsFirst)
        st = firstError(s.shifts(), d.shifts(), s.strides(), d.strides());
    else
        st = firstError(s.strides(), d.strides(), s.shifts(), d.shifts());
    if (st != qelOk) return st;
    if (count >= 2 && (st = firstError(s.objStrides(), d.objStrides())) != qelOk) return st;

    if (copyDenseBlock<T, K>(s, d, width, height, count)) return qelOk;
    const auto sv = s.view(width);
    const auto dv = d.view(width);
    if constexpr (K == Kind::Mat) {
        if (copyArrayByRows<T>(sv, dv, width, height, count)) return qelOk;
    }
    for (int k = 0; k < count; ++k) {
        if constexpr (K == Kind::Mat) {
            copyObject(sv.object(k), dv.object(k), width, height);
        } else {
            const auto so = sv.object(k);
            const auto dob = dv.object(k);
            for (int i = 0; i < width; ++i) moveWord(dob.at(i), so.at(i));
        }
    }
    return qelOk;
}

}  // namespace
}  // namespace qel

using qel::DescL;
using qel::DescP;
using qel::DescS;
using qel::Kind;

// Argument lists of each form, as source (const elements) and destination.
#define QEL_VA_S(T, who) T* who, int who##ObjStride, int who##ElemStride
#define QEL_VA_L(T, who) T* const* who, int who##Shift, int who##ElemStride
#define QEL_VA_P(T, who) T* const* who, int who##Shift, int who##ObjStride
#define QEL_MA_S(T, who) T* who, int who##ObjStride, int who##RowStride, int who##ElemStride
#define QEL_MA_L(T, who) T* const* who, int who##Shift, int who##RowStride, int who##ElemStride
#define QEL_MA_P(T, who) T* const* who, int who##Shift, int who##ObjStride

#define QEL_VA_DESC_S(T, who) DescS<T, Kind::Vec>{who, who##ObjStride, 0, who##ElemStride}
#define QEL_VA_DESC_L(T, who) DescL<T, Kind::Vec>{who, who##Shift, 0, who##ElemStride}
#define QEL_VA_DESC_P(T, who) DescP<T, Kind::Vec>{who, who##Shift, who##ObjStride}
#define QEL_MA_DESC_S(T, who) DescS<T, Kind::Mat>{who, who##ObjStride, who##RowStride, who##ElemStride}
#define QEL_MA_DESC_L(T, who) DescL<T, Kind::Mat>{who, who##Shift, who##RowStride, who##ElemStride}
#define QEL_MA_DESC_P(T, who) DescP<T, Kind::Mat>{who, who##Shift, who##ObjStride}

#define QEL_COPY_VA(T, tn, SF, DF, first)                                                              \
    extern "C" QelResult h9_qelmCopy_va_##tn##_##SF##DF(QEL_VA_##SF(const T, src), QEL_VA_##DF(T, dst), \
                                                      int len, int count) {                           \
        return qel::copyArray<T, Kind::Vec, first>(QEL_VA_DESC_##SF(const T, src),                     \
                                                   QEL_VA_DESC_##DF(T, dst), len, 1, count);           \
    }
#define QEL_COPY_MA(T, tn, SF, DF)                                                                     \
    extern "C" QelResult h9_qelmCopy_ma_##tn##_##SF##DF(QEL_MA_##SF(const T, src), QEL_MA_##DF(T, dst), \
                                                      int width, int height, int count) {             \
        return qel::copyArray<T, Kind::Mat, false>(QEL_MA_DESC_##SF(const T, src),                     \
                                                   QEL_MA_DESC_##DF(T, dst), width, height, count);    \
    }

#define QEL_COPY_PAIR(SF, DF, first32)         \
    QEL_COPY_VA(float, 32f, SF, DF, first32)  \
    QEL_COPY_VA(double, 64f, SF, DF, false)   \
    QEL_COPY_MA(float, 32f, SF, DF)           \
    QEL_COPY_MA(double, 64f, SF, DF)

QEL_COPY_PAIR(S, S, false)
QEL_COPY_PAIR(S, P, true)  // qelmCopy_va_32f_SP tests shifts first
QEL_COPY_PAIR(S, L, false)
QEL_COPY_PAIR(L, S, false)
QEL_COPY_PAIR(P, S, false)
QEL_COPY_PAIR(L, P, true)  // qelmCopy_va_32f_LP tests shifts first
QEL_COPY_PAIR(L, L, false)
QEL_COPY_PAIR(P, P, false)
QEL_COPY_PAIR(P, L, false)
