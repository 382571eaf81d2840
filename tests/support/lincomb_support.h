// Shared pieces of the linear-combination suites: operands that are arrays or
// one vector for every object, which description fields each form tests, a
// table row of an invalid call, and the dispatch on the element type.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "operand.h"
#include "vec_args.h"
#include "qelm.h"

namespace qt::lincomb {

// Operands are arrays (ARR) or one vector used for every object (VEC).
using vec::Kind;
using vec::formOf;

template <class T>
struct Placed {
    Kind kind = Kind::VEC;
    std::shared_ptr<Operand<T>> op;
    T& at(int k, int i) const { return op->at(kind == Kind::VEC ? 0 : k, i); }
    Desc desc() const { return qt::desc(*op); }
};

// A vector operand of `len` elements for a call of form f.
template <class T>
Placed<T> place(Kind kind, Form f, int len, int count, Gaps g) {
    return {kind, std::make_shared<Operand<T>>(formOf(kind, f), kind == Kind::VEC ? 1 : count, 1, len, g)};
}

// Which description fields a call tests: element (and row) strides in the
// strided and object-pointer forms, object strides of arrays in the strided
// and element-pointer forms, shifts in the element-pointer form and of arrays
// in the object-pointer form.
template <class M>
bool testsElem(const M& m) { return m.form != Form::P; }
template <class M>
bool testsObj(const M& m, Kind k) { return k == Kind::ARR && m.form != Form::L; }
template <class M>
bool testsShift(const M& m, Kind k) { return m.form == Form::P || (m.form == Form::L && k == Kind::ARR); }
inline QelResult stride(bool tested) { return tested ? qelErrBadStride : qelOk; }
inline QelResult shift(bool tested) { return tested ? qelErrBadShift : qelOk; }

// One row of a table of invalid calls: what it breaks in a valid call, and
// the status each member must return for it.
template <class Args, class Member>
struct BadCase {
    const char* what;
    void (*mutate)(Args&);
    QelResult (*expect)(const Member&);
};

// A vector operand of the table calls: 8-element slots of e bytes, as a base
// pointer or as a pointer array of the form.
inline Desc slotDesc(Form f, Kind kind, void* base, void* pp, int e) {
    const bool ptrs = f == Form::P || (f == Form::L && kind == Kind::ARR);
    return {ptrs ? pp : base, 8 * e, 0, e, 0};
}

// Breaks a valid call v as the row says, expects the row's status, and a
// rejected call leaves the n destination elements at zero.
template <class T, class Args, class Member>
void expectStatus(const BadCase<Args, Member>& c, const Member& m, Args v, const T* dst, int n) {
    c.mutate(v);
    const QelResult got = m.call(v);
    EXPECT_EQ(got, c.expect(m)) << m.name() << ": " << c.what;
    if (got != qelOk)
        for (int i = 0; i < n; ++i) ASSERT_EQ(dst[i], T(0)) << m.name() << ": rejected call wrote";
}

// f(float{}) for 32f members, f(double{}) for 64f ones.
template <class F>
void forElementType(int bytes, F&& f) {
    if (bytes == 4) f(float{});
    else f(double{});
}

}  // namespace qt::lincomb
