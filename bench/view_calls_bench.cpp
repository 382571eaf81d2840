// Element-wise and vector calls on views, as a blocked pipeline makes them:
// vectors that are columns of 4x4 frames or of 6x6 matrices, diagonals, a
// 3x3 block copied into a larger matrix, small array transposes; 128 and
// 1000 objects, each operand its own allocation, random data, one thread.
// For each case (view_calls.h): ours on the views (library), ours on the same
// operation with unit element strides (unit: dense vectors, own allocations),
// and the Eigen loop on the same views, built with the library's instruction
// set (eigen_sse3) and with this machine's (eigen_native). Before a case is
// timed its peer's results are checked against ours within rounding. Items
// are objects; the processor is in the context.
// Names are CASE/COUNT/TYPE/WHO; repetitions in random order (the default)
// let ours and the peers take turns, and ratios.py prints time over ours:
//   taskset -c 10 build/bench/bench/view_calls_bench --benchmark_out=views.json
//   python3 bench/ratios.py --col -1 views.json
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"
#include "view_calls.h"

#ifdef QELM_HAVE_NATIVE
extern "C" void* viewCallsNative(int bytes, const char* name);
#endif

namespace {

using qb::vc::Job;
using qb::vc::Op;
using qb::vc::PeerFn;

using qb::Exports;

// One case as laid out: the sizes of the three operands' objects (elements)
// and the strides of our call (bytes).
struct Layout {
    int objA, objB, objD;
};

template <class T>
struct Case {
    std::string name;
    Layout layout;
    std::function<QelResult(const Job<T>&)> ours;
};

template <class T>
Case<T> vectorCase(const std::string& name, Op op, int n, int ao, int as, int bo, int bs, int dob, int ds) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    const int aO = ao * e, aS = as * e, bO = bo * e, bS = bs * e, dO = dob * e, dS = ds * e;
    const bool two = op != Op::Copy && op != Op::AddC;
    std::function<QelResult(const Job<T>&)> f;
    switch (op) {
        case Op::Copy: f = [=](const Job<T>& j) { return X::copyVa(j.in[0], aO, aS, j.out, dO, dS, n, j.count); }; break;
        case Op::Add:
            f = [=](const Job<T>& j) { return X::addVava(j.in[0], aO, aS, j.in[1], bO, bS, j.out, dO, dS, n, j.count); };
            break;
        case Op::Sub:
            f = [=](const Job<T>& j) { return X::subVava(j.in[0], aO, aS, j.in[1], bO, bS, j.out, dO, dS, n, j.count); };
            break;
        case Op::LComb:
            f = [=](const Job<T>& j) {
                return X::lcomb(j.in[0], aO, aS, j.scale1, j.in[1], bO, bS, j.scale2, j.out, dO, dS, n, j.count);
            };
            break;
        case Op::Cross:
            f = [=](const Job<T>& j) { return X::cross(j.in[0], aO, aS, j.in[1], bO, bS, j.out, dO, dS, j.count); };
            break;
        case Op::Dot: f = [=](const Job<T>& j) { return X::dot(j.in[0], aO, aS, j.in[1], bO, bS, j.out, n, j.count); }; break;
        case Op::AddC:
            f = [=](const Job<T>& j) { return X::addVac(j.in[0], aO, aS, j.value, j.out, dO, dS, n, j.count); };
            break;
        default: break;
    }
    return {name, {ao, two ? bo : 0, dob}, f};
}

template <class T>
Case<T> matrixCase(const std::string& name, Op op, int r, int c, int ao, int ar, int dob, int dr) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    std::function<QelResult(const Job<T>&)> f;
    const bool two = op == Op::Add || op == Op::Sub;
    if (op == Op::Copy)
        f = [=](const Job<T>& j) { return X::copyMa(j.in[0], ao * e, ar * e, e, j.out, dob * e, dr * e, e, c, r, j.count); };
    else if (two)
        f = [=](const Job<T>& j) {
            const auto call = [op] {
                if constexpr (sizeof(T) == 4) return op == Op::Add ? qelmAdd_mama_32f : qelmSub_mama_32f;
                else return op == Op::Add ? qelmAdd_mama_64f : qelmSub_mama_64f;
            }();
            return call(j.in[0], ao * e, ar * e, e, j.in[1], ao * e, ar * e, e, j.out, dob * e, dr * e, e, c, r, j.count);
        };
    else
        f = [=](const Job<T>& j) { return X::transpose(j.in[0], ao * e, ar * e, e, c, r, j.out, dob * e, dr * e, e, j.count); };
    return {name, {ao, two ? ao : 0, dob}, f};
}

// The case on dense objects with unit element strides, or none where the
// case's own layout is that already.
template <class T>
bool unitTwin(Case<T>& out, const std::string& name, Op op, int n, int as, int bs, int ds) {
    if (as == 1 && bs == 1 && ds == 1) return false;
    out = vectorCase<T>(name, op, n, n, 1, n, 1, op == Op::Dot ? 1 : n, 1);
    return true;
}
template <class T>
bool unitTwin(Case<T>& out, const std::string& name, Op op, int r, int c, int ao, int ar, int dob, int dr) {
    if (op != Op::Copy || (ao == r * c && ar == c && dob == r * c && dr == c)) return false;
    out = matrixCase<T>(name, op, r, c, r * c, c, r * c, c);
    return true;
}

// Every operand its own allocation; destinations start as NaN, so that the
// check sees which elements a call writes.
template <class T>
struct Operands {
    std::vector<T> a, b, d;
    Job<T> job;
    Operands(const Layout& l, int count, unsigned seed) : a(std::size_t(l.objA) * count), b(std::size_t(l.objB) * count), d(std::size_t(l.objD) * count) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(-1, 1);
        for (T& v : a) v = T(u(rng));
        for (T& v : b) v = T(u(rng));
        clear();
        job.in[0] = a.data();
        job.in[1] = b.empty() ? nullptr : b.data();
        job.out = d.data();
        job.count = count;
    }
    void clear() { std::fill(d.begin(), d.end(), std::numeric_limits<T>::quiet_NaN()); }
};

// The first element where the peer's destination differs from ours beyond
// rounding, or where one of the two left an element unwritten.
template <class T>
std::string differs(const std::vector<T>& ours, const std::vector<T>& peer) {
    const double tol = sizeof(T) == 4 ? 5e-6 : 1e-14;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const double o = ours[i], p = peer[i];
        if (std::isnan(o) != std::isnan(p) || (!std::isnan(o) && !(std::fabs(o - p) <= tol * 4)))
            return "element " + std::to_string(i) + ": ours " + std::to_string(o) + ", peer " + std::to_string(p);
    }
    return {};
}

template <class T>
void run(benchmark::State& st, const std::string& name, const Case<T>& c, int count, PeerFn<T> peer) {
    qb::Threads one(false);
    Operands<T> x(c.layout, count, unsigned(std::hash<std::string>{}(name)));
    static std::set<std::string> checked;
    if (checked.insert(name).second) {
        if (const QelResult r = c.ours(x.job); r != qelOk)
            return st.SkipWithError(("our call failed: " + std::to_string(int(r))).c_str());
        if (peer != nullptr) {
            const auto ours = x.d;
            x.clear();
            peer(x.job);
            if (const std::string why = differs(ours, x.d); !why.empty())
                return st.SkipWithError(("peer differs: " + why).c_str());
        }
    }
    for (auto _ : st) {
        if (peer != nullptr) peer(x.job);
        else benchmark::DoNotOptimize(c.ours(x.job));
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

template <class T>
void registerCase(const Case<T>& c, const Case<T>* unit) {
    for (int count : {128, 1000}) {
        const std::string head = c.name + "/" + std::to_string(count) + "/" + Exports<T>::name + "/";
        auto add = [&](const char* who, const Case<T>& which, PeerFn<T> peer) {
            const std::string name = head + who;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { run<T>(st, name, which, count, peer); });
        };
        add("library", c, nullptr);
        if (unit != nullptr) add("unit", *unit, nullptr);
#ifdef QELM_HAVE_EIGEN
        if (PeerFn<T> peer = qb::vc::viewCallsPeer<T>(c.name)) add("eigen_sse3", c, peer);
#endif
#ifdef QELM_HAVE_NATIVE
        if (void* peer = viewCallsNative(sizeof(T), c.name.c_str())) add("eigen_native", c, reinterpret_cast<PeerFn<T>>(peer));
#endif
    }
}

template <class T>
void registerType() {
    Case<T> unit;
#define QB_VC_V(NAME, OP, N, AO, AS, BO, BS, DO, DS)                                              \
    {                                                                                          \
        const bool twin = unitTwin<T>(unit, #NAME, qb::vc::OP, N, AS, BS, DS);                  \
        registerCase<T>(vectorCase<T>(#NAME, qb::vc::OP, N, AO, AS, BO, BS, DO, DS), twin ? &unit : nullptr); \
    }
    QB_VC_VECTOR_CASES(QB_VC_V)
#undef QB_VC_V
#define QB_VC_M(NAME, OP, R, C, AO, AR, DO, DR)                                                     \
    {                                                                                            \
        const bool twin = unitTwin<T>(unit, #NAME, qb::vc::OP, R, C, AO, AR, DO, DR);             \
        registerCase<T>(matrixCase<T>(#NAME, qb::vc::OP, R, C, AO, AR, DO, DR), twin ? &unit : nullptr); \
    }
    QB_VC_MATRIX_CASES(QB_VC_M)
#undef QB_VC_M
}

const int registered = [] {
    qb::printProcessor();
    registerType<float>();
    registerType<double>();
    return 0;
}();

}  // namespace

// Unless the command line says otherwise: nine repetitions of at least
// 0.02 s each, in random order, so that ours and the peers take turns.
int main(int argc, char** argv) {
    return qb::runWithDefaults(argc, argv,
                               {"--benchmark_min_time=0.02", "--benchmark_repetitions=9",
                                "--benchmark_enable_random_interleaving=true"});
}
