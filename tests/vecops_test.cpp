// Dot products and Euclidean norms, through the exports: every member, type
// and form bit for bit against a plain model of each kernel's summation order
// (fixed-length orders per kernel, lane-split sums by address, four-object
// steps per slice, the approximate square root), guarded gaps, the order of
// checks, the work-measure limits and the parallel split.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "operand.h"
#include "qelm.h"
#include "scripted_core.h"
#include "vec_args.h"

namespace {

using qt::Desc;
using qt::Form;
using qt::Gaps;
using qt::Operand;
using qt::core::ScopedThreads;

// ---- the members -----------------------------------------------------------

using qt::vec::Kind;
using qt::vec::formOf;
using qt::vec::gaps;
using qt::vec::Layout;

struct Args {
    Desc a, b;
    void* dst = nullptr;
    int len = 0, count = 0;
};

struct Member {
    std::string op;  // dot or norm
    std::string group;
    int bytes;
    Form form;
    Kind ka, kb;
    QelResult (*call)(const Args&);
    bool isArray() const { return group == "vav" || group == "vava" || group == "va"; }
    std::string suffix() const { return form == Form::S ? "" : form == Form::L ? "_L" : "_P"; }
    std::string type() const { return bytes == 4 ? "32f" : "64f"; }
    std::string name() const { return op + "_" + group + "_" + type() + suffix(); }
    std::string groupForm() const { return op + "_" + group + "_" + qt::formName(form); }
    // The kernel a call runs, by its element strides.
    std::string kernel(bool contiguous) const {
        std::string k = op + "_" + group + "_" + type();
        if (form == Form::P) return k + "_P";
        if (form == Form::L) return k + (contiguous ? "_L" : "_LS2");
        return k + (contiguous ? "" : "_S2");
    }
};

#define MEMBER(op, fn, g, tn, TT, F, sfx, KA, KB, tail)                                                 \
    Member{#op, #g, sizeof(TT), Form::F, Kind::KA, Kind::KB, [](const Args& v) {                        \
               using T = TT;                                                                            \
               return fn##_##g##_##tn##sfx(QT_ARG(const T, KA, F, v.a) QT_COMMA_##KB QT_ARG(const T, KB, F, v.b),            \
                                           static_cast<T*>(v.dst), v.len tail);                         \
           }},
#define WITH_COUNT , v.count
#define ARRAY_MEMBERS(op, fn, g, KA, KB)                                                                     \
    MEMBER(op, fn, g, 32f, float, S, , KA, KB, WITH_COUNT) MEMBER(op, fn, g, 32f, float, L, _L, KA, KB, WITH_COUNT) \
    MEMBER(op, fn, g, 32f, float, P, _P, KA, KB, WITH_COUNT)                                                 \
    MEMBER(op, fn, g, 64f, double, S, , KA, KB, WITH_COUNT)                                                  \
    MEMBER(op, fn, g, 64f, double, L, _L, KA, KB, WITH_COUNT)                                                \
    MEMBER(op, fn, g, 64f, double, P, _P, KA, KB, WITH_COUNT)
#define SINGLE_MEMBERS(op, fn, g, KB)                                                        \
    MEMBER(op, fn, g, 32f, float, S, , VEC, KB, ) MEMBER(op, fn, g, 32f, float, P, _P, VEC, KB, ) \
    MEMBER(op, fn, g, 64f, double, S, , VEC, KB, ) MEMBER(op, fn, g, 64f, double, P, _P, VEC, KB, )

const std::vector<Member>& members() {
    static const std::vector<Member> m = {
        SINGLE_MEMBERS(dot, qelmDotProduct, vv, VEC) SINGLE_MEMBERS(norm, qelmL2Norm, v, NONE)
        ARRAY_MEMBERS(dot, qelmDotProduct, vav, ARR, VEC) ARRAY_MEMBERS(dot, qelmDotProduct, vava, ARR, ARR)
        ARRAY_MEMBERS(norm, qelmL2Norm, va, ARR, NONE)};
    return m;
}

const Member& member(const std::string& name) {
    for (const Member& m : members())
        if (m.name() == name) return m;
    throw std::logic_error("no member " + name);
}

TEST(VecReductions, TableHoldsEveryExport) { EXPECT_EQ(members().size(), 26u); }

template <class F>
void forType(const Member& m, F&& f) {
    if (m.bytes == 4) f(float{});
    else f(double{});
}

// ---- the model of every kernel -----------------------------------------------

enum class Long { Seq, Lane, Lane8 };
using Texts = std::array<const char*, 4>;  // lengths 3 to 6
struct Model {
    Texts fixed;
    Texts grouped;  // four-object steps ("" : as fixed)
    Long rule;
};
const Texts kNone = {"", "", "", ""};
const Texts kLTR = {"(0+1)+2", "((0+1)+2)+3", "(((0+1)+2)+3)+4", "((((0+1)+2)+3)+4)+5"};
const Texts kEO = {"(0+1)+2", "(0+2)+(1+3)", "((0+2)+(1+3))+4", "(0+(2+4))+(1+(3+5))"};
const Texts kVvS2 = {"(1+2)+0", "((1+3)+2)+0", "(((2+4)+3)+0)+1", "((((3+5)+4)+0)+1)+2"};
const Texts kArrS2 = {"(0+1)+2", "((3+0)+1)+2", "(((3+4)+0)+1)+2", "((((4+5)+0)+1)+2)+3"};
const Texts kVavLS2 = {"(1+2)+0", "((2+3)+1)+0", "(((3+4)+2)+0)+1", "((((4+5)+3)+0)+1)+2"};
const Texts kVav32 = {"(0+1)+2", "(0+1)+(2+3)", "(((0+1)+2)+3)+4", "((((0+1)+2)+3)+4)+5"};
const Texts kNormV32 = {"(0+1)+2", "(0+1)+(2+3)", "((0+1)+(2+3))+4", "((0+1)+(2+3))+(4+5)"};
const Texts kNorm64 = {"(0+2)+1", "(0+2)+(1+3)", "((0+2)+4)+(1+3)", "((0+2)+4)+((1+3)+5)"};
const Texts kNormLF = {"(0+1)+2", "((3+0)+1)+2", "(((4+0)+1)+2)+3", "((((5+0)+1)+2)+3)+4"};
const Texts kNormVa32 = {"(0+1)+2", "((0+1)+2)+3", "((0+1)+(2+3))+4", "((0+2)+4)+((1+3)+5)"};

const std::map<std::string, Model>& models() {
    static const std::map<std::string, Model> m = {
        {"dot_vv_32f", {kLTR, kNone, Long::Lane}},
        {"dot_vv_64f", {kEO, kNone, Long::Lane}},
        {"dot_vv_32f_S2", {kVvS2, kNone, Long::Seq}},
        {"dot_vv_64f_S2", {kVvS2, kNone, Long::Lane8}},
        {"dot_vv_32f_P", {kLTR, kNone, Long::Seq}},
        {"dot_vv_64f_P", {kLTR, kNone, Long::Seq}},
        {"norm_v_32f", {kNormV32, kNone, Long::Lane}},
        {"norm_v_64f", {kNorm64, kNone, Long::Lane}},
        {"norm_v_32f_S2", {kNormLF, kNone, Long::Seq}},
        {"norm_v_64f_S2", {kNormLF, kNone, Long::Lane8}},
        {"norm_v_32f_P", {kNormLF, kNone, Long::Seq}},
        {"norm_v_64f_P", {kNormLF, kNone, Long::Seq}},
        {"dot_vav_32f", {kVav32, kNone, Long::Seq}},
        {"dot_vav_32f_L", {kVav32, kNone, Long::Seq}},
        {"dot_vav_64f", {kEO, kNone, Long::Seq}},
        {"dot_vav_64f_L", {kEO, kNone, Long::Seq}},
        {"dot_vav_32f_S2", {kArrS2, kNone, Long::Seq}},
        {"dot_vav_64f_S2", {kArrS2, kNone, Long::Seq}},
        {"dot_vav_32f_LS2", {kVavLS2, kNone, Long::Seq}},
        {"dot_vav_64f_LS2", {kVavLS2, kNone, Long::Seq}},
        {"dot_vav_32f_P", {kLTR, kNone, Long::Seq}},
        {"dot_vav_64f_P", {kLTR, kNone, Long::Seq}},
        {"dot_vava_32f", {kLTR, {"(0+2)+1", "", "", ""}, Long::Lane}},
        {"dot_vava_32f_L", {kLTR, kNone, Long::Seq}},
        {"dot_vava_32f_P", {kLTR, kNone, Long::Seq}},
        {"dot_vava_64f_P", {kLTR, kNone, Long::Seq}},
        {"dot_vava_64f", {kEO, kNone, Long::Lane}},
        {"dot_vava_64f_L", {kEO, kNone, Long::Seq}},
        {"dot_vava_32f_S2", {kArrS2, kNone, Long::Seq}},
        {"dot_vava_64f_S2", {kArrS2, kNone, Long::Seq}},
        {"dot_vava_32f_LS2", {kVvS2, kNone, Long::Seq}},
        {"dot_vava_64f_LS2", {kVvS2, kNone, Long::Seq}},
        {"norm_va_32f", {kNormVa32, {"", "", "((0+2)+(1+3))+4", ""}, Long::Seq}},
        {"norm_va_32f_L", {kNormVa32, {"", "", "((0+2)+(1+3))+4", ""}, Long::Seq}},
        {"norm_va_64f", {kNorm64, kNone, Long::Seq}},
        {"norm_va_64f_L", {kNorm64, kNone, Long::Seq}},
        {"norm_va_32f_S2", {kNormLF, kNone, Long::Seq}},
        {"norm_va_64f_S2", {kNormLF, kNone, Long::Lane8}},
        {"norm_va_32f_LS2", {kNormLF, kNone, Long::Seq}},
        {"norm_va_64f_LS2", {kNormLF, kNone, Long::Seq}},
        {"norm_va_32f_P", {kNormLF, kNone, Long::Seq}},
        {"norm_va_64f_P", {kNormLF, kNone, Long::Seq}},
    };
    return m;
}

// An order text evaluated over the terms p, each addition in T.
template <class T>
struct InOrder {
    const char* s;
    const T* p;
    T term() {
        if (*s == '(') {
            ++s;
            T v = expr();
            ++s;
            return v;
        }
        return p[*s++ - '0'];
    }
    T expr() {
        T v = term();
        while (*s == '+') {
            ++s;
            const T w = term();
            v = v + w;
        }
        return v;
    }
};
template <class T>
T inOrder(const char* text, const T* p) {
    InOrder<T> e{text, p};
    return e.expr();
}

template <class T>
T sequential(const std::vector<T>& p, std::size_t from, std::size_t to, T s = T(0)) {
    for (std::size_t j = from; j < to; ++j) s = s + p[j];
    return s;
}

// The lane-split sum as a plain model: eight (32f) or four (64f) partial sums
// after m head terms that bring `addr` to a 16-byte boundary.
template <class T>
T laneSplit(const std::vector<T>& p, std::uintptr_t addr, bool head) {
    const int e = sizeof(T), len = static_cast<int>(p.size());
    const int a = head ? static_cast<int>(addr % 16) : 0;
    if (a % e) return sequential(p, 0, p.size());
    const int m = a == 0 ? 0 : (16 - a) / e;
    if (len < m + 8) return sequential(p, 0, p.size());
    const int end = len - (len - m) % 8;
    std::vector<T> acc(e == 4 ? 8 : 4, T(0));
    acc[0] = sequential(p, 0, m);
    for (int j = m; j < end; ++j) {
        const int i = j - m;
        if (e == 4) acc[(i % 8 < 4 ? 0 : 4) + i % 4] = acc[(i % 8 < 4 ? 0 : 4) + i % 4] + p[j];
        else acc[(i % 4 < 2 ? 0 : 2) + i % 2] = acc[(i % 4 < 2 ? 0 : 2) + i % 2] + p[j];  // A0 A1 B0 B1
    }
    T r;
    if (e == 4) {
        T c[4];
        for (int l = 0; l < 4; ++l) c[l] = acc[l] + acc[4 + l];
        r = (c[0] + c[1]) + (c[2] + c[3]);
    } else {
        r = (acc[0] + acc[2]) + (acc[1] + acc[3]);
    }
    return sequential(p, end, p.size(), r);
}

float approxSqrt(float s) {
    if (s != 0.0f && (std::fpclassify(s) == FP_SUBNORMAL || std::isinf(s))) return std::sqrt(s);
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
    if (s == 0.0f) r = 0.0f;
    const float t = s * r, u = r * t, v = u - 3.0f, w = t * v;
    return w * -0.5f;
}

// A norm whose plain sum of squares left the normal range (infinite, or below
// the root of the smallest normal number) is that of the vector scaled by the
// power of two that brings its largest element into [0.5, 1), the squares
// summed in ascending order; vectors of zeros, or with an infinity or NaN,
// keep the plain value.
template <class T, class X>
T rescaledNorm(T r, X x, int len) {
    const T lo = sizeof(T) == 4 ? T(0x1p-63f) : T(0x1p-511);
    if (!(std::isinf(r) || r < lo)) return r;
    T mx = 0;
    for (int j = 0; j < len; ++j) {
        const T a = std::fabs(x(j));
        if (!(a <= std::numeric_limits<T>::max())) return r;
        mx = std::max(mx, a);
    }
    if (mx == 0) return r;
    int e = 0;
    std::frexp(mx, &e);
    T ss = 0;
    for (int j = 0; j < len; ++j) ss += std::ldexp(x(j), -e) * std::ldexp(x(j), -e);
    return std::ldexp(std::sqrt(ss), e);
}

// ---- operands and calls ------------------------------------------------------

// Values whose sums depend on the order: magnitudes spread over 2^-10 .. 2^10.
template <class T>
void fillSpread(Operand<T>& o, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    std::uniform_int_distribution<int> ex(-10, 10);
    o.fill([&](int, int, int) {
        const double sign = rng() & 1 ? -1.0 : 1.0;
        const double mantissa = u(rng);
        return static_cast<T>(sign * std::ldexp(mantissa, ex(rng)));
    });
}

template <class T>
struct Case {
    const Member& m;
    int len, count;
    std::unique_ptr<Operand<T>> a, b, d;  // d: count values, packed
    Case(const Member& mem, int l, int n, const Gaps& ga, const Gaps& gb, const Gaps& gd, unsigned seed = 1)
        : m(mem), len(l), count(mem.isArray() ? n : 1) {
        a = make(m.ka, ga);
        b = make(m.kb, gb);
        Gaps dg = gd;
        dg.elem = 0;
        d = std::make_unique<Operand<T>>(Form::S, 1, 1, count, dg);
        if (a) fillSpread(*a, seed);
        if (b) fillSpread(*b, seed + 100);
        d->fillRandom(seed + 200);
    }
    std::unique_ptr<Operand<T>> make(Kind k, const Gaps& g) const {
        if (k == Kind::NONE) return nullptr;
        return std::make_unique<Operand<T>>(formOf(k, m.form), k == Kind::ARR ? count : 1, 1, len, g);
    }
    T* dst() const { return d->base; }
    Args args() const { return {a ? qt::desc(*a) : Desc{}, b ? qt::desc(*b) : Desc{}, dst(), len, count}; }
    bool contiguous() const {
        const int e = sizeof(T);
        if (m.form == Form::P) return false;
        return a->elemStride == e && (!b || b->elemStride == e);
    }
    T term(int k, int j) const {
        const T x = a->at(m.ka == Kind::VEC ? 0 : k, j);
        if (!b) return x * x;
        return x * b->at(m.kb == Kind::VEC ? 0 : k, j);
    }
    // Model values of objects first .. first+n-1, run as one kernel call (a
    // whole call or one slice).
    std::vector<T> slice(int first, int n) const {
        const std::string kn = m.kernel(contiguous());
        const Model& md = models().at(kn);
        const bool root = m.op == "norm";
        const auto addr = [](const T& x) { return reinterpret_cast<std::uintptr_t>(&x); };
        int groupEnd = 0;
        if (kn == "norm_va_32f" || kn == "norm_va_32f_L") groupEnd = n - n % 4;
        if (kn == "dot_vava_32f" && len == 3 && n >= 5) {
            const bool aligned = addr(a->at(first, 0)) % 16 == 0 && a->objStride % 16 == 0 &&
                                 addr(b->at(first, 0)) % 16 == 0 && b->objStride % 16 == 0 &&
                                 addr(dst()[first]) % 16 == 0;
            if (aligned) groupEnd = n - n % 4;
        }
        int approxLo = 0, approxHi = 0;
        if (kn == "norm_va_32f_P" && len == 3) {
            const std::uintptr_t d0 = addr(dst()[first]), d1 = d0 + 4u * n;
            bool apart = true;
            for (int i = 0; i < 3; ++i) {
                const std::uintptr_t e0 = addr(a->at(first, i)), e1 = e0 + std::uintptr_t(n) * a->objStride;
                apart = apart && (d0 >= e1 || d1 <= e0);
            }
            const int mm = d0 % 16 == 0 ? 0 : static_cast<int>(16 - d0 % 16) / 4;
            if (apart && d0 % 4 == 0 && n >= mm + 4) {
                approxLo = mm;
                approxHi = n - (n - mm) % 4;
            }
        }
        std::vector<T> out;
        for (int i = 0; i < n; ++i) {
            const int k = first + i;
            std::vector<T> p(len);
            for (int j = 0; j < len; ++j) p[j] = term(k, j);
            T s;
            if (len >= 3 && len <= 6) {
                const char* g = md.grouped[len - 3];
                s = inOrder(i < groupEnd && *g ? g : md.fixed[len - 3], p.data());
            } else if (md.rule == Long::Seq || (md.rule == Long::Lane8 && len < 8)) {
                s = sequential(p, 0, p.size());
            } else {
                const T& lane = b ? b->at(m.kb == Kind::VEC ? 0 : k, 0) : a->at(m.ka == Kind::VEC ? 0 : k, 0);
                s = laneSplit(p, addr(lane), md.rule == Long::Lane);
            }
            if (root) {
                if constexpr (sizeof(T) == 4) s = i >= approxLo && i < approxHi ? approxSqrt(s) : std::sqrt(s);
                else s = std::sqrt(s);
                s = rescaledNorm(s, [&](int j) { return a->at(k, j); }, len);
            }
            out.push_back(s);
        }
        return out;
    }
    std::vector<T> expected() const { return slice(0, count); }
    // The model of a call split over `threads` threads.
    std::vector<T> expectedSplit(int threads) const {
        std::vector<T> out;
        const int chunk = count / threads, rem = count % threads;
        for (int t = 0; t < threads; ++t) {
            const int first = t < rem ? t * (chunk + 1) : rem * (chunk + 1) + (t - rem) * chunk;
            const auto v = slice(first, t < rem ? chunk + 1 : chunk);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    std::vector<T> sources() const {
        std::vector<T> s;
        for (auto* o : {a.get(), b.get()})
            if (o) {
                const auto v = o->values();
                s.insert(s.end(), v.begin(), v.end());
            }
        return s;
    }
    bool guardsIntact() const {
        return a->guardsIntact() && (!b || b->guardsIntact()) && d->guardsIntact();
    }
    void expectValues(const std::vector<T>& want, const Args& args) const {
        const auto src = sources();
        ASSERT_EQ(m.call(args), qelOk);
        const auto got = d->values();
        const long at = qt::firstBitMismatch(got, want);
        EXPECT_EQ(at, -1) << "object " << at << ": got " << (at >= 0 ? got[at] : 0) << " want "
                          << (at >= 0 ? want[at] : 0);
        EXPECT_EQ(qt::firstBitMismatch(sources(), src), -1) << "a source changed";
        EXPECT_TRUE(guardsIntact()) << "a byte outside the operands changed";
    }
};

const Layout kLayouts[] = {
    {"dense, aligned", qt::dense(), qt::dense(), qt::dense()},
    {"adjacent elements, misaligned 1", gaps(0, 1, 1, 1), gaps(0, 3, 2, 1), gaps(0, 0, 0, 1)},
    {"adjacent elements, misaligned 2", gaps(0, 2, 0, 2), gaps(0, 1, 1, 2), gaps(0, 0, 0, 2)},
    {"adjacent elements, misaligned 3", gaps(0, 3, 2, 3), gaps(0, 2, 0, 3), gaps(0, 0, 0, 3)},
    {"objects 16 bytes apart", gaps(0, 1, 0, 0), gaps(0, 1, 0, 0), qt::dense()},
    {"gaps everywhere", gaps(1, 2, 1, 1), gaps(2, 1, 0, 3), gaps(0, 0, 0, 2)},
    {"second source strided", qt::dense(), gaps(1, 0, 1, 0), qt::dense()},
};

// ---- results -----------------------------------------------------------------

// Enough objects of spread values to tell every two orders apart.
constexpr int kSpreadObjects = 64;

TEST(VecReductions, EveryMemberFollowsItsKernelsOrder) {
    ScopedThreads threads(1);
    const int lens[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 19, 27};
    for (const Member& m : members()) {
        for (const Layout& lay : kLayouts) {
            for (int len : lens) {
                for (int count : {1, 4, 5, 11, kSpreadObjects}) {
                    if (!m.isArray() && count > 1) continue;
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", len " + std::to_string(len) + ", count " +
                                 std::to_string(count));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        // single vectors: as many vectors as the largest array
                        const int calls = m.isArray() ? 1 : kSpreadObjects;
                        for (int c = 0; c < calls; ++c) {
                            const Case<T> s(m, len, count, lay.a, lay.b, lay.d,
                                            static_cast<unsigned>(len * 7 + count + 1000 * c));
                            s.expectValues(s.expected(), s.args());
                        }
                    });
                }
            }
        }
    }
}

// The data above tells every two orders of one length apart: a kernel with a
// wrong order would not pass.
TEST(VecReductions, TestDataSeparatesTheOrders) {
    for (const std::string op : {"dot", "norm"}) {
        std::set<std::string> texts[4];
        for (const auto& [name, md] : models())
            if (name.rfind(op, 0) == 0)
                for (int i = 0; i < 4; ++i) {
                    texts[i].insert(md.fixed[i]);
                    if (*md.grouped[i]) texts[i].insert(md.grouped[i]);
                }
        for (int n = 3; n <= 6; ++n) {
            Operand<float> a(Form::S, kSpreadObjects, 1, n, qt::dense()), b(a.form, a.count, 1, n, qt::dense());
            fillSpread(a, static_cast<unsigned>(n * 7 + kSpreadObjects));
            fillSpread(b, static_cast<unsigned>(n * 7 + kSpreadObjects + 100));
            for (const std::string& x : texts[n - 3])
                for (const std::string& y : texts[n - 3]) {
                    if (x >= y) continue;
                    bool differ = false;
                    for (int k = 0; k < a.count && !differ; ++k) {
                        float p[6];
                        for (int j = 0; j < n; ++j) p[j] = a.at(k, j) * (op == "dot" ? b.at(k, j) : a.at(k, j));
                        differ = !qt::sameBits(inOrder(x.c_str(), p), inOrder(y.c_str(), p));
                    }
                    EXPECT_TRUE(differ) << op << ": " << x << " vs " << y;
                }
        }
    }
}

// Fixed lengths start from the first term, other lengths from +0: products
// that are all -0 give -0 for lengths 3 to 6 and +0 otherwise.
TEST(VecReductions, NegativeZeroProductsKeepTheirSignOnlyOnFixedLengths) {
    for (const Member& m : members()) {
        if (m.op != "dot") continue;
        for (int len : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17}) {
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, len, 6, qt::dense(), qt::dense(), qt::dense());
                s.a->fill([](int, int, int) { return T(-0.0); });
                s.b->fill([](int, int, int) { return T(1.5); });
                ASSERT_EQ(m.call(s.args()), qelOk);
                for (T v : s.d->values())
                    EXPECT_EQ(std::signbit(v), len >= 3 && len <= 6) << m.name() << " len " << len;
            });
        }
    }
}

// A single-object result may point at a source element: it is written after
// the last read.
TEST(VecReductions, SingleResultMayOverwriteASourceElement) {
    for (const Member& m : members()) {
        if (m.isArray()) continue;
        for (int len : {1, 3, 6, 9, 20}) {
            forType(m, [&](auto tag) {
                using T = decltype(tag);
                const Case<T> s(m, len, 1, qt::dense(), qt::dense(), qt::dense());
                const auto want = s.expected();
                Args args = s.args();
                args.dst = &s.a->at(0, len - 1);
                ASSERT_EQ(m.call(args), qelOk);
                EXPECT_TRUE(qt::sameBits(s.a->at(0, len - 1), want[0])) << m.name() << " len " << len;
            });
        }
    }
}

// Squares that overflow or underflow do not lose the norm, on every path:
// one non-zero element comes back exactly.
TEST(VecReductions, OutOfRangeNormsAreScaled) {
    for (const Member& m : members()) {
        if (m.op != "norm" || m.bytes != 4) continue;
        for (const Layout& lay : {kLayouts[0], kLayouts[5]}) {
            for (int len : {3, 4, 5, 9}) {
                for (float big : {1e20f, 1e-30f}) {
                    const Case<float> s(m, len, 8, lay.a, lay.b, lay.d);
                    s.a->fill([&](int, int, int c) { return c == 0 ? big : 0.0f; });
                    ASSERT_EQ(m.call(s.args()), qelOk);
                    for (float v : s.d->values()) EXPECT_EQ(v, big) << m.name();
                }
            }
        }
    }
}

// ---- grouped steps and the approximate square root ------------------------------

// Squares 1, 2^-24, 1, a little more than 2^-24, 1: added one at a time the
// small squares are lost, added to each other first they are not.
float smallOddSquares(int, int, int c) {
    return c == 1 ? std::ldexp(1.0f, -12) : c == 3 ? std::ldexp(1.0f + std::ldexp(1.0f, -7), -12) : 1.0f;
}

// The 32f contiguous norms group each call in fours: length 5 sums the first
// four vectors in the grouped order and the fifth in the one-at-a-time order.
TEST(VecReductions, FourObjectStepsOfNormsTakeTheirOwnOrderForLength5) {
    for (const char* name : {"norm_va_32f", "norm_va_32f_L"}) {
        const Case<float> s(member(name), 5, 5, qt::dense(), qt::dense(), qt::dense());
        s.a->fill(smallOddSquares);
        ASSERT_EQ(s.m.call(s.args()), qelOk);
        float p[5];
        for (int c = 0; c < 5; ++c) p[c] = s.a->at(0, c) * s.a->at(0, c);
        const auto v = s.d->values();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k], std::sqrt(inOrder("((0+2)+(1+3))+4", p))) << name;
        EXPECT_EQ(v[4], std::sqrt(inOrder("((0+1)+(2+3))+4", p))) << name;
        EXPECT_NE(v[0], v[4]);
    }
}

// 32f contiguous dot products of two arrays, length 3: the grouped order
// only with at least 5 objects and everything on 16-byte boundaries.
TEST(VecReductions, FourObjectStepOfDotProductsNeedsFiveAlignedObjects) {
    const Member& m = member("dot_vava_32f");
    struct Row {
        int count;
        Gaps g;
        int grouped;  // objects in the grouped order
    };
    const Row rows[] = {{4, gaps(0, 1, 0, 0), 0},
                        {5, gaps(0, 1, 0, 0), 4},
                        {9, gaps(0, 1, 0, 0), 8},
                        {8, qt::dense(), 0},            // object stride 12
                        {8, gaps(0, 1, 0, 1), 0}};      // bases 4 bytes past a boundary
    for (const Row& r : rows) {
        SCOPED_TRACE("count " + std::to_string(r.count));
        const Case<float> s(m, 3, r.count, r.g, r.g, qt::dense());
        s.a->fill([](int, int, int c) { return c == 1 ? std::ldexp(1.0f, -12) : 1.0f; });
        s.b->fill([](int, int, int c) { return c == 1 ? std::ldexp(1.0f, -12) : c == 2 ? -1.0f : 1.0f; });
        ASSERT_EQ(m.call(s.args()), qelOk);
        // p = 1, 2^-24, -1: (p0 + p2) + p1 = 2^-24, (p0 + p1) + p2 = 0
        const auto v = s.d->values();
        for (int k = 0; k < r.count; ++k) EXPECT_EQ(v[k], k < r.grouped ? std::ldexp(1.0f, -24) : 0.0f) << k;
    }
}

// The lane-split sums follow the address of the second source (dot products)
// or the source (norms): the same values give other bits elsewhere.
TEST(VecReductions, LaneSplitBlocksFollowTheAddress) {
    for (const char* name : {"dot_vv_32f", "dot_vv_64f", "norm_v_32f", "norm_v_64f", "dot_vava_32f", "dot_vava_64f"}) {
        const Member& m = member(name);
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const int e = sizeof(T);
            int lengthsThatDiffer = 0;
            for (int len = 7; len <= 20; ++len) {
                std::set<decltype(qt::bits(T{}))> seen;
                for (int mis = 0; mis < 16 / e; ++mis) {
                    SCOPED_TRACE(std::string(name) + " len " + std::to_string(len) + " misaligned " +
                                 std::to_string(mis));
                    // the same values at each address
                    const Case<T> s(m, len, 1, gaps(0, 0, 0, mis), gaps(0, 0, 0, mis), qt::dense(), 5);
                    s.expectValues(s.expected(), s.args());
                    seen.insert(qt::bits(s.d->values()[0]));
                }
                lengthsThatDiffer += seen.size() > 1;
            }
            EXPECT_GT(lengthsThatDiffer, 0) << name;
        });
    }
}

// 32f element-pointer norms of length 3: the vectors from pDst's first 16-byte
// boundary, in steps of four, take one Newton step on the approximate
// reciprocal square root; a zero sum gives +0; subnormal and infinite sums
// and every other vector the exact square root.
TEST(VecReductions, ElementPointerNormsOfLength3MayTakeTheApproximateRoot) {
    const Member& m = member("norm_va_32f_P");
    for (int mis = 0; mis < 4; ++mis) {
        for (int count : {3, 4, 5, 7, 8, 13}) {
            SCOPED_TRACE("pDst misaligned " + std::to_string(mis) + ", count " + std::to_string(count));
            const Case<float> s(m, 3, count, gaps(0, 1, 1, 0), {}, gaps(0, 0, 0, mis), 3);
            s.a->fill([&](int k, int, int c) {
                switch (k % 6) {
                    case 0: return 0.0f;                             // zero sum
                    case 1: return c == 0 ? 1e-20f : 0.0f;           // subnormal sum
                    case 2: return c == 0 ? 1e20f : 0.0f;            // infinite sum
                    default: return static_cast<float>(k * 3 + c) * 0.37f + 0.1f;
                }
            });
            const auto want = s.expected();
            s.expectValues(want, s.args());
            const auto v = s.d->values();
            for (int k = 0; k < count; ++k) {
                float sum = 0;
                for (int c = 0; c < 3; ++c) sum = (c == 0 ? 0.0f : sum) + s.a->at(k, c) * s.a->at(k, c);
                if (k % 6 == 0) EXPECT_TRUE(qt::sameBits(v[k], 0.0f));
                else if (k % 6 == 1) EXPECT_EQ(v[k], 1e-20f);
                else if (k % 6 == 2) EXPECT_EQ(v[k], 1e20f);
                else EXPECT_LE(qt::ulpDistance(v[k], std::sqrt(sum)), 4u) << k;
            }
        }
    }
    // Some vectors do take the approximation.
    const Case<float> s(m, 3, 8, gaps(0, 1, 1, 0), {}, qt::dense(), 9);
    int approximate = 0;
    ASSERT_EQ(m.call(s.args()), qelOk);
    for (int k = 0; k < 8; ++k) {
        float sum = (s.a->at(k, 0) * s.a->at(k, 0) + s.a->at(k, 1) * s.a->at(k, 1)) + s.a->at(k, 2) * s.a->at(k, 2);
        approximate += !qt::sameBits(s.d->values()[k], std::sqrt(sum));
        EXPECT_TRUE(qt::sameBits(s.d->values()[k], approxSqrt(sum)));
    }
    EXPECT_GT(approximate, 0);
}

// pDst inside the element bytes of the source: every norm exact. The element
// bytes reach count * srcObjStride = 2^31 bytes past each element pointer, so
// the overlap test must not be formed in 32 bits.
TEST(VecReductions, ApproximateRootNeedsDestinationApartEvenForHugeObjectStrides) {
    const std::size_t objStride = std::size_t{1} << 29, count = 4;
    const std::size_t bytes = objStride * count + 4096;
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* base = static_cast<char*>(map);
    float* e[3] = {reinterpret_cast<float*>(base), reinterpret_cast<float*>(base + 4),
                   reinterpret_cast<float*>(base + 8)};
    for (std::size_t k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i)
            *reinterpret_cast<float*>(reinterpret_cast<char*>(e[i]) + k * objStride) = 0.3f * float(k + 1) + float(i);
    // between the elements of objects 1 and 2, 16-byte aligned
    float* dst = reinterpret_cast<float*>(base + objStride + 1024);
    const float* const pp[3] = {e[0], e[1], e[2]};
    ASSERT_EQ(qelmL2Norm_va_32f_P(pp, 0, static_cast<int>(objStride), dst, 3, static_cast<int>(count)), qelOk);
    for (std::size_t k = 0; k < count; ++k) {
        float s = 0;
        for (int i = 0; i < 3; ++i) {
            const float x = *reinterpret_cast<float*>(reinterpret_cast<char*>(e[i]) + k * objStride);
            s = i == 0 ? x * x : s + x * x;
        }
        EXPECT_TRUE(qt::sameBits(dst[k], std::sqrt(s))) << k;
    }
    munmap(map, bytes);
}

// ---- nothing outside the operands ------------------------------------------------

// Packed vectors whose array ends where an inaccessible page begins, and
// 16-byte slots whose last one has no room after its last element: nothing
// past the last element is read.
TEST(VecReductions, NothingPastTheLastElementIsRead) {
    for (const Member& m : members()) {
        if (m.form == Form::P) continue;
        for (int len : {1, 2, 3, 4, 5, 6, 7, 9}) {
            for (bool slots : {false, true}) {
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const int e = sizeof(T), count = m.isArray() ? 8 : 1;
                    const int obj = slots ? (len * e + 15) / 16 * 16 : len * e;
                    auto region = [&](int objects) {
                        auto p = std::make_unique<qt::PageTail>(static_cast<std::size_t>((objects - 1) * obj + len * e));
                        for (int i = 0; i < ((objects - 1) * obj + len * e) / e; ++i)
                            p->template as<T>()[i] = static_cast<T>(i % 7) * T(0.5) + T(0.25);
                        return p;
                    };
                    auto a = region(m.ka == Kind::ARR ? count : 1);
                    auto b = m.kb == Kind::NONE ? nullptr : region(m.kb == Kind::ARR ? count : 1);
                    qt::PageTail d(static_cast<std::size_t>(count) * e);
                    std::vector<const T*> pa, pb;
                    for (int k = 0; k < count; ++k) {
                        pa.push_back(reinterpret_cast<const T*>(a->data() + k * obj));
                        if (b) pb.push_back(reinterpret_cast<const T*>(b->data() + k * obj));
                    }
                    auto descOf = [&](qt::PageTail* r, std::vector<const T*>& p, Kind k) {
                        if (m.form == Form::L && k == Kind::ARR) return Desc{p.data(), 0, 0, e, 0};
                        return Desc{r ? r->data() : nullptr, obj, 0, e, 0};
                    };
                    Args args{descOf(a.get(), pa, m.ka), descOf(b.get(), pb, m.kb), d.data(), len, count};
                    SCOPED_TRACE(m.name() + " len " + std::to_string(len) + (slots ? " slots" : " packed"));
                    ASSERT_EQ(m.call(args), qelOk);
                    for (int k = 0; k < count; ++k) {
                        T s = 0;
                        for (int j = 0; j < len; ++j) {
                            const T x = pa[m.ka == Kind::ARR ? k : 0][j];
                            s = s + (b ? x * pb[m.kb == Kind::ARR ? k : 0][j] : x * x);
                        }
                        if (!b) s = std::sqrt(s);
                        // small integers and halves: every order gives the same sum
                        EXPECT_EQ(d.as<T>()[k], s) << k;
                    }
                });
            }
        }
    }
}

// ---- checks -------------------------------------------------------------------

using namespace qt::vec;  // Check, Field

// The order of checks of each group and form; the first failing one decides.
const std::map<std::string, std::vector<Check>> kOrder = {
    {"dot_vv_S", {Null, Size, Stride}},          {"dot_vv_P", {Null, Size, Shift}},
    {"norm_v_S", {Null, Size, Stride}},          {"norm_v_P", {Null, Size, Shift}},
    {"dot_vav_S", {Null, Count, Size, Stride}},  {"dot_vav_L", {Null, Count, Size, Stride, Shift}},
    {"dot_vav_P", {Null, Count, Size, Stride, Shift}},
    {"dot_vava_S", {Null, Count, Size, Stride}}, {"dot_vava_L", {Null, Count, Size, Stride, Shift}},
    {"dot_vava_P", {Null, Count, Size, Stride, Shift}},
    {"norm_va_S", {Null, Count, Size, Stride}},  {"norm_va_L", {Null, Count, Size, Stride, Shift}},
    {"norm_va_P", {Null, Count, Size, Stride, Shift}},
};

template <class T>
void expectRejected(const Case<T>& s, const Args& args, QelResult want) {
    const auto before = s.d->values();
    EXPECT_EQ(s.m.call(args), want);
    EXPECT_EQ(qt::firstBitMismatch(s.d->values(), before), -1) << "a rejected call wrote";
    EXPECT_TRUE(s.guardsIntact());
}

// Breaks one check of a valid call: the last operand's field for strides and
// shifts, so that the first source's tests are passed first.
void breakCheck(const Member& m, Check c, Args& a, bool secondOperand) {
    const int e = m.bytes;
    switch (c) {
        case Null: a.dst = nullptr; return;
        case Count: a.count = 0; return;
        case Size: a.len = 0; return;
        case Stride:
        case Shift:
            for (int pass = 0; pass < 2; ++pass) {
                const bool second = secondOperand != (pass == 1);
                const Kind k = second ? m.kb : m.ka;
                Desc& d = second ? a.b : a.a;
                for (const Field& f : fieldsOf(k, m.form))
                    if (f.shift == (c == Shift)) {
                        d.*f.field = c == Shift ? -e : e + 2;
                        return;
                    }
            }
    }
}

TEST(VecReductions, ChecksComeInEachGroupsOrder) {
    for (const Member& m : members()) {
        const auto& order = kOrder.at(m.groupForm());
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 4, 3, qt::dense(), qt::dense(), qt::dense());
            for (bool second : {false, true})
                for (std::size_t i = 0; i < order.size(); ++i)
                    for (std::size_t j = i; j < order.size(); ++j) {
                        SCOPED_TRACE(m.name() + ": checks " + std::to_string(order[i]) + " and " +
                                     std::to_string(order[j]) + " fail");
                        Args args = s.args();
                        breakCheck(m, order[i], args, second);
                        breakCheck(m, order[j], args, second);
                        expectRejected(s, args, statusOf(order[i]));
                    }
        });
    }
}

TEST(VecReductions, EveryDescriptionFieldIsChecked) {
    for (const Member& m : members()) {
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const int e = sizeof(T);
            const Case<T> s(m, 5, 3, qt::dense(), qt::dense(), qt::dense());
            for (int which = 0; which < 3; ++which) {
                Args args = s.args();
                if (which == 2) args.dst = nullptr;
                else if (which == 1 && m.kb == Kind::NONE) continue;
                else (which ? args.b : args.a).ptr = nullptr;
                SCOPED_TRACE(m.name() + " null operand " + std::to_string(which));
                expectRejected(s, args, qelErrNullPointer);
            }
            for (bool second : {false, true}) {
                for (const Field& f : fieldsOf(second ? m.kb : m.ka, m.form)) {
                    for (int v : badValues(f, e)) {
                        SCOPED_TRACE(m.name() + (second ? " src2 " : " src1 ") + f.what + " " + std::to_string(v));
                        Args bent = s.args();
                        // through a reference: g++ drops a store to (c ? x : y).*member
                        Desc& d = second ? bent.b : bent.a;
                        d.*f.field = v;
                        expectRejected(s, bent, f.shift ? qelErrBadShift : qelErrBadStride);
                    }
                }
            }
            // valid edge values: shift 0, element stride 2e
            Args ok = s.args();
            EXPECT_EQ(m.call(ok), qelOk);
            for (int v : {0, -1, -100}) {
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

// ---- work measure and the parallel split ---------------------------------------

// The largest count at length 4 that stays on the calling thread, contiguous
// and with an element gap; one more goes to the driver.
struct Limit {
    std::string name;
    int contiguous, strided;
};
const Limit kLimits[] = {
    {"dot_vav_32f", 9999, 4999},   {"dot_vav_64f", 9999, 4999},   {"dot_vav_32f_L", 9999, 4999},
    {"dot_vav_64f_L", 9999, 4999}, {"dot_vav_32f_P", 4999, 4999}, {"dot_vav_64f_P", 9999, 9999},
    {"dot_vava_32f", 5000, 2500},  {"dot_vava_64f", 5000, 2500},  {"dot_vava_32f_L", 5000, 2500},
    {"dot_vava_64f_L", 5000, 2500}, {"dot_vava_32f_P", 2500, 2500}, {"dot_vava_64f_P", 5000, 5000},
    {"norm_va_32f", 5000, 5000},   {"norm_va_64f", 5000, 5000},   {"norm_va_32f_L", 5000, 5000},
    {"norm_va_64f_L", 5000, 5000}, {"norm_va_32f_P", 5000, 5000}, {"norm_va_64f_P", 5000, 5000},
};

TEST(VecReductions, WorkMeasurePicksTheDriverAboveTheLimit) {
    ScopedThreads threads(1);  // the driver asks, then runs the kernel itself
    for (const Limit& l : kLimits) {
        const Member& m = member(l.name);
        for (bool strided : {false, true}) {
            const int last = strided ? l.strided : l.contiguous;
            for (int count : {last, last + 1}) {
                SCOPED_TRACE(l.name + (strided ? " strided" : " contiguous") + " count " + std::to_string(count));
                forType(m, [&](auto tag) {
                    using T = decltype(tag);
                    const Gaps g = strided ? gaps(1, 0, 0, 0) : qt::dense();
                    const Case<T> s(m, 4, count, g, g, qt::dense());
                    qt::core::resetCounts();
                    s.expectValues(s.expected(), s.args());
                    EXPECT_EQ(qt::core::threadQueries(), count == last ? 0 : 1);
                });
            }
        }
    }
}

TEST(VecReductions, SingleVectorsNeverAskForThreads) {
    for (const Member& m : members()) {
        if (m.isArray()) continue;
        forType(m, [&](auto tag) {
            using T = decltype(tag);
            const Case<T> s(m, 100000, 1, qt::dense(), qt::dense(), qt::dense());
            qt::core::resetCounts();
            s.expectValues(s.expected(), s.args());
            EXPECT_EQ(qt::core::threadQueries(), 0) << m.name();
        });
    }
}

// Split over threads, the slices follow the rules of whole calls: four-object
// steps and approximate roots start at each slice's own first object.
TEST(VecReductions, SplitCallsRunEachSliceAsAWholeCall) {
    for (int threads : {2, 3, 7}) {
        ScopedThreads scoped(threads);
        for (const Member& m : members()) {
            if (!m.isArray()) continue;
            for (int len : {3, 5, 9}) {
                for (const Layout& lay : {kLayouts[0], kLayouts[4], kLayouts[5]}) {
                    const int count = 40000 / len + 1;  // above every limit
                    SCOPED_TRACE(m.name() + ", " + lay.what + ", threads " + std::to_string(threads) + ", len " +
                                 std::to_string(len));
                    forType(m, [&](auto tag) {
                        using T = decltype(tag);
                        const Case<T> s(m, len, count, lay.a, lay.b, lay.d);
                        qt::core::resetCounts();
                        s.expectValues(s.expectedSplit(threads), s.args());
                        EXPECT_EQ(qt::core::threadQueries(), 1);
                    });
                }
            }
        }
    }
}

// A split 32f norm of length 5 with a slice that does not start at a multiple
// of four differs from the one-thread call in the grouped vectors.
TEST(VecReductions, SplitChangesWhichVectorsAreGrouped) {
    const Member& m = member("norm_va_32f");
    const Case<float> s(m, 5, 4003, qt::dense(), qt::dense(), qt::dense());
    s.a->fill(smallOddSquares);
    ScopedThreads one(1);
    const auto single = s.expected();
    ScopedThreads three(3);
    const auto split = s.expectedSplit(3);
    EXPECT_NE(qt::firstBitMismatch(single, split), -1);
    s.expectValues(split, s.args());
}

// 64f dot products of arrays of 3-vectors: adjacent elements (the paired
// products) give the bits of the same data at an element stride of two
// elements (one product at a time), in both forms, with NaN, infinite,
// subnormal and signed-zero elements among them (a NaN result stands for any
// NaN: which payload a sum of two NaNs keeps depends on how each kernel was
// compiled); and a result array laid over the first source sees the results
// of the objects before it, as a plain loop does.
TEST(VecReductions, Dot3OfAdjacentElementsMatchesTheStridedKernel) {
    auto nan = [](std::uint64_t payload) {
        double v;
        const std::uint64_t b = 0x7FF8000000000000ull | payload;
        std::memcpy(&v, &b, sizeof v);
        return v;
    };
    const double odd[] = {nan(1), -nan(7), INFINITY, -0.0, 1e308, 3e-310};
    auto firstDifferent = [](const std::vector<double>& x, const std::vector<double>& y) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!(std::isnan(x[i]) && std::isnan(y[i])) && !qt::sameBits(x[i], y[i])) return long(i);
        return -1L;
    };
    for (int count : {1, 2, 3, 64, 65}) {
        for (int gap : {0, 1, 5}) {
            SCOPED_TRACE("count " + std::to_string(count) + " gap " + std::to_string(gap));
            const int obj = 3 + gap;
            std::mt19937 rng(static_cast<unsigned>(count * 10 + gap));
            std::uniform_real_distribution<double> u(-4, 4);
            std::vector<double> a(std::size_t(count) * obj), b(a.size()), a2(2 * a.size()), b2(2 * b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                a[i] = rng() % 9 == 0 ? odd[rng() % 6] : u(rng);
                b[i] = rng() % 9 == 0 ? odd[rng() % 6] : u(rng);
                a2[2 * i] = a[i], b2[2 * i] = b[i];
            }
            constexpr int e = 8;
            std::vector<double> got(count), want(count), listed(count);
            ASSERT_EQ(qelmDotProduct_vava_64f(a.data(), obj * e, e, b.data(), obj * e, e, got.data(), 3, count), qelOk);
            ASSERT_EQ(qelmDotProduct_vava_64f(a2.data(), 2 * obj * e, 2 * e, b2.data(), 2 * obj * e, 2 * e, want.data(), 3,
                                              count),
                      qelOk);
            std::vector<const double*> pa(count), pb(count);
            for (int k = 0; k < count; ++k) pa[k] = &a[std::size_t(k) * obj], pb[k] = &b[std::size_t(k) * obj];
            ASSERT_EQ(qelmDotProduct_vava_64f_L(pa.data(), 0, e, pb.data(), 0, e, listed.data(), 3, count), qelOk);
            EXPECT_EQ(firstDifferent(got, want), -1);
            EXPECT_EQ(firstDifferent(listed, want), -1);
            // results over the first source's elements, one per object
            std::vector<double> model = a;
            for (int k = 0; k < count; ++k) {
                const double* x = &model[std::size_t(k) * obj];
                const double* y = &b[std::size_t(k) * obj];
                const double p0 = x[0] * y[0], p1 = x[1] * y[1], p2 = x[2] * y[2];
                model[k] = p2 + (p1 + p0);
            }
            ASSERT_EQ(qelmDotProduct_vava_64f(a.data(), obj * e, e, b.data(), obj * e, e, a.data(), 3, count), qelOk);
            EXPECT_EQ(firstDifferent(a, model), -1);
        }
    }
}

}  // namespace
