// Operand builders for tests: one set of values laid out in any object form,
// with gaps between elements, rows and objects (and shuffled element pointers,
// scattered objects) filled with a guard pattern that is checked afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace qt {

enum class Form { S, L, P };
const char* formName(Form f);

// A byte arena filled with a guard pattern. Element bytes are claimed; every
// other byte must keep the pattern.
class Arena {
public:
    static constexpr unsigned char kGuard = 0xA7;
    Arena() = default;
    explicit Arena(std::size_t bytes, unsigned char guard = kGuard);
    char* data() { return bytes_.data() + kLead; }
    std::size_t size() const { return bytes_.size() - 2 * kLead; }
    void claim(const void* p, std::size_t n);
    bool intact() const { return firstDamage() < 0; }
    // Offset (from data()) of the first changed guard byte, or -1.
    long firstDamage() const;

private:
    static constexpr std::size_t kLead = 64;  // guard before and after the usable area
    std::vector<char> bytes_;
    std::vector<bool> claimed_;
    unsigned char guard_ = kGuard;
};

// Layout options. Gaps are counted in elements.
struct Gaps {
    int elem = 0;       // extra elements between neighbouring elements of a row or vector
    int row = 0;        // extra elements at the end of each row
    int obj = 0;        // extra elements between objects
    int shift = 0;      // shift of the pointer forms, in elements
    int misalign = 0;   // offset of the whole layout from a 64-byte boundary, in elements
    bool shuffle = true;  // element-pointer form: permute the element lanes
    bool scatter = true;  // object-pointer form: objects out of order with gaps
    unsigned seed = 1;
    // Guard byte of the gaps; give sources and destinations different ones so
    // that a gap copied into a gap shows.
    unsigned char guard = Arena::kGuard;
};
Gaps dense();

// An array of `count` objects of height x width elements (vectors: height 1,
// width len; constant arrays: 1 x 1) in one form:
//   S: base + k*objStride + r*rowStride + c*elemStride
//   L: ptrs[k] + shift + r*rowStride + c*elemStride
//   P: ptrs[r*width + c] + shift + k*objStride
template <class T>
class Operand {
public:
    Operand(Form form, int count, int height, int width, Gaps g = {});

    Form form;
    int count, height, width;
    T* base = nullptr;  // S form
    int objStride = 0, rowStride = 0, elemStride = 0;
    std::vector<T*> ptrs;  // L and P forms
    int shift = 0;

    T* const* pp() { return ptrs.data(); }
    const T* const* cpp() const { return const_cast<const T* const*>(ptrs.data()); }

    T* addr(int k, int r, int c) const;
    T& at(int k, int r, int c) const { return *addr(k, r, c); }
    T& at(int k, int i) const { return *addr(k, 0, i); }

    void fill(const std::function<T(int k, int r, int c)>& f);
    // Reproducible values in [-range, range], never exactly zero.
    void fillRandom(unsigned seed, double range = 100.0);
    // Every element in (k, r, c) order.
    std::vector<T> values() const;
    bool guardsIntact() const { return arena_.intact(); }
    long firstDamage() const { return arena_.firstDamage(); }

private:
    Arena arena_;
};

extern template class Operand<float>;
extern template class Operand<double>;

// One operand description as raw arguments, whatever its form: the pointer
// argument (base or pointer array), the strides and the shift.
struct Desc {
    void* ptr = nullptr;
    int obj = 0, row = 0, elem = 0, shift = 0;
};
template <class T>
Desc desc(Operand<T>& o) {
    void* p = o.form == Form::S ? static_cast<void*>(o.base) : static_cast<void*>(o.ptrs.data());
    return {p, o.objStride, o.rowStride, o.elemStride, o.shift};
}

}  // namespace qt

// The argument list of one operand description x (a qt::Desc) with elements
// of type C (const T for a source), by operand kind K and call form F:
//   ARR   vector array         S: base, obj, elem   L: ptrs, shift, elem   P: ptrs, shift, obj
//   VEC   one vector           S, L: base, elem                            P: ptrs, shift
//   CON   constant array       S, P: base, obj      L: ptrs, shift
//   MARR  matrix array         S: base, obj, row, elem   L: ptrs, shift, row, elem   P: ptrs, shift, obj
//   MAT   one matrix           S, L: base, row, elem                       P: ptrs, shift
//   NONE  no operand: nothing (QT_COMMA_K puts the comma before an operand that is there)
// QT_PTR_F is the pointer argument alone.
#define QT_ARG(C, K, F, x) QT_ARG_##K##_##F(C, x)
#define QT_PTR_S(C, x) static_cast<C*>((x).ptr)
#define QT_PTR_L(C, x) static_cast<C* const*>((x).ptr)
#define QT_PTR_P QT_PTR_L
#define QT_ARG_ARR_S(C, x) QT_PTR_S(C, x), (x).obj, (x).elem
#define QT_ARG_ARR_L(C, x) QT_PTR_L(C, x), (x).shift, (x).elem
#define QT_ARG_ARR_P(C, x) QT_PTR_P(C, x), (x).shift, (x).obj
#define QT_ARG_VEC_S(C, x) QT_PTR_S(C, x), (x).elem
#define QT_ARG_VEC_L QT_ARG_VEC_S
#define QT_ARG_VEC_P(C, x) QT_PTR_P(C, x), (x).shift
#define QT_ARG_CON_S(C, x) QT_PTR_S(C, x), (x).obj
#define QT_ARG_CON_L(C, x) QT_PTR_L(C, x), (x).shift
#define QT_ARG_CON_P QT_ARG_CON_S
#define QT_ARG_MARR_S(C, x) QT_PTR_S(C, x), (x).obj, (x).row, (x).elem
#define QT_ARG_MARR_L(C, x) QT_PTR_L(C, x), (x).shift, (x).row, (x).elem
#define QT_ARG_MARR_P QT_ARG_ARR_P
#define QT_ARG_MAT_S(C, x) QT_PTR_S(C, x), (x).row, (x).elem
#define QT_ARG_MAT_L QT_ARG_MAT_S
#define QT_ARG_MAT_P QT_ARG_VEC_P
#define QT_ARG_NONE_S(C, x)
#define QT_ARG_NONE_L(C, x)
#define QT_ARG_NONE_P(C, x)
#define QT_COMMA_ARR ,
#define QT_COMMA_VEC ,
#define QT_COMMA_CON ,
#define QT_COMMA_MARR ,
#define QT_COMMA_MAT ,
#define QT_COMMA_NONE

namespace qt {

// `bytes` usable bytes that end exactly where an inaccessible page begins:
// reading or writing one byte past the end faults.
class PageTail {
public:
    explicit PageTail(std::size_t bytes);
    ~PageTail();
    PageTail(const PageTail&) = delete;
    PageTail& operator=(const PageTail&) = delete;
    char* data() const { return end_ - bytes_; }
    template <class T>
    T* as() const { return reinterpret_cast<T*>(data()); }

private:
    char* map_ = nullptr;
    std::size_t mapBytes_ = 0;
    char* end_ = nullptr;
    std::size_t bytes_ = 0;
};

// Bit patterns and comparisons.
template <class T>
auto bits(T v) {
    if constexpr (sizeof(T) == 4) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    } else {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    }
}
template <class T>
T fromBits(decltype(bits(T{})) b) {
    T v;
    std::memcpy(&v, &b, sizeof(T));
    return v;
}
// Values that must survive a move as bit patterns: a signalling NaN, a quiet
// NaN with payload, -0, the smallest denormal, -infinity; other i give
// ordinary values that differ with i.
template <class T>
T special(int i, int period = 9) {
    using B = decltype(bits(T{}));
    constexpr int mant = std::numeric_limits<T>::digits - 1;
    const B exp = ((B{1} << (8 * sizeof(T) - 1 - mant)) - 1) << mant;
    switch (i % period) {
        case 0: return fromBits<T>(exp | 1);
        case 1: return fromBits<T>(exp | (B{1} << (mant - 1)) | 0x55);
        case 2: return T(-0.0);
        case 3: return std::numeric_limits<T>::denorm_min();
        case 4: return -std::numeric_limits<T>::infinity();
        default: return T(i) * T(0.75) - T(40);
    }
}

template <class T>
bool sameBits(T a, T b) { return bits(a) == bits(b); }
// Distance in units in the last place (same-sign ordering); huge for NaN.
template <class T>
std::uint64_t ulpDistance(T a, T b);

// Index of the first element whose bits differ, or -1. anyNaN: a NaN
// matches any NaN (where two NaNs meet in a sum, which one comes through is
// the compiler's operand order).
template <class T>
long firstBitMismatch(const std::vector<T>& a, const std::vector<T>& b, bool anyNaN = false);

}  // namespace qt
