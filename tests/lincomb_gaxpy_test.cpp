// Gaxpy through the exports: every group, type and form against the addition
// order of its kernel (held below as data, independently of the library),
// with guarded gaps, operands that end at an inaccessible page, the order of
// checks, the work-measure limits, the parallel split, and what the general
// loop and the fixed orders give for a destination placed on y.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lincomb_support.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

using qt::Desc;
using qt::lincomb::Kind;
using qt::lincomb::Placed;
using qt::lincomb::forElementType;
// One bundle serves all the exports: each call in the member table picks from it the fields its
// form takes. src2Len is the stated length of x and has to equal width, src3Len is that of y and
// has to equal height. The checks below break those pairs on purpose. count is passed on by the
// array members alone.
struct Args {
    Desc a, x, y, d;
    int width = 0, height = 0, src2Len = 0, src3Len = 0, count = 0;
};

// mv takes one x and one y, mvav an array of x with one y shared by all objects, mva an array of
// both. name() uses the enumerator's value as an index into its string table, so the two orders
// must stay the same.
enum class Group { mv, mvav, mva };

// One export with the facts a test needs to build its operands: element size, form, and whether x,
// y and dst are single vectors (VEC) or arrays (ARR). The call goes through a plain function
// pointer, which works because the lambda in MEMBER captures nothing.
struct Member {
    Group group;
    int bytes;
    Form form;
    Kind kx, ky, kd;
    QelResult (*call)(const Args&);
    // The destination decides this, not y: mvav has a single y and still writes one result for
    // each x.
    bool isArray() const { return kd == Kind::ARR; }
    std::string name() const {
        static const char* g[] = {"mv", "mvav", "mva"};
        return std::string("Gaxpy_") + g[static_cast<int>(group)] + (bytes == 4 ? "_32f" : "_64f") +
               (form == Form::S ? "" : form == Form::L ? "_L" : "_P");
    }
};

// The comma belongs to the macro so that the mv members can leave the tail empty and pass no count
// at all. The name v is the parameter of the lambda in MEMBER.
#define WITH_COUNT , v.count
// Pastes the export's name from group, type and suffix, the suffix being empty for form S. The
// expansion ends in a comma, which is why the entries of the table below stand next to each other
// without separators.
#define MEMBER(g, tn, T, F, sfx, KX, KY, KD, tail)                                                         \
    Member{Group::g, sizeof(T), Form::F, Kind::KX, Kind::KY, Kind::KD, [](const Args& v) {                \
               return qelmGaxpy_##g##_##tn##sfx(QT_ARG(const T, MAT, F, v.a), v.width, v.height,                \
                                                QT_ARG(const T, KX, F, v.x), v.src2Len,                     \
                                                QT_ARG(const T, KY, F, v.y), v.src3Len,                     \
                                                QT_ARG(T, KD, F, v.d) tail);                                \
           }},
#define ARRAY_TYPE(g, tn, T, KY)                       \
    MEMBER(g, tn, T, S, , ARR, KY, ARR, WITH_COUNT)    \
    MEMBER(g, tn, T, L, _L, ARR, KY, ARR, WITH_COUNT)  \
    MEMBER(g, tn, T, P, _P, ARR, KY, ARR, WITH_COUNT)

// The order matters to the tests that index the table: entry 0 is Gaxpy_mv_32f and entry 4 is
// Gaxpy_mvav_32f. New entries placed before those would silently change what these tests run on.
const std::vector<Member>& members() {
    static const std::vector<Member> m = {
        MEMBER(mv, 32f, float, S, , VEC, VEC, VEC, ) MEMBER(mv, 32f, float, P, _P, VEC, VEC, VEC, )
        MEMBER(mv, 64f, double, S, , VEC, VEC, VEC, ) MEMBER(mv, 64f, double, P, _P, VEC, VEC, VEC, )
        ARRAY_TYPE(mvav, 32f, float, VEC) ARRAY_TYPE(mvav, 64f, double, VEC)
        ARRAY_TYPE(mva, 32f, float, ARR) ARRAY_TYPE(mva, 64f, double, ARR)};
    return m;
}

// Four mv entries (two types in forms S and P), and six each for mvav and mva (two types in three
// forms).
TEST(Gaxpy, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 16u); }

// ---- the addition orders ------------------------------------------------------------

// Postfix: pC is the product of column C, y the added element, + one sum.
// "general" is the loop of every other shape: +0, the products in ascending
// order, y last.
enum class Orders { Contiguous32, Contiguous64, General, GeneralY2 };

// The row matters because some kernels add one row in another order than the rest. As an example
// of the notation, "p0 p2 + p1 p3 + + y +" means ((p0 + p2) + (p1 + p3)) + y. A size outside 3 to
// 6 leaves the switch and ends at "general".
std::string orderOf(Orders o, int n, int row) {
    const bool last = row == n - 1;
    switch (o) {
        case Orders::Contiguous32:
            switch (n) {
                case 3: return "p0 p1 + p2 + y +";
                case 4: return "p0 p2 + p1 p3 + + y +";
                // Rows 0 to 3 pair p0 with p1, while row 4 pairs p0 with p2 and p1 with p3. A
                // change to this kernel can therefore pass on four rows and fail on the fifth.
                case 5: return row < 4 ? "p0 p1 + p4 + p2 p3 + + y +" : "p0 p2 + p4 + p1 p3 + + y +";
                case 6: return "p0 p2 + p4 + p1 p3 + p5 + + y +";
            }
            break;
        case Orders::Contiguous64:
            switch (n) {
                case 3: return "p0 p1 + p2 + y +";
                case 4: return "p0 p1 + p2 p3 + + y +";
                case 5: return "p0 p1 + p2 p3 + + p4 + y +";
                case 6: return "p0 p1 + p2 p3 + + p4 p5 + + y +";
            }
            break;
        case Orders::General:
            switch (n) {
                case 3: return "p0 p1 + p2 + y +";
                // The last row takes y in right after its first product, ((p3 + y) + p0) and so
                // on, where the other rows add it at the end. Order 3 has no such exception.
                case 4: return last ? "p3 y + p0 + p1 + p2 +" : "p3 p0 + p1 + p2 + y +";
                case 5: return last ? "p4 y + p0 + p1 + p2 + p3 +" : "p4 p0 + p1 + p2 + p3 + y +";
                case 6: return last ? "p5 y + p0 + p1 + p2 + p3 + p4 +" : "p5 p0 + p1 + p2 + p3 + p4 + y +";
            }
            break;
        // The orders of mvav off the contiguous path: y joins the first product in every row, so
        // from order 4 up all rows look like the last row of General.
        case Orders::GeneralY2:
            switch (n) {
                case 3: return "p0 y + p1 + p2 +";
                case 4: return "p3 y + p0 + p1 + p2 +";
                case 5: return "p4 y + p0 + p1 + p2 + p3 +";
                case 6: return "p5 y + p0 + p1 + p2 + p3 + p4 +";
            }
            break;
    }
    return "general";
}

// A small stack machine over the postfix string. With p = {1, 2} and y = 4, "p0 p1 + y +" pushes 1
// and 2, replaces them by 3, pushes 4 and leaves 7. The string must be well formed, since the
// stack is not checked for being empty.
template <class T>
T evalOrder(const std::string& order, const std::vector<T>& p, T y) {
    if (order == "general") {
        // The start value is part of the expected bits: +0 plus a product of -0 gives +0, so
        // starting from the first product instead would change the sign of an all-zero row.
        T s = T(0);
        for (T v : p) s = s + v;
        return s + y;
    }
    std::vector<T> st;
    std::istringstream in(order);
    for (std::string t; in >> t;) {
        if (t == "+") {
            // Copied before the pop, because pop_back ends the life of the element that back()
            // refers to.
            const T b = st.back();
            st.pop_back();
            st.back() = st.back() + b;
        } else if (t == "y") {
            st.push_back(y);
        } else {
            // Drops the leading p, so "p3" reads p[3].
            st.push_back(p[std::stoi(t.substr(1))]);
        }
    }
    return st.back();
}

// ---- operands --------------------------------------------------------------------------

struct Layout {
    const char* name;
    Gaps a, x, y, d;
};

template <class T>
struct Case {
    // A reference, so the member has to outlive the case. Entries of members() do, as that table
    // is static.
    const Member& m;
    // count has to be declared before x, y and d: their initializers read this member, already
    // reduced to 1 for exports without a count, and members are initialized in the order of
    // declaration.
    int width, height, count;
    // A single matrix in either the pointer form P or the strided form S. For an L member it is
    // strided, since there the pointer tables belong to the vectors.
    std::shared_ptr<Operand<T>> a;
    Placed<T> x, y, d;

    Case(const Member& mem, int w, int h, int cnt, const Layout& l)
        : m(mem), width(w), height(h), count(mem.isArray() ? cnt : 1),
          a(std::make_shared<Operand<T>>(mem.form == Form::P ? Form::P : Form::S, 1, h, w, l.a)),
          x(qt::lincomb::place<T>(mem.kx, mem.form, w, count, l.x)),
          y(qt::lincomb::place<T>(mem.ky, mem.form, h, count, l.y)),
          d(qt::lincomb::place<T>(mem.kd, mem.form, h, count, l.d)) {
        // magnitudes far apart make the order of the sums show in the bits
        a->fill([](int, int r, int c) { return static_cast<T>(std::ldexp(1.0 + 0.37 * ((r * 7 + c * 3) % 11), (r + 2 * c) % 9 - 4) * ((r + c) % 3 ? 1 : -1)); });
        // Neither 0.1 nor 0.77 is exact in binary, so products and sums have to round. The factor
        // 5 on k gives neighbouring objects different vectors, so a mix-up of objects shows in the
        // result.
        x.op->fill([](int k, int, int c) { return static_cast<T>(0.1 + 0.77 * ((k * 5 + c) % 13) - 3.3); });
        y.op->fill([](int k, int, int r) { return static_cast<T>(1.0 / 3.0 + 0.5 * ((k + r * 3) % 7) - 1.1); });
        // An element that the call skips still holds -9 when result() reads it.
        d.op->fill([](int, int, int) { return T(-9); });
    }
    Args args() const {
        const Operand<T>& o = *a;
        // Form P hands over the table of element pointers, form S the address of the first
        // element. The const_cast is there because this method is const while a descriptor holds a
        // plain void pointer.
        void* ap = o.form == Form::S ? static_cast<void*>(o.base) : static_cast<void*>(const_cast<Operand<T>&>(o).ptrs.data());
        return {{ap, 0, o.rowStride, o.elemStride, o.shift}, x.desc(), y.desc(), d.desc(), width, height, width, height,
                count};
    }
    // Predicts the kernel from the strides alone. The contiguous orders need all four operands at
    // an element stride of sizeof(T) and a form other than P. Gaps between rows or objects do not
    // matter, but one gapped operand, such as dst alone, moves the whole call to the general
    // orders.
    Orders kernelOrders(const Args& v) const {
        const int e = sizeof(T);
        const bool unit = m.form != Form::P && v.a.elem == e && v.x.elem == e && v.y.elem == e && v.d.elem == e;
        if (unit) return e == 4 ? Orders::Contiguous32 : Orders::Contiguous64;
        return m.group == Group::mvav ? Orders::GeneralY2 : Orders::General;
    }
    // Computes the answer from the operands without calling the library. The fixed orders count
    // for squares of 3 to 6 alone: width 5 with height 3 uses "general", whatever orders were
    // asked for.
    std::vector<T> expected(Orders o) const {
        std::vector<T> e;
        const bool fixed = width == height && width >= 3 && width <= 6;
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < height; ++r) {
                std::vector<T> p(width);
                // Each product is rounded to T before any sum sees it, so the expected bits are
                // those of a separate multiply and add, not of a fused one.
                for (int c = 0; c < width; ++c) p[c] = a->at(0, r, c) * x.at(k, c);
                e.push_back(evalOrder<T>(fixed ? orderOf(o, width, r) : "general", p, y.at(k, r)));
            }
        return e;
    }
    // Walks objects outside and rows inside, as expected() does, so the two vectors match index by
    // index: with height 3, object 2, row 1 is entry 7 in both.
    std::vector<T> result() const {
        std::vector<T> out;
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < height; ++r) out.push_back(d.at(k, r));
        return out;
    }
};

template <class T>
void runCase(Case<T>& c, const std::string& what) {
    const Args v = c.args();
    // Taken before the call, so that a call which damaged its sources could not bend the expected
    // values too.
    const std::vector<T> e = c.expected(c.kernelOrders(v));
    ASSERT_EQ(c.m.call(v), qelOk) << what;
    EXPECT_EQ(qt::firstBitMismatch(c.result(), e), -1) << what;
    EXPECT_TRUE(c.a->guardsIntact() && c.x.op->guardsIntact() && c.y.op->guardsIntact()) << what;
    EXPECT_EQ(c.d.op->firstDamage(), -1) << what;
}

// The position in this list is used elsewhere: 0 is dense, 1 keeps elements contiguous with gaps
// around rows, 2 has gaps everywhere. The last three gap a single operand's elements, which tests
// that each operand can turn the contiguous path off.
std::vector<Layout> layouts() {
    Gaps dense = qt::dense();
    Gaps rowGap = qt::dense();  // contiguous elements, gaps between rows and objects
    rowGap.row = 1;
    rowGap.obj = 2;
    rowGap.misalign = 1;
    Gaps gapped;
    gapped.elem = 1;
    gapped.row = 2;
    gapped.obj = 1;
    gapped.shift = 2;
    gapped.misalign = 1;
    return {{"dense", dense, dense, dense, dense},
            {"rowGap", rowGap, rowGap, dense, rowGap},
            {"gapped", gapped, gapped, gapped, gapped},
            {"dst gapped", dense, dense, dense, gapped},
            {"y gapped", rowGap, dense, gapped, dense},
            {"x gapped", dense, gapped, dense, rowGap}};
}

template <class T>
void everyShape(const Member& m) {
    // Pairs of width and height. The squares 3 to 6 reach the fixed orders; 3x4, 4x3 and 5x3 have
    // sides in that range and must still take the general loop.
    const int shapes[][2] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {1, 1}, {2, 2}, {7, 7}, {3, 4}, {4, 3}, {5, 3}, {9, 2}};
    for (const Layout& l : layouts())
        for (const auto& s : shapes)
            for (int count : {1, 6}) {
                Case<T> c(m, s[0], s[1], count, l);
                runCase(c, m.name() + " " + l.name + " " + std::to_string(s[0]) + "x" + std::to_string(s[1]) +
                               " count " + std::to_string(count));
            }
}

TEST(Gaxpy, EveryMemberAddsInItsKernelsOrder) {
    for (const Member& m : members()) {
        if (m.bytes == 4) everyShape<float>(m);
        else everyShape<double>(m);
    }
}

// The data above tells the orders apart: on the same operands the contiguous
// and the general orders give different bits for every fixed order.
TEST(Gaxpy, TheTestDataTellsTheOrdersApart) {
    const Member& m = members()[0];  // Gaxpy_mv_32f
    for (int n = 3; n <= 6; ++n) {
        Case<float> c(m, n, n, 1, layouts()[0]);
        // No kernel runs here, expected() is just evaluated for both orders. Forty objects give 40
        // * n rows, and one row with different bits is enough.
        Case<float> many(members()[4], n, n, 40, layouts()[0]);  // mvav_32f
        const auto a = many.expected(Orders::Contiguous32), b = many.expected(Orders::GeneralY2);
        // At order 3 the two strings are identical, "p0 p1 + p2 + y +", so a difference can't be
        // asked for.
        if (n > 3) {
            const auto g = many.expected(Orders::General);
            EXPECT_NE(qt::firstBitMismatch(a, g), -1) << n;
        }
        EXPECT_NE(qt::firstBitMismatch(a, b), -1) << n;
    }
}

// A row of -0 products with y = -0: the fixed orders start from the first
// term and keep -0, the general loop starts from +0.
TEST(Gaxpy, GeneralLoopStartsFromPlusZero) {
    for (int n : {2, 3, 4, 6, 7}) {
        // dst starts at +5, so a set sign bit afterwards can only come from the call.
        std::vector<float> a(n * n, -0.0f), x(n, 1.0f), y(n, -0.0f), d(n, 5.0f);
        ASSERT_EQ(qelmGaxpy_mv_32f(a.data(), 4 * n, 4, n, n, x.data(), 4, n, y.data(), 4, n, d.data(), 4), qelOk);
        const bool fixed = n >= 3 && n <= 6;
        for (int r = 0; r < n; ++r) EXPECT_EQ(std::signbit(d[r]), fixed) << n;
        std::vector<double> ad(n * n, -0.0), xd(n, 2.0), yd(n, -0.0), dd(n, 5.0);
        ASSERT_EQ(qelmGaxpy_mvav_64f(ad.data(), 8 * n, 8, n, n, xd.data(), 8 * n, 8, n, yd.data(), 8, n, dd.data(),
                                     8 * n, 8, 1),
                  qelOk);
        for (int r = 0; r < n; ++r) EXPECT_EQ(std::signbit(dd[r]), fixed) << n;
    }
}

// dst placed on y: the general loop stores its partial sums into dst before it
// reads y, giving 2*(A*x); the fixed orders read y first, giving A*x + y.
TEST(Gaxpy, DestinationOnYFollowsEachPath) {
    for (int n : {2, 4, 7}) {
        std::vector<float> a(n * n), x(n), y(n);
        for (int i = 0; i < n * n; ++i) a[i] = static_cast<float>(i % 5) - 1.5f;
        for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i) + 0.25f, y[i] = 100.0f + static_cast<float>(i);
        // The call overwrites y, so the fixed orders' expected value needs this copy of the
        // original.
        const std::vector<float> y0 = y;
        ASSERT_EQ(qelmGaxpy_mv_32f(a.data(), 4 * n, 4, n, n, x.data(), 4, n, y.data(), 4, n, y.data(), 4), qelOk);
        for (int r = 0; r < n; ++r) {
            std::vector<float> p(n);
            for (int c = 0; c < n; ++c) p[c] = a[r * n + c] * x[c];
            const float ax = evalOrder<float>("general", p, 0.0f);
            // Row 0 at n = 2 has products -0.375 and -0.625, so ax is -1. The general loop has
            // stored that over y[0] = 100 by the time it adds y, which gives -2 and not 99.
            const float want = n == 4 ? evalOrder<float>(orderOf(Orders::Contiguous32, 4, r), p, y0[r]) : ax + ax;
            EXPECT_TRUE(qt::sameBits(y[r], want)) << n << " row " << r;
        }
        // the same through the array form with dst on the src3 array
        const int count = 3;
        std::vector<double> ad(n * n), xs(n * count), ys(n * count);
        for (int i = 0; i < n * n; ++i) ad[i] = static_cast<double>(i % 7) - 2.5;
        for (int i = 0; i < n * count; ++i) xs[i] = 0.5 * i - 1, ys[i] = 10.0 + i;
        const std::vector<double> ys0 = ys;
        ASSERT_EQ(qelmGaxpy_mva_64f(ad.data(), 8 * n, 8, n, n, xs.data(), 8 * n, 8, n, ys.data(), 8 * n, 8, n, ys.data(),
                                    8 * n, 8, count),
                  qelOk);
        for (int k = 0; k < count; ++k)
            for (int r = 0; r < n; ++r) {
                std::vector<double> p(n);
                for (int c = 0; c < n; ++c) p[c] = ad[r * n + c] * xs[k * n + c];
                const double ax = evalOrder<double>("general", p, 0.0);
                const double want =
                    n == 4 ? evalOrder<double>(orderOf(Orders::Contiguous64, 4, r), p, ys0[k * n + r]) : ax + ax;
                EXPECT_TRUE(qt::sameBits(ys[k * n + r], want)) << n << " vector " << k << " row " << r;
            }
    }
}

// ---- operands that end where an inaccessible page begins -----------------------------

template <class T>
void pageTails() {
    for (const Member& m : members()) {
        if (m.bytes != static_cast<int>(sizeof(T)) || m.form == Form::P) continue;
        // Sizes below, inside and above the range of the fixed orders.
        for (int n : {1, 2, 3, 4, 5, 6, 7}) {
            const int count = m.isArray() ? 3 : 1, e = sizeof(T);
            // Each buffer is exactly as long as its elements, without padding. For float and n = 3
            // the matrix has 36 bytes and its last row starts at byte 24, so a 16-byte load there
            // would run 4 bytes into the inaccessible page.
            qt::PageTail pa(e * n * n), px(e * n * count), py(e * n * count), pd(e * n * count);
            T* a = pa.as<T>();
            T* x = px.as<T>();
            T* y = py.as<T>();
            T* d = pd.as<T>();
            for (int i = 0; i < n * n; ++i) a[i] = T(i % 5) - T(2);
            for (int i = 0; i < n * count; ++i) x[i] = T(i) * T(0.5), y[i] = T(7) - T(i);
            // single vectors at the very end of their page
            T* yv = m.ky == Kind::VEC ? y + n * (count - 1) : y;
            // A single x occurs with count 1, where the offset is 0. For the single y of mvav the
            // same formula gives 2 * n at count 3, the last vector of the buffer.
            T* xv = m.kx == Kind::VEC ? x + n * (count - 1) : x;
            std::vector<const T*> lx, ly;
            std::vector<T*> ld;
            for (int k = 0; k < count; ++k) lx.push_back(x + k * n), ly.push_back(y + k * n), ld.push_back(d + k * n);
            // Form L finds each object through the pointer table and needs no object stride; form
            // S steps from the base by n * e bytes.
            auto arr = [&](void* base, void* ptrs) {
                return m.form == Form::L ? Desc{ptrs, 0, 0, e, 0} : Desc{base, n * e, 0, e, 0};
            };
            Args v{{a, 0, n * e, e, 0},
                   m.kx == Kind::VEC ? Desc{xv, 0, 0, e, 0} : arr(x, lx.data()),
                   m.ky == Kind::VEC ? Desc{yv, 0, 0, e, 0} : arr(y, ly.data()),
                   m.kd == Kind::VEC ? Desc{d, 0, 0, e, 0} : arr(d, ld.data()),
                   n, n, n, n, count};
            ASSERT_EQ(m.call(v), qelOk) << m.name() << " " << n;
            // Elements are contiguous in all operands here, so the type alone picks the orders,
            // and the group plays no part.
            const Orders o = e == 4 ? Orders::Contiguous32 : Orders::Contiguous64;
            const bool fixed = n >= 3 && n <= 6;
            for (int k = 0; k < count; ++k)
                for (int r = 0; r < n; ++r) {
                    std::vector<T> p(n);
                    for (int c = 0; c < n; ++c) p[c] = a[r * n + c] * xv[(m.kx == Kind::ARR ? k * n : 0) + c];
                    const T want =
                        evalOrder<T>(fixed ? orderOf(o, n, r) : "general", p, yv[(m.ky == Kind::ARR ? k * n : 0) + r]);
                    EXPECT_TRUE(qt::sameBits(d[k * n + r], want)) << m.name() << " " << n;
                }
        }
    }
}

TEST(Gaxpy, NothingPastTheLastElementIsTouched) {
    pageTails<float>();
    pageTails<double>();
}

// ---- checks ------------------------------------------------------------------------------

using qt::lincomb::shift;
using qt::lincomb::stride;
using qt::lincomb::testsElem;
using qt::lincomb::testsObj;
using qt::lincomb::testsShift;
using BadCase = qt::lincomb::BadCase<Args, Member>;

// Many entries break two things at once, and the expected status names the one tested first.
// Together they pin the sequence null pointer, count, size, length mismatch, stride, shift. The
// expectation is a function of the member because a form that has no such argument must not report
// it.
const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> cases = {
        {"null A, count 0, width 0", [](Args& v) { v.a.ptr = nullptr; v.count = 0; v.width = 0; },
         [](const Member&) { return qelErrNullPointer; }},
        {"null x, src2Len 4", [](Args& v) { v.x.ptr = nullptr; v.src2Len = 4; }, [](const Member&) { return qelErrNullPointer; }},
        {"null y", [](Args& v) { v.y.ptr = nullptr; }, [](const Member&) { return qelErrNullPointer; }},
        {"null dst, dst elem stride 0", [](Args& v) { v.d.ptr = nullptr; v.d.elem = 0; },
         [](const Member&) { return qelErrNullPointer; }},
        {"count 0, width 0", [](Args& v) { v.count = 0; v.width = 0; },
         [](const Member& m) { return m.isArray() ? qelErrBadCount : qelErrBadSize; }},
        {"height 0", [](Args& v) { v.height = 0; }, [](const Member&) { return qelErrBadSize; }},
        {"src2Len 0 with width 3", [](Args& v) { v.src2Len = 0; }, [](const Member&) { return qelErrBadSize; }},
        {"src3Len -1, src2Len 4", [](Args& v) { v.src3Len = -1; v.src2Len = 4; }, [](const Member&) { return qelErrBadSize; }},
        {"src2Len 4, A row stride 0", [](Args& v) { v.src2Len = 4; v.a.row = 0; },
         [](const Member&) { return qelErrSizeMismatch; }},
        {"src3Len 4, dst shift -8", [](Args& v) { v.src3Len = 4; v.d.shift = -8; },
         [](const Member&) { return qelErrSizeMismatch; }},
        {"width 4 matching src2Len 4", [](Args& v) { v.width = 4; v.src2Len = 4; }, [](const Member&) { return qelOk; }},
        {"A row stride 0", [](Args& v) { v.a.row = 0; }, [](const Member& m) { return stride(testsElem(m)); }},
        {"A elem stride not a multiple", [](Args& v) { v.a.elem += 2; }, [](const Member& m) { return stride(testsElem(m)); }},
        {"x elem stride not a multiple, A shift -4", [](Args& v) { v.x.elem += 2; v.a.shift = -4; },
         [](const Member& m) { return testsElem(m) ? qelErrBadStride : qelErrBadShift; }},
        {"y elem stride 0", [](Args& v) { v.y.elem = 0; }, [](const Member& m) { return stride(testsElem(m)); }},
        {"dst elem stride negative", [](Args& v) { v.d.elem = -v.d.elem; }, [](const Member& m) { return stride(testsElem(m)); }},
        {"x obj stride 0", [](Args& v) { v.x.obj = 0; }, [](const Member& m) { return stride(testsObj(m, m.kx)); }},
        {"y obj stride not a multiple", [](Args& v) { v.y.obj += 2; }, [](const Member& m) { return stride(testsObj(m, m.ky)); }},
        {"dst obj stride 0 with count 1", [](Args& v) { v.d.obj = 0; v.count = 1; },
         [](const Member& m) { return stride(testsObj(m, m.kd)); }},
        {"A shift -4", [](Args& v) { v.a.shift = -4; }, [](const Member& m) { return shift(m.form == Form::P); }},
        {"x shift 2", [](Args& v) { v.x.shift = 2; }, [](const Member& m) { return shift(testsShift(m, m.kx)); }},
        {"y shift -8", [](Args& v) { v.y.shift = -8; }, [](const Member& m) { return shift(testsShift(m, m.ky)); }},
        {"dst shift -8", [](Args& v) { v.d.shift = -8; }, [](const Member& m) { return shift(testsShift(m, m.kd)); }},
        {"dst shift -8, x elem stride 2", [](Args& v) { v.d.shift = -8; v.x.elem = 2; },
         [](const Member& m) { return testsElem(m) ? qelErrBadStride : qelErrBadShift; }},
        {"valid shifts 8", [](Args& v) { v.a.shift = v.x.shift = v.y.shift = v.d.shift = 8; },
         [](const Member&) { return qelOk; }},
    };
    return cases;
}

// A valid 3x3 call on two objects of eight slots each; a mutation breaks some
// of it. A rejected call writes nothing.
template <class T>
void checkMember(const Member& m) {
    for (const BadCase& c : badCases()) {
        // Fresh zeroed arrays for each bad case, so nothing written by a case that is accepted
        // carries over to the next.
        alignas(16) T a[96] = {}, x[96] = {}, y[96] = {}, d[96] = {};
        std::vector<const T*> pa, px, py;
        std::vector<T*> pd;
        // Element pointers for form P, two elements apart. The last one is at index 70, which
        // leaves room for the valid shift of 8 bytes within the 96 elements.
        for (int i = 0; i < 36; ++i) pa.push_back(a + 2 * i);
        for (int i = 0; i < 8; ++i) px.push_back(x + 8 * i), py.push_back(y + 8 * i), pd.push_back(d + 8 * i);
        const int e = sizeof(T);
        using qt::lincomb::slotDesc;
        // The strided matrix has rows of eight elements, so the accepted mutations, width 4 and
        // shifts of 8 bytes, still stay inside the arrays.
        const Args v{m.form == Form::P ? Desc{pa.data(), 0, 0, 0, 0} : Desc{a, 0, 8 * e, e, 0},
                     slotDesc(m.form, m.kx, x, px.data(), e), slotDesc(m.form, m.ky, y, py.data(), e),
                     slotDesc(m.form, m.kd, d, pd.data(), e), 3, 3, 3, 3, 2};
        qt::lincomb::expectStatus(c, m, v, d, 96);
    }
}

TEST(Gaxpy, ChecksComeInTheirOrder) {
    for (const Member& m : members()) forElementType(m.bytes, [&](auto t) { checkMember<decltype(t)>(m); });
}

// ---- work-measure limits ----------------------------------------------------------------

struct LimitCase {
    Group group;
    int bytes;
    Form form;
    bool unit;
    int width, height, count;
    bool asks;
};

TEST(Gaxpy, WorkMeasurePicksTheDriverAboveTheLimit) {
    const LimitCase cases[] = {
        // mvav: width*count + height*(count+1) <= 5000
        {Group::mvav, 4, Form::S, true, 8, 8, 312, false},
        {Group::mvav, 4, Form::S, true, 8, 8, 313, true},
        {Group::mvav, 8, Form::L, false, 4, 2, 833, false},
        {Group::mvav, 8, Form::L, false, 4, 2, 834, true},
        {Group::mvav, 4, Form::P, false, 4, 2, 834, true},
        // mva: count*(width + 2*height) <= 5000
        {Group::mva, 8, Form::S, false, 4, 3, 500, false},
        {Group::mva, 8, Form::S, false, 4, 3, 501, true},
        {Group::mva, 4, Form::L, true, 3, 3, 555, false},
        {Group::mva, 4, Form::L, true, 3, 3, 556, true},
        {Group::mva, 8, Form::P, false, 3, 3, 556, true},
    };
    // The cases sit on both sides of the limit. mvav at 8x8 measures 8 * 312 + 8 * 313 = 5000 for
    // count 312 and stays serial, 5016 for count 313 and asks. mva at 3x3 goes from 4995 at 555 to
    // 5004 at 556.
    for (const LimitCase& lc : cases)
        for (const Member& m : members()) {
            if (m.group != lc.group || m.bytes != lc.bytes || m.form != lc.form) continue;
            Layout l = layouts()[lc.unit ? 1 : 2];
            auto run = [&](auto tag) {
                using T = decltype(tag);
                Case<T> c(m, lc.width, lc.height, lc.count, l);
                ScopedThreads st(2);
                // Reset after the operands are built and right before the run, so that the counter
                // reflects this call.
                qt::core::resetCounts();
                runCase(c, m.name());
                EXPECT_EQ(qt::core::threadQueries() > 0, lc.asks) << m.name() << " count " << lc.count;
            };
            forElementType(m.bytes, run);
        }
}

TEST(Gaxpy, SingleObjectsNeverAskForThreads) {
    for (const Member& m : members()) {
        if (m.isArray()) continue;
        qt::core::resetCounts();
        auto run = [&](auto tag) {
            using T = decltype(tag);
            // 60000 products in one call, and still no query: the size of a single object does not
            // lead to a split.
            Case<T> c(m, 300, 200, 1, layouts()[0]);
            runCase(c, m.name());
        };
        forElementType(m.bytes, run);
        EXPECT_EQ(qt::core::threadQueries(), 0) << m.name();
    }
}

// ---- the parallel split ---------------------------------------------------------------

TEST(Gaxpy, ParallelSplitGivesTheSameValues) {
    for (const Member& m : members()) {
        if (!m.isArray()) continue;
        // The counts 1001 and 1003 divide evenly by neither 3 nor 4, so the slices can't all be
        // equal. Both lie above the work limit: mvav at 4x4 measures 4 * 1001 + 4 * 1002 = 8012.
        for (int threads : {1, 3, 4}) {
            ScopedThreads st(threads);
            auto run = [&](auto tag) {
                using T = decltype(tag);
                // Layout 0 runs the split over the contiguous kernels, layout 2 over the general
                // ones.
                for (int li : {0, 2}) {
                    Case<T> c4(m, 4, 4, 1001, layouts()[li]);
                    runCase(c4, m.name() + " 4x4 threads " + std::to_string(threads));
                    Case<T> c53(m, 5, 3, 1003, layouts()[li]);
                    runCase(c53, m.name() + " 5x3 threads " + std::to_string(threads));
                }
                // Two objects pass the limit through their width: mvav measures 3000 * 2 + 3 * 3 =
                // 6009.
                Case<T> few(m, 3000, 3, 2, layouts()[0]);  // fewer vectors than threads
                runCase(few, m.name() + " two long vectors");
            };
            forElementType(m.bytes, run);
        }
    }
}

}  // namespace
