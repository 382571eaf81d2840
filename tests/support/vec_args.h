// What the vector-operand suites share: the operand kinds and the form each
// takes in a call, layouts of gaps, which description fields each kind passes
// and their invalid values, check categories and their statuses. The argument
// lists themselves are the QT_ARG_* macros of operand.h.
#pragma once
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace qt::vec {

// A vector array, one vector used for every object, a constant array, the
// scalar constant passed by value, or no operand.
enum class Kind { ARR, VEC, CON, VAL, NONE };

// The form an operand of `kind` takes in a call of form `f`: single vectors
// keep the strided description in object-pointer calls, constant arrays keep
// it in element-pointer calls.
inline Form formOf(Kind kind, Form f) {
    if (kind == Kind::VEC) return f == Form::P ? Form::P : Form::S;
    if (kind == Kind::CON) return f == Form::L ? Form::L : Form::S;
    return f;
}

inline Gaps gaps(int elem, int obj, int shift, int misalign, unsigned char guard = Arena::kGuard) {
    Gaps g;
    g.elem = elem;
    g.obj = obj;
    g.shift = shift;
    g.misalign = misalign;
    g.guard = guard;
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
    const Form of = formOf(kind, f);
    switch (kind) {
        case Kind::ARR:
            if (of == Form::S) return {{"obj", &Desc::obj, false}, {"elem", &Desc::elem, false}};
            if (of == Form::L) return {{"shift", &Desc::shift, true}, {"elem", &Desc::elem, false}};
            return {{"shift", &Desc::shift, true}, {"obj", &Desc::obj, false}};
        case Kind::VEC:
            if (of == Form::P) return {{"shift", &Desc::shift, true}};
            return {{"elem", &Desc::elem, false}};
        case Kind::CON:
            if (of == Form::L) return {{"shift", &Desc::shift, true}};
            return {{"obj", &Desc::obj, false}};
        case Kind::VAL:
        case Kind::NONE: return {};
    }
    return {};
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
