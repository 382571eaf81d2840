// Identity fill, extraction and transposition against plain reference loops,
// with every byte around the operands' elements guarded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"

namespace {

using qt::Form;
using qt::Gaps;
using qt::Operand;

// The family selects which operands Fixture builds, which reference rule mismatch applies and
// which row lengths rowLengths reports. A new family needs a case in each of those switches.
enum class Fam { Identity, Extract, Transpose };
// Operand groups: single vector, matrix, transposed matrix, and their arrays.
enum class Grp { V, M, Tr, VA, MA, TrA };

// The group says how a function views its operand. It fixes whether count and height mean anything
// and whether an extraction source is stored as rows of columns, while Form says how the memory is
// addressed.
bool isArray(Grp g) { return g == Grp::VA || g == Grp::MA || g == Grp::TrA; }
bool isVector(Grp g) { return g == Grp::V || g == Grp::VA; }
bool isTransposed(Grp g) { return g == Grp::Tr || g == Grp::TrA; }

using qt::Desc;
// One argument set serves every signature: each entry's lambda picks the members its function
// takes and ignores the rest. That lets the order checks damage an argument by name without
// knowing the signature.
struct Args {
    Desc s, d;             // source and destination descriptions
    void* dense = nullptr;  // extraction's dense destination
    // Width, height and count as passed to the function. For a transposition they describe the
    // source, so the destination has w rows of h elements; for an extraction they describe the
    // dense result.
    int w = 0, h = 0, n = 0;
};

struct Entry {
    std::string name;
    Fam fam;
    Grp grp;
    Form form;
    // Element size in bytes. run uses it to choose between float and double, so it has to agree
    // with the type the lambda passes.
    int bytes;
    std::function<QelResult(const Args&)> call;
};

// Refers to the lambda parameter of FN by the literal name a, so that parameter cannot be renamed
// on its own.
#define DENSE(T) static_cast<T*>(a.dense)
// The ## pasting in ENTRIES is finished before FN is expanded, so #name yields the complete name,
// such as "Extract_v_32f_P", and the call goes to qelmExtract_v_32f_P. The variadic part is needed
// because the argument list differs in length between functions.
#define FN(name, fam, grp, form, T, ...) \
    {#name, Fam::fam, Grp::grp, Form::form, sizeof(T), [](const Args& a) { return qelm##name(__VA_ARGS__); }}

// Expands to a comma-separated list with no trailing comma, so two expansions can sit side by side
// in one initializer. The type and its suffix must match: float with 32f, double with 64f.
#define ENTRIES(T, tn)                                                                                              \
    FN(LoadIdentity_ma_##tn, Identity, MA, S, T, QT_ARG_MARR_S(T, a.d), a.w, a.h, a.n),                             \
        FN(LoadIdentity_ma_##tn##_L, Identity, MA, L, T, QT_ARG_MARR_L(T, a.d), a.w, a.h, a.n),                     \
        FN(LoadIdentity_ma_##tn##_P, Identity, MA, P, T, QT_ARG_MARR_P(T, a.d), a.w, a.h, a.n),                     \
        FN(Extract_v_##tn, Extract, V, S, T, QT_ARG_VEC_S(const T, a.s), DENSE(T), a.w),                            \
        FN(Extract_v_##tn##_P, Extract, V, P, T, QT_ARG_VEC_P(const T, a.s), DENSE(T), a.w),                        \
        FN(Extract_m_##tn, Extract, M, S, T, QT_ARG_MAT_S(const T, a.s), DENSE(T), a.w, a.h),                       \
        FN(Extract_m_##tn##_P, Extract, M, P, T, QT_ARG_MAT_P(const T, a.s), DENSE(T), a.w, a.h),                   \
        FN(Extract_t_##tn, Extract, Tr, S, T, QT_ARG_MAT_S(const T, a.s), DENSE(T), a.w, a.h),                      \
        FN(Extract_t_##tn##_P, Extract, Tr, P, T, QT_ARG_MAT_P(const T, a.s), DENSE(T), a.w, a.h),                  \
        FN(Extract_va_##tn, Extract, VA, S, T, QT_ARG_ARR_S(const T, a.s), DENSE(T), a.w, a.n),                     \
        FN(Extract_va_##tn##_L, Extract, VA, L, T, QT_ARG_ARR_L(const T, a.s), DENSE(T), a.w, a.n),                 \
        FN(Extract_va_##tn##_P, Extract, VA, P, T, QT_ARG_ARR_P(const T, a.s), DENSE(T), a.w, a.n),                 \
        FN(Extract_ma_##tn, Extract, MA, S, T, QT_ARG_MARR_S(const T, a.s), DENSE(T), a.w, a.h, a.n),               \
        FN(Extract_ma_##tn##_L, Extract, MA, L, T, QT_ARG_MARR_L(const T, a.s), DENSE(T), a.w, a.h, a.n),           \
        FN(Extract_ma_##tn##_P, Extract, MA, P, T, QT_ARG_MARR_P(const T, a.s), DENSE(T), a.w, a.h, a.n),           \
        FN(Extract_ta_##tn, Extract, TrA, S, T, QT_ARG_MARR_S(const T, a.s), DENSE(T), a.w, a.h, a.n),              \
        FN(Extract_ta_##tn##_L, Extract, TrA, L, T, QT_ARG_MARR_L(const T, a.s), DENSE(T), a.w, a.h, a.n),          \
        FN(Extract_ta_##tn##_P, Extract, TrA, P, T, QT_ARG_MARR_P(const T, a.s), DENSE(T), a.w, a.h, a.n),          \
        FN(Transpose_m_##tn, Transpose, M, S, T, QT_ARG_MAT_S(const T, a.s), a.w, a.h, QT_ARG_MAT_S(T, a.d)),       \
        FN(Transpose_m_##tn##_P, Transpose, M, P, T, QT_ARG_MAT_P(const T, a.s), a.w, a.h, QT_ARG_MAT_P(T, a.d)),   \
        FN(Transpose_ma_##tn, Transpose, MA, S, T, QT_ARG_MARR_S(const T, a.s), a.w, a.h, QT_ARG_MARR_S(T, a.d), a.n), \
        FN(Transpose_ma_##tn##_L, Transpose, MA, L, T, QT_ARG_MARR_L(const T, a.s), a.w, a.h, QT_ARG_MARR_L(T, a.d),  \
           a.n),                                                                                                    \
        FN(Transpose_ma_##tn##_P, Transpose, MA, P, T, QT_ARG_MARR_P(const T, a.s), a.w, a.h, QT_ARG_MARR_P(T, a.d),  \
           a.n)

// Built once on first use and never changed afterwards, so the references handed out by entry stay
// valid for the whole run.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {ENTRIES(float, 32f), ENTRIES(double, 64f)};
    return all;
}

const Entry& entry(const std::string& name) {
    for (const Entry& e : entries())
        if (e.name == name) return e;
    // A misspelled name in a test table ends the test with an exception instead of quietly
    // skipping the function.
    throw std::invalid_argument("no function " + name);
}

constexpr int kTail = 8;  // guarded elements after the dense destination

// The operands of one call of `e`: source and destination laid out with the
// given gaps, the source holding special values, the destinations stale ones.
template <class T>
struct Fixture {
    // An identity fill has no source and an extraction writes to dense instead of dst. The checks
    // below test which of these are present rather than looking at the family again.
    std::optional<Operand<T>> src, dst;
    // Filled for extractions and empty otherwise. args.dense points into this buffer, so a copied
    // fixture would have arguments that still point at the original's elements.
    std::vector<T> dense;
    std::vector<T> srcBefore, dstBefore;
    Args args;

    // With every bit set the value is a NaN, which compares unequal even to itself. Checks for it
    // therefore go through sameBits and not ==.
    static T stale() { return qt::fromBits<T>(static_cast<decltype(qt::bits(T{}))>(~0ull)); }  // a NaN

    Fixture(const Entry& e, int h, int w, int n, const Gaps& gs, const Gaps& gd) {
        // Single objects count as one and vectors as one row, whatever the caller passed. The
        // loops in mismatch can then run over object, row and column for every group.
        const int cnt = isArray(e.grp) ? n : 1;
        if (isVector(e.grp)) h = 1;
        args.w = w;
        args.h = h;
        args.n = cnt;
        switch (e.fam) {
            case Fam::Identity:
                dst.emplace(e.form, cnt, h, w, gd);
                break;
            case Fam::Extract:
                // t and ta store the transpose: width rows of height elements
                if (isTransposed(e.grp)) src.emplace(e.form, cnt, w, h, gs);
                else src.emplace(e.form, cnt, h, w, gs);
                // For 3 objects of 2 rows by 3 columns this gives 18 result elements plus 8 tail
                // elements, 26 in all. The cast comes first so that the product is computed in
                // size_t.
                dense.assign(static_cast<std::size_t>(cnt) * w * h + kTail, stale());
                args.dense = dense.data();
                break;
            case Fam::Transpose: {
                // a guard of its own, so a source gap moved into a gap shows
                Gaps g = gd;
                g.guard = 0x5C;
                src.emplace(e.form, cnt, h, w, gs);
                // Height and width trade places: a source of 2 rows by 3 needs a destination of 3
                // rows by 2. The source was laid out one line earlier with its own gaps.
                dst.emplace(e.form, cnt, w, h, g);
                break;
            }
        }
        if (src) {
            src->fill([&](int k, int r, int c) { return qt::special<T>(k * 37 + r * 11 + c); });
            args.s = qt::desc(*src);
            // The snapshot is taken after the fill and before any call, so untouchedBeyond can
            // tell whether a function altered its input.
            srcBefore = src->values();
        }
        if (dst) {
            // An element the call skips keeps these bits, which are neither the 0 nor the 1 an
            // identity fill must leave.
            dst->fill([](int, int, int) { return stale(); });
            args.d = qt::desc(*dst);
            dstBefore = dst->values();
        }
    }

    // Empty when the call did what the reference loops say, else what went wrong.
    std::string mismatch(const Entry& e) const {
        std::ostringstream why;
        // These are the fixture's own arguments, not the copy that runAs may have edited. If the
        // function accepts an odd stride, the reference loops still walk the size and layout that
        // were really built.
        const Args& a = args;
        // Returns true on a difference and leaves the message in why. Comparing bits makes NaN
        // payloads and the sign of zero count, which == would miss; both values are printed in
        // hexadecimal for the same reason.
        auto differ = [&](T got, T want, int k, int r, int c) {
            if (qt::sameBits(got, want)) return false;
            why << "element (" << k << ", " << r << ", " << c << ") has bits " << std::hex << qt::bits(got)
                << ", want " << qt::bits(want);
            return true;
        };
        for (int k = 0; k < a.n; ++k)
            for (int r = 0; r < a.h; ++r)
                for (int c = 0; c < a.w; ++c) {
                    switch (e.fam) {
                        case Fam::Identity:
                            // The diagonal rule also covers matrices that are not square: with
                            // more rows than columns, the rows past the width are expected to be
                            // zero throughout.
                            if (differ(dst->at(k, r, c), r == c ? T(1) : T(0), k, r, c)) return why.str();
                            break;
                        case Fam::Extract: {
                            // A transposed source was laid out with w rows of h elements, so its
                            // indices swap: the dense element at row 1, column 2 comes from stored
                            // row 2, column 1.
                            const T want = isTransposed(e.grp) ? src->at(k, c, r) : src->at(k, r, c);
                            // The dense result is packed object after object and row after row.
                            // With h = 2 and w = 3, element (1, 1, 2) is at (1 * 2 + 1) * 3 + 2 =
                            // 11, the last of the second object.
                            if (differ(dense[(static_cast<std::size_t>(k) * a.h + r) * a.w + c], want, k, r, c))
                                return why.str();
                            break;
                        }
                        case Fam::Transpose:
                            // The loops follow the source's shape, so the destination is read at
                            // column c as its row and row r as its column.
                            if (differ(dst->at(k, c, r), src->at(k, r, c), k, r, c)) return why.str();
                            break;
                    }
                }
        // Reached once every element is right; what remains is to show that the call wrote nowhere
        // else.
        return untouchedBeyond();
    }

    // Nothing outside the destination's elements changed, nor the source.
    std::string untouchedBeyond() const {
        // Two separate checks: the guards cover the bytes between and around the source elements,
        // the snapshot covers the elements themselves.
        if (src && (!src->guardsIntact() || qt::firstBitMismatch(src->values(), srcBefore) != -1))
            return "source changed";
        if (dst && !dst->guardsIntact()) return "destination gap written at byte " + std::to_string(dst->firstDamage());
        // Without the test for an empty buffer, 0 - kTail would wrap around to a huge unsigned
        // number.
        const std::size_t used = dense.empty() ? 0 : dense.size() - kTail;
        for (std::size_t i = used; i < dense.size(); ++i)
            if (!qt::sameBits(dense[i], stale())) return "written past the dense destination";
        return {};
    }

    // A rejected call wrote nothing at all.
    std::string untouched() const {
        // Compares the elements with their state before the call. The gaps, the tail and the
        // source are left to untouchedBeyond at the end.
        if (dst && qt::firstBitMismatch(dst->values(), dstBefore) != -1) return "destination written";
        for (T v : dense)
            if (!qt::sameBits(v, stale())) return "dense destination written";
        return untouchedBeyond();
    }
};

// Runs one call of `e` on a fresh fixture; `edit` may change the arguments.
// Returns the status and the fixture's verdict (reference check when ok,
// untouched destinations otherwise).
struct Outcome {
    QelResult status;
    std::string problem;
};
template <class T>
Outcome runAs(const Entry& e, int h, int w, int n, const Gaps& gs, const Gaps& gd,
              const std::function<void(Args&)>& edit) {
    Fixture<T> f(e, h, w, n, gs, gd);
    // The edit works on a copy, so f.args keeps describing the real layout. Even after a pointer
    // has been set to null, the verdict still inspects the buffers the fixture owns.
    Args a = f.args;
    if (edit) edit(a);
    const QelResult st = e.call(a);
    // The status selects the verdict: success is held to the reference result, and any error
    // status to having written nothing.
    return {st, st == qelOk ? f.mismatch(e) : f.untouched()};
}
Outcome run(const Entry& e, int h, int w, int n, const Gaps& gs, const Gaps& gd,
            const std::function<void(Args&)>& edit = {}) {
    // Entries exist for 4-byte and 8-byte elements, so whatever is not 4 runs as double.
    return e.bytes == 4 ? runAs<float>(e, h, w, n, gs, gd, edit) : runAs<double>(e, h, w, n, gs, gd, edit);
}

// ---- layouts -------------------------------------------------------------------

Gaps gaps(int elem, int row, int obj, int shift, int misalign, unsigned seed) {
    // The guard value keeps its default here; for transpositions Fixture replaces the
    // destination's so that the two operands can be told apart.
    Gaps g;
    g.elem = elem;
    g.row = row;
    g.obj = obj;
    g.shift = shift;
    g.misalign = misalign;
    g.seed = seed;
    return g;
}
// Row gap that rounds a row of `n` contiguous elements up to `bytes`.
int padTo(int n, int elemBytes, int bytes) {
    const int per = bytes / elemBytes;
    // The outer remainder turns a full slot of padding into none. With 4-byte elements and 16-byte
    // slots, 3 elements need (4 - 3) % 4 = 1 and 4 elements need (4 - 0) % 4 = 0. An 8-byte
    // element already fills an 8-byte slot, hence the early zero.
    return per <= 1 ? 0 : (per - n % per) % per;
}

struct Layout {
    const char* what;
    // Returns the source gaps first and the destination gaps second. The lengths are passed in
    // because padding depends on them, and a transposition's two operands have different row
    // lengths.
    std::function<std::pair<Gaps, Gaps>(int srcRow, int dstRow, int e)> make;  // row lengths in elements
};
const std::vector<Layout>& layouts() {
    // CacheQuestionAndStreamingStores picks entries 0 and 2 by position, so inserting or
    // reordering layouts changes what that test runs.
    static const std::vector<Layout> all = {
        {"dense, 64-byte aligned", [](int, int, int) { return std::pair{qt::dense(), qt::dense()}; }},
        // Rows padded to 8 (source) and 16 bytes (destination), as in 16-byte
        // row slots: the 4x4 block and 16-byte paired stores, the 3x3 identity
        // keeping the slot's 4th word.
        {"rows in aligned slots",
         [](int sr, int dr, int e) {
             return std::pair{gaps(0, padTo(sr, e, 8), 2, 1, 2, 3), gaps(0, padTo(dr, e, 16), 16 / e, 0, 0, 5)};
         }},
        {"contiguous rows, odd gaps, misaligned",
         [](int, int, int) { return std::pair{gaps(0, 1, 1, 1, 1, 7), gaps(0, 3, 2, 3, 1, 9)}; }},
        {"source element gaps", [](int, int, int) { return std::pair{gaps(1, 1, 0, 2, 0, 11), qt::dense()}; }},
        {"destination element gaps", [](int, int, int) { return std::pair{qt::dense(), gaps(2, 0, 1, 1, 3, 13)}; }},
    };
    return all;
}

// Row lengths of the source and destination of a call, for padding.
std::pair<int, int> rowLengths(const Entry& e, int h, int w) {
    switch (e.fam) {
        case Fam::Identity: return {w, w};
        // A dense row is w elements long in either case; a transposed source stores rows of h.
        case Fam::Extract: return {isTransposed(e.grp) ? h : w, w};
        case Fam::Transpose: return {w, h};
    }
    return {w, w};
}

// ---- every function against the reference ------------------------------------------

std::vector<std::pair<int, int>> shapes() {
    std::vector<std::pair<int, int>> s;  // (height, width)
    // Covers each pairing of heights and widths from 1 to 7, 49 shapes, so small tails in either
    // direction are reached.
    for (int h = 1; h <= 7; ++h)
        for (int w = 1; w <= 7; ++w) s.push_back({h, w});
    // 8-row groups and 4x4 blocks with leftovers; identity rows zeroed inline
    // (24) and by the memory fill (25).
    for (auto hw : {std::pair{8, 12}, {9, 17}, {17, 9}, {13, 70}, {70, 13}, {2, 24}, {3, 25}}) s.push_back(hw);
    return s;
}

TEST(DataMove, EveryFunctionMatchesReferenceInEveryLayout) {
    for (const Entry& e : entries()) {
        for (const Layout& l : layouts()) {
            for (auto [h, w] : shapes()) {
                // Fixture reduces a vector to one row, so greater heights would repeat the same
                // call. The count of 3 is skipped for single objects on the same ground.
                if (isVector(e.grp) && h > 1) continue;
                for (int n : {1, 3}) {
                    if (!isArray(e.grp) && n > 1) continue;
                    const auto [sr, dr] = rowLengths(e, h, w);
                    const auto [gs, gd] = l.make(sr, dr, e.bytes);
                    const Outcome o = run(e, h, w, n, gs, gd);
                    // The status is asserted before the verdict, because a rejected call is judged
                    // by untouched and could have an empty problem. Stopping at the first failure
                    // keeps one broken kernel from flooding the log.
                    ASSERT_EQ(o.status, qelOk) << e.name << " " << h << "x" << w << " count " << n << ", " << l.what;
                    ASSERT_EQ(o.problem, "") << e.name << " " << h << "x" << w << " count " << n << ", " << l.what;
                }
            }
        }
    }
}

// A one-object array: the identity fill ignores its object stride, extraction
// and transposition still require a valid one.
TEST(DataMove, OneObjectArrayObjectStride) {
    for (const Entry& e : entries()) {
        // The L functions are left out because their checks list a shift where the others have an
        // object stride.
        if (!isArray(e.grp) || e.form == Form::L) continue;
        // Zero, a negative multiple of the element size, and a positive value that is a multiple
        // of neither 4 nor 8.
        for (int bad : {0, -8, 2}) {
            SCOPED_TRACE(e.name + " objStride " + std::to_string(bad));
            const bool ignored = e.fam == Fam::Identity;
            // The identity fill has no source, so its destination stride is spoiled instead. When
            // the call is accepted, the result is still compared using the fixture's unedited
            // arguments.
            const Outcome o = run(e, 3, 3, 1, {}, {}, [&](Args& a) { (e.fam == Fam::Identity ? a.d : a.s).obj = bad; });
            EXPECT_EQ(o.status, ignored ? qelOk : qelErrBadStride);
            EXPECT_EQ(o.problem, "");
            // A transposition takes an object stride for each operand, so the destination's is
            // broken in a second run with the source's left valid.
            if (e.fam == Fam::Transpose) {
                const Outcome d = run(e, 3, 3, 1, {}, {}, [&](Args& a) { a.d.obj = bad; });
                EXPECT_EQ(d.status, qelErrBadStride);
                EXPECT_EQ(d.problem, "");
            }
        }
    }
}

// ---- order of checks ---------------------------------------------------------------

// Each function's checks in order; a step lists the arguments whose failure
// gives the same status ("src+dst": either pointer null). A `*` in the name
// stands for both element types.
const std::vector<std::pair<std::string, std::string>> kIdentityOrder = {
    {"LoadIdentity_ma_*", "dst width+height count dstRow+dstElem dstObj"},
    {"LoadIdentity_ma_*_L", "dst width+height count dstRow+dstElem dstShift"},
    {"LoadIdentity_ma_32f_P", "dst width+height dstShift count dstObj"},
    {"LoadIdentity_ma_64f_P", "dst width+height count dstShift dstObj"},
};
// The order is not uniform, which is why some functions have rows of their own: Extract_v_64f_P
// and the single-matrix P forms check sizes before pointers, while Extract_v_32f_P checks pointers
// first.
const std::vector<std::pair<std::string, std::string>> kExtractOrder = {
    {"Extract_v_*", "src+dst len srcElem"},
    {"Extract_v_32f_P", "src+dst len srcShift"},
    {"Extract_v_64f_P", "len src+dst srcShift"},
    {"Extract_m_*", "src+dst width+height srcRow+srcElem"},
    {"Extract_t_*", "src+dst width+height srcRow+srcElem"},
    {"Extract_m_*_P", "width+height src+dst srcShift"},
    {"Extract_t_*_P", "width+height src+dst srcShift"},
    {"Extract_va_*", "src+dst len count srcObj+srcElem"},
    {"Extract_ma_*", "src+dst width+height count srcObj+srcRow+srcElem"},
    {"Extract_ta_*", "src+dst width+height count srcObj+srcRow+srcElem"},
    {"Extract_va_*_L", "src+dst len count srcShift srcElem"},
    {"Extract_ma_*_L", "src+dst width+height count srcShift srcRow+srcElem"},
    {"Extract_ta_*_L", "src+dst width+height count srcShift srcRow+srcElem"},
    {"Extract_va_*_P", "src+dst len count srcShift srcObj"},
    {"Extract_ma_*_P", "src+dst width+height count srcShift srcObj"},
    {"Extract_ta_*_P", "src+dst width+height count srcShift srcObj"},
};
// Array transpositions check the count before width and height, the reverse of the identity and
// extraction arrays. The L form looks at row and element strides before the shifts.
const std::vector<std::pair<std::string, std::string>> kTransposeOrder = {
    {"Transpose_m_*", "src+dst width+height srcRow+srcElem+dstRow+dstElem"},
    {"Transpose_m_*_P", "src+dst width+height srcShift+dstShift"},
    {"Transpose_ma_*", "src+dst count width+height srcObj+srcRow+srcElem+dstObj+dstRow+dstElem"},
    {"Transpose_ma_*_L", "src+dst count width+height srcRow+srcElem+dstRow+dstElem srcShift+dstShift"},
    {"Transpose_ma_*_P", "src+dst count width+height srcObj+dstObj srcShift+dstShift"},
};

// Makes the named check fail and returns its status. Bad values vary: zero,
// negative, and not a multiple of the element size.
QelResult breakArg(const std::string& arg, Args& a, int e) {
    // Each return uses the comma operator: the assignment happens first, and the value after the
    // last comma is the status the caller should expect.
    if (arg == "src") return a.s.ptr = nullptr, qelErrNullPointer;
    // Extraction writes through dense and the other families through d, so one name clears both
    // and works for every entry.
    if (arg == "dst") return a.d.ptr = nullptr, a.dense = nullptr, qelErrNullPointer;
    if (arg == "width" || arg == "len") return a.w = 0, qelErrBadSize;
    if (arg == "height") return a.h = -1, qelErrBadSize;
    if (arg == "count") return a.n = 0, qelErrBadCount;
    if (arg == "srcObj") return a.s.obj = 0, qelErrBadStride;
    // Adds 2 to a 4-byte type's stride and 4 to an 8-byte type's. The latter stays a multiple of
    // 4, so a check against 4 alone would let it through.
    if (arg == "dstObj") return a.d.obj = a.d.obj + e / 2, qelErrBadStride;
    if (arg == "srcRow") return a.s.row = a.s.row + 2, qelErrBadStride;
    if (arg == "dstRow") return a.d.row = -a.d.row, qelErrBadStride;
    if (arg == "srcElem") return a.s.elem = -e, qelErrBadStride;
    if (arg == "dstElem") return a.d.elem = 0, qelErrBadStride;
    // A negative multiple of the element size, so the sign alone must cause the rejection. The
    // destination shift below is positive but misaligned, which tests the other half of the rule.
    if (arg == "srcShift") return a.s.shift = -e, qelErrBadShift;
    if (arg == "dstShift") return a.d.shift = 2, qelErrBadShift;
    throw std::invalid_argument("no argument " + arg);
}

// Splits on blanks into steps and on + into arguments: "src+dst len srcElem" becomes {src, dst},
// {len}, {srcElem}.
std::vector<std::vector<std::string>> steps(const std::string& order) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(order);
    for (std::string step; in >> step;) {
        out.emplace_back();
        std::istringstream parts(step);
        for (std::string arg; std::getline(parts, arg, '+');) out.back().push_back(arg);
    }
    return out;
}

// Each argument alone gives its step's status; for any two steps, breaking
// both gives the earlier one's. Nothing is written either way.
void checkOrders(const std::vector<std::pair<std::string, std::string>>& table) {
    for (const auto& [pattern, order] : table) {
        std::vector<std::string> names;
        if (const auto star = pattern.find('*'); star != std::string::npos) {
            // Extract_m_*_P stands for Extract_m_32f_P and Extract_m_64f_P; the text on both sides
            // of the star is kept.
            for (const char* tn : {"32f", "64f"}) names.push_back(pattern.substr(0, star) + tn + pattern.substr(star + 1));
        } else {
            names.push_back(pattern);
        }
        const auto st = steps(order);
        for (const std::string& name : names) {
            const Entry& e = entry(name);
            auto expectRejected = [&](const std::vector<std::string>& args, const std::string& what) {
                QelResult want = qelOk;
                // The two sizes differ and the count is above one, so the identity fill cannot
                // ignore its object stride here. The lambda sets want while run executes, which is
                // why want is compared only afterwards.
                const Outcome o = run(e, 2, 3, 2, {}, {}, [&](Args& a) {
                    for (const std::string& arg : args) {
                        const QelResult s = breakArg(arg, a, e.bytes);
                        // Keeps the status of the first argument broken. Callers must therefore
                        // pass the argument of the earlier step first.
                        if (want == qelOk) want = s;
                    }
                });
                EXPECT_EQ(o.status, want) << name << ": " << what;
                EXPECT_EQ(o.problem, "") << name << ": " << what;
            };
            // Breaking every argument on its own shows that each member of a step is really
            // checked, which the pairs below do not cover.
            for (const auto& step : st)
                for (const std::string& arg : step) expectRejected({arg}, arg);
            // Each pair takes the first argument of the earlier step and the last of the later
            // one. For "src+dst width+height count" that is src with height, src with count, and
            // width with count.
            for (std::size_t i = 0; i < st.size(); ++i)
                for (std::size_t j = i + 1; j < st.size(); ++j)
                    expectRejected({st[i].front(), st[j].back()}, st[i].front() + " before " + st[j].back());
        }
    }
}

TEST(DataMove, IdentityCheckOrder) { checkOrders(kIdentityOrder); }
TEST(DataMove, ExtractCheckOrder) { checkOrders(kExtractOrder); }
TEST(DataMove, TransposeCheckOrder) { checkOrders(kTransposeOrder); }

// ---- identity fill with overlapping strides ------------------------------------------

// Rows and matrices that share words end as the plain order leaves them:
// matrix after matrix, row after row, each row zeroed before its diagonal one.
template <class T>
std::vector<unsigned char> identityInOrder(std::vector<unsigned char> bytes, int obj, int row, int elem, int w, int h,
                                           int n) {
    // Offsets are in bytes, and a row stride need not leave an element aligned for its type, so
    // values are stored with memcpy instead of through a T pointer.
    auto put = [&](int k, int r, int c, T v) { std::memcpy(&bytes[k * obj + r * row + c * elem], &v, sizeof v); };
    for (int k = 0; k < n; ++k)
        for (int r = 0; r < h; ++r) {
            // The order decides the result when strides overlap. In the "3x3 rows" case matrix 0
            // puts its last 1 at byte 24; matrix 1 starts at byte 20, zeroes bytes 20 to 31 and
            // puts its own 1 at byte 20, so byte 24 ends as 0.
            for (int c = 0; c < w; ++c) put(k, r, c, T(0));
            if (r < w) put(k, r, r, T(1));
        }
    return bytes;
}

TEST(Identity, OverlappingRowsAndMatricesEndAsFilledInOrder) {
    const struct {
        bool dbl;
        // The strides are in bytes. Rows overlap when row is smaller than w * elem, and matrices
        // when obj is smaller than the space one matrix covers.
        int w, h, n, obj, row, elem;
        const char* what;
    } cases[] = {
        {false, 3, 3, 3, 20, 8, 4, "3x3 rows"},
        {false, 4, 4, 3, 40, 12, 4, "4x4 rows, unaligned"},
        {false, 7, 5, 3, 60, 20, 4, "short rows zeroed inline"},
        {false, 30, 3, 2, 200, 100, 4, "long rows zeroed by the memory fill"},
        {false, 7, 7, 3, 100, 28, 4, "gapless rows, matrices sharing rows"},
        {false, 6, 6, 1, 0, 24, 4, "one gapless matrix"},
        {false, 5, 4, 3, 40, 20, 8, "element gaps, general fill"},
        {true, 5, 4, 3, 80, 24, 8, "64-bit general fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int e = c.dbl ? 8 : 4;
        // One past the last byte of the last element, which is the highest one since no stride is
        // negative. For "3x3 rows" it is 2 * 20 + 2 * 8 + 2 * 4 + 4 = 68.
        const std::size_t span = static_cast<std::size_t>((c.n - 1) * c.obj + (c.h - 1) * c.row + (c.w - 1) * c.elem + e);
        std::vector<unsigned char> before(span + 64);
        // The 64 extra bytes and any element gaps start with a varying pattern. As the reference
        // starts from the same bytes, a stray write shows up in the final comparison.
        for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<unsigned char>(i * 37 + 11);
        const auto want = c.dbl ? identityInOrder<double>(before, c.obj, c.row, c.elem, c.w, c.h, c.n)
                                : identityInOrder<float>(before, c.obj, c.row, c.elem, c.w, c.h, c.n);
        // The fixed alignment makes the path a case takes depend on its strides and not on where
        // the buffer lands. The largest case needs 520 + 64 = 584 bytes.
        alignas(16) unsigned char got[1024];
        ASSERT_LE(before.size(), sizeof got);
        std::memcpy(got, before.data(), before.size());
        const QelResult st = c.dbl ? qelmLoadIdentity_ma_64f(reinterpret_cast<double*>(got), c.obj, c.row, c.elem, c.w,
                                                             c.h, c.n)
                                   : qelmLoadIdentity_ma_32f(reinterpret_cast<float*>(got), c.obj, c.row, c.elem, c.w,
                                                             c.h, c.n);
        ASSERT_EQ(st, qelOk);
        for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(got[i], want[i]) << "byte " << i;
    }
}

// ---- transposition paths -----------------------------------------------------------

// 4x4 32-bit arrays: aligned 64-byte blocks take the SIMD path, anything else
// the 8-byte pair path; the object-pointer kernel moves single elements.
TEST(Transpose, FourByFourPaths) {
    const struct {
        const char* what;
        Gaps src, dst;
    } cases[] = {
        {"aligned 64-byte blocks", qt::dense(), qt::dense()},
        {"source 4 bytes off 16", gaps(0, 0, 0, 0, 1, 1), qt::dense()},
        {"destination 4 bytes off 16", qt::dense(), gaps(0, 0, 0, 0, 1, 1)},
        {"row strides 32", gaps(0, 4, 0, 0, 0, 1), gaps(0, 4, 0, 0, 0, 2)},
        {"object stride not a multiple of 16", gaps(0, 0, 1, 0, 0, 1), qt::dense()},
    };
    // Row gaps count elements, so the byte figures in the case names hold for the 32-bit
    // functions: a gap of 4 makes a row stride of 32 there and 64 for Transpose_ma_64f.
    for (const char* name : {"Transpose_ma_32f", "Transpose_ma_32f_L", "Transpose_ma_64f"})
        for (const auto& c : cases) {
            const Outcome o = run(entry(name), 4, 4, 7, c.src, c.dst);
            EXPECT_EQ(o.status, qelOk) << name << ", " << c.what;
            EXPECT_EQ(o.problem, "") << name << ", " << c.what;
        }
}

// Source and destination each end exactly where an inaccessible page begins,
// and each case's last elements go through the wide path it names, so a load
// or store past the last element faults.
TEST(Transpose, WideMovesStopAtTheLastElement) {
    const struct {
        const char* fn;
        int height, width, count, srcRowGap;
        const char* what;
    } cases[] = {
        {"Transpose_ma_32f", 4, 4, 7, 0, "4x4 aligned blocks"},
        {"Transpose_ma_32f", 4, 4, 7, 1, "4x4 pairs"},
        {"Transpose_m_32f", 12, 16, 1, 0, "4x4 blocks up to the last column"},
        {"Transpose_m_32f", 70, 12, 1, 0, "column by column, two bands"},
        {"Transpose_m_64f", 16, 9, 1, 0, "eight-row groups, paired stores"},
        {"Transpose_ma_64f", 9, 17, 3, 0, "single stores, leftover rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fn) + ", " + c.what);
        const Entry& e = entry(c.fn);
        // The argument is used for its type alone, so one body serves both element sizes.
        auto go = [&](auto tag) {
            using T = decltype(tag);
            const int srcRow = (c.width + c.srcRowGap) * e.bytes, dstRow = c.height * e.bytes;
            const int srcObj = c.height * srcRow, dstObj = c.width * dstRow;
            // The gap after the very last row is left out so that the buffer ends with an element.
            // For "4x4 pairs" rows take 20 bytes and objects 80, giving 7 * 80 - 4 = 556.
            const std::size_t srcBytes = std::size_t(c.count) * srcObj - c.srcRowGap * e.bytes;
            const std::size_t dstBytes = std::size_t(c.count) * dstObj;
            // Since the end is pinned to a page boundary, the size sets the start's alignment: 448
            // bytes start on a multiple of 16, while 556 bytes start 4 past one. That is what
            // steers "4x4 pairs" away from the aligned path.
            qt::PageTail sp(srcBytes), dp(dstBytes);
            T* src = sp.as<T>();
            T* dst = dp.as<T>();
            // Strides are in bytes, so the address is formed on a char pointer. Destination
            // lookups pass col as the row and r as the column.
            auto at = [](T* p, int k, int obj, int r, int row, int col) {
                return reinterpret_cast<T*>(reinterpret_cast<char*>(p) + k * obj + r * row + col * sizeof(T));
            };
            for (int k = 0; k < c.count; ++k)
                for (int r = 0; r < c.height; ++r)
                    for (int col = 0; col < c.width; ++col) *at(src, k, srcObj, r, srcRow, col) = qt::special<T>(k + 3 * r + 5 * col);
            Args a;
            a.s = {src, srcObj, srcRow, e.bytes, 0};
            a.d = {dst, dstObj, dstRow, e.bytes, 0};
            a.w = c.width;
            a.h = c.height;
            a.n = c.count;
            // A failed ASSERT returns from the lambda and not from the test, so the remaining
            // cases still run.
            ASSERT_EQ(e.call(a), qelOk);
            for (int k = 0; k < c.count; ++k)
                for (int r = 0; r < c.height; ++r)
                    for (int col = 0; col < c.width; ++col)
                        ASSERT_TRUE(qt::sameBits(*at(dst, k, dstObj, col, dstRow, r), *at(src, k, srcObj, r, srcRow, col)))
                            << k << ", " << r << ", " << col;
        };
        if (e.bytes == 4) go(float{}); else go(double{});
    }
}

// The cache question: single matrices ask only above order 128 in both sizes;
// 32-bit arrays of general shapes ask once when more than 128 KiB move, and
// with cached stores chosen their objects may ask again. Results never change.
TEST(Transpose, CacheQuestionAndStreamingStores) {
    // The moved bytes count source and destination together: 129 * 129 * 4 * 2 = 133128. For
    // arrays the limit in the cases is three quarters of the cache, such as 3145728 for 4194304.
    // Three queries mean one for the array and one for each of its two 200x200 objects; 64x64
    // objects are below the order that asks.
    const struct {
        const char* fn;
        int height, width, count;
        std::int32_t cache;
        int queries;
        const char* why;
    } cases[] = {
        {"Transpose_m_32f", 130, 130, 1, 0, 1, "no size reported: cached, bands of 64, 64, 2"},
        {"Transpose_m_32f", 129, 129, 1, 131072, 1, "133128 moved > 131072: streaming, one band"},
        {"Transpose_m_32f", 129, 129, 1, 1 << 30, 1, "large cache: cached stores"},
        {"Transpose_m_32f", 1000, 128, 1, 1, 0, "min(width, height) 128: no question"},
        {"Transpose_m_32f", 128, 1000, 1, 1, 0, "min(width, height) 128: no question"},
        {"Transpose_m_64f", 200, 200, 1, 1, 0, "64-bit elements never ask"},
        {"Transpose_ma_64f", 200, 200, 2, 1, 0, "64-bit elements never ask"},
        {"Transpose_ma_32f", 16, 16, 64, 1, 0, "131072 moved: not above the limit"},
        {"Transpose_ma_32f", 16, 16, 65, 1, 1, "133120 moved: asks, streaming"},
        {"Transpose_ma_32f_L", 16, 16, 65, 1, 1, "133120 moved: asks, streaming"},
        {"Transpose_ma_32f", 64, 64, 100, 4194304, 1, "3276800 > 3145728: streaming"},
        {"Transpose_ma_32f", 64, 64, 100, 8388608, 1, "3276800 <= 6291456: cached"},
        {"Transpose_ma_32f", 64, 64, 100, 0, 1, "no size reported: cached"},
        {"Transpose_ma_32f", 300, 48, 2, 1024, 1, "streaming in bands of 64 (width a multiple of 16)"},
        {"Transpose_ma_32f_L", 300, 50, 2, 1024, 1, "streaming in one band of 300 rows"},
        {"Transpose_ma_32f", 200, 200, 2, 800000, 1, "640000 > 600000: streaming, decided once for the array"},
        {"Transpose_ma_32f", 200, 200, 2, 853333, 3, "640000 not above 853333 - 213333: cached, each object asks"},
        {"Transpose_ma_32f", 200, 200, 2, 1 << 30, 3, "cached: each object asks again"},
        {"Transpose_ma_32f_L", 200, 200, 2, 1 << 30, 3, "cached: each object asks again"},
        {"Transpose_ma_32f", 4, 4, 10000, 1, 0, "fixed orders never ask"},
        {"Transpose_ma_32f", 6, 6, 10000, 1, 0, "fixed orders never ask"},
    };
    for (const auto& c : cases) {
        // One gap-free aligned layout and one with odd gaps and misalignment; the number of
        // queries must be the same for both.
        for (const Layout* l : {&layouts()[0], &layouts()[2]}) {
            SCOPED_TRACE(std::string(c.fn) + " " + std::to_string(c.height) + "x" + std::to_string(c.width) + " x" +
                         std::to_string(c.count) + ": " + c.why + ", " + l->what);
            // Declared ahead of the call so that the size is in place when the function asks for
            // it.
            qt::core::ScopedCacheSize cache(c.cache);
            const Entry& e = entry(c.fn);
            const auto layout = l->make(c.width, c.height, e.bytes);
            // Named variables instead of structured bindings, because go captures them and a
            // lambda cannot capture a structured binding before C++20.
            const Gaps gs = layout.first, gd = layout.second;
            auto go = [&](auto tag) {
                Fixture<decltype(tag)> f(e, c.height, c.width, c.count, gs, gd);
                // Reset directly before the call, after the fixture is built, so the count belongs
                // to this one call.
                qt::core::resetCounts();
                EXPECT_EQ(e.call(f.args), qelOk);
                EXPECT_EQ(qt::core::cacheQueries(), c.queries);
                EXPECT_EQ(f.mismatch(e), "");
            };
            if (e.bytes == 4) go(float{}); else go(double{});
        }
    }
}

// The extraction examples: a stored 2 by 3 matrix read transposed, and
// element-pointer arrays placing object k at k*width*height.
TEST(Extract, TransposedAndElementPointerPlacement) {
    const float stored[] = {1, 2, 3, 4, 5, 6};  // ((a, b, c), (d, e, f))
    float out[6] = {};
    // Row stride 12 and element stride 4 describe the stored rows, while 2 and 3 are the width and
    // height of the result. The output is therefore 3 rows of 2: (1, 4), (2, 5), (3, 6).
    ASSERT_EQ(qelmExtract_t_32f(stored, 12, 4, out, 2, 3), qelOk);
    const float want[] = {1, 4, 2, 5, 3, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]);

    double lanes[3][4];  // element e of object k at lanes[e][k]... through objStride 8 per object
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 4; ++k) lanes[e][k] = 10 * k + e;
    // The pointers are deliberately out of order, so the result shows that elements follow the
    // pointer array and not the memory order of the lanes.
    const double* pp[3] = {lanes[2], lanes[0], lanes[1]};
    double dense[12] = {};
    // With shift 0 and an object stride of 8, object k reads 8 * k bytes past each pointer. For k
    // = 1 that gives 12, 10 and 11, stored at dense[3] to dense[5].
    ASSERT_EQ(qelmExtract_ma_64f_P(pp, 0, 8, dense, 3, 1, 4), qelOk);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dense[3 * k + 0], 10 * k + 2);
        EXPECT_EQ(dense[3 * k + 1], 10 * k + 0);
        EXPECT_EQ(dense[3 * k + 2], 10 * k + 1);
    }
}

}  // namespace
