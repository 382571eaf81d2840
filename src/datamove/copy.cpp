// Copy of vector and matrix arrays between any two object forms, on the call
// layer: checks, then one plain pass of raw word moves on the calling thread;
// a copy never splits. The source's and the destination's forms are in the
// export's name (qelmCopy_va_32f_SP: strided source, element-pointer destination), so each
// export is a group of its own, its operands read off its argument list.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "checks.h"
#include "copy_lines.h"
#include "core_api.h"
#include "elementwise/steps.h"
#include "entries.h"
#include "forms.h"
#include "layer.h"
#include "simd.h"
#include "streaming.h"

namespace qel {
namespace {

enum class Kind { Vec, Mat };

// The description of one array operand with row and element strides, as
// passed: strided (Listed false, `at` the object stride) or object-pointer
// (Listed true, `at` the shift). Each knows which of its strides and shifts
// are to be checked, and how to become a view.
template <class T, Kind K, bool Listed>
struct DescRows {
    std::conditional_t<Listed, PtrArr<T>, T*> p;
    int at, row, elem;  // row unused for vectors
    static constexpr int kArgs = K == Kind::Mat ? 4 : 3;
    static DescRows from(decltype(p) p, int at, int elem) { return {p, at, 0, elem}; }
    static DescRows from(decltype(p) p, int at, int row, int elem) { return {p, at, row, elem}; }
    QelResult strides() const { return K == Kind::Mat ? checkStride<T>(row, elem) : checkStride<T>(elem); }
    QelResult shifts() const { return Listed ? checkShift<T>(at) : qelOk; }
    QelResult objStrides() const { return Listed ? qelOk : checkStride<T>(at); }
    auto view(int) const {
        if constexpr (Listed) {
            if constexpr (K == Kind::Mat) return MatArrL<T>{p, at, row, elem};
            else return VecArrL<T>{p, at, elem};
        } else {
            if constexpr (K == Kind::Mat) return MatArrS<T>{p, at, row, elem};
            else return VecArrS<T>{p, at, elem};
        }
    }
};
template <class T, Kind K>
using DescS = DescRows<T, K, false>;
template <class T, Kind K>
using DescL = DescRows<T, K, true>;

template <class T, Kind K>
struct DescP {
    PtrArr<T> p;
    int shift, obj;
    static constexpr int kArgs = 3;
    static DescP from(PtrArr<T> p, int shift, int obj) { return {p, shift, obj}; }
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
// as a forward run of words, which keeps the element order. Whole: source
// and destination share no byte, so each row moves as one block of bytes
// (the widest moves the row's length allows).
template <int W, bool Whole = false, class T>
void copyRows(const T* sr, Off srs, T* dr, Off drs, int height) {
    for (int r = 0; r < height; ++r, sr = byteOffset(sr, srs), dr = byteOffset(dr, drs)) {
        if constexpr (Whole) std::memcpy(dr, sr, W * sizeof(T));
        else
            for (int c = 0; c < W; ++c) moveWord(dr[c], sr[c]);
    }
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
// (1 to 6) and the height (1 to 4, else run-time) are settled once per call,
// not once per object.
template <int W, int H, bool Whole, class SV, class DV>
void copyArrayRows(const SV& sv, const DV& dv, int height, int count) {
    const int h = H > 0 ? H : height;
    for (int k = 0; k < count; ++k) {
        const auto so = sv.object(k);
        const auto dob = dv.object(k);
        copyRows<W, Whole>(so.base, so.rowStride, dob.base, dob.rowStride, h);
    }
}

// Whether two strided arrays of count objects of `height` rows of `width`
// elements share no byte (rows at positive strides).
template <class T>
bool arraysApart(const MatArrS<const T>& s, const MatArrS<T>& d, int width, int height, int count) {
    if (s.rowStride <= 0 || d.rowStride <= 0) return false;
    const Off row = Off{width} * Off{sizeof(T)};
    const auto span = [&](Off rowStride) { return static_cast<std::size_t>((height - 1) * rowStride + row); };
    return apart(objectsBytes(s.base, s.objStride, count, span(s.rowStride)),
                 objectsBytes(d.base, d.objStride, count, span(d.rowStride)));
}

template <class T, class SV, class DV>
bool copyArrayByRows(const SV& sv, const DV& dv, int width, int height, int count) {
    if constexpr (!std::is_same_v<decltype(sv.object(0)), MatS<const T>> ||
                  !std::is_same_v<decltype(dv.object(0)), MatS<T>>) {
        return false;
    } else {
        if (sv.elemStride != Off{sizeof(T)} || dv.elemStride != Off{sizeof(T)}) return false;
        constexpr bool strided = std::is_same_v<SV, MatArrS<const T>> && std::is_same_v<DV, MatArrS<T>>;
        bool whole = false;
        if constexpr (strided) whole = arraysApart(sv, dv, width, height, count);
        return steps::withConstant<6>(width, [&](auto w) {
            constexpr int W = decltype(w)::value;
            auto rows = [&]<bool Whole>(std::bool_constant<Whole>) {
                const bool fixed = steps::withConstant<4>(
                    height, [&](auto h) { copyArrayRows<W, decltype(h)::value, Whole>(sv, dv, height, count); });
                if (!fixed) copyArrayRows<W, 0, Whole>(sv, dv, height, count);
            };
            if constexpr (strided) {
                if (whole) return rows(std::true_type{});
            }
            rows(std::false_type{});
        });
    }
}

// A block of bytes between two places that do not overlap. A destination
// that lies less than 64 bytes past the source's place in a 4 KiB page, in
// a block below kRegisterMovesBelow, moves through 16-byte registers: a
// memcpy of such a pair can be many times slower on some processors
// (bench/view_calls.md). Every other block goes to memcpy.
inline constexpr std::size_t kRegisterMovesBelow = std::size_t{1} << 20;

inline void cachedBlock(char* dp, const char* sp, std::size_t bytes) {
    const auto ahead = (reinterpret_cast<std::uintptr_t>(dp) - reinterpret_cast<std::uintptr_t>(sp)) % 4096;
    if (bytes >= kRegisterMovesBelow || ahead == 0 || ahead >= 64) {
        std::memcpy(dp, sp, bytes);
        return;
    }
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i + 32), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i + 48), d);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp + i)));
    if (i + 8 <= bytes) {
        std::memcpy(dp + i, sp + i, 8);
        i += 8;
    }
    if (i + 4 <= bytes) std::memcpy(dp + i, sp + i, 4);
}

// A block past the calling thread's cache share and on a 4-byte boundary:
// its whole lines as non-temporal stores (no line is read before it is
// written), a partly covered first and last line as usual, one fence at the
// end. Below kRegisterMovesBelow the share is not asked: every thread's
// share of a last-level cache is larger.
[[gnu::noinline]] void moveBlock(char* dp, const char* sp, std::size_t bytes) {
    if (bytes < kRegisterMovesBelow) return cachedBlock(dp, sp, bytes);
    storeUnits(reinterpret_cast<std::uintptr_t>(dp), 1, static_cast<Off>(bytes), 4, {},
               [&](auto store, Off first, Off n) {
                   char* d = dp + first;
                   const char* s = sp + first;
                   if constexpr (decltype(store)::value == Store::Cached) {
                       cachedBlock(d, s, static_cast<std::size_t>(n));
                   } else if (simd::useAvx2()) {
                       streamLinesAvx2(d, s, static_cast<std::size_t>(n));
                   } else {
                       for (Off i = 0; i < n; i += 64) {
                           const auto* from = reinterpret_cast<const __m128i*>(s + i);
                           auto* to = reinterpret_cast<__m128i*>(d + i);
                           const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
                           const __m128i c = _mm_loadu_si128(from + 2), e = _mm_loadu_si128(from + 3);
                           _mm_stream_si128(to, a), _mm_stream_si128(to + 1, b);
                           _mm_stream_si128(to + 2, c), _mm_stream_si128(to + 3, e);
                       }
                   }
               });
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
        if (!dense(s.at, s.row, s.elem) || !dense(d.at, d.row, d.elem)) return false;
        const std::size_t bytes = static_cast<std::size_t>(objBytes) * count;
        const char* sp = reinterpret_cast<const char*>(s.p);
        char* dp = reinterpret_cast<char*>(d.p);
        if (sp < dp + bytes && dp < sp + bytes) return false;
        moveBlock(dp, sp, bytes);
        return true;
    }
}

// The checks of a copy: pointers, sizes, count, then strides and shifts in
// the export's order (ShiftsFirst: the two that test shifts before element
// strides), then object strides where there are two objects or more.
template <bool ShiftsFirst, class S, class D>
QelResult copyChecks(const S& s, const D& d, int width, int height, int count) {
    QelResult st = firstError(checkNotNull(s.p, d.p), checkSize(width, height), checkCount(count));
    if (st != qelOk) return st;
    if constexpr (ShiftsFirst)
        st = firstError(s.shifts(), d.shifts(), s.strides(), d.strides());
    else
        st = firstError(s.strides(), d.strides(), s.shifts(), d.shifts());
    if (st != qelOk) return st;
    if (count >= 2) return firstError(s.objStrides(), d.objStrides());
    return qelOk;
}

// Raw words through a stepping operand (steps.h): read and written with
// word moves, never as floating-point values.
template <class T>
struct WordRef {
    using W = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    T* p;
    W word() const {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    void operator=(W w) const { std::memcpy(p, &w, sizeof w); }
};
template <class S>
struct Words {
    S s;
    auto operator[](int i) const { return WordRef<std::remove_reference_t<decltype(s[i])>>{&s[i]}; }
    void next() { s.next(); }
};
template <class S>
Words(S) -> Words<S>;
template <int N, class S>
auto fixedOf(const Words<S>& w) {
    return Words{steps::fixedOf<N>(w.s)};
}

// Each vector, or each matrix of one column or one row, as one line of
// elements at a stride: the stepping kernel, in element order.
template <class T>
auto lineOf(const VecArrS<T>& v, int, int) { return steps::stepsOf(v); }
template <class T>
auto lineOf(const VecArrL<T>& v, int, int) { return steps::stepsOf(v); }
template <class T>
steps::Strided<T> lineOf(const MatArrS<T>& m, int width, int) {
    return {m.base, m.objStride, width == 1 ? m.rowStride : m.elemStride};
}
template <class T>
steps::Listed<T> lineOf(const MatArrL<T>& m, int width, int) {
    return {m.pp, m.shift, width == 1 ? m.rowStride : m.elemStride};
}

template <class SV, class DV>
bool copyLines(const SV& sv, const DV& dv, int width, int height, int count) {
    if constexpr (requires { lineOf(sv, width, height); lineOf(dv, width, height); }) {
        if (width != 1 && height != 1) return false;
        steps::stepVectors([](auto w) { return w.word(); }, Words{lineOf(dv, width, height)},
                           width * height, count, Words{lineOf(sv, width, height)});
        return true;
    } else {
        return false;
    }
}

// Matrices of strided or listed objects whose rows are not runs (a row
// placed on a diagonal, a block spread over every third column): each
// element's byte offsets in its source and destination object are formed
// once per call, both in one table word, and every object then moves its
// elements in row order through the table, one word read and written at a
// time.
inline constexpr int kTabledElems = 64;

template <class T>
steps::Strided<T> objectsOf(const MatArrS<T>& m) { return {m.base, m.objStride, 0}; }
template <class T>
steps::Listed<T> objectsOf(const MatArrL<T>& m) { return {m.pp, m.shift, 0}; }

template <class W, class S, class D>
void copyTabled(S s, D d, const std::uint64_t* offsets, int n, int count) {
    for (int k = 0; k < count; ++k, s.next(), d.next()) {
        const char* sp = reinterpret_cast<const char*>(&s[0]);
        char* dp = reinterpret_cast<char*>(&d[0]);
        for (int i = 0; i < n; ++i) {
            const std::uint64_t o = offsets[i];
            W w;
            std::memcpy(&w, sp + static_cast<std::uint32_t>(o), sizeof w);
            std::memcpy(dp + (o >> 32), &w, sizeof w);
        }
    }
}

template <class T, class SV, class DV>
bool copyArrayTabled(const SV& sv, const DV& dv, int width, int height, int count) {
    if constexpr (requires { objectsOf(sv); objectsOf(dv); }) {
        const int n = width * height;
        if (n > kTabledElems) return false;
        const Off lastS = (height - 1) * sv.rowStride + (width - 1) * sv.elemStride;
        const Off lastD = (height - 1) * dv.rowStride + (width - 1) * dv.elemStride;
        if (lastS > Off{UINT32_MAX} || lastD > Off{UINT32_MAX}) return false;
        std::uint64_t offsets[kTabledElems];
        for (int r = 0, i = 0; r < height; ++r)
            for (int c = 0; c < width; ++c, ++i) {
                const auto so = static_cast<std::uint64_t>(r * sv.rowStride + c * sv.elemStride);
                const auto dof = static_cast<std::uint64_t>(r * dv.rowStride + c * dv.elemStride);
                offsets[i] = so | dof << 32;
            }
        using W = typename WordRef<T>::W;
        copyTabled<W>(objectsOf(sv), objectsOf(dv), offsets, n, count);
        return true;
    } else {
        return false;
    }
}

template <class T, Kind K, class S, class D>
QelResult copyArray(const S& s, const D& d, int width, int height, int count) {
    if (copyDenseBlock<T, K>(s, d, width, height, count)) return qelOk;
    const auto sv = s.view(width);
    const auto dv = d.view(width);
    if (copyLines(sv, dv, width, height, count)) return qelOk;
    if constexpr (K == Kind::Mat) {
        if (copyArrayByRows<T>(sv, dv, width, height, count)) return qelOk;
        if (copyArrayTabled<T>(sv, dv, width, height, count)) return qelOk;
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

template <class D, std::size_t First, class Tuple, std::size_t... I>
D descAt(const Tuple& t, std::index_sequence<I...>) {
    return D::from(std::get<First + I>(t)...);
}

template <class S, class D>
struct CopyCall {
    S s;
    D d;
    int width, height, count;
};

}  // namespace

// One copy export: element type, vector or matrix arrays, and the source's
// and the destination's descriptions (DescS, DescL, DescP). Its arguments are
// the source's description, the destination's, then the length (vectors) or
// width and height, and the count. The 32-bit vector copies from a strided or
// object-pointer source to element pointers test shifts before strides.
template <class T, Kind K, template <class, Kind> class Src, template <class, Kind> class Dst,
          bool ShiftsFirst = sizeof(T) == 4 && K == Kind::Vec && std::is_same_v<Dst<T, K>, DescP<T, K>> &&
                             !std::is_same_v<Src<T, K>, DescP<T, K>>>
struct Copy {
    using Elem = T;
    using S = Src<const T, K>;
    using D = Dst<T, K>;
    template <class... A>
    static auto take(FormTag<Form::S>, A... a) {
        const std::tuple args{a...};
        constexpr std::size_t sizesAt = S::kArgs + D::kArgs;
        const S s = descAt<S, 0>(args, std::make_index_sequence<S::kArgs>{});
        const D d = descAt<D, S::kArgs>(args, std::make_index_sequence<D::kArgs>{});
        const int width = std::get<sizesAt>(args);
        int height = 1;
        if constexpr (K == Kind::Mat) height = std::get<sizesAt + 1>(args);
        const int count = std::get<sizeof...(A) - 1>(args);
        return checked(copyChecks<ShiftsFirst>(s, d, width, height, count), CopyCall<S, D>{s, d, width, height, count});
    }
    static QelResult run(const CopyCall<S, D>& c) { return copyArray<T, K>(c.s, c.d, c.width, c.height, c.count); }
};

namespace ops {
using Copy_va_32f_SS = Copy<float, Kind::Vec, DescS, DescS>;
using Copy_va_64f_SS = Copy<double, Kind::Vec, DescS, DescS>;
using Copy_ma_32f_SS = Copy<float, Kind::Mat, DescS, DescS>;
using Copy_ma_64f_SS = Copy<double, Kind::Mat, DescS, DescS>;
using Copy_va_32f_SP = Copy<float, Kind::Vec, DescS, DescP>;
using Copy_va_64f_SP = Copy<double, Kind::Vec, DescS, DescP>;
using Copy_ma_32f_SP = Copy<float, Kind::Mat, DescS, DescP>;
using Copy_ma_64f_SP = Copy<double, Kind::Mat, DescS, DescP>;
using Copy_va_32f_SL = Copy<float, Kind::Vec, DescS, DescL>;
using Copy_va_64f_SL = Copy<double, Kind::Vec, DescS, DescL>;
using Copy_ma_32f_SL = Copy<float, Kind::Mat, DescS, DescL>;
using Copy_ma_64f_SL = Copy<double, Kind::Mat, DescS, DescL>;
using Copy_va_32f_LS = Copy<float, Kind::Vec, DescL, DescS>;
using Copy_va_64f_LS = Copy<double, Kind::Vec, DescL, DescS>;
using Copy_ma_32f_LS = Copy<float, Kind::Mat, DescL, DescS>;
using Copy_ma_64f_LS = Copy<double, Kind::Mat, DescL, DescS>;
using Copy_va_32f_PS = Copy<float, Kind::Vec, DescP, DescS>;
using Copy_va_64f_PS = Copy<double, Kind::Vec, DescP, DescS>;
using Copy_ma_32f_PS = Copy<float, Kind::Mat, DescP, DescS>;
using Copy_ma_64f_PS = Copy<double, Kind::Mat, DescP, DescS>;
using Copy_va_32f_LP = Copy<float, Kind::Vec, DescL, DescP>;
using Copy_va_64f_LP = Copy<double, Kind::Vec, DescL, DescP>;
using Copy_ma_32f_LP = Copy<float, Kind::Mat, DescL, DescP>;
using Copy_ma_64f_LP = Copy<double, Kind::Mat, DescL, DescP>;
using Copy_va_32f_LL = Copy<float, Kind::Vec, DescL, DescL>;
using Copy_va_64f_LL = Copy<double, Kind::Vec, DescL, DescL>;
using Copy_ma_32f_LL = Copy<float, Kind::Mat, DescL, DescL>;
using Copy_ma_64f_LL = Copy<double, Kind::Mat, DescL, DescL>;
using Copy_va_32f_PP = Copy<float, Kind::Vec, DescP, DescP>;
using Copy_va_64f_PP = Copy<double, Kind::Vec, DescP, DescP>;
using Copy_ma_32f_PP = Copy<float, Kind::Mat, DescP, DescP>;
using Copy_ma_64f_PP = Copy<double, Kind::Mat, DescP, DescP>;
using Copy_va_32f_PL = Copy<float, Kind::Vec, DescP, DescL>;
using Copy_va_64f_PL = Copy<double, Kind::Vec, DescP, DescL>;
using Copy_ma_32f_PL = Copy<float, Kind::Mat, DescP, DescL>;
using Copy_ma_64f_PL = Copy<double, Kind::Mat, DescP, DescL>;
}  // namespace ops
}  // namespace qel

#include "copy_entries.inc"
