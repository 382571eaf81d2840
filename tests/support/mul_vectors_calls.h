// Matrix-vector products for tests: every group and form called from one
// raw description of its operands, and the sum each kernel is meant to
// form, written out from the kernels' stated trees.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace qt::mv {

// Runs the matrix-vector product functions through one entry point and computes the sums they
// should give, addition by addition. A Call owns the matrix, vector and destination of one
// product; fillSources loads them, run hands them to call as a raw Args, and expected rebuilds
// each output from the same operands. Since rounding depends on the order of additions, expected
// asks treeOf for a fixed tree by group, type and kernel, and otherwise sums from zero or in
// blocks. The enumerator order carries meaning: odd values are the transposed groups.
enum class G { mv, tv, mav, tav, mava, tava, mva, tva };
inline const char* name(G g) {
    static const char* n[] = {"mv", "tv", "mav", "tav", "mava", "tava", "mva", "tva"};
    return n[static_cast<int>(g)];
}
// Relies on each plain group being followed by its transposed partner: mv is 0 and tv 1, mva 6 and
// tva 7. A single group inserted between them would flip the answer for those after it.
inline bool transposed(G g) { return static_cast<int>(g) % 2 == 1; }
inline bool matArray(G g) { return g == G::mav || g == G::tav || g == G::mava || g == G::tava; }
inline bool vecArray(G g) { return g == G::mava || g == G::tava || g == G::mva || g == G::tva; }
inline bool single(G g) { return g == G::mv || g == G::tv; }
constexpr G kAll[] = {G::mv, G::tv, G::mav, G::tav, G::mava, G::tava, G::mva, G::tva};

// Every argument any of the functions takes; each call picks its own.
struct Args {
    Desc s1;
    int w = 0, h = 0;
    Desc s2;
    int len = 0;
    Desc d;
    int count = 1;
};

// T picks the 32f or 64f name, g the case and f the variant: double, G::tav and Form::P reach
// qelmMul_tav_64f_P. For mv and tv every form but P ends in the strided function.
template <class T>
QelResult call(G g, Form f, const Args& a) {
// A plain group and its transposed partner share a case, as the conditional needs two functions of
// one type. In an L call the lone operand, the vector of mav and tav or the matrix of mva and tva,
// goes in strided, which formOf has to match.
#define QT_MV_CALLS(tn)                                                                                            \
    switch (g) {                                                                                                    \
        case G::mv:                                                                                                 \
        case G::tv: {                                                                                               \
            if (f == Form::P)                                                                                       \
                return (g == G::mv ? qelmMul_mv_##tn##_P : qelmMul_tv_##tn##_P)(QT_ARG_MAT_P(const T, a.s1), a.w,   \
                                                                                a.h, QT_ARG_VEC_P(const T, a.s2),   \
                                                                                a.len, QT_ARG_VEC_P(T, a.d));       \
            return (g == G::mv ? qelmMul_mv_##tn : qelmMul_tv_##tn)(QT_ARG_MAT_S(const T, a.s1), a.w, a.h,          \
                                                                    QT_ARG_VEC_S(const T, a.s2), a.len,             \
                                                                    QT_ARG_VEC_S(T, a.d));                          \
        }                                                                                                           \
        case G::mav:                                                                                                \
        case G::tav: {                                                                                              \
            const bool m = g == G::mav;                                                                             \
            if (f == Form::S)                                                                                       \
                return (m ? qelmMul_mav_##tn : qelmMul_tav_##tn)(QT_ARG_MARR_S(const T, a.s1), a.w, a.h,            \
                                                                 QT_ARG_VEC_S(const T, a.s2), a.len,                \
                                                                 QT_ARG_ARR_S(T, a.d), a.count);                    \
            if (f == Form::L)                                                                                       \
                return (m ? qelmMul_mav_##tn##_L : qelmMul_tav_##tn##_L)(QT_ARG_MARR_L(const T, a.s1), a.w, a.h,    \
                                                                         QT_ARG_VEC_S(const T, a.s2), a.len,        \
                                                                         QT_ARG_ARR_L(T, a.d), a.count);            \
            return (m ? qelmMul_mav_##tn##_P : qelmMul_tav_##tn##_P)(QT_ARG_MARR_P(const T, a.s1), a.w, a.h,        \
                                                                     QT_ARG_VEC_P(const T, a.s2), a.len,            \
                                                                     QT_ARG_ARR_P(T, a.d), a.count);                \
        }                                                                                                           \
        case G::mava:                                                                                               \
        case G::tava: {                                                                                             \
            const bool m = g == G::mava;                                                                            \
            if (f == Form::S)                                                                                       \
                return (m ? qelmMul_mava_##tn : qelmMul_tava_##tn)(QT_ARG_MARR_S(const T, a.s1), a.w, a.h,          \
                                                                   QT_ARG_ARR_S(const T, a.s2), a.len,              \
                                                                   QT_ARG_ARR_S(T, a.d), a.count);                  \
            if (f == Form::L)                                                                                       \
                return (m ? qelmMul_mava_##tn##_L : qelmMul_tava_##tn##_L)(QT_ARG_MARR_L(const T, a.s1), a.w, a.h,  \
                                                                           QT_ARG_ARR_L(const T, a.s2), a.len,      \
                                                                           QT_ARG_ARR_L(T, a.d), a.count);          \
            return (m ? qelmMul_mava_##tn##_P : qelmMul_tava_##tn##_P)(QT_ARG_MARR_P(const T, a.s1), a.w, a.h,      \
                                                                       QT_ARG_ARR_P(const T, a.s2), a.len,          \
                                                                       QT_ARG_ARR_P(T, a.d), a.count);              \
        }                                                                                                           \
        case G::mva:                                                                                                \
        case G::tva: {                                                                                              \
            const bool m = g == G::mva;                                                                             \
            if (f == Form::S)                                                                                       \
                return (m ? qelmMul_mva_##tn : qelmMul_tva_##tn)(QT_ARG_MAT_S(const T, a.s1), a.w, a.h,             \
                                                                 QT_ARG_ARR_S(const T, a.s2), a.len,                \
                                                                 QT_ARG_ARR_S(T, a.d), a.count);                    \
            if (f == Form::L)                                                                                       \
                return (m ? qelmMul_mva_##tn##_L : qelmMul_tva_##tn##_L)(QT_ARG_MAT_S(const T, a.s1), a.w, a.h,     \
                                                                         QT_ARG_ARR_L(const T, a.s2), a.len,        \
                                                                         QT_ARG_ARR_L(T, a.d), a.count);            \
            return (m ? qelmMul_mva_##tn##_P : qelmMul_tva_##tn##_P)(QT_ARG_MAT_P(const T, a.s1), a.w, a.h,         \
                                                                     QT_ARG_ARR_P(const T, a.s2), a.len,            \
                                                                     QT_ARG_ARR_P(T, a.d), a.count);                \
        }                                                                                                           \
    }                                                                                                               \
    return qelOk;
    if constexpr (std::is_same_v<T, float>) {
        QT_MV_CALLS(32f)
    } else {
        QT_MV_CALLS(64f)
    }
#undef QT_MV_CALLS
}

// The three operands of one call: the matrix (one, or count of them), the
// vector (likewise) and the destination array, in the forms the group's
// function of form f takes (single operands of L calls stay strided).
template <class T>
struct Call {
    G g;
    Form f;
    int w, h, count;
    Operand<T> a, x, d;
    static Form formOf(Form f, bool array) { return (f == Form::L && !array) ? Form::S : f; }
    // w and h describe the matrix as stored. With w = 4 and h = 3, mv takes vectors of 4 and gives
    // 3 outputs, while tv takes 3 and gives 4. An operand that is not an array gets one object,
    // whatever count is.
    Call(G g_, Form f_, int w_, int h_, int count_, Gaps ga, Gaps gx, Gaps gd)
        : g(g_), f(f_), w(w_), h(h_), count(count_),
          a(formOf(f_, matArray(g_)), matArray(g_) ? count_ : 1, h_, w_, ga),
          x(formOf(f_, vecArray(g_)), vecArray(g_) ? count_ : 1, 1, transposed(g_) ? h_ : w_, gx),
          d(f_, count_, 1, transposed(g_) ? w_ : h_, gd) {}
    int len() const { return transposed(g) ? h : w; }
    Args args() {
        Args r;
        r.s1 = desc(a), r.s2 = desc(x), r.d = desc(d);
        r.w = w, r.h = h, r.len = len(), r.count = count;
        return r;
    }
    QelResult run() { return call<T>(g, f, args()); }
    // Matrix element (r, c) and vector element j of object k.
    T A(int k, int r, int c) const { return a.at(matArray(g) ? k : 0, r, c); }
    // Returns a reference, not a copy, because expected takes the address of element 0 to find the
    // vector's alignment.
    const T& X(int k, int j) const { return x.at(vecArray(g) ? k : 0, j); }
};

// Sources over several binades, so that sum trees round differently; the
// destination NaN.
template <class T>
void fillSources(Call<T>& c, unsigned seed) {
    c.a.fill([seed](int k, int r, int col) {
        const unsigned v = (seed * 2654435761u) ^ (k * 97u + r * 31u + col * 7u + 1u) * 2246822519u;
        // An integer from -1000 to 1000 is scaled by a power of two from 1 to 256. Dividing by 7
        // leaves fractions that binary floating point cannot hold exactly, so additions have
        // something to round.
        return T((static_cast<int>(v % 2001) - 1000)) * T(std::ldexp(1.0, static_cast<int>(v >> 20) % 9)) / T(7);
    });
    // The seed makes the arithmetic unsigned, so the remainder is 0 to 198 and the values run from
    // -31 to 35. Seed 0, object 0, element 0 gives 555 % 199 = 157, then about 21.33.
    c.x.fill([seed](int k, int, int j) { return T(((k + 3) * (j + 5) * 37 + seed) % 199) / T(3) - T(31); });
    // An output that is left unwritten, or added to its old contents, stays NaN and cannot match a
    // finite sum.
    c.d.fill([](int, int, int) { return std::numeric_limits<T>::quiet_NaN(); });
}

// ---- the sums each kernel forms ------------------------------------------

enum class Tree { None, L2R, Pair, Odd32, Rows32 };

// The kernel a call reaches: C strided contiguous, S2 strided general
// stride, L object-pointer contiguous, LS2 object-pointer general stride,
// P element pointer.
enum class Kernel { C, S2, L, LS2, P };

// One operand layout of a test table and the kernel its form reaches.
struct Layout {
    const char* name;
    Form form;
    Gaps a, x, d;
    // expected chooses its sum by the kernel it is given and does not check it against form or
    // gaps, so this entry has to agree with them.
    Kernel kernel;
};

// Fixed-order tree of a contiguous kernel (the others sum left to right).
inline Tree treeOf(G g, bool f32, Kernel k) {
    if (k != Kernel::C && k != Kernel::L) return Tree::L2R;
    const bool c = k == Kernel::C;
    switch (g) {
        case G::mv: return f32 ? Tree::L2R : Tree::Pair;
        case G::tv: return Tree::L2R;
        case G::mav:
        case G::mava: return f32 ? Tree::Odd32 : Tree::Pair;
        case G::tav: return f32 ? Tree::Rows32 : (c ? Tree::L2R : Tree::Pair);
        // None means no fixed tree: expected then sums from zero even at orders 3 to 6, whereas
        // L2R starts with the first product.
        case G::tava: return f32 ? Tree::Rows32 : (c ? Tree::L2R : Tree::None);
        case G::mva: return f32 ? (c ? Tree::Odd32 : Tree::None) : Tree::Pair;
        case G::tva: return c ? (f32 ? Tree::Rows32 : Tree::L2R) : Tree::None;
    }
    return Tree::L2R;
}

// The products of one output, summed as the tree says (n = 3..6, output i).
template <class T>
T treeSum(Tree t, const std::vector<T>& p, int i) {
    const int n = static_cast<int>(p.size());
    auto l2r = [&] {
        T s = p[0];
        for (int j = 1; j < n; ++j) s = s + p[j];
        return s;
    };
    // Three products are added left to right under each tree; the groupings below differ only from
    // size 4 on.
    if (t == Tree::L2R || n == 3) return l2r();
    switch (t) {
        case Tree::Pair:
            // The grouping shows in the rounding. For the float products 1e8, 1, -1e8, 1 this
            // gives 0, left to right gives 1 and Odd32 gives 2, because 1e8 + 1 rounds back to
            // 1e8.
            if (n == 4) return (p[0] + p[1]) + (p[2] + p[3]);
            if (n == 5) return ((p[0] + p[1]) + (p[2] + p[3])) + p[4];
            return ((p[0] + p[1]) + (p[2] + p[3])) + (p[4] + p[5]);
        case Tree::Odd32:
            if (n == 4) return (p[0] + p[2]) + (p[1] + p[3]);
            // The first four outputs share one grouping and the fifth, i = 4, has another; nowhere
            // else does i matter.
            if (n == 5)
                return i < 4 ? ((p[0] + p[1]) + p[4]) + (p[2] + p[3]) : ((p[0] + p[2]) + p[4]) + (p[1] + p[3]);
            return ((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5]);
        case Tree::Rows32:
            if (n == 4) return (p[0] + p[1]) + (p[2] + p[3]);
            // Size 5 is where this tree parts from Pair: the fifth product joins the first pair
            // before the second pair is added. Sizes 4 and 6 group alike in both.
            if (n == 5) return ((p[0] + p[1]) + p[4]) + (p[2] + p[3]);
            return ((p[0] + p[1]) + (p[2] + p[3])) + (p[4] + p[5]);
        default: return l2r();
    }
}

// The +0 start matters for signed zeros: products that are all -0 sum to +0 here, but to -0 in
// treeSum, which starts with a product. An empty list gives +0.
template <class T>
T fromZero(const std::vector<T>& p) {
    T s = T(0);
    for (T v : p) s = s + v;
    return s;
}

// The 32f strided mva general path: a head of q products to the vector's
// 16-byte boundary, eight partial sums, the fold, the tail.
inline float blockedSum(const std::vector<float>& p, std::uintptr_t addr) {
    const int n = static_cast<int>(p.size());
    // Floats before the next 16-byte boundary: an address 4 bytes past one needs (16 - 4) / 4 = 3,
    // an aligned one none.
    const int q = addr % 16 == 0 ? 0 : static_cast<int>((16 - addr % 16) / 4);
    // An address that is no multiple of 4 never meets the boundary in whole floats, and fewer than
    // q + 8 products leave no full block. Past this line at least one block is summed.
    if (addr % 4 != 0 || n < q + 8) return fromZero(p);
    // End of the last full block. With n = 20 and q = 2, (20 - 2) % 8 = 2 gives e = 18: blocks
    // start at 2 and 10, and products 18 and 19 form the tail.
    const int e = n - (n - q) % 8;
    float head = 0.0f;
    for (int j = 0; j < q; ++j) head = head + p[j];
    // The head enters the first lane only, so it is folded in with a0 rather than added at the
    // end.
    float a0 = head, a1 = 0, a2 = 0, a3 = 0, b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    for (int c = q; c < e; c += 8) {
        a0 = a0 + p[c];
        a1 = a1 + p[c + 1];
        a2 = a2 + p[c + 2];
        a3 = a3 + p[c + 3];
        b0 = b0 + p[c + 4];
        b1 = b1 + p[c + 5];
        b2 = b2 + p[c + 6];
        b3 = b3 + p[c + 7];
    }
    // Lanes four apart are joined first, then neighbours, then the two halves; another order could
    // round differently.
    float s = ((a0 + b0) + (a1 + b1)) + ((a2 + b2) + (a3 + b3));
    for (int j = e; j < n; ++j) s = s + p[j];
    return s;
}

// Expected destination values of a call through kernel k, object by object.
template <class T>
std::vector<T> expected(Call<T>& c, Kernel k) {
    const bool tr = transposed(c.g);
    const int outs = tr ? c.w : c.h, inner = tr ? c.h : c.w;
    const Tree t = treeOf(c.g, sizeof(T) == 4, k);
    // Fixed trees apply only to square matrices of order 3 to 6. A 5 x 4 matrix or one of order 7
    // takes the plain or blocked sum.
    const bool fixed = t != Tree::None && c.w == c.h && c.w >= 3 && c.w <= 6;
    const bool blocked = sizeof(T) == 4 && c.g == G::mva && k == Kernel::C;
    std::vector<T> out;
    for (int o = 0; o < c.count; ++o)
        for (int i = 0; i < outs; ++i) {
            std::vector<T> p(inner);
            // A and X use object 0 for an operand that is not an array, so mav reuses its vector
            // and mva its matrix for each o.
            for (int j = 0; j < inner; ++j) p[j] = (tr ? c.A(o, j, i) : c.A(o, i, j)) * c.X(o, j);
            if (fixed) out.push_back(treeSum(t, p, i));
            else if constexpr (sizeof(T) == 4) {
                // blockedSum takes floats, hence the constexpr test around it. The address is that
                // of vector o in this very Call: vectors may sit differently against the 16-byte
                // boundary, so the head length can change between objects, and a copy of the
                // operands could give another sum.
                if (blocked) out.push_back(blockedSum(p, reinterpret_cast<std::uintptr_t>(&c.X(o, 0))));
                else out.push_back(fromZero(p));
            } else out.push_back(fromZero(p));
        }
    return out;
}

}  // namespace qt::mv
