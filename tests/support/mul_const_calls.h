// Products by a constant for tests: every group and form called from one
// raw description of its operands, and the product each element is meant
// to get, NaN payloads included.
#pragma once
#include <cmath>
#include <string>
#include <type_traits>

#include "operand.h"
#include "qelm.h"

namespace qt::mc {

// Runs the product-by-a-constant functions through one entry point and works out what each
// destination element should hold. A Call owns the operands of one product, shaped for its group
// and form; args describes them as a raw Args, and run passes that to call, which picks the
// function. expected walks the same Call and multiplies source by constant through product, which
// settles NaN payloads before it multiplies. Both run and expected read the operands as they
// stand, so these must be filled first.
enum class G { mc, tc, vc, mac, tac, vac, vaca, vca };
// Indexes by enumerator value, so the strings must keep the order of G: G::mac is 3 and yields
// "mac".
inline const char* name(G g) {
    static const char* n[] = {"mc", "tc", "vc", "mac", "tac", "vac", "vaca", "vca"};
    return n[static_cast<int>(g)];
}
inline bool matrix(G g) { return g == G::mc || g == G::tc || g == G::mac || g == G::tac; }
inline bool transposing(G g) { return g == G::tc || g == G::tac; }
inline bool single(G g) { return g == G::mc || g == G::tc || g == G::vc; }
// These groups read one constant per object from s2 and ignore val; the others do the reverse.
inline bool constArray(G g) { return g == G::vaca || g == G::vca; }
constexpr G kAll[] = {G::mc, G::tc, G::vc, G::mac, G::tac, G::vac, G::vaca, G::vca};

// The source, the constants (vaca, vca) and the destination, and the sizes.
struct Args {
    Desc s1;
    // call does not read this field: it takes the constant as its own argument of type T, so a
    // float constant arrives without passing through double.
    double val = 0;
    Desc s2, d;
    int w = 0, h = 0, len = 0, count = 1;
};

// T picks the 32f or 64f name, g the case and f the variant within it: float, G::vaca and Form::L
// reach qelmMul_vaca_32f_L. Every T other than float takes the 64f branch, so T should be double
// there.
template <class T>
QelResult call(G g, Form f, const Args& a, T val) {
// A macro, because the type suffix is part of the function name and a template parameter cannot be
// pasted into it. P calls still pass their constants strided, and a vca L call its source vector;
// the forms built in Call must match these choices. The closing qelOk is reached only when g is
// none of the enumerators.
#define QT_MC_CALLS(tn)                                                                                           \
    switch (g) {                                                                                                   \
        case G::mc:                                                                                                \
            if (f == Form::P) return qelmMul_mc_##tn##_P(QT_ARG_MAT_P(const T, a.s1), val, QT_ARG_MAT_P(T, a.d),   \
                                                         a.w, a.h);                                                \
            return qelmMul_mc_##tn(QT_ARG_MAT_S(const T, a.s1), val, QT_ARG_MAT_S(T, a.d), a.w, a.h);              \
        case G::tc:                                                                                                \
            if (f == Form::P) return qelmMul_tc_##tn##_P(QT_ARG_MAT_P(const T, a.s1), val, QT_ARG_MAT_P(T, a.d),   \
                                                         a.w, a.h);                                                \
            return qelmMul_tc_##tn(QT_ARG_MAT_S(const T, a.s1), val, QT_ARG_MAT_S(T, a.d), a.w, a.h);              \
        case G::vc:                                                                                                \
            if (f == Form::P) return qelmMul_vc_##tn##_P(QT_ARG_VEC_P(const T, a.s1), val, QT_ARG_VEC_P(T, a.d),   \
                                                         a.len);                                                   \
            return qelmMul_vc_##tn(QT_ARG_VEC_S(const T, a.s1), val, QT_ARG_VEC_S(T, a.d), a.len);                 \
        case G::mac:                                                                                               \
        case G::tac: {                                                                                             \
            const bool m = g == G::mac;                                                                            \
            if (f == Form::S)                                                                                      \
                return (m ? qelmMul_mac_##tn : qelmMul_tac_##tn)(QT_ARG_MARR_S(const T, a.s1), val,                \
                                                                 QT_ARG_MARR_S(T, a.d), a.w, a.h, a.count);        \
            if (f == Form::L)                                                                                      \
                return (m ? qelmMul_mac_##tn##_L : qelmMul_tac_##tn##_L)(QT_ARG_MARR_L(const T, a.s1), val,        \
                                                                         QT_ARG_MARR_L(T, a.d), a.w, a.h,          \
                                                                         a.count);                                 \
            return (m ? qelmMul_mac_##tn##_P : qelmMul_tac_##tn##_P)(QT_ARG_MARR_P(const T, a.s1), val,            \
                                                                     QT_ARG_MARR_P(T, a.d), a.w, a.h, a.count);    \
        }                                                                                                          \
        case G::vac:                                                                                               \
            if (f == Form::S)                                                                                      \
                return qelmMul_vac_##tn(QT_ARG_ARR_S(const T, a.s1), val, QT_ARG_ARR_S(T, a.d), a.len, a.count);   \
            if (f == Form::L)                                                                                      \
                return qelmMul_vac_##tn##_L(QT_ARG_ARR_L(const T, a.s1), val, QT_ARG_ARR_L(T, a.d), a.len,         \
                                            a.count);                                                              \
            return qelmMul_vac_##tn##_P(QT_ARG_ARR_P(const T, a.s1), val, QT_ARG_ARR_P(T, a.d), a.len, a.count);   \
        case G::vaca:                                                                                              \
            if (f == Form::S)                                                                                      \
                return qelmMul_vaca_##tn(QT_ARG_ARR_S(const T, a.s1), QT_ARG_CON_S(const T, a.s2),                 \
                                         QT_ARG_ARR_S(T, a.d), a.len, a.count);                                    \
            if (f == Form::L)                                                                                      \
                return qelmMul_vaca_##tn##_L(QT_ARG_ARR_L(const T, a.s1), QT_ARG_CON_L(const T, a.s2),             \
                                             QT_ARG_ARR_L(T, a.d), a.len, a.count);                                \
            return qelmMul_vaca_##tn##_P(QT_ARG_ARR_P(const T, a.s1), QT_ARG_CON_S(const T, a.s2),                 \
                                         QT_ARG_ARR_P(T, a.d), a.len, a.count);                                    \
        case G::vca:                                                                                               \
            if (f == Form::S)                                                                                      \
                return qelmMul_vca_##tn(QT_ARG_VEC_S(const T, a.s1), QT_ARG_CON_S(const T, a.s2),                  \
                                        QT_ARG_ARR_S(T, a.d), a.len, a.count);                                     \
            if (f == Form::L)                                                                                      \
                return qelmMul_vca_##tn##_L(QT_ARG_VEC_S(const T, a.s1), QT_ARG_CON_L(const T, a.s2),              \
                                            QT_ARG_ARR_L(T, a.d), a.len, a.count);                                 \
            return qelmMul_vca_##tn##_P(QT_ARG_VEC_P(const T, a.s1), QT_ARG_CON_S(const T, a.s2),                  \
                                        QT_ARG_ARR_P(T, a.d), a.len, a.count);                                     \
    }                                                                                                              \
    return qelOk;
    if constexpr (std::is_same_v<T, float>) {
        QT_MC_CALLS(32f)
    } else {
        QT_MC_CALLS(64f)
    }
#undef QT_MC_CALLS
}

// A NaN made quiet, as the processor returns it.
template <class T>
T quiet(T v) {
    using B = decltype(bits(T{}));
    constexpr int mant = std::numeric_limits<T>::digits - 1;
    // mant is the stored mantissa width, 24 - 1 = 23 for float, so the bit set is its top one, bit
    // 22. Sign and remaining payload are kept: 0x7F800001 becomes 0x7FC00001, and a NaN that is
    // already quiet does not change.
    return fromBits<T>(bits(v) | (B{1} << (mant - 1)));
}
// a * b with a first: of two NaNs the first one's payload.
template <class T>
T product(T a, T b) {
    // The order of these two tests carries the rule: with two NaNs the first return wins, so
    // swapping the arguments changes the payload.
    if (std::isnan(a)) return quiet(a);
    if (std::isnan(b)) return quiet(b);
    // The volatile read keeps the compiler from folding the multiplication, so a NaN that arises
    // here, as from 0 times infinity, is the one the processor makes at run time.
    volatile T x = a;
    return x * b;
}

// The operands of one call in the forms the group's function of form f
// takes: source (objects of h x w as stored; tc/tac: w x h), constants
// (vaca, vca), destination. Single operands of L calls stay strided.
template <class T>
struct Call {
    G g;
    Form f;
    int w, h, count;
    // s holds one vector for vca and count objects otherwise. c exists for every group, as a
    // single element that call leaves unread unless g is vaca or vca.
    Operand<T> s, c, d;
    // The constructor passes array as false only for the vca source, which call hands over strided
    // in an L call. S and P pass through.
    static Form formOf(Form f, bool array) { return (f == Form::L && !array) ? Form::S : f; }
    // P maps to S here, since the P functions of vaca and vca take their constants strided.
    static Form constForm(Form f) { return f == Form::L ? Form::L : Form::S; }
    // Vectors: w is the length, h is 1.
    Call(G g_, Form f_, int w_, int h_, int count_, Gaps gs, Gaps gc, Gaps gd)
        : g(g_), f(f_), w(w_), h(h_), count(count_),
          s(formOf(f_, g_ != G::vca), g_ == G::vca ? 1 : count_, transposing(g_) ? w_ : h_,
            transposing(g_) ? h_ : w_, gs),
          c(constForm(f_), constArray(g_) ? count_ : 1, 1, 1, gc), d(f_, count_, h_, w_, gd) {}
    // Fills the fields for every group alike and leaves the choice to call. len is w, since a
    // vector is one row of w elements.
    Args args(double val = 0) {
        Args r;
        r.s1 = desc(s), r.s2 = desc(c), r.d = desc(d);
        r.w = w, r.h = h, r.len = w, r.count = count, r.val = val;
        return r;
    }
    QelResult run(T val) { return call<T>(g, f, args(), val); }
    // The source element and the constant that dst (k, r, c) is formed from.
    T src(int k, int r, int col) const {
        const int o = g == G::vca ? 0 : k;
        // Destination (r, col) of a transposing group comes from stored row col, column r: element
        // (0, 2) is read from source (2, 0).
        return transposing(g) ? s.at(o, col, r) : s.at(o, r, col);
    }
    T constant(int k, T val) const { return constArray(g) ? c.at(k, 0) : val; }
};

// Expected destination values; rev(k) says the last row of matrix k of an
// order-5 call is val * src.
template <class T, class Rev>
std::vector<T> expected(const Call<T>& c, T val, Rev rev) {
    // Values go in object by object and row by row, count * h * w in all; a comparison must read
    // the destination in that order.
    std::vector<T> out;
    for (int k = 0; k < c.count; ++k)
        for (int r = 0; r < c.h; ++r)
            for (int col = 0; col < c.w; ++col) {
                const T a = c.src(k, r, col), b = c.constant(k, val);
                // The order of the factors matters only when both are NaN, as product keeps the
                // payload of its first argument. Row index 4 is the last row of a 5 x 5 matrix,
                // and rev is asked about those elements alone.
                out.push_back((r == 4 && c.w == 5 && c.h == 5 && rev(k)) ? product(b, a) : product(a, b));
            }
    return out;
}

}  // namespace qt::mc
