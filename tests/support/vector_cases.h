// Calls of the element-wise vector operations (sums and differences of
// vectors, vector arrays, constants and constant arrays) as table rows: each
// row names its operand kinds, form and operation, and one builder lays out
// its operands (tests/support/operand.h) and computes the expected results,
// one operation in the element type per element, in argument order.
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "operand.h"
#include "vec_args.h"
#include "qelm.h"

namespace qt::vec {

// The element-wise operation of a row, a the first argument, b the second.
enum class Op { Add, Sub, SubFrom };
template <class T>
T apply(Op op, T a, T b) {
    switch (op) {
        case Op::Add: return a + b;
        case Op::Sub: return a - b;
        case Op::SubFrom: return b - a;
    }
    return a;
}
inline const char* opName(Op op) { return op == Op::Add ? "Add" : op == Op::Sub ? "Sub" : "Sub (c - x)"; }

struct Args {
    Desc a, b, d;
    double val = 0;
    int len = 0, count = 0;
};

// The scalar constant passed by value: the VAL kind of the QT_ARG_* lists.
#define QT_ARG_VAL_S(C, x) static_cast<std::remove_const_t<C>>(v.val)
#define QT_ARG_VAL_L QT_ARG_VAL_S
#define QT_ARG_VAL_P QT_ARG_VAL_S

struct Member {
    std::string fn, group;  // fn: Add or Sub
    int bytes;
    Form form;
    Kind ka, kb, kd;
    Op op;
    QelResult (*call)(const Args&);
    bool forks = true;  // has a parallel path
    bool isArray() const { return kd == Kind::ARR; }
    std::string name() const {
        return "qelm" + fn + "_" + group + (bytes == 4 ? "_32f" : "_64f") +
               (form == Form::S ? "" : form == Form::L ? "_L" : "_P");
    }
};

// Rows of the table: QT_MEMBER(Sub, vav, 32f, float, S, , ARR, VEC, ARR, Sub, QT_WITH_COUNT).
#define QT_WITH_COUNT , v.count
#define QT_MEMBER(fn, g, tn, T, F, sfx, KA, KB, KD, op, tail)                                                   \
    ::qt::vec::Member{#fn, #g, sizeof(T), ::qt::Form::F, ::qt::vec::Kind::KA, ::qt::vec::Kind::KB,               \
                      ::qt::vec::Kind::KD, ::qt::vec::Op::op, [](const ::qt::vec::Args& v) {                     \
                          return qelm##fn##_##g##_##tn##sfx(QT_ARG(const T, KA, F, v.a),                         \
                                                            QT_ARG(const T, KB, F, v.b),                         \
                                                            QT_ARG(T, KD, F, v.d), v.len tail);                  \
                      }},
#define QT_ARRAY_TYPE(fn, g, tn, T, KA, KB, op)                    \
    QT_MEMBER(fn, g, tn, T, S, , KA, KB, ARR, op, QT_WITH_COUNT)   \
    QT_MEMBER(fn, g, tn, T, L, _L, KA, KB, ARR, op, QT_WITH_COUNT) \
    QT_MEMBER(fn, g, tn, T, P, _P, KA, KB, ARR, op, QT_WITH_COUNT)
#define QT_ARRAY_GROUP(fn, g, KA, KB, op) \
    QT_ARRAY_TYPE(fn, g, 32f, float, KA, KB, op) QT_ARRAY_TYPE(fn, g, 64f, double, KA, KB, op)
#define QT_SINGLE_GROUP(fn, g, KB, op)                         \
    QT_MEMBER(fn, g, 32f, float, S, , VEC, KB, VEC, op, )      \
    QT_MEMBER(fn, g, 32f, float, P, _P, VEC, KB, VEC, op, )    \
    QT_MEMBER(fn, g, 64f, double, S, , VEC, KB, VEC, op, )     \
    QT_MEMBER(fn, g, 64f, double, P, _P, VEC, KB, VEC, op, )

// The sums and the differences of vectors, vector arrays, constants and
// constant arrays: one row per export. Every array member forks above its
// limit but the element-pointer vva of 64f, which always stays on the caller.
inline std::vector<Member> withForks(std::vector<Member> v) {
    for (Member& x : v) x.forks = x.isArray() && x.name() != "qelmSub_vva_64f_P";
    return v;
}
inline const std::vector<Member>& sums() {
    static const std::vector<Member> m = withForks({
        QT_SINGLE_GROUP(Add, vv, VEC, Add) QT_SINGLE_GROUP(Add, vc, VAL, Add)
        QT_ARRAY_GROUP(Add, vac, ARR, VAL, Add) QT_ARRAY_GROUP(Add, vaca, ARR, CON, Add)
        QT_ARRAY_GROUP(Add, vca, VEC, CON, Add) QT_ARRAY_GROUP(Add, vav, ARR, VEC, Add)
        QT_ARRAY_GROUP(Add, vava, ARR, ARR, Add)});
    return m;
}
inline const std::vector<Member>& differences() {
    static const std::vector<Member> m = withForks({
        QT_SINGLE_GROUP(Sub, vc, VAL, Sub) QT_SINGLE_GROUP(Sub, cv, VAL, SubFrom)
        QT_SINGLE_GROUP(Sub, vv, VEC, Sub)
        QT_ARRAY_GROUP(Sub, vac, ARR, VAL, Sub) QT_ARRAY_GROUP(Sub, cva, ARR, VAL, SubFrom)
        QT_ARRAY_GROUP(Sub, vca, VEC, CON, Sub) QT_ARRAY_GROUP(Sub, cav, VEC, CON, SubFrom)
        QT_ARRAY_GROUP(Sub, vaca, ARR, CON, Sub) QT_ARRAY_GROUP(Sub, cava, ARR, CON, SubFrom)
        QT_ARRAY_GROUP(Sub, vav, ARR, VEC, Sub) QT_ARRAY_GROUP(Sub, vva, VEC, ARR, Sub)
        QT_ARRAY_GROUP(Sub, vava, ARR, ARR, Sub)});
    return m;
}

// One operand of a call, wherever it lives.
template <class T>
struct Placed {
    Kind kind = Kind::VAL;
    std::unique_ptr<Operand<T>> op;
    T val{};
    T& at(int k, int i) const { return op->at(kind == Kind::VEC ? 0 : k, kind == Kind::CON ? 0 : i); }
    T value(int k, int i) const { return kind == Kind::VAL ? val : at(k, i); }
    Desc desc() const { return op ? qt::desc(*op) : Desc{}; }
};

template <class T>
Placed<T> place(Kind kind, Form f, int len, int count, const Gaps& g) {
    Placed<T> p;
    p.kind = kind;
    switch (kind) {
        case Kind::ARR: p.op = std::make_unique<Operand<T>>(f, count, 1, len, g); break;
        case Kind::VEC: p.op = std::make_unique<Operand<T>>(formOf(kind, f), 1, 1, len, g); break;
        case Kind::CON: p.op = std::make_unique<Operand<T>>(formOf(kind, f), count, 1, 1, g); break;
        case Kind::VAL: p.val = T(0.375); break;
        case Kind::NONE: break;
    }
    return p;
}

// The three operands of one call and its sizes.
template <class T>
struct Case {
    const Member& m;
    int len, count;
    Placed<T> a, b, d;
    Case(const Member& mem, int l, int n, const Gaps& ga, const Gaps& gb, const Gaps& gd)
        : m(mem), len(l), count(mem.isArray() ? n : 1),
          a(place<T>(mem.ka, mem.form, l, count, ga)), b(place<T>(mem.kb, mem.form, l, count, gb)),
          d(place<T>(mem.kd, mem.form, l, count, gd)) {
        if (a.op) a.op->fillRandom(11);
        if (b.op) b.op->fillRandom(12);
        d.op->fillRandom(13);
    }
    Args args() const { return {a.desc(), b.desc(), d.desc(), static_cast<double>(b.val), len, count}; }
    // One operation in the element type per element, of the current sources.
    std::vector<T> expected() const {
        std::vector<T> e;
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < len; ++i) e.push_back(apply<T>(m.op, a.value(k, i), b.value(k, i)));
        return e;
    }
    std::vector<T> sources() const {
        std::vector<T> s;
        for (const Placed<T>* p : {&a, &b})
            if (p->op) {
                const auto v = p->op->values();
                s.insert(s.end(), v.begin(), v.end());
            }
        return s;
    }
    bool guardsIntact() const {
        return (!a.op || a.op->guardsIntact()) && (!b.op || b.op->guardsIntact()) && d.op->guardsIntact();
    }
};

template <class F>
void forType(const Member& m, F&& f) {
    if (m.bytes == 4) f(float{});
    else f(double{});
}

// Each operand in its own region that ends at an inaccessible page: a load or
// store past the last element of the last vector faults. Vector arrays packed
// or in 16-byte slots, whose last slot has no room after its last element.
template <class T>
struct TailOperand {
    std::unique_ptr<PageTail> mem;
    std::vector<T*> ptrs;
    Desc desc;
    Kind kind;
    int obj = 0;
    T val{};
    T* base() const { return mem->as<T>(); }
    T& at(int k, int i) const {
        return base()[(kind == Kind::VEC ? 0 : k) * obj / int(sizeof(T)) + (kind == Kind::CON ? 0 : i)];
    }
    T value(int k, int i) const { return kind == Kind::VAL ? val : at(k, i); }
};

template <class T>
TailOperand<T> tailOperand(Kind kind, Form f, int len, int count, bool slots) {
    constexpr int e = sizeof(T);
    TailOperand<T> t;
    t.kind = kind;
    if (kind == Kind::VAL) {
        t.val = T(-2.5);
        return t;
    }
    const int n = kind == Kind::CON ? 1 : len;
    const int objects = kind == Kind::VEC ? 1 : count;
    t.obj = kind == Kind::ARR && slots ? (n * e + 15) / 16 * 16 : n * e;
    t.mem = std::make_unique<PageTail>(static_cast<std::size_t>((objects - 1) * t.obj + n * e));
    for (int k = 0; k < objects; ++k)
        for (int i = 0; i < n; ++i) t.at(k, i) = static_cast<T>(k * 10 + i + 1) * T(0.75);
    if (formOf(kind, f) == Form::L) {
        for (int k = 0; k < objects; ++k) t.ptrs.push_back(&t.at(k, 0));
        t.desc = {t.ptrs.data(), 0, 0, e, 0};
    } else {
        t.desc = {t.base(), t.obj, 0, e, 0};
    }
    return t;
}

}  // namespace qt::vec
