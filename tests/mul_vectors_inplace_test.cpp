// Matrix-vector products whose destination meets a source: every group,
// form and type gives what the same call gives apart, bit for bit. Apart is
// the same descriptions with the sources in a twin build of the operands (the
// same layout and values in memory of their own) and the destination where
// the in-place call has it, in a third twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mul_vectors_calls.h"
#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::mv::Call;
using qt::mv::G;

// Where the destination lies:
//   Vector       described exactly like the vector (array)
//   Matrix       over the matrix objects, from their first element on, at the
//                matrix's element stride (part of each object)
//   VectorNext,  the same from the second object on: destination object k
//   MatrixNext   over source object k + 1
//   Packed       strided: packed over the matrix array from its first element
//                (the destination's own object stride; several destination
//                objects over each matrix)
//   Shared       the single operand (mav, tav: the vector; mva, tva: the
//                matrix, its rows in consecutive objects) lies in the
//                destination from object 1 on
enum class Over { Vector, Matrix, VectorNext, MatrixNext, Packed, Shared };
const char* name(Over o) {
    static const char* n[] = {"over the vector",      "over the matrix", "over the next vector",
                              "over the next matrix", "packed over the matrices", "shared operand under dst object 1"};
    return n[static_cast<int>(o)];
}
constexpr int kUnder = 1;

struct Layout {
    const char* name;
    Form form;
    Gaps a, x, d;
};
const Layout kLayouts[] = {
    {"dense", Form::S, qt::dense(), qt::dense(), qt::dense()},
    {"gaps, misaligned", Form::S, Gaps{.row = 1, .obj = 3, .misalign = 1}, Gaps{.obj = 1, .misalign = 3},
     Gaps{.obj = 2, .misalign = 2}},
    {"element gaps", Form::S, Gaps{.elem = 1, .row = 1}, Gaps{.elem = 1}, Gaps{.elem = 2, .obj = 1}},
    {"objects", Form::L, Gaps{.shift = 1}, Gaps{.shift = 2}, Gaps{.shift = 3}},
    {"objects, element gaps", Form::L, Gaps{.elem = 1, .shift = 1}, Gaps{.elem = 1}, Gaps{.elem = 1}},
    {"element pointers", Form::P, Gaps{.shift = 2}, Gaps{.shift = 1, .seed = 5}, Gaps{.shift = 1, .seed = 9}},
};

struct Shape {
    int w, h;
};

// Whether a group, form and shape have the case. Object-pointer arrays are
// tested on their own objects only; a destination over vectors (or holding
// the shared matrix's rows) takes their length, so the shape is square.
bool applies(G g, Form f, Over o, Shape s) {
    using namespace qt::mv;
    if (single(g) && f == Form::L) return false;
    if (o != Over::Matrix && o != Over::MatrixNext && o != Over::Packed && s.w != s.h) return false;
    if (o == Over::Packed && f != Form::S) return false;
    if ((o == Over::VectorNext || o == Over::MatrixNext) && (single(g) || f == Form::L)) return false;
    switch (o) {
        case Over::Vector:
        case Over::VectorNext: return vecArray(g) || (single(g) && o == Over::Vector);
        case Over::Matrix: return matArray(g) || single(g);
        case Over::MatrixNext:
        case Over::Packed: return matArray(g);
        case Over::Shared: return !single(g) && matArray(g) != vecArray(g) && !(f == Form::L && !matArray(g));
    }
    return false;
}

int countOf(Over o, int h, int count) {
    return o == Over::Shared ? h + kUnder + 1 : (o == Over::VectorNext || o == Over::MatrixNext) ? count + 1 : count;
}

// One description of the call's operands: sources in `src`'s memory, the
// destination in `dst`'s; pointer arrays the description needs of its own.
template <class T>
struct Described {
    qt::mv::Args args;
    Form form;
    std::vector<T*> ptrs;
    T& at(int k, int i) const {
        const Desc& d = args.d;
        char* p = nullptr;
        if (form == Form::S) p = static_cast<char*>(d.ptr) + k * d.obj + i * d.elem;
        else if (form == Form::L) p = reinterpret_cast<char*>(static_cast<T**>(d.ptr)[k]) + d.shift + i * d.elem;
        else p = reinterpret_cast<char*>(static_cast<T**>(d.ptr)[i]) + d.shift + k * d.obj;
        return *reinterpret_cast<T*>(p);
    }
    std::vector<T> values(int count, int len) const {
        std::vector<T> v;
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < len; ++i) v.push_back(at(k, i));
        return v;
    }
};

// The shared operand's old values laid in c's destination from object kUnder on.
template <class T>
void layShared(Call<T>& c) {
    if (qt::mv::matArray(c.g))
        for (int i = 0; i < c.len(); ++i) c.d.at(kUnder, i) = c.X(0, i);
    else
        for (int r = 0; r < c.h; ++r)
            for (int q = 0; q < c.w; ++q) c.d.at(kUnder + r, q) = c.A(0, r, q);
}

template <class T>
Described<T> describe(Over o, Call<T>& src, Call<T>& dst, int count) {
    Described<T> r{src.args(), src.f, {}};
    r.args.count = count;
    if (o == Over::Shared) {
        r.args.d = qt::desc(dst.d);
        const bool vec = qt::mv::matArray(src.g);  // mav, tav share the vector
        Desc& s = vec ? r.args.s2 : r.args.s1;
        if (src.f == Form::P) {
            s.shift = 0;
            if (vec)
                for (int i = 0; i < src.len(); ++i) r.ptrs.push_back(&src.d.at(kUnder, i));
            else
                for (int q = 0; q < src.h; ++q)
                    for (int c = 0; c < src.w; ++c) r.ptrs.push_back(&src.d.at(kUnder + q, c));
            s.ptr = r.ptrs.data();
        } else {
            s.ptr = &src.d.at(kUnder, 0);
            s.row = src.d.form == Form::S ? src.d.objStride : 0;
            s.elem = src.d.elemStride;
        }
        return r;
    }
    const bool onVector = o == Over::Vector || o == Over::VectorNext;
    const bool next = o == Over::VectorNext || o == Over::MatrixNext;
    qt::Operand<T>& y = onVector ? dst.x : dst.a;
    Desc& d = r.args.d;
    switch (src.f) {
        case Form::S:
            d.ptr = y.base, d.obj = y.objStride, d.elem = y.elemStride;
            if (next) d.ptr = reinterpret_cast<char*>(y.base) + y.objStride;
            if (o == Over::Packed) d.obj = (qt::mv::transposed(src.g) ? src.w : src.h) * y.elemStride;
            break;
        case Form::L: d.ptr = y.ptrs.data(), d.shift = y.shift, d.elem = y.elemStride; break;
        case Form::P:
            d.ptr = y.ptrs.data(), d.shift = y.shift + (next ? y.objStride : 0), d.obj = y.objStride;
            break;
    }
    return r;
}

template <class T>
class MulVectorsInPlace : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MulVectorsInPlace, Types);

// The in-place call and its apart twin through one description each; the
// destination values read through the destination's description. count
// objects are called (a shared operand needs room in the destination: at
// least kUnder + 1 more than its rows); the Next cases build one more.
template <class T>
void expectApart(G g, const Layout& l, Over o, Shape s, int count, int threads) {
    if (qt::mv::single(g)) count = 1;
    if (o == Over::Shared) count = std::max(count, s.h + kUnder + 1);
    const bool next = o == Over::VectorNext || o == Over::MatrixNext;
    const int built = count + (next ? 1 : 0);
    const int len = qt::mv::transposed(g) ? s.w : s.h;
    auto make = [&] {
        auto c = std::make_unique<Call<T>>(g, l.form, s.w, s.h, built, l.a, l.x, l.d);
        qt::mv::fillSources(*c, s.w * 13 + s.h);
        if (o == Over::Shared) layShared(*c);
        return c;
    };
    qt::core::ScopedThreads scoped(threads);
    auto sources = make(), target = make(), in = make();
    const Described<T> apart = describe(o, *sources, *target, count);
    ASSERT_EQ(qt::mv::call<T>(g, l.form, apart.args), qelOk);
    const Described<T> inPlace = describe(o, *in, *in, count);
    qt::core::resetCounts();
    ASSERT_EQ(qt::mv::call<T>(g, l.form, inPlace.args), qelOk);
    // past the limit, only objects over their own sources go to the driver
    if (threads > 1) EXPECT_EQ(qt::core::threadQueries(), o == Over::Vector || o == Over::Matrix ? 1 : 0);
    const auto want = apart.values(count, len), got = inPlace.values(count, len);
    const long at = qt::firstBitMismatch(got, want);
    ASSERT_EQ(at, -1) << "object " << at / len << " element " << at % len << ": got " << got[at] << " want "
                      << want[at];
}

std::string trace(G g, const Layout& l, Over o, Shape s) {
    return std::string(qt::mv::name(g)) + " " + l.name + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + " " +
           name(o);
}

constexpr Over kOvers[] = {Over::Vector, Over::Matrix, Over::VectorNext, Over::MatrixNext, Over::Packed, Over::Shared};

// Fixed orders (3, 4), the shape kernels (7x7, 6x4) and the general path
// (9x9), three objects.
TYPED_TEST(MulVectorsInPlace, EveryGroupFormAndOverlapGivesTheProductApart) {
    for (G g : qt::mv::kAll)
        for (const Layout& l : kLayouts)
            for (Over o : kOvers)
                for (Shape s : {Shape{3, 3}, Shape{4, 4}, Shape{7, 7}, Shape{9, 9}, Shape{6, 4}, Shape{4, 6}}) {
                    if (!applies(g, l.form, o, s)) continue;
                    SCOPED_TRACE(trace(g, l, o, s));
                    expectApart<TypeParam>(g, l, o, s, 3, 1);
                }
}

// Calls past the single-thread limit of every group (4700 objects of 4x4):
// objects over their own source split over the threads; a shared operand or a source under another object's
// destination keeps the call on one thread. Each gives the product apart.
TYPED_TEST(MulVectorsInPlace, CallsPastTheLimitGiveTheProductApart) {
    for (G g : qt::mv::kAll) {
        if (qt::mv::single(g)) continue;
        for (const Layout& l : {kLayouts[0], kLayouts[3], kLayouts[5]})
            for (Over o : kOvers) {
                const Shape s{4, 4};
                if (!applies(g, l.form, o, s)) continue;
                SCOPED_TRACE(trace(g, l, o, s) + ", 4 threads");
                expectApart<TypeParam>(g, l, o, s, 4700, 4);
            }
    }
}

}  // namespace
