// Calls on vectors that are columns or diagonals of larger objects (element
// strides other than the element size), as the stepping kernels take them:
// sums, differences, constants, linear combinations, cross products and
// copies at lengths 1 to 9 and odd counts, in place where the header allows
// it, and small transposes of every shape up to 7 x 7; each against a plain
// loop in the element type, bit for bit, with every gap left as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"

namespace {

using qt::Desc;
using qt::desc;
using qt::Form;
using qt::Operand;

// Sources and destination as raw descriptions, then len and count.
template <class T>
using Call = std::function<QelResult(const Desc& a, const Desc& b, const Desc& d, int len, int count)>;
// The element rule: result from the elements of src1 and src2.
template <class T>
using Rule = std::function<T(T a, T b)>;

// Decides which b checkCase hands to the rule: element i of object k for Array, element i of the
// one vector for Vector, the single constant of object k for Constants, and zero for Scalar and
// None, whose rules ignore it. None also marks the copy, which is filled with special bit patterns
// and not run in place.
enum class Second { Array, Vector, Constants, Scalar, None };

// One operation under test: both entry forms must give, element by element, what rule gives.
template <class T>
struct Case {
    std::string name;
    Second second;
    Rule<T> rule;
    // checkCase picks index 0 for Form::S and 1 for Form::L, so a swapped pair would hand
    // descriptions of one form to the entry point of the other.
    Call<T> call[2];  // strided form, object-pointer form
};

// 13/16 and -11/8 are exact in float and in double, so both types scale by the same values.
constexpr float kS1f = 0.8125f, kS2f = -1.375f;
constexpr double kS1d = 0.8125, kS2d = -1.375;

// The binary and constant groups of both forms.
#define QT_SL(body_s, body_l) {[](const Desc& a, const Desc& b, const Desc& d, int n, int c) { return body_s; }, \
                               [](const Desc& a, const Desc& b, const Desc& d, int n, int c) { return body_l; }}
// The _L suffix is pasted here, so one name yields both entry points, such as qelmAdd_vava_32f and
// qelmAdd_vava_32f_L. The commas between arguments do not split QT_SL's parameters because they
// stand inside the call's parentheses.
#define QT_VAVA(fn, T)                                                                              \
    QT_SL(fn(QT_ARG(const T, ARR, S, a), QT_ARG(const T, ARR, S, b), QT_ARG(T, ARR, S, d), n, c),     \
          fn##_L(QT_ARG(const T, ARR, L, a), QT_ARG(const T, ARR, L, b), QT_ARG(T, ARR, L, d), n, c))

// Three roundings: each product on its own, then the sum. As one expression, a * s1 + b * s2 may
// be contracted into a fused multiply-add, which drops a rounding and can change the last bit.
template <class T>
T lcomb(T a, T b, T s1, T s2) {
    const T p = a * s1;
    const T q = b * s2;
    return p + q;
}
template <class T>
T saxpy(T a, T b, T s) {
    const T p = a * s;
    return p + b;
}

// There is no general definition, so a further element type needs its own QT_CASES line before
// everyCase can use it.
template <class T>
std::vector<Case<T>> cases();

// Builds the table for one element type. S1 and S2 are namespace constants, which QT_SL's lambdas
// can use without a capture; val is local, so Add_vac spells out its two lambdas and captures it
// by value, since the table outlives this call. Copy_va pairs the _SS and _LL entries, so source
// and destination share a form.
#define QT_CASES(T, tn, S1, S2)                                                                                       \
    template <>                                                                                                     \
    std::vector<Case<T>> cases<T>() {                                                                               \
        const T val = T(0.4375);                                                                                    \
        return {                                                                                                    \
            {"Add_vava", Second::Array, [](T a, T b) { return a + b; }, QT_VAVA(qelmAdd_vava_##tn, T)},             \
            {"Sub_vava", Second::Array, [](T a, T b) { return a - b; }, QT_VAVA(qelmSub_vava_##tn, T)},             \
            {"LComb_vava", Second::Array, [](T a, T b) { return lcomb<T>(a, b, S1, S2); },                          \
             QT_SL(qelmLComb_vava_##tn(QT_ARG(const T, ARR, S, a), S1, QT_ARG(const T, ARR, S, b), S2,             \
                                       QT_ARG(T, ARR, S, d), n, c),                                                 \
                   qelmLComb_vava_##tn##_L(QT_ARG(const T, ARR, L, a), S1, QT_ARG(const T, ARR, L, b), S2,         \
                                           QT_ARG(T, ARR, L, d), n, c))},                                           \
            {"Saxpy_vava", Second::Array, [](T a, T b) { return saxpy<T>(a, b, S1); },                               \
             QT_SL(qelmSaxpy_vava_##tn(QT_ARG(const T, ARR, S, a), S1, QT_ARG(const T, ARR, S, b),                  \
                                       QT_ARG(T, ARR, S, d), n, c),                                                 \
                   qelmSaxpy_vava_##tn##_L(QT_ARG(const T, ARR, L, a), S1, QT_ARG(const T, ARR, L, b),              \
                                           QT_ARG(T, ARR, L, d), n, c))},                                           \
            {"Add_vav", Second::Vector, [](T a, T b) { return a + b; },                                             \
             QT_SL(qelmAdd_vav_##tn(QT_ARG(const T, ARR, S, a), QT_ARG(const T, VEC, S, b), QT_ARG(T, ARR, S, d),   \
                                    n, c),                                                                          \
                   qelmAdd_vav_##tn##_L(QT_ARG(const T, ARR, L, a), QT_ARG(const T, VEC, L, b),                     \
                                        QT_ARG(T, ARR, L, d), n, c))},                                              \
            {"Add_vaca", Second::Constants, [](T a, T b) { return a + b; },                                         \
             QT_SL(qelmAdd_vaca_##tn(QT_ARG(const T, ARR, S, a), QT_ARG(const T, CON, S, b), QT_ARG(T, ARR, S, d),  \
                                     n, c),                                                                         \
                   qelmAdd_vaca_##tn##_L(QT_ARG(const T, ARR, L, a), QT_ARG(const T, CON, L, b),                    \
                                         QT_ARG(T, ARR, L, d), n, c))},                                             \
            {"Add_vac", Second::Scalar, [val](T a, T) { return a + val; },                                          \
             {[val](const Desc& a, const Desc&, const Desc& d, int n, int c) {                                      \
                  return qelmAdd_vac_##tn(QT_ARG(const T, ARR, S, a), val, QT_ARG(T, ARR, S, d), n, c);             \
              },                                                                                                    \
              [val](const Desc& a, const Desc&, const Desc& d, int n, int c) {                                      \
                  return qelmAdd_vac_##tn##_L(QT_ARG(const T, ARR, L, a), val, QT_ARG(T, ARR, L, d), n, c);         \
              }}},                                                                                                  \
            {"Copy_va", Second::None, [](T a, T) { return a; },                                                     \
             QT_SL(qelmCopy_va_##tn##_SS(QT_ARG(const T, ARR, S, a), QT_ARG(T, ARR, S, d), n, c),                   \
                   qelmCopy_va_##tn##_LL(QT_ARG(const T, ARR, L, a), QT_ARG(T, ARR, L, d), n, c))},                 \
        };                                                                                                          \
    }
QT_CASES(float, 32f, kS1f, kS2f)
QT_CASES(double, 64f, kS1d, kS2d)
#undef QT_CASES

qt::Gaps gapsOf(int elem, int obj, unsigned seed, unsigned char guard) {
    qt::Gaps g;
    g.elem = elem;
    g.obj = obj;
    g.shift = 1;
    // Gives 0, 1 or 2. The seeds 3, 5 and 7 + len in checkCase differ in this remainder at each
    // length: len 1 gives 4, 6 and 8, hence 1, 0 and 2 for a, b and d.
    g.misalign = int(seed % 3);
    g.seed = seed;
    g.guard = guard;
    return g;
}

// Values a copy must move as bit patterns, and ordinary values otherwise.
template <class T>
void fillSource(Operand<T>& o, bool copy, unsigned seed) {
    // Arithmetic cases get ordinary values because the payload kept from two NaNs is not fixed,
    // and a bit comparison could then reject a right result. An object has at most 9 elements
    // here, so the step of 13 keeps the pattern indices of one call distinct.
    if (copy) o.fill([&](int k, int, int c) { return qt::special<T>(int(seed) + k * 13 + c, 11); });
    else o.fillRandom(seed);
}

// Runs one call and checks its result code, results, sources and gaps. The expected values are
// worked out before the call, because an in-place call overwrites the first source.
template <class T>
void checkCase(const Case<T>& cs, Form form, int len, int count, int elemGap, bool inPlace) {
    const int f = form == Form::S ? 0 : 1;
    const bool copy = cs.second == Second::None;
    Operand<T> a(form, count, 1, len, gapsOf(elemGap, 2, 3 + len, 0xA7));
    // Constants needs one element per object, Vector one object for the whole call. That one
    // vector is described in strided form even when the arrays go through object pointers. For
    // Scalar and None, b has the array shape but its elements do not enter the expected values.
    const int bLen = cs.second == Second::Constants ? 1 : len;
    const int bCount = cs.second == Second::Vector ? 1 : count;
    const Form bForm = cs.second == Second::Vector ? Form::S : form;
    Operand<T> b(bForm, bCount, 1, bLen, gapsOf(elemGap + 1, 1, 5 + len, 0xB3));
    // Keeps the destination's element gap different from the first source's: gaps 1 and 3 in a
    // meet 2 and 1 in d. A kernel that stepped d by a's stride would go astray from the second
    // element on.
    Operand<T> d(form, count, 1, len, gapsOf(elemGap == 1 ? 2 : 1, 3, 7 + len, 0x5C));
    fillSource(a, copy, 11u * len + count);
    b.fillRandom(13u * len + count);
    // Laid out object by object without gaps, the order in which values() is compared with it
    // below.
    std::vector<T> want(std::size_t(len) * count);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < len; ++i) {
            const T bv = cs.second == Second::Constants ? b.at(k, 0) : cs.second == Second::Vector ? b.at(0, i)
                         : cs.second == Second::Array ? b.at(k, i) : T(0);
            want[std::size_t(k) * len + i] = cs.rule(a.at(k, i), bv);
        }
    const auto aBefore = a.values(), bBefore = b.values();
    Operand<T>& dst = inPlace ? a : d;
    // A failure here leaves this function only; the loops of everyCase go on with the next
    // combination.
    ASSERT_EQ(cs.call[f](desc(a), desc(b), desc(dst), len, count), qelOk);
    EXPECT_EQ(qt::firstBitMismatch(dst.values(), want), -1);
    // In place, a is the destination and its elements have to change, so only its gaps are held to
    // their old state. The second source must survive in both modes.
    if (!inPlace) EXPECT_EQ(qt::firstBitMismatch(a.values(), aBefore), -1);
    EXPECT_EQ(qt::firstBitMismatch(b.values(), bBefore), -1);
    EXPECT_TRUE(a.guardsIntact()) << a.firstDamage();
    EXPECT_TRUE(b.guardsIntact()) << b.firstDamage();
    EXPECT_TRUE(d.guardsIntact()) << d.firstDamage();
}

// For one element type this makes 8 * 2 * 9 * 3 * 2 = 864 calls into a separate destination and 7
// * 2 * 9 * 2 = 252 in place, the latter at count 7 and without the copy.
template <class T>
void everyCase() {
    for (const Case<T>& cs : cases<T>())
        for (Form form : {Form::S, Form::L})
            for (int len = 1; len <= 9; ++len)
                for (int count : {1, 3, 7})
                    for (int elemGap : {1, 3}) {
                        SCOPED_TRACE(cs.name + " " + qt::formName(form) + " len " + std::to_string(len) + " count " +
                                     std::to_string(count) + " gap " + std::to_string(elemGap));
                        checkCase(cs, form, len, count, elemGap, false);
                        // In place (dst described exactly as src1) where the header allows it.
                        if (cs.second != Second::None && count == 7) checkCase(cs, form, len, count, elemGap, true);
                    }
}

TEST(StridedViews, ElementRulesMatchThePlainLoopBitForBit) {
    everyCase<float>();
    everyCase<double>();
}

// Cross products of columns: strided and object-pointer forms, in place too.
template <class T>
void crossColumns(Form form, int count, bool inPlace) {
    // The operands differ in element and object gaps, and the seeds 3, 4 and 5 give misalignments
    // 0, 1 and 2.
    Operand<T> a(form, count, 1, 3, gapsOf(3, 4, 3, 0xA7));
    Operand<T> b(form, count, 1, 3, gapsOf(1, 2, 4, 0xB3));
    Operand<T> d(form, count, 1, 3, gapsOf(5, 1, 5, 0x5C));
    a.fillRandom(21u + count);
    b.fillRandom(23u + count);
    std::vector<T> want;
    for (int k = 0; k < count; ++k) {
        const T a0 = a.at(k, 0), a1 = a.at(k, 1), a2 = a.at(k, 2), b0 = b.at(k, 0), b1 = b.at(k, 1), b2 = b.at(k, 2);
        // The six products are rounded before they are subtracted, as in lcomb. For a = (1, 0, 0)
        // and b = (0, 1, 0) only p[4] is 1, and the result is (0, 0, 1).
        const T p[6] = {a1 * b2, a2 * b1, a2 * b0, a0 * b2, a0 * b1, a1 * b0};
        want.insert(want.end(), {p[0] - p[1], p[2] - p[3], p[4] - p[5]});
    }
    // In place, each result lands on its own source vector, so a kernel has to read all three
    // components of a before it stores over them.
    Operand<T>& dst = inPlace ? a : d;
    const Desc x = desc(a), y = desc(b), z = desc(dst);
    QelResult r;
    // The branch for the other type is discarded at instantiation, so each element type meets only
    // the entry points that take its pointers.
    if constexpr (sizeof(T) == 4) {
        r = form == Form::S ? qelmCrossProduct_vava_32f(QT_ARG(const T, ARR, S, x), QT_ARG(const T, ARR, S, y),
                                                         QT_ARG(T, ARR, S, z), count)
                            : qelmCrossProduct_vava_32f_L(QT_ARG(const T, ARR, L, x), QT_ARG(const T, ARR, L, y),
                                                           QT_ARG(T, ARR, L, z), count);
    } else {
        r = form == Form::S ? qelmCrossProduct_vava_64f(QT_ARG(const T, ARR, S, x), QT_ARG(const T, ARR, S, y),
                                                         QT_ARG(T, ARR, S, z), count)
                            : qelmCrossProduct_vava_64f_L(QT_ARG(const T, ARR, L, x), QT_ARG(const T, ARR, L, y),
                                                           QT_ARG(T, ARR, L, z), count);
    }
    ASSERT_EQ(r, qelOk);
    EXPECT_EQ(qt::firstBitMismatch(dst.values(), want), -1);
    EXPECT_TRUE(a.guardsIntact() && b.guardsIntact() && d.guardsIntact());
}

TEST(StridedViews, CrossProductsOfColumns) {
    for (Form form : {Form::S, Form::L})
        for (int count : {1, 5, 67})
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::string(qt::formName(form)) + " count " + std::to_string(count));
                crossColumns<float>(form, count, inPlace);
                crossColumns<double>(form, count, inPlace);
            }
}

// Matrix copies of one column or one row, at any row and element gaps:
// moved as bit patterns, in element order.
template <class T>
void copyLine(Form sf, Form df, int h, int w, int count) {
    // With w = 1 neighbouring elements lie a row apart, with h = 1 an element stride apart, so one
    // helper covers both kinds of line. Source and destination differ in element, object and row
    // gaps.
    qt::Gaps gs = gapsOf(2, 3, 9, 0xA7), gd = gapsOf(1, 2, 10, 0x5C);
    gs.row = 3;
    gd.row = 1;
    Operand<T> s(sf, count, h, w, gs);
    Operand<T> d(df, count, h, w, gd);
    s.fill([&](int k, int r, int c) { return qt::special<T>(k * 5 + r * 3 + c, 7); });
    const Desc x = desc(s), y = desc(d);
    QelResult res;
    // Takes one closure per pair of forms, source form first, in the order SS, SL, LS, LL, and
    // runs only the one that fits sf and df.
    auto call = [&](auto ss, auto sl, auto ls, auto ll) {
        if (sf == Form::S) return df == Form::S ? ss() : sl();
        return df == Form::S ? ls() : ll();
    };
// QT_CM(32f, S, L) becomes a lambda that calls qelmCopy_ma_32f_SL. The copies take width before
// height, while Operand takes height first.
#define QT_CM(tn, SF, DF) \
    [&] { return qelmCopy_ma_##tn##_##SF##DF(QT_ARG(const T, MARR, SF, x), QT_ARG(T, MARR, DF, y), w, h, count); }
    if constexpr (sizeof(T) == 4)
        res = call(QT_CM(32f, S, S), QT_CM(32f, S, L), QT_CM(32f, L, S), QT_CM(32f, L, L));
    else
        res = call(QT_CM(64f, S, S), QT_CM(64f, S, L), QT_CM(64f, L, S), QT_CM(64f, L, L));
#undef QT_CM
    ASSERT_EQ(res, qelOk);
    EXPECT_EQ(qt::firstBitMismatch(d.values(), s.values()), -1);
    EXPECT_TRUE(d.guardsIntact()) << d.firstDamage();
    EXPECT_TRUE(s.guardsIntact());
}

// Source and destination forms vary independently, which reaches the four entry points of each
// type. At n = 1 the column and the row are the same 1 x 1 copy.
TEST(StridedViews, MatrixCopiesOfOneColumnOrRow) {
    for (Form sf : {Form::S, Form::L})
        for (Form df : {Form::S, Form::L})
            for (int n = 1; n <= 9; ++n)
                for (int count : {1, 3, 9}) {
                    SCOPED_TRACE(std::string(qt::formName(sf)) + qt::formName(df) + " n " + std::to_string(n));
                    copyLine<float>(sf, df, n, 1, count);
                    copyLine<float>(sf, df, 1, n, count);
                    copyLine<double>(sf, df, n, 1, count);
                    copyLine<double>(sf, df, 1, n, count);
                }
}

// Transposes of every shape up to 7 x 7 with contiguous rows, packed and with
// gaps after rows and objects, strided and object-pointer arrays.
template <class T>
void transposeShape(Form form, int h, int w, int count, int rowGap) {
    // The element gap stays as dense() sets it. A rowGap of 0 turns the row and object gaps and
    // the scatter off; a rowGap of 1 gives the destination an object gap of 2 against the source's
    // 1.
    qt::Gaps gs = qt::dense(), gd = qt::dense();
    gs.row = rowGap, gs.obj = rowGap, gs.guard = 0xA7, gs.scatter = rowGap != 0;
    gd.row = rowGap, gd.obj = 2 * rowGap, gd.guard = 0x5C, gd.seed = 4, gd.scatter = rowGap != 0;
    Operand<T> s(form, count, h, w, gs);
    Operand<T> d(form, count, w, h, gd);
    s.fill([&](int k, int r, int c) { return qt::special<T>(k * 11 + r * 7 + c, 13); });
    std::vector<T> want;
    // Walks the source column by column, since column c becomes row c of the destination. For h =
    // 2 and w = 3 the (r, c) order is (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < w; ++c)
            for (int r = 0; r < h; ++r) want.push_back(s.at(k, r, c));
    const Desc x = desc(s), y = desc(d);
    QelResult res;
// F is a suffix left empty for the strided form: QT_TR(32f, ) pastes to qelmTranspose_ma_32f. The
// width and height passed are the source's; the destination has them exchanged.
#define QT_TR(tn, F) \
    qelmTranspose_ma_##tn##F(QT_ARG(const T, MARR, S, x), w, h, QT_ARG(T, MARR, S, y), count)
#define QT_TRL(tn) \
    qelmTranspose_ma_##tn##_L(QT_ARG(const T, MARR, L, x), w, h, QT_ARG(T, MARR, L, y), count)
    if constexpr (sizeof(T) == 4) res = form == Form::S ? QT_TR(32f, ) : QT_TRL(32f);
    else res = form == Form::S ? QT_TR(64f, ) : QT_TRL(64f);
#undef QT_TR
#undef QT_TRL
    ASSERT_EQ(res, qelOk);
    EXPECT_EQ(qt::firstBitMismatch(d.values(), want), -1);
    EXPECT_TRUE(d.guardsIntact()) << d.firstDamage();
}

// Covers 49 shapes in two forms and two layouts, 196 calls per element type. The oblong shapes
// show a kernel that mixes up width and height, which a square one could hide.
TEST(StridedViews, SmallTransposesOfEveryShape) {
    for (Form form : {Form::S, Form::L})
        for (int h = 1; h <= 7; ++h)
            for (int w = 1; w <= 7; ++w)
                for (int rowGap : {0, 1}) {
                    SCOPED_TRACE(std::string(qt::formName(form)) + " " + std::to_string(h) + "x" + std::to_string(w) +
                                 " row gap " + std::to_string(rowGap));
                    transposeShape<float>(form, h, w, 5, rowGap);
                    transposeShape<double>(form, h, w, 3, rowGap);
                }
}

}  // namespace
