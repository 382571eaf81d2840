// Argument checks of the element-wise vector operations (tests/support/
// vector_cases.h): which description fields a call has, breaking one check of
// a valid call, and that a rejected call writes nothing.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "vector_cases.h"

namespace qt::vec {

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

}  // namespace qt::vec
