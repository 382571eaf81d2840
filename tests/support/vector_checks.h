// Checks of the element-wise vector operations over a table of members
// (tests/support/vector_cases.h), the sums and the differences alike: exact
// results in guarded layouts and at page ends, in-place use, which
// description fields a call has and the order its checks come in, the
// work-measure limits and the parallel split.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scripted_core.h"
#include "vector_cases.h"

namespace qt::vec {

using qt::core::ScopedThreads;

struct Slot {
    std::string what;
    qt::Desc Args::*operand;
    Kind kind;
};
inline std::vector<Slot> slotsOf(const Member& m) {
    return {{"src1", &Args::a, m.ka}, {"src2", &Args::b, m.kb}, {"dst", &Args::d, m.kd}};
}

// Breaks one check of a valid call; `which` picks among the fields of the
// kind (the last one where there are fewer).
inline void breakCheck(const Member& m, Check c, Args& a, int which = 0) {
    const int e = m.bytes;
    std::vector<std::pair<qt::Desc*, int qt::Desc::*>> fields;
    switch (c) {
        case Null: a.d.ptr = nullptr; return;
        case Count: a.count = 0; return;
        case Size: a.len = 0; return;
        case Stride:
        case Shift:
            for (const Slot& s : slotsOf(m))
                for (const Field& f : fieldsOf(s.kind, m.form))
                    if (f.shift == (c == Shift)) fields.push_back({&(a.*s.operand), f.field});
    }
    ASSERT_FALSE(fields.empty()) << "no field to break";
    const auto& [d, f] = fields[std::min<std::size_t>(which, fields.size() - 1)];
    d->*f = c == Shift ? -e : 0;
}

// A rejected call writes nothing.
template <class T>
void expectRejected(const Case<T>& s, const Args& args, QelResult want) {
    const auto before = s.d.op->values();
    EXPECT_EQ(s.m.call(args), want);
    EXPECT_EQ(qt::firstBitMismatch(s.d.op->values(), before), -1);
    EXPECT_TRUE(s.guardsIntact());
}

// Every pointer, stride and shift of every member is tested, with the values
// that are invalid for the element size, for one vector as for several (the
// object strides too); len and count likewise.
inline void expectEveryDescriptionFieldChecked(const std::vector<Member>& members) {
    for (const Member& m : members) {
        for (int count : {1, 3}) {
            if (!m.isArray() && count > 1) continue;
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const int e = sizeof(T);
                SCOPED_TRACE("count " + std::to_string(count));
                const Case<T> s(m, 5, count, qt::dense(), qt::dense(), qt::dense());
                for (const Slot& slot : slotsOf(m)) {
                    if (slot.kind == Kind::VAL) continue;
                    Args args = s.args();
                    (args.*slot.operand).ptr = nullptr;
                    SCOPED_TRACE(m.name() + " null " + slot.what);
                    expectRejected(s, args, qelErrNullPointer);
                    for (const Field& f : fieldsOf(slot.kind, m.form)) {
                        for (int v : badValues(f, e)) {
                            SCOPED_TRACE(m.name() + " " + slot.what + " " + f.what + " " + std::to_string(v));
                            Args bent = s.args();
                            (bent.*slot.operand).*f.field = v;
                            expectRejected(s, bent, f.shift ? qelErrBadShift : qelErrBadStride);
                        }
                    }
                }
                for (int v : {0, -1, -100}) {
                    SCOPED_TRACE(m.name() + " len/count " + std::to_string(v));
                    Args args = s.args();
                    args.len = v;
                    expectRejected(s, args, qelErrBadSize);
                    if (m.isArray()) {
                        args = s.args();
                        args.count = v;
                        expectRejected(s, args, qelErrBadCount);
                    }
                }
            });
        }
    }
}

// ---- layouts --------------------------------------------------------------

// Sources and destination carry different guard bytes, so a gap copied into
// a gap shows.
inline const std::vector<Layout>& elementLayouts() {
    static const std::vector<Layout> all = {
        {"dense", qt::dense(), qt::dense(), qt::dense()},
        {"adjacent elements, misaligned", gaps(0, 3, 1, 1), gaps(0, 1, 2, 2), gaps(0, 2, 1, 3, 0x5C)},
        {"gaps everywhere", gaps(1, 2, 1, 1), gaps(2, 1, 0, 3), gaps(1, 3, 2, 2, 0x5C)},
        {"first source strided", gaps(1, 0, 0, 0), qt::dense(), qt::dense()},
        {"second source strided", qt::dense(), gaps(2, 0, 1, 0), qt::dense()},
        {"destination strided", qt::dense(), qt::dense(), gaps(1, 1, 0, 1, 0x5C)},
    };
    return all;
}

// Every array operand in 16-byte slots (or a multiple) with guarded room
// after each vector that fills no slot: 3 floats in 16 bytes, the 4th left
// alone.
inline Layout slots(int len, int e) {
    const int room = ((len * e + 15) / 16 * 16 - len * e) / e;
    Gaps g = qt::dense(), gd = qt::dense();
    g.obj = gd.obj = room;
    gd.guard = 0x5C;
    return {"16-byte slots", g, g, gd};
}

// The call gives the results of its row and leaves its sources and every
// byte outside the operands alone.
template <class T>
void expectResults(const Case<T>& s, const Args& args) {
    const auto want = s.expected();
    const auto src = s.sources();
    ASSERT_EQ(s.m.call(args), qelOk);
    EXPECT_EQ(qt::firstBitMismatch(s.d.op->values(), want), -1);
    EXPECT_EQ(qt::firstBitMismatch(s.sources(), src), -1) << "a source changed";
    EXPECT_TRUE(s.guardsIntact()) << "a byte outside the operands changed";
}

// ---- results --------------------------------------------------------------

inline void expectExactResultsInEveryLayout(const std::vector<Member>& members) {
    for (const Member& m : members) {
        for (int len = 1; len <= 9; ++len) {
            std::vector<Layout> layouts = elementLayouts();
            layouts.push_back(slots(len, m.bytes));
            for (const Layout& lay : layouts) {
                for (int count : {1, 2, 7}) {
                    if (!m.isArray() && count > 1) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(len) + ", count " +
                                 std::to_string(count));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, len, count, lay.a, lay.b, lay.d);
                        expectResults(s, s.args());
                    });
                }
            }
        }
    }
}

// Each operand in its own region that ends at an inaccessible page: a load or
// store past the last element of the last vector faults. Vector arrays are
// tried packed and in 16-byte slots, whose last slot has no room after its
// last element.
inline void expectNothingPastTheLastElement(const std::vector<Member>& members) {
    for (const Member& m : members) {
        if (m.form == Form::P) continue;  // element by element only
        for (bool inSlots : {false, true}) {
            for (int len = 1; len <= 9; ++len) {
                SCOPED_TRACE(m.name() + (inSlots ? ", 16-byte slots" : ", packed") + ", len " + std::to_string(len));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const int count = m.isArray() ? 5 : 1;
                    const auto a = tailOperand<T>(m.ka, m.form, len, count, inSlots);
                    const auto b = tailOperand<T>(m.kb, m.form, len, count, inSlots);
                    const auto d = tailOperand<T>(m.kd, m.form, len, count, inSlots);
                    Args args{a.desc, b.desc, d.desc, static_cast<double>(b.val), len, count};
                    ASSERT_EQ(m.call(args), qelOk);
                    for (int k = 0; k < count; ++k)
                        for (int i = 0; i < len; ++i)
                            ASSERT_TRUE(qt::sameBits(d.at(k, i), apply<T>(m.op, a.value(k, i), b.value(k, i))))
                                << "vector " << k << " element " << i;
                });
            }
        }
    }
}

// A destination described exactly like an array source (for single vectors:
// like either vector). Each element is computed once, also when the array is
// split over threads (cva only forks from count 10000 on).
inline void expectInPlaceResults(const std::vector<Member>& members) {
    struct Size {
        int len, count;
        bool split;
    };
    const Size sizes[] = {{1, 6, false}, {3, 6, false}, {4, 6, false},  {5, 6, false},
                          {6, 6, false}, {8, 6, false}, {13, 6, false}, {13, 1601, true}};
    ScopedThreads threads(3);
    const auto& layouts = elementLayouts();
    for (const Member& m : members) {
        for (const Layout& lay : {layouts[0], layouts[1], layouts[2]}) {
            for (const Size& z : sizes) {
                if (z.split && !m.isArray()) continue;
                for (bool onSecond : {false, true}) {
                    if ((onSecond ? m.kb : m.ka) != m.kd) continue;  // vca, cav: no source like dst
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(z.len) + ", count " +
                                 std::to_string(z.count) + (onSecond ? ", on src2" : ", on src1"));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const int count = z.split && m.group == "cva" ? 20011 : z.count;
                        const Case<T> s(m, z.len, count, onSecond ? lay.b : lay.a, onSecond ? lay.a : lay.b, lay.d);
                        const Placed<T>& src = onSecond ? s.b : s.a;
                        const auto want = s.expected();
                        Args args = s.args();
                        args.d = src.desc();
                        qt::core::resetCounts();
                        ASSERT_EQ(m.call(args), qelOk);
                        EXPECT_EQ(qt::core::threadQueries(), z.split && m.forks ? 1 : 0);
                        EXPECT_EQ(qt::firstBitMismatch(src.op->values(), want), -1);
                        EXPECT_TRUE(src.op->guardsIntact());
                    });
                }
            }
        }
    }
}

// ---- the order of checks ------------------------------------------------------

// The order of checks of each group and form; the first failing one decides.
// The reversed groups check as their forward twins.
inline const std::vector<Check>& checkOrderOf(const Member& m) {
    static const std::map<std::string, std::vector<Check>> order = {
        {"vv_S", {Null, Size, Stride}},
        {"vv_P", {Null, Size, Shift}},
        {"vc_S", {Null, Size, Stride}},
        {"vc_P", {Null, Size, Shift}},
        {"vac_S", {Null, Count, Size, Stride}},
        {"vac_L", {Null, Count, Size, Stride, Shift}},
        {"vac_P", {Null, Count, Size, Stride, Shift}},
        {"vaca_S", {Null, Count, Size, Stride}},
        {"vaca_L", {Null, Count, Size, Stride, Shift}},
        {"vaca_P", {Null, Count, Size, Stride, Shift}},
        {"vca_S", {Null, Count, Size, Stride}},
        {"vca_L", {Null, Count, Size, Stride, Shift}},
        {"vca_P", {Null, Count, Size, Stride, Shift}},
        {"vava_S", {Null, Count, Size, Stride}},
        {"vava_L", {Null, Count, Size, Stride, Shift}},
        {"vava_P", {Null, Count, Size, Stride, Shift}},
        {"vva_S", {Null, Count, Size, Stride}},
        {"vva_L", {Null, Count, Size, Stride, Shift}},
        {"vva_P", {Null, Count, Size, Stride, Shift}},
        {"vav_S", {Null, Size, Stride, Count}},
        {"vav_L", {Null, Size, Stride, Shift, Count}},
        {"vav_P", {Null, Size, Stride, Count, Shift}},
    };
    static const std::map<std::string, std::string> twin = {
        {"cv", "vc"}, {"cva", "vac"}, {"cav", "vca"}, {"cava", "vaca"}};
    const auto t = twin.find(m.group);
    return order.at((t == twin.end() ? m.group : t->second) + "_" + qt::formName(m.form));
}

// Every pair of checks broken at once, on the first and on the last field of
// the kind: the earlier one's status.
inline void expectChecksInEachGroupsOrder(const std::vector<Member>& members) {
    for (const Member& m : members) {
        const auto& order = checkOrderOf(m);
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 4, 3, qt::dense(), qt::dense(), qt::dense());
            for (std::size_t i = 0; i < order.size(); ++i) {
                for (std::size_t j = i; j < order.size(); ++j) {
                    for (int which : {0, 5}) {
                        SCOPED_TRACE(m.name() + ": checks " + std::to_string(order[i]) + " and " +
                                     std::to_string(order[j]) + " fail, field " + std::to_string(which));
                        Args args = s.args();
                        breakCheck(m, order[i], args, which);
                        breakCheck(m, order[j], args, which);
                        expectRejected(s, args, statusOf(order[i]));
                    }
                }
            }
        });
    }
}

// ---- work measure and the parallel split --------------------------------

// Per group: a length and the largest count that stays on the calling
// thread, for the limit 20000 and for 40000 (single-precision object-pointer
// form). One more vector goes to the parallel driver.
struct Limit {
    int len20k, last20k, len40k, last40k;
};
inline const Limit& limitOf(const Member& m) {
    static const std::map<std::string, Limit> limits = {
        {"vac", {32, 312, 64, 312}},    // (2 * count + 1) * len, at the limit exactly
        {"vav", {32, 312, 64, 312}},    // the same measure
        {"vva", {32, 312, 64, 312}},    // the same measure
        {"vava", {100, 66, 100, 133}},  // 3 * len * count
        {"vaca", {100, 99, 2, 8000}},   // count * (2 * len + 1)
        {"cava", {2, 4000, 2, 8000}},   // the same measure
        {"vca", {99, 199, 12, 3076}},   // len * count + len + count; 3076 meets 40000 exactly
        {"cav", {2, 6666, 12, 3076}},   // the same measure
        {"cva", {40, 9999, 2, 19999}},  // 2 * count above 19999 (39999), whatever len
    };
    return limits.at(m.group);
}

inline void expectDriverAboveTheLimit(const std::vector<Member>& members) {
    ScopedThreads threads(4);
    for (const Member& m : members) {
        if (!m.isArray()) continue;
        const Limit& l = limitOf(m);
        const bool wide = m.form == Form::L && m.bytes == 4;
        const int len = wide ? l.len40k : l.len20k, last = wide ? l.last40k : l.last20k;
        for (int count : {last, last + 1}) {
            SCOPED_TRACE(m.name() + " len " + std::to_string(len) + " count " + std::to_string(count));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, len, count, qt::dense(), qt::dense(), qt::dense());
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), count == last || !m.forks ? 0 : 1);
            });
        }
    }
}

// Members without a parallel path ask nothing, with the default team and
// with four threads.
inline void expectNoThreadsAskedWithoutAFork(const std::vector<Member>& members) {
    for (const Member& m : members) {
        if (m.forks) continue;
        for (bool four : {false, true}) {
            SCOPED_TRACE(m.name() + (four ? ", 4 threads" : ", default threads"));
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const int len = m.isArray() ? 2 : 100000, count = m.isArray() ? 50000 : 1;
                const Case<T> s(m, len, count, qt::dense(), qt::dense(), qt::dense());
                std::unique_ptr<ScopedThreads> threads;
                if (four) threads = std::make_unique<ScopedThreads>(4);
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), 0);
            });
        }
    }
}

// Above the limit, the threads' slices give the exact results: counts that
// do not divide evenly, every form moved to its slice, the contiguous and the
// general kernels, and a thread count above the count.
inline void expectParallelSplitResults(const std::vector<Member>& members) {
    struct Run {
        int len, count, threads, layout;
    };
    const Run runs[] = {{5, 8003, 4, 1},  {5, 8003, 3, 1},  {5, 8003, 3, 0},
                        {13, 3001, 3, 2}, {13, 3001, 4, 2}, {13, 3001, 4, 4}};
    for (const Member& m : members) {
        if (!m.isArray()) continue;
        for (const Run& run : runs) {
            const Layout& lay = elementLayouts()[run.layout];
            SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(run.len) + ", " +
                         std::to_string(run.threads) + " threads");
            ScopedThreads threads(run.threads);
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const int count = m.group == "cva" ? run.count + 17008 : run.count;  // above 2 * 20000 too
                const Case<T> s(m, run.len, count, lay.a, lay.b, lay.d);
                qt::core::resetCounts();
                expectResults(s, s.args());
                EXPECT_EQ(qt::core::threadQueries(), m.forks ? 1 : 0);
            });
        }
    }
}

}  // namespace qt::vec
