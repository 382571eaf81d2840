// Shared pieces of the vector-product test suites: operand kinds and their
// description fields per form, layouts of gaps, check categories and their
// statuses, and the argument lists of array and single-vector operands.
#pragma once
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace qt::vec {

// A vector array, one vector used for every object, or no operand.
enum class Kind { ARR, VEC, NONE };

// Single vectors keep the strided description in object-pointer calls.
inline Form formOf(Kind kind, Form f) { return kind == Kind::VEC && f == Form::L ? Form::S : f; }

inline Gaps gaps(int elem, int obj, int shift, int misalign) {
    Gaps g;
    g.elem = elem;
    g.obj = obj;
    g.shift = shift;
    g.misalign = misalign;
    return g;
}

// Gaps per role: first source, second source, destination.
struct Layout {
    const char* what;
    Gaps a, b, d;
};

// The strides and shifts an operand of `kind` passes in a call of form f.
struct Field {
    std::string what;
    int Desc::*field;
    bool shift;
};
inline std::vector<Field> fieldsOf(Kind kind, Form f) {
    if (kind == Kind::NONE) return {};
    const Form of = formOf(kind, f);
    if (kind == Kind::ARR) {
        if (of == Form::S) return {{"obj", &Desc::obj, false}, {"elem", &Desc::elem, false}};
        if (of == Form::L) return {{"shift", &Desc::shift, true}, {"elem", &Desc::elem, false}};
        return {{"shift", &Desc::shift, true}, {"obj", &Desc::obj, false}};
    }
    if (of == Form::P) return {{"shift", &Desc::shift, true}};
    return {{"elem", &Desc::elem, false}};
}

// Invalid values of a field for the element size e.
inline std::vector<int> badValues(const Field& f, int e) {
    return f.shift ? std::vector<int>{-e, e / 2, -1} : std::vector<int>{0, -e, e / 2, e + 2};
}

enum Check { Null, Count, Size, Stride, Shift };
inline QelResult statusOf(Check c) {
    switch (c) {
        case Null: return qelErrNullPointer;
        case Count: return qelErrBadCount;
        case Size: return qelErrBadSize;
        case Stride: return qelErrBadStride;
        case Shift: return qelErrBadShift;
    }
    return qelOk;
}

}  // namespace qt::vec

// Argument lists of one operand description x of element type C.
#define QT_ARR_S(C, x) static_cast<C*>(x.ptr), x.obj, x.elem
#define QT_ARR_L(C, x) static_cast<C* const*>(x.ptr), x.shift, x.elem
#define QT_ARR_P(C, x) static_cast<C* const*>(x.ptr), x.shift, x.obj
#define QT_VEC_S(C, x) static_cast<C*>(x.ptr), x.elem
#define QT_VEC_L(C, x) static_cast<C*>(x.ptr), x.elem
#define QT_VEC_P(C, x) static_cast<C* const*>(x.ptr), x.shift
