// Matrix-vector products at every width and height from 1 to 8: each call
// through its export (which takes the shape kernels) against the general loop
// template called directly on the same operands, bit for bit, at both
// register widths. The values carry NaNs with payloads of their own in both
// operands and signed zeros, so a product or sum with its operands the other
// way round, or a sum that does not start from +0, shows.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "lane_widths.h"
#include "mul/mul_mv.h"
#include "mul_vectors_calls.h"
#include "operand.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::mv::Call;
using qt::mv::G;
using qt::mv::Kernel;
using qt::mv::Layout;
namespace mv = qel::mulv;

// One layout per kernel a form reaches.
const Layout kLayouts[] = {
    {"packed", Form::S, qt::dense(), qt::dense(), qt::dense(), Kernel::C},
    // packed, but floats need not sit on 8-byte boundaries
    {"packed, odd offsets", Form::S, Gaps{.misalign = 1}, Gaps{.misalign = 1}, Gaps{.misalign = 3}, Kernel::C},
    {"row and object gaps, odd offsets", Form::S, Gaps{.row = 1, .obj = 3, .misalign = 1},
     Gaps{.obj = 1, .misalign = 3}, Gaps{.obj = 2, .misalign = 2}, Kernel::C},
    {"odd element strides", Form::S, Gaps{.elem = 2, .row = 1}, Gaps{.elem = 1}, Gaps{.elem = 2, .obj = 1},
     Kernel::S2},
    {"object pointers", Form::L, Gaps{.row = 1, .shift = 1}, Gaps{.shift = 2}, Gaps{.shift = 3}, Kernel::L},
    {"object pointers, element gaps", Form::L, Gaps{.elem = 1, .shift = 1}, Gaps{}, Gaps{.elem = 1}, Kernel::LS2},
    {"element pointers", Form::P, Gaps{.shift = 2}, Gaps{.shift = 1, .seed = 5}, Gaps{.shift = 1, .seed = 9},
     Kernel::P},
};

// Ordinary values, with about one element in five a NaN whose payload names
// it, and signed zeros.
template <class T>
T valueAt(std::uint64_t& s, unsigned id) {
    const auto r = qt::step(s) % 10;
    if (r < 2) {
        using B = decltype(qt::bits(T{}));
        const B quiet = sizeof(T) == 4 ? B(0x7FC00000u) : B(0x7FF8000000000000ull);
        return qt::fromBits<T>(quiet | B(id & 0xFFFFF) | (r == 1 ? B(1) << (8 * sizeof(T) - 1) : B(0)));
    }
    if (r == 2) return T(-0.0);
    return T(qt::uniform(s) * 64.0);
}

// The general loop each kernel stands for.
template <class T>
void reference(Call<T>& c, Kernel k, qt::Operand<T>& d) {
    const bool tr = qt::mv::transposed(c.g);
    const int w = c.w, h = c.h, n = c.count;
    auto run = [&]<mv::Loop Lp>(auto m, auto x, auto dd) {
        if (tr) mv::generalPath<T, Lp, true>(m, x, dd, w, h, n);
        else mv::generalPath<T, Lp, false>(m, x, dd, h, w, n);
    };
    using CT = const T;
    auto& a = c.a;
    auto& x = c.x;
    const bool ma = qt::mv::matArray(c.g), va = qt::mv::vecArray(c.g);
    auto& go = run;
    auto withDst = [&](auto m, auto xv) {
        if (k == Kernel::P) {
            go.template operator()<mv::Loop::AccumulateRows>(m, xv, qel::VecArrP<T>{d.pp(), d.shift, d.objStride});
        } else if (d.form == Form::L) {
            const qel::VecArrL<T> dv{d.pp(), d.shift, d.elemStride};
            if (k == Kernel::L) go.template operator()<mv::Loop::FromZero>(m, xv, dv);
            else go.template operator()<mv::Loop::EveryPartialSum>(m, xv, dv);
        } else {
            const qel::VecArrS<T> dv{d.base, d.objStride, d.elemStride};
            if (k == Kernel::S2) go.template operator()<mv::Loop::EveryPartialSum>(m, xv, dv);
            else if constexpr (std::is_same_v<decltype(xv), qel::VecArrS<const float>>) {
                if (c.g == G::mva) go.template operator()<mv::Loop::AlignedBlocks32>(m, xv, dv);
                else go.template operator()<mv::Loop::FromZero>(m, xv, dv);
            } else {
                go.template operator()<mv::Loop::FromZero>(m, xv, dv);
            }
        }
    };
    auto withVec = [&](auto m) {
        if (k == Kernel::P) {
            if (va) withDst(m, qel::VecArrP<CT>{x.cpp(), x.shift, x.objStride});
            else withDst(m, qel::Repeated<qel::VecP<CT>>{{x.cpp(), x.shift}});
        } else if (va && x.form == Form::L) {
            withDst(m, qel::VecArrL<CT>{x.cpp(), x.shift, x.elemStride});
        } else if (va) {
            withDst(m, qel::VecArrS<CT>{x.base, x.objStride, x.elemStride});
        } else {
            withDst(m, qel::Repeated<qel::VecS<CT>>{{x.base, x.elemStride}});
        }
    };
    if (k == Kernel::P) {
        if (ma) withVec(qel::MatArrP<CT>{a.cpp(), a.shift, a.objStride, a.width});
        else withVec(qel::Repeated<qel::MatP<CT>>{{a.cpp(), a.shift, a.width}});
    } else if (ma && a.form == Form::L) {
        withVec(qel::MatArrL<CT>{a.cpp(), a.shift, a.rowStride, a.elemStride});
    } else if (ma) {
        withVec(qel::MatArrS<CT>{a.base, a.objStride, a.rowStride, a.elemStride});
    } else {
        withVec(qel::Repeated<qel::MatS<CT>>{{a.base, a.rowStride, a.elemStride}});
    }
}

// Whether a call of this shape takes a fixed sum tree instead of the loop.
bool fixedTree(G g, bool f32, Kernel k, int w, int h) {
    return w == h && w >= 3 && w <= 6 && qt::mv::treeOf(g, f32, k) != qt::mv::Tree::None;
}

template <class T>
void checkGroup(G g) {
    const bool single = qt::mv::single(g);
    for (const qt::Width& width : qt::kWidths) {
        const int lanes = qt::lanesOf<T>(width);
        std::vector<int> counts = {1};
        if (!single) counts = {1, lanes - 1, lanes + 1, 2 * lanes, 3 * lanes + lanes / 2 + 1};
        qt::atWidth(width, [&] {
            for (const Layout& lay : kLayouts) {
                if (single && lay.form == Form::L) continue;
                for (int w = 1; w <= 8; ++w)
                    for (int h = 1; h <= 8; ++h) {
                        if (fixedTree(g, sizeof(T) == 4, lay.kernel, w, h)) continue;
                        for (int count : counts) {
                            if (count < 1) continue;
                            SCOPED_TRACE(std::string(width.name) + " " + lay.name + " " + std::to_string(h) + "x" +
                                         std::to_string(w) + " count " + std::to_string(count));
                            Call<T> c(g, lay.form, w, h, count, lay.a, lay.x, lay.d);
                            std::uint64_t s = 0x9E3779B97F4A7C15ull ^ unsigned(w * 131 + h * 17 + count);
                            unsigned id = 1;
                            c.a.fill([&](int, int, int) { return valueAt<T>(s, id++); });
                            c.x.fill([&](int, int, int) { return valueAt<T>(s, 0x80000 | id++); });
                            c.d.fill([](int, int, int) { return T(7); });
                            qt::Operand<T> want(lay.form, count, 1, qt::mv::transposed(g) ? w : h, lay.d);
                            want.fill([](int, int, int) { return T(7); });
                            ASSERT_EQ(c.run(), qelOk);
                            // (the 32f strided mva blocks of 8 products, whose
                            // sums mul_vectors_test checks)
                            if (sizeof(T) == 4 && g == G::mva && lay.kernel == Kernel::C && w == 8) continue;
                            reference(c, lay.kernel, want);
                            ASSERT_EQ(qt::firstBitMismatch(c.d.values(), want.values()), -1);
                            ASSERT_TRUE(c.d.guardsIntact());
                        }
                    }
            }
        });
    }
}

// Packed operands whose last element is the last byte before a page that
// faults: no shape kernel reads or writes past an operand's end.
template <class T>
void checkPageEnds(G g) {
    const bool tr = qt::mv::transposed(g), ma = qt::mv::matArray(g), va = qt::mv::vecArray(g);
    for (const qt::Width& width : qt::kWidths)
        qt::atWidth(width, [&] {
            for (int w = 1; w <= 8; ++w)
                for (int h = 1; h <= 8; ++h)
                    for (int count : {1, qt::lanesOf<T>(width) + 3}) {
                        SCOPED_TRACE(std::string(width.name) + " " + std::to_string(h) + "x" + std::to_string(w) +
                                     " count " + std::to_string(count));
                        const int e = sizeof(T), n = qt::mv::single(g) ? 1 : count;
                        const int len = tr ? h : w, outs = tr ? w : h;
                        const int na = (ma ? n : 1) * w * h, nx = (va ? n : 1) * len, nd = n * outs;
                        qt::PageTail pa(std::size_t(na) * e), px(std::size_t(nx) * e), pd(std::size_t(nd) * e);
                        std::uint64_t s = 77;
                        for (int i = 0; i < na; ++i) pa.as<T>()[i] = T(qt::uniform(s));
                        for (int i = 0; i < nx; ++i) px.as<T>()[i] = T(qt::uniform(s));
                        qt::mv::Args args;
                        args.s1 = {pa.data(), w * h * e, w * e, e, 0};
                        args.s2 = {px.data(), len * e, 0, e, 0};
                        args.d = {pd.data(), outs * e, 0, e, 0};
                        args.w = w, args.h = h, args.len = len, args.count = n;
                        ASSERT_EQ(qt::mv::call<T>(g, Form::S, args), qelOk);
                        for (int k = 0; k < n; ++k)
                            for (int i = 0; i < outs; ++i) {
                                T sum = T(0);
                                for (int j = 0; j < len; ++j) {
                                    const T* m = pa.as<T>() + (ma ? k * w * h : 0);
                                    const T a = tr ? m[j * w + i] : m[i * w + j];
                                    sum = sum + a * px.as<T>()[(va ? k * len : 0) + j];
                                }
                                // (fixed trees and the 32f mva blocks sum otherwise)
                                ASSERT_TRUE(qt::sameBits(pd.as<T>()[k * outs + i], sum) ||
                                            fixedTree(g, e == 4, Kernel::C, w, h) || (e == 4 && g == G::mva && w == 8))
                                    << "object " << k << " output " << i;
                            }
                    }
        });
}

// An ordinary value (signed zeros among them), or a NaN whose payload and
// sign name it, or an infinity.
template <class T>
T ordinaryAt(std::uint64_t& s) {
    const auto r = qt::step(s) % 8;
    if (r < 2) return r ? T(-0.0) : T(0.0);
    return T(qt::uniform(s) * 64.0);
}
template <class T>
T specialAt(std::uint64_t& s, unsigned id) {
    const auto r = qt::step(s) % 4;
    if (r < 2) return r ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    using B = decltype(qt::bits(T{}));
    const B quiet = sizeof(T) == 4 ? B(0x7FC00000u) : B(0x7FF8000000000000ull);
    return qt::fromBits<T>(quiet | B(id & 0xFFFFF) | (r == 3 ? B(1) << (8 * sizeof(T) - 1) : B(0)));
}

// The fixed orders with at most one NaN or infinity in each output's sum,
// in the matrices' rows or in the vectors: every kernel forms its tree's
// bits, payloads and signed zeros included. (Where two NaNs meet in one
// sum, which of them comes through is left open.)
template <class T>
void checkTrees(G g) {
    const bool tr = qt::mv::transposed(g), single = qt::mv::single(g);
    for (const qt::Width& width : qt::kWidths) {
        const int lanes = qt::lanesOf<T>(width);
        std::vector<int> counts = {1};
        if (!single) counts = {1, lanes - 1, lanes + 1, 2 * lanes, 3 * lanes + lanes / 2 + 1};
        qt::atWidth(width, [&] {
            for (const Layout& lay : kLayouts) {
                if (single && lay.form == Form::L) continue;
                for (int n = 3; n <= 6; ++n)
                    for (int count : counts)
                        for (bool inVector : {false, true}) {
                            if (count < 1 || !fixedTree(g, sizeof(T) == 4, lay.kernel, n, n)) continue;
                            SCOPED_TRACE(std::string(width.name) + " " + lay.name + " order " + std::to_string(n) +
                                         " count " + std::to_string(count) + (inVector ? " vector" : " rows"));
                            Call<T> c(g, lay.form, n, n, count, lay.a, lay.x, lay.d);
                            std::uint64_t s = 0x2545F4914F6CDD1Dull ^ unsigned(n * 131 + count * 7 + inVector);
                            // object k's special in logical row i (vector: i = 0) at inner index
                            // pick, none where pick = n
                            const std::uint64_t seed = s;
                            auto pick = [&](int k, int i) {
                                std::uint64_t h = seed ^ (unsigned(k) * 0x9E3779B9u + unsigned(i) * 0x85EBCA6Bu);
                                return int(qt::step(h) % unsigned(n + 1));
                            };
                            unsigned id = 1;
                            c.a.fill([&](int k, int r, int col) {
                                const int i = tr ? col : r, j = tr ? r : col;
                                return !inVector && j == pick(k, i) ? specialAt<T>(s, id++) : ordinaryAt<T>(s);
                            });
                            c.x.fill([&](int k, int, int j) {
                                return inVector && j == pick(k, 0) ? specialAt<T>(s, 0x80000 | id++) : ordinaryAt<T>(s);
                            });
                            c.d.fill([](int, int, int) { return T(7); });
                            ASSERT_EQ(c.run(), qelOk);
                            ASSERT_EQ(qt::firstBitMismatch(c.d.values(), qt::mv::expected(c, lay.kernel)), -1);
                        }
            }
        });
    }
}

class MulMvShapes : public ::testing::TestWithParam<G> {};

TEST_P(MulMvShapes, EveryShapeFormsTheLoopsSumsBitForBit) {
    checkGroup<float>(GetParam());
    checkGroup<double>(GetParam());
}

TEST_P(MulMvShapes, FixedOrdersFormTheirTreesBitForBitWhereNoTwoNaNsMeet) {
    checkTrees<float>(GetParam());
    checkTrees<double>(GetParam());
}

TEST_P(MulMvShapes, NothingIsReadOrWrittenPastAnOperandsEnd) {
    checkPageEnds<float>(GetParam());
    checkPageEnds<double>(GetParam());
}

// The tables hold only the kernels the plan takes: every descriptor of a
// matrix-vector product finds a kernel, on either kind of processor, at
// either width, for every form and pairing of its operands.
template <class T>
void checkEveryPlanHasAKernel() {
    namespace mul = qel::mul;
    using mul::Repeats;
    for (const bool avx512 : {false, true})
        for (const mul::Width w : {mul::Width::Sse, mul::Width::Avx2})
            for (const qel::Form form : {qel::Form::S, qel::Form::L, qel::Form::P})
                for (const Repeats r : {Repeats::None, Repeats::Src1, Repeats::Src2, Repeats::All})
                    for (const bool t1 : {false, true})
                        for (const bool unit : {false, true})
                            for (const bool fixed : {false, true})
                                for (const bool blocks : {false, true})
                                    for (int m = 1; m <= 9; ++m)
                                        for (int k = 1; k <= 9; ++k) {
                                            // the vector groups' fixed orders: 3 to kFixedMax
                                            if (fixed && (m != k || m < 3 || m > mul::kFixedMax)) continue;
                                            mul::Product p{int(sizeof(T)), t1, false, m, 1, k, true, form, unit, r,
                                                           fixed, blocks, w};
                                            p.avx512 = avx512;
                                            const auto plan = mul::shapes::plan<T>(p);
                                            EXPECT_NE(plan.kernel, nullptr)
                                                << sizeof(T) * 8 << "f " << plan.name << " " << m << "x" << k
                                                << (w == mul::Width::Avx2 ? " avx2" : " sse") << " form "
                                                << int(form) << " repeats " << int(r) << " t1 " << t1 << " unit "
                                                << unit << " fixed " << fixed << " blocks " << blocks << " avx512 "
                                                << avx512;
                                        }
}

TEST(MulMvPlan, EveryDescriptorFindsAKernel) {
    checkEveryPlanHasAKernel<float>();
    checkEveryPlanHasAKernel<double>();
}

INSTANTIATE_TEST_SUITE_P(Groups, MulMvShapes, ::testing::ValuesIn(qt::mv::kAll),
                         [](const auto& info) { return std::string(qt::mv::name(info.param)); });

}  // namespace
