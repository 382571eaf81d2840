// Products by a constant through the exports: every group, type, form and
// kernel against one product per element, NaN payloads and signed zeros;
// in-place and overlapping calls where they are defined; the work limits and
// the parallel split; check precedence; gaps and page ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mul_const_calls.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::mc::Call;
using qt::mc::G;

struct Layout {
    const char* name;
    Form form;
    Gaps s, c, d;
    bool align16;  // row gaps so that every row starts on 16 bytes (64-byte aligned bases)
};
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> l = {
        {"dense", Form::S, qt::dense(), qt::dense(), qt::dense(), false},
        {"rows on 16 bytes", Form::S, qt::dense(), qt::dense(), qt::dense(), true},
        {"gaps, misaligned", Form::S, Gaps{.row = 1, .obj = 3, .misalign = 1}, Gaps{.obj = 2},
         Gaps{.row = 2, .obj = 1, .misalign = 3}, false},
        {"source element gaps", Form::S, Gaps{.elem = 1}, qt::dense(), qt::dense(), false},
        {"destination element gaps", Form::S, qt::dense(), Gaps{.obj = 1}, Gaps{.elem = 2, .obj = 1}, false},
        {"objects", Form::L, Gaps{.shift = 1}, Gaps{.shift = 2}, Gaps{.shift = 3}, false},
        {"objects, rows on 16 bytes", Form::L, Gaps{.scatter = false}, qt::dense(), Gaps{.scatter = false}, true},
        {"objects, element gaps", Form::L, Gaps{.elem = 1}, Gaps{}, Gaps{.elem = 1, .shift = 1}, false},
        {"element pointers", Form::P, Gaps{.shift = 2}, Gaps{.obj = 1}, Gaps{.shift = 1, .seed = 9}, false},
    };
    return l;
}

struct Shape {
    int w, h;
};
const Shape kMatrixShapes[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {1, 1}, {2, 2}, {7, 7},
                               {4, 3}, {3, 4}, {3, 2}, {5, 4}, {9, 2}};
const int kLengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17};

template <class T>
class MulConst : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulConst, Types);

// Row gap (in elements) that puts every row of w elements on 16 bytes.
template <class T>
int rowGap16(int w) {
    const int bytes = w * static_cast<int>(sizeof(T));
    return ((16 - bytes % 16) % 16) / static_cast<int>(sizeof(T));
}

template <class T>
Call<T> makeCall(G g, const Layout& l, Shape s, int count) {
    Gaps gs = l.s, gd = l.d;
    if (l.align16 && qt::mc::matrix(g)) {
        gs.row = rowGap16<T>(qt::mc::transposing(g) ? s.h : s.w);
        gd.row = rowGap16<T>(s.w);
    }
    return Call<T>(g, l.form, s.w, s.h, count, gs, l.c, gd);
}

template <class T>
void fillSources(Call<T>& c) {
    // every special value in the source: NaNs with payloads, -0, infinities, denormals
    c.s.fill([](int k, int r, int col) { return qt::special<T>(k * 7 + r * 3 + col); });
    c.c.fill([](int k, int, int) { return k % 4 == 1 ? T(-0.0) : T(1.25) + T(k) * T(0.5); });
    c.d.fill([](int, int, int) { return T(-77); });
}

template <class T>
bool aligned16(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
}

// Whether the 64f tac contiguous kernels form the last row of
// matrix k of order 5 as val * src: bases (per matrix for object pointers)
// and all row and object strides on 16 bytes.
template <class T>
auto reversedLastRow(Call<T>& c) {
    constexpr int e = sizeof(T);
    return [&c](int k) {
        if (sizeof(T) != 8 || c.g != G::tac || c.f == Form::P) return false;
        if (c.s.elemStride != e || c.d.elemStride != e) return false;
        const bool rows = c.s.rowStride % 16 == 0 && c.d.rowStride % 16 == 0;
        if (c.f == Form::L) return rows && aligned16<T>(c.s.addr(k, 0, 0)) && aligned16<T>(c.d.addr(k, 0, 0));
        const bool objs = c.s.objStride % 16 == 0 && c.d.objStride % 16 == 0;
        return rows && objs && aligned16<T>(c.s.base) && aligned16<T>(c.d.base);
    };
}

template <class T>
void checkCall(Call<T>& c, T val) {
    ASSERT_EQ(c.run(val), qelOk);
    const auto want = qt::mc::expected(c, val, reversedLastRow(c));
    const auto got = c.d.values();
    const long at = qt::firstBitMismatch(got, want);
    ASSERT_EQ(at, -1) << "got " << got[at] << " want " << want[at];
    ASSERT_TRUE(c.d.guardsIntact()) << "destination byte " << c.d.firstDamage();
    ASSERT_TRUE(c.s.guardsIntact() && c.c.guardsIntact());
}

template <class T>
std::vector<T> values() {
    return {T(-1.5), T(3), qt::special<T>(1), T(0), std::numeric_limits<T>::infinity()};
}

std::string trace(G g, const Layout& l, Shape s, int count, double val) {
    return std::string(qt::mc::name(g)) + " " + l.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
           " count " + std::to_string(count) + " val " + std::to_string(val);
}

template <class T>
std::vector<Shape> shapesOf(G g) {
    std::vector<Shape> v;
    if (qt::mc::matrix(g))
        for (Shape s : kMatrixShapes) v.push_back(s);
    else
        for (int n : kLengths) v.push_back({n, 1});
    return v;
}

bool applies(G g, const Layout& l) { return !(qt::mc::single(g) && l.form == Form::L); }

// Every group, form and kernel, orders and lengths with and without fixed
// paths, with special values in the sources and as the constant (a NaN
// constant of another payload shows which operand comes first).
TYPED_TEST(MulConst, EveryElementIsOneProductSourceFirst) {
    using T = TypeParam;
    for (G g : qt::mc::kAll)
        for (const Layout& l : layouts()) {
            if (!applies(g, l)) continue;
            for (Shape s : shapesOf<T>(g))
                for (int count : {1, 3, 5})
                    for (T val : values<T>()) {
                        if (qt::mc::single(g) && count > 1) continue;
                        SCOPED_TRACE(trace(g, l, s, count, double(val)));
                        Call<T> c = makeCall<T>(g, l, s, count);
                        fillSources(c);
                        checkCall(c, val);
                    }
        }
}

// The one place the constant comes first (64f tac, aligned order 5), and the
// single-matrix tc, where it does not.
TEST(MulConst64, AlignedOrderFiveTransposesWithTheConstantFirst) {
    for (G g : {G::tc, G::tac})
        for (Form f : {Form::S, Form::L}) {
            if (g == G::tc && f == Form::L) continue;
            const double val = qt::special<double>(1);  // a quiet NaN with a payload
            Layout l{"aligned", f, Gaps{.scatter = false}, qt::dense(), Gaps{.scatter = false}, true};
            Call<double> c = makeCall<double>(g, l, {5, 5}, g == G::tc ? 1 : 3);
            c.s.fill([](int, int, int) { return qt::special<double>(0); });  // signalling NaN, payload 1
            ASSERT_EQ(reversedLastRow(c)(0), g == G::tac);
            ASSERT_EQ(c.run(val), qelOk);
            for (int k = 0; k < c.count; ++k)
                for (int r = 0; r < 5; ++r)
                    for (int col = 0; col < 5; ++col)
                        EXPECT_EQ(qt::bits(c.d.at(k, r, col)),
                                  qt::bits(qt::mc::quiet(r == 4 && g == G::tac ? val : qt::special<double>(0))))
                            << qt::mc::name(g) << " " << r << "," << col;
        }
}

// ---- in place and overlap -----------------------------------------------------

// The destination described exactly as the source: the scaled source.
TYPED_TEST(MulConst, InPlaceGivesTheScaledSource) {
    using T = TypeParam;
    const T val = T(-2.5);
    for (G g : {G::mc, G::vc, G::mac, G::vac, G::vaca, G::vca})
        for (const Layout& l : layouts()) {
            if (!applies(g, l)) continue;
            for (Shape s : shapesOf<T>(g))
                for (int count : {1, 4}) {
                    if ((qt::mc::single(g) || g == G::vca) && count > 1) continue;
                    SCOPED_TRACE(trace(g, l, s, count, double(val)));
                    Call<T> c = makeCall<T>(g, l, s, count);
                    fillSources(c);
                    const auto want = qt::mc::expected(c, val, [](int) { return false; });
                    auto a = c.args();
                    a.d = a.s1;
                    if (g == G::vca && l.form == Form::L) {  // dst pointer array onto the one vector
                        std::vector<T*> one{c.s.base};
                        a.d.ptr = one.data(), a.d.shift = 0;
                        ASSERT_EQ(qt::mc::call<T>(g, l.form, a, val), qelOk);
                    } else {
                        ASSERT_EQ(qt::mc::call<T>(g, l.form, a, val), qelOk);
                    }
                    ASSERT_EQ(qt::firstBitMismatch(c.s.values(), want), -1);
                }
        }
}

// tc and tac with the destination described exactly like the source
// (square orders), tac also from the source's second object on (destination
// k over source k + 1, strided and element pointers) and past the
// single-thread limit: what the same descriptions give with the source in a
// twin build of its own, bit for bit.
TYPED_TEST(MulConst, TransposingInPlaceGivesTheProductApart) {
    using T = TypeParam;
    const T val = T(-2.5);
    for (G g : {G::tc, G::tac})
        for (const Layout& l : layouts()) {
            if (!applies(g, l)) continue;
            for (int n : {1, 2, 3, 4, 5, 6, 7, 9})
                for (int next : {0, 1})
                    for (int count : {3, 1200}) {
                        if (g == G::tc && (next || count > 3)) continue;
                        if ((next && l.form == Form::L) || (count > 3 && n != 4 && n != 5)) continue;
                        SCOPED_TRACE(trace(g, l, {n, n}, count, double(val)) + (next ? " over the next object" : ""));
                        qt::core::ScopedThreads threads(count > 3 ? 4 : 1);
                        const int calls = g == G::tc ? 1 : count;
                        auto make = [&] { return makeCall<T>(g, l, {n, n}, calls + next); };
                        Call<T> source = make(), target = make(), in = make();
                        for (Call<T>* c : {&source, &target, &in}) fillSources(*c);
                        auto describe = [&](Call<T>& src, Call<T>& dst) {
                            auto a = src.args();
                            a.count = calls;
                            a.d = qt::desc(dst.s);
                            if (next && l.form == Form::S) a.d.ptr = static_cast<char*>(a.d.ptr) + dst.s.objStride;
                            if (next && l.form == Form::P) a.d.shift += dst.s.objStride;
                            return a;
                        };
                        ASSERT_EQ(qt::mc::call<T>(g, l.form, describe(source, target), val), qelOk);
                        ASSERT_EQ(qt::mc::call<T>(g, l.form, describe(in, in), val), qelOk);
                        auto written = [&](const Call<T>& c) {
                            std::vector<T> v;
                            for (int k = 0; k < calls; ++k)
                                for (int r = 0; r < n; ++r)
                                    for (int col = 0; col < n; ++col) v.push_back(c.s.at(k + next, r, col));
                            return v;
                        };
                        ASSERT_EQ(qt::firstBitMismatch(written(in), written(target)), -1);
                    }
        }
}

// Contiguous vc with a destination one element past the source: lengths
// above 6 go one at a time, so position i gets src[0] * val^(i+1); lengths
// 3 to 6 read the vector first (64f lengths 3 to 5 go one at a time).
TYPED_TEST(MulConst, OverlappingVectorFollowsItsReadOrder) {
    using T = TypeParam;
    const T val = T(1.5);
    for (int len : {2, 3, 4, 5, 6, 7, 9, 16, 17}) {
        std::vector<T> buf(len + 1);
        for (int i = 0; i <= len; ++i) buf[i] = T(i + 2);
        const std::vector<T> src(buf.begin(), buf.end() - 1);
        ASSERT_EQ(qt::mc::call<T>(G::vc, Form::S,
                                  qt::mc::Args{.s1 = {.ptr = buf.data(), .elem = sizeof(T)},
                                               .d = {.ptr = buf.data() + 1, .elem = sizeof(T)}, .len = len},
                                  val),
                  qelOk);
        const bool readFirst = len >= 3 && len <= 6 && (sizeof(T) == 4 || len == 6);
        T prev = src[0];
        for (int i = 0; i < len; ++i) {
            const T want = readFirst ? src[i] * val : prev * val;
            ASSERT_TRUE(qt::sameBits(buf[i + 1], want)) << "len " << len << " at " << i;
            prev = want;
        }
    }
}

// vca with count 2 and the first destination on the vector: the second
// result is formed from the overwritten vector.
TYPED_TEST(MulConst, VcaReadsTheVectorAgainForEveryObject) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (int len : {3, 4, 7, 16}) {
        std::vector<T> v(len), d(len), c{T(2), T(3)};
        for (int i = 0; i < len; ++i) v[i] = T(i + 1);
        // dst object stride reaches from v to d
        const auto off = reinterpret_cast<char*>(d.data()) - reinterpret_cast<char*>(v.data());
        if (off <= 0 || off % e != 0 || off > INT32_MAX) continue;
        ASSERT_EQ(qelOk, qt::mc::call<T>(G::vca, Form::S,
                                         qt::mc::Args{.s1 = {.ptr = v.data(), .elem = e}, .s2 = {.ptr = c.data(), .obj = e},
                                                      .d = {.ptr = v.data(), .obj = int(off), .elem = e},
                                                      .len = len, .count = 2},
                                         T(0)));
        for (int i = 0; i < len; ++i) ASSERT_EQ(d[i], T(i + 1) * T(2) * T(3)) << i;
    }
}

// Element-pointer vaca and vca read constant k again for every element: a
// destination whose first element lies on the constant changes the rest.
TYPED_TEST(MulConst, ElementPointerKernelsRereadTheConstant) {
    using T = TypeParam;
    for (G g : {G::vaca, G::vca}) {
        std::vector<T> s{T(2), T(3), T(5)}, rest(2), k{T(7)};
        std::vector<const T*> sp{&s[0], &s[1], &s[2]};
        std::vector<T*> dp{&k[0], &rest[0], &rest[1]};
        ASSERT_EQ(qelOk, qt::mc::call<T>(g, Form::P,
                                         qt::mc::Args{.s1 = {.ptr = sp.data(), .obj = sizeof(T)},
                                                      .s2 = {.ptr = k.data(), .obj = sizeof(T)},
                                                      .d = {.ptr = dp.data(), .obj = sizeof(T)}, .len = 3, .count = 1},
                                         T(0)));
        EXPECT_EQ(k[0], T(14));
        EXPECT_EQ(rest[0], T(42));
        EXPECT_EQ(rest[1], T(70));
    }
}

// ---- work limits and the parallel split ------------------------------------

struct Limit {
    G g;
    Form form;
    bool unit;
    int w, h;   // vectors: w is the length
    int count;  // the largest count at or below the limit
};
const Limit kLimits[] = {
    {G::mac, Form::S, true, 5, 5, 700},   {G::mac, Form::S, false, 5, 5, 700}, {G::mac, Form::L, true, 5, 5, 700},
    {G::tac, Form::L, true, 5, 5, 700},   {G::mac, Form::P, false, 5, 5, 340}, {G::tac, Form::S, false, 5, 5, 700},
    {G::vac, Form::S, true, 4, 1, 4608},  {G::vac, Form::S, false, 4, 1, 2304}, {G::vac, Form::L, true, 4, 1, 2304},
    {G::vac, Form::L, false, 4, 1, 2304}, {G::vac, Form::P, false, 4, 1, 1152}, {G::vaca, Form::S, true, 4, 1, 4096},
    {G::vaca, Form::S, false, 4, 1, 4096}, {G::vaca, Form::L, false, 4, 1, 2048}, {G::vaca, Form::P, false, 4, 1, 1024},
    {G::vca, Form::S, true, 4, 1, 7372},  {G::vca, Form::S, false, 4, 1, 7372}, {G::vca, Form::L, true, 4, 1, 3685},
    {G::vca, Form::P, false, 12, 1, 708},
};

TYPED_TEST(MulConst, LimitsChooseKernelOrDriver) {
    using T = TypeParam;
    std::vector<Limit> limits(std::begin(kLimits), std::end(kLimits));
    // object-pointer general strides: 15000 for 32f, 35000 for 64f
    limits.push_back({G::mac, Form::L, false, 5, 5, sizeof(T) == 4 ? 300 : 700});
    limits.push_back({G::tac, Form::L, false, 5, 5, sizeof(T) == 4 ? 300 : 700});
    for (const Limit& lim : limits)
        for (int count : {lim.count, lim.count + 1}) {
            SCOPED_TRACE(std::string(qt::mc::name(lim.g)) + " " + qt::formName(lim.form) +
                         (lim.unit ? " unit" : " gaps") + " count " + std::to_string(count));
            const Gaps gs = lim.unit ? qt::dense() : Gaps{.elem = 1};
            Call<T> c(lim.g, lim.form, lim.w, lim.h, count, gs, qt::dense(), qt::dense());
            fillSources(c);
            qt::core::ScopedThreads threads(3);
            qt::core::resetCounts();
            checkCall(c, T(0.75));
            EXPECT_EQ(qt::core::threadQueries(), count == lim.count ? 0 : 1);
        }
}

// Past every limit over 1, 2, 3 and 7 threads, and one large matrix that
// reaches the driver alone: every split gives the single-thread values.
TYPED_TEST(MulConst, SplitMatchesOneThread) {
    using T = TypeParam;
    for (G g : qt::mc::kAll) {
        if (qt::mc::single(g)) continue;
        for (const Layout& l : layouts())
            for (int threads : {1, 2, 3, 7})
                for (int count : {1, 5, 10007}) {
                    const bool mat = qt::mc::matrix(g);
                    const Shape s = count == 10007 ? Shape{mat ? 3 : 5, mat ? 2 : 1}
                                                   : Shape{mat ? 200 : 9000, mat ? 201 : 1};
                    SCOPED_TRACE(trace(g, l, s, count, 0) + " threads " + std::to_string(threads));
                    qt::core::ScopedThreads scoped(threads);
                    Call<T> c = makeCall<T>(g, l, s, count);
                    fillSources(c);
                    checkCall(c, T(-3));
                }
    }
}

// ---- check precedence ------------------------------------------------------

struct Bad {
    const char* what;
    void (*mutate)(qt::mc::Args&, int e);
    QelResult want;
    bool s, l, p;
};
const Bad kBad[] = {
    {"null dst with count 0", [](auto& a, int) { a.d.ptr = nullptr, a.count = 0; }, qelErrNullPointer, 1, 1, 1},
    {"null src with width 0", [](auto& a, int) { a.s1.ptr = nullptr, a.w = a.len = 0; }, qelErrNullPointer, 1, 1, 1},
    {"null constants with count 0", [](auto& a, int) { a.s2.ptr = nullptr, a.count = 0; }, qelErrNullPointer, 1, 1, 1},
    {"count 0 with width 0", [](auto& a, int) { a.count = 0, a.w = a.len = 0; }, qelErrBadCount, 1, 1, 1},
    {"size 0 with a zero stride", [](auto& a, int) { a.h = 0, a.len = 0, a.w = 0, a.s1.elem = a.d.obj = 0; },
     qelErrBadSize, 1, 1, 1},
    {"negative width", [](auto& a, int) { a.w = a.len = -1; }, qelErrBadSize, 1, 1, 1},
    {"source element stride 0 with a negative shift", [](auto& a, int) { a.s1.elem = 0, a.d.shift = -4; },
     qelErrBadStride, 1, 1, 0},
    {"destination element stride 1.5 elements", [](auto& a, int e) { a.d.elem = e + e / 2; }, qelErrBadStride, 1, 1,
     0},
    {"source row stride 6 bytes", [](auto& a, int) { a.s1.row = 6; }, qelErrBadStride, 1, 1, 0},
    {"destination row stride 0", [](auto& a, int) { a.d.row = 0; }, qelErrBadStride, 1, 1, 0},
    {"source object stride 0 with a negative shift", [](auto& a, int) { a.s1.obj = 0, a.d.shift = -4; },
     qelErrBadStride, 1, 0, 1},
    {"destination object stride 1.5 elements", [](auto& a, int e) { a.d.obj = e + e / 2; }, qelErrBadStride, 1, 0, 1},
    {"constant object stride 0", [](auto& a, int) { a.s2.obj = 0; }, qelErrBadStride, 1, 0, 1},
    {"source shift half an element", [](auto& a, int e) { a.s1.shift = e / 2; }, qelErrBadShift, 0, 1, 1},
    {"destination shift -4", [](auto& a, int) { a.d.shift = -4; }, qelErrBadShift, 0, 1, 1},
    {"constant shift -4", [](auto& a, int) { a.s2.shift = -4; }, qelErrBadShift, 0, 1, 0},
};

// Whether the function of group g and form f takes the arguments a row changes.
bool takes(G g, Form f, const std::string& w) {
    const bool single = qt::mc::single(g), mat = qt::mc::matrix(g);
    auto has = [&](const char* s) { return w.find(s) != std::string::npos; };
    if (has("count")) {
        if (has("constants")) return qt::mc::constArray(g);
        return !single || w.rfind("null dst", 0) == 0;
    }
    if (has("row stride")) return mat && f != Form::P;
    if (has("constant object stride")) return qt::mc::constArray(g) && f != Form::L;
    if (has("constant shift")) return qt::mc::constArray(g) && f == Form::L;
    if (has("object stride")) {
        if (single) return false;
        if (has("source") && g == G::vca) return false;  // one source vector
        return true;
    }
    if (has("source shift")) return !(f == Form::L && g == G::vca);
    if (has("source element stride")) return true;
    return true;
}

TYPED_TEST(MulConst, ChecksComeInTheirOrderAndWriteNothing) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (G g : qt::mc::kAll)
        for (Form f : {Form::S, Form::L, Form::P}) {
            if (qt::mc::single(g) && f == Form::L) continue;
            for (const Bad& b : kBad) {
                if (!(f == Form::S ? b.s : f == Form::L ? b.l : b.p) || !takes(g, f, b.what)) continue;
                SCOPED_TRACE(std::string(qt::mc::name(g)) + " " + qt::formName(f) + ": " + b.what);
                Call<T> c(g, f, 4, qt::mc::matrix(g) ? 3 : 1, qt::mc::single(g) ? 1 : 2, qt::dense(), qt::dense(),
                          qt::dense());
                fillSources(c);
                auto a = c.args();
                b.mutate(a, e);
                const auto before = c.d.values();
                EXPECT_EQ(qt::mc::call<T>(g, f, a, T(2)), b.want);
                EXPECT_EQ(qt::firstBitMismatch(c.d.values(), before), -1);
            }
        }
}

// ---- page ends and untouched slots ---------------------------------------------

// Dense operands that end where an inaccessible page begins, on the calling
// thread and through the driver.
TYPED_TEST(MulConst, NothingIsTouchedPastTheLastElement) {
    using T = TypeParam;
    constexpr int e = sizeof(T);
    for (G g : qt::mc::kAll)
        for (int n : {3, 4, 5, 6, 7, 17})
            for (int count : {1, 2, 3, 20000}) {
                if (qt::mc::single(g) && count > 1) continue;
                SCOPED_TRACE(std::string(qt::mc::name(g)) + " size " + std::to_string(n) + " count " +
                             std::to_string(count));
                const bool mat = qt::mc::matrix(g);
                const int per = mat ? n * n : n;
                const int srcObjs = g == G::vca ? 1 : count;
                qt::PageTail s(static_cast<std::size_t>(per) * srcObjs * e), c(static_cast<std::size_t>(count) * e),
                    d(static_cast<std::size_t>(per) * count * e);
                for (int i = 0; i < per * srcObjs; ++i) s.as<T>()[i] = T(i % 9 + 1);
                for (int i = 0; i < count; ++i) c.as<T>()[i] = T(i % 3 + 2);
                qt::mc::Args a;
                a.s1.ptr = s.data(), a.s1.obj = per * e, a.s1.row = n * e, a.s1.elem = e;
                a.s2.ptr = c.data(), a.s2.obj = e;
                a.d.ptr = d.data(), a.d.obj = per * e, a.d.row = n * e, a.d.elem = e;
                a.w = a.len = n, a.h = mat ? n : 1, a.count = count;
                qt::core::ScopedThreads threads(count > 3 ? 3 : 1);
                ASSERT_EQ(qt::mc::call<T>(g, Form::S, a, T(0.5)), qelOk);
                const T want = T((per * srcObjs - 1) % 9 + 1) * (qt::mc::constArray(g) ? T((count - 1) % 3 + 2) : T(0.5));
                const T last = d.as<T>()[per * count - 1];
                if (!qt::mc::transposing(g) && g != G::vca) EXPECT_EQ(last, want);
            }
}

// 3-element 32f vectors in 16-byte slots: the fourth word of each
// destination slot keeps its contents (the operand builder's guard).
TEST(MulConst32, ThreeElementSlotsKeepTheirFourthWord) {
    for (int count : {1, 3, 4, 5, 9}) {
        Call<float> c(G::vac, Form::S, 3, 1, count, Gaps{.obj = 1, .scatter = false}, qt::dense(),
                      Gaps{.obj = 1, .scatter = false});
        ASSERT_EQ(c.s.objStride, 16);
        fillSources(c);
        checkCall(c, 2.0f);
    }
}

}  // namespace
