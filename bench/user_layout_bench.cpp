// Small products laid out as a user's program holds them: every operand its
// own allocation (a std::vector each), random data, 1000 and 100,000
// objects, object-pointer lists shuffled, one thread. The cases: mav, mava,
// mava_L, mava_Lo (its lists in memory order: mava's objects, so the two
// forms compare on the same memory), mva and tva (no peer) at every H x W in
// {2, 3, 4, 6}^2;
// mata, tama; mama, mma and mam at the shapes of mul_shapes.h; Det_ma 3x3;
// CrossProduct_vava; and two
// users' programs, a bundle-adjustment product stage and a rigid-body step
// (64f), each a chain of our calls beside one loop over the objects.
// The peer is the loop a user writes (user_layout.h), built -O2 with the
// library's instruction set (SSE3, eigen_sse3) and with this machine's
// (eigen_native); before a case is timed its peer's results are checked
// against ours within rounding. Items are objects, timed by the thread's CPU
// time; the processor is in the context.
// Names are GROUP/SHAPE/COUNT/TYPE/WHO (WHO = library for ours); a filter
// picks cases, repetitions in random order (the default) let ours and the
// peers take turns, and ratios.py prints peer time over ours per case:
//   taskset -c 3 build/bench/bench/user_layout_bench --benchmark_out=user.json
//   python3 bench/ratios.py --col -1 user.json
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"
#include "user_layout.h"

#ifdef QELM_HAVE_NATIVE
extern "C" void* userLayoutNative(int bytes, const char* name);
#endif

namespace {

using qb::ul::Job;
using qb::ul::PeerFn;

using qb::Exports;

// How an operand's objects are held: one object for the whole array, one per
// object in order, one per object reached through a shuffled pointer list or
// through a list in memory order (the strided form's objects, so that the two
// forms compare on the same memory), or a quarter as many reached at random
// (several objects share one, as the observations of one point do).
enum Kind { kShared, kArray, kListed, kInOrder, kGathered };

struct Operand {
    int size;  // elements per object
    Kind kind = kArray;
    bool compared = true;  // a destination the peer writes too
};

template <class T>
struct Case {
    std::string group, shape;
    std::vector<Operand> ins, outs;
    // Our calls; the first status that is not qelOk.
    std::function<QelResult(const Job<T>&)> ours;
    // Sources with contents of their own (after the random fill), or null.
    std::function<void(std::vector<std::vector<T>>&)> prepare;
};

// splitmix64: fast enough to fill 100,000 objects per repetition.
struct Random {
    std::uint64_t s;
    std::uint64_t next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * 0x1p-52 - 1; }  // [-1, 1)
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

int objectsOf(const Operand& o, int count) {
    return o.kind == kShared ? 1 : o.kind == kGathered ? std::max(1, count / 4) : count;
}

// Every operand of one case, each its own allocation; the destinations start
// as NaN, so that an element nobody wrote fails the check.
template <class T>
struct Operands {
    std::vector<std::vector<T>> ins, outs;
    std::vector<std::vector<const T*>> inLists;
    std::vector<std::vector<T*>> outLists;
    Job<T> job;

    Operands(const Case<T>& c, int count) {
        Random rng{std::hash<std::string>{}(c.group + c.shape) ^ std::uint64_t(count)};
        for (const Operand& o : c.ins) {
            ins.emplace_back(std::size_t(o.size) * objectsOf(o, count));
            for (T& v : ins.back()) v = T(rng.uniform());
        }
        if (c.prepare) c.prepare(ins);
        for (const Operand& o : c.outs) outs.emplace_back(std::size_t(o.size) * objectsOf(o, count));
        clear();
        for (std::size_t i = 0; i < c.ins.size(); ++i)
            inLists.push_back(list<const T*>(ins[i].data(), c.ins[i], count, rng));
        for (std::size_t i = 0; i < c.outs.size(); ++i) outLists.push_back(list<T*>(outs[i].data(), c.outs[i], count, rng));
        for (std::size_t i = 0; i < ins.size(); ++i) job.in[i] = ins[i].data(), job.inList[i] = inLists[i].data();
        for (std::size_t i = 0; i < outs.size(); ++i) job.out[i] = outs[i].data(), job.outList[i] = outLists[i].data();
        job.count = count;
    }
    void clear() {
        for (auto& o : outs) std::fill(o.begin(), o.end(), std::numeric_limits<T>::quiet_NaN());
    }
    template <class P>
    static std::vector<P> list(P base, const Operand& o, int count, Random& rng) {
        if (o.kind == kShared) return {};
        std::vector<P> l(count);
        const int objects = objectsOf(o, count);
        for (int k = 0; k < count; ++k) l[k] = base + std::ptrdiff_t(o.kind == kGathered ? rng.below(objects) : k) * o.size;
        if (o.kind == kListed)
            for (int k = count - 1; k > 0; --k) std::swap(l[k], l[rng.below(k + 1)]);
        return l;
    }
};

// Whether the peer's destinations equal ours within rounding: each element
// within a few hundred units of the last place of its object's largest
// magnitude (at least 1, the sources lying in [-1, 1)).
template <class T>
std::string differs(const Case<T>& c, const std::vector<std::vector<T>>& ours, const std::vector<std::vector<T>>& peer) {
    const double tol = sizeof(T) == 4 ? 5e-5 : 1e-13;
    for (std::size_t i = 0; i < c.outs.size(); ++i) {
        if (!c.outs[i].compared) continue;
        const std::size_t n = c.outs[i].size;
        for (std::size_t k = 0; k * n < ours[i].size(); ++k) {
            double scale = 1;
            for (std::size_t e = 0; e < n; ++e) scale = std::max(scale, std::fabs(double(ours[i][k * n + e])));
            for (std::size_t e = 0; e < n; ++e) {
                const double o = ours[i][k * n + e], p = peer[i][k * n + e];
                if (!(std::fabs(o - p) <= tol * scale))
                    return "destination " + std::to_string(i) + ", object " + std::to_string(k) + ", element " +
                           std::to_string(e) + ": ours " + std::to_string(o) + ", peer " + std::to_string(p);
            }
        }
    }
    return {};
}

template <class T>
void run(benchmark::State& st, const std::string& name, const Case<T>& c, int count, PeerFn<T> peer) {
    qb::Threads one(false);
    Operands<T> x(c, count);
    // Checked on the first repetition of each benchmark.
    static std::set<std::string> checked;
    if (checked.insert(name).second) {
        if (const QelResult r = c.ours(x.job); r != qelOk)
            return st.SkipWithError(("our call failed: " + std::to_string(int(r))).c_str());
        if (peer != nullptr) {
            const auto ours = x.outs;
            x.clear();
            peer(x.job);
            if (const std::string why = differs(c, ours, x.outs); !why.empty())
                return st.SkipWithError(("peer differs: " + why).c_str());
        } else if (const std::string why = differs(c, x.outs, x.outs); !why.empty()) {
            return st.SkipWithError(("not written: " + why).c_str());
        }
    }
    for (auto _ : st) {
        if (peer != nullptr) peer(x.job);
        else benchmark::DoNotOptimize(c.ours(x.job));
        benchmark::ClobberMemory();
    }
    qb::report(st, count);
}

// The first status that is not qelOk.
QelResult first(std::initializer_list<QelResult> rs) {
    for (QelResult r : rs)
        if (r != qelOk) return r;
    return qelOk;
}

std::string shape(std::initializer_list<int> n) {
    std::string s;
    for (int v : n) s += (s.empty() ? "" : "x") + std::to_string(v);
    return s;
}

// ---- the cases; sizes as stored (width = columns, height = rows) ----

template <class T>
std::vector<Case<T>> matrixVector(int h, int w) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    const std::string s = shape({h, w});
    const int rs = w * e, os = h * w * e;
    return {
        {"mav", s, {{h * w}, {w, kShared}}, {{h}},
         [=](const Job<T>& j) { return X::mav(j.in[0], os, rs, e, w, h, j.in[1], e, w, j.out[0], h * e, e, j.count); }},
        {"mava", s, {{h * w}, {w}}, {{h}},
         [=](const Job<T>& j) {
             return X::mava(j.in[0], os, rs, e, w, h, j.in[1], w * e, e, w, j.out[0], h * e, e, j.count);
         }},
        {"mava_L", s, {{h * w, kListed}, {w, kListed}}, {{h, kListed}},
         [=](const Job<T>& j) {
             return X::mavaL(j.inList[0], 0, rs, e, w, h, j.inList[1], 0, e, w, j.outList[0], 0, e, j.count);
         }},
        {"mava_Lo", s, {{h * w, kInOrder}, {w, kInOrder}}, {{h, kInOrder}},
         [=](const Job<T>& j) {
             return X::mavaL(j.inList[0], 0, rs, e, w, h, j.inList[1], 0, e, w, j.outList[0], 0, e, j.count);
         }},
        {"mva", s, {{h * w, kShared}, {w}}, {{h}},
         [=](const Job<T>& j) { return X::mva(j.in[0], rs, e, w, h, j.in[1], w * e, e, w, j.out[0], h * e, e, j.count); }},
        // the same product with the matrix stored transposed (w rows of h); ours only
        {"tva", s, {{h * w, kShared}, {w}}, {{h}},
         [=](const Job<T>& j) { return X::tva(j.in[0], h * e, e, h, w, j.in[1], w * e, e, w, j.out[0], h * e, e, j.count); }},
    };
}

// R x K times K x C.
template <class T>
std::vector<Case<T>> matrixMatrix(int r, int k, int c) {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    const std::string s = shape({r, k, c});
    const int ar = k * e, ao = r * ar, br = c * e, bo = k * br, dr = c * e, dob = r * dr;
    return {
        {"mama", s, {{r * k}, {k * c}}, {{r * c}},
         [=](const Job<T>& j) {
             return X::mama(j.in[0], ao, ar, e, k, r, j.in[1], bo, br, e, c, k, j.out[0], dob, dr, e, j.count);
         }},
        {"mma", s, {{r * k, kShared}, {k * c}}, {{r * c}},
         [=](const Job<T>& j) {
             return X::mma(j.in[0], ar, e, k, r, j.in[1], bo, br, e, c, k, j.out[0], dob, dr, e, j.count);
         }},
        {"mam", s, {{r * k}, {k * c, kShared}}, {{r * c}},
         [=](const Job<T>& j) {
             return X::mam(j.in[0], ao, ar, e, k, r, j.in[1], br, e, c, k, j.out[0], dob, dr, e, j.count);
         }},
    };
}

// A (h1 x w) times the transpose of B (h2 x w).
template <class T>
Case<T> mata(int h1, int w, int h2) {
    constexpr int e = sizeof(T);
    return {"mata", shape({h1, w}) + "." + shape({h2, w}), {{h1 * w}, {h2 * w}}, {{h1 * h2}},
            [=](const Job<T>& j) {
                return Exports<T>::mata(j.in[0], h1 * w * e, w * e, e, w, h1, j.in[1], h2 * w * e, w * e, e, w, h2,
                                        j.out[0], h1 * h2 * e, h2 * e, e, j.count);
            }};
}

// The transpose of A (h x w1) times B (h x w2).
template <class T>
Case<T> tama(int h, int w1, int w2) {
    constexpr int e = sizeof(T);
    return {"tama", shape({h, w1}) + "." + shape({h, w2}), {{h * w1}, {h * w2}}, {{w1 * w2}},
            [=](const Job<T>& j) {
                return Exports<T>::tama(j.in[0], h * w1 * e, w1 * e, e, w1, h, j.in[1], h * w2 * e, w2 * e, e, w2, h,
                                        j.out[0], w1 * w2 * e, w2 * e, e, j.count);
            }};
}

template <class T>
Case<T> det3() {
    constexpr int e = sizeof(T);
    return {"det_ma", "3x3", {{9}}, {{1}}, [](const Job<T>& j) {
                T buffer[16];  // the closed form of order 3 never reads it
                return Exports<T>::det(j.in[0], 9 * e, 3 * e, e, 3, buffer, j.out[0], j.count);
            }};
}

template <class T>
Case<T> cross() {
    constexpr int e = sizeof(T);
    return {"cross_vava", "3", {{3}, {3}}, {{3}}, [](const Job<T>& j) {
                return Exports<T>::cross(j.in[0], 3 * e, e, j.in[1], 3 * e, e, j.out[0], 3 * e, e, j.count);
            }};
}

// The bundle-adjustment stage of user_layout.h, four calls over the
// observations: W = Jc^T Jp (tama), Y = W V (mama), S = Y W^T (mata),
// r = Y e (mava_L, Y in order, e through the observation's point).
template <class T>
Case<T> bundle() {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    return {"bundle", "obs", {{12}, {6}, {9}, {3, kGathered}}, {{18}, {18}, {36}, {6}}, [](const Job<T>& j) {
                const int n = j.count;
                return first({
                    X::tama(j.in[0], 12 * e, 6 * e, e, 6, 2, j.in[1], 6 * e, 3 * e, e, 3, 2, j.out[0], 18 * e, 3 * e, e, n),
                    X::mama(j.out[0], 18 * e, 3 * e, e, 3, 6, j.in[2], 9 * e, 3 * e, e, 3, 3, j.out[1], 18 * e, 3 * e, e, n),
                    X::mata(j.out[1], 18 * e, 3 * e, e, 3, 6, j.out[0], 18 * e, 3 * e, e, 3, 6, j.out[2], 36 * e, 6 * e, e, n),
                    X::mavaL(j.outList[1], 0, 3 * e, e, 3, 6, j.inList[3], 0, e, 3, j.outList[3], 0, e, n),
                });
            }};
}

// Rotations from random unit quaternions, inertia tensors symmetric with a
// dominant diagonal in [1, 4]: well conditioned, as a body's are.
template <class T>
void bodies(std::vector<std::vector<T>>& in) {
    Random rng{7};
    for (std::size_t k = 0; k * 9 < in[0].size(); ++k) {
        double q[4], n = 0;
        for (double& v : q) v = rng.uniform(), n += v * v;
        n = std::sqrt(n);
        const double w = q[0] / n, x = q[1] / n, y = q[2] / n, z = q[3] / n;
        const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                             2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                             2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
        T* rk = in[0].data() + 9 * k;
        T* ik = in[1].data() + 9 * k;
        for (int i = 0; i < 9; ++i) rk[i] = T(r[i]);
        for (int i = 0; i < 3; ++i) {
            ik[4 * i] = T(2.5 + 1.5 * rng.uniform());
            for (int c = i + 1; c < 3; ++c) ik[3 * i + c] = ik[3 * c + i] = T(0.2 * rng.uniform());
        }
    }
}

// The rigid-body step of user_layout.h, five calls over the bodies: R I
// (mama), Iw = (R I) R^T (mata), its inverse, w = Iw^-1 L (mava), t = r x F.
template <class T>
Case<T> rigid() {
    using X = Exports<T>;
    constexpr int e = sizeof(T);
    return {"rigid", "body", {{9}, {9}, {3}, {3}, {3}}, {{9, kArray, false}, {9}, {9}, {3}, {3}},
            [](const Job<T>& j) {
                const int n = j.count, m = 9 * e, r = 3 * e;
                T buffer[16];  // the closed form of order 3 never reads it
                return first({
                    X::mama(j.in[0], m, r, e, 3, 3, j.in[1], m, r, e, 3, 3, j.out[0], m, r, e, n),
                    X::mata(j.out[0], m, r, e, 3, 3, j.in[0], m, r, e, 3, 3, j.out[1], m, r, e, n),
                    X::invert(j.out[1], m, r, e, buffer, j.out[2], m, r, e, 3, n),
                    X::mava(j.out[2], m, r, e, 3, 3, j.in[2], r, e, 3, j.out[3], r, e, n),
                    X::cross(j.in[3], r, e, j.in[4], r, e, j.out[4], r, e, n),
                });
            },
            bodies<T>};
}

template <class T>
std::vector<Case<T>> cases() {
    std::vector<Case<T>> all;
    auto add = [&](std::vector<Case<T>> cs) { all.insert(all.end(), cs.begin(), cs.end()); };
    for (int h : {2, 3, 4, 6})
        for (int w : {2, 3, 4, 6}) add(matrixVector<T>(h, w));
    add({mata<T>(6, 6, 2), mata<T>(3, 3, 2), mata<T>(6, 3, 3), mata<T>(6, 3, 2), tama<T>(2, 3, 3)});
#define QB_UL_MM(R, K, C) add(matrixMatrix<T>(R, K, C));
    QB_PRODUCT_SHAPES(QB_UL_MM)
#undef QB_UL_MM
    add({det3<T>(), cross<T>(), bundle<T>()});
    if constexpr (sizeof(T) == 8) add({rigid<T>()});
    return all;
}

template <class T>
void registerType() {
    for (const Case<T>& c : cases<T>())
        for (int count : {1000, 100000}) {
            const std::string head = c.group + "/" + c.shape + "/" + std::to_string(count) + "/" + Exports<T>::name + "/";
            auto add = [&](const char* who, PeerFn<T> peer) {
                const std::string name = head + who;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { run<T>(st, name, c, count, peer); });
            };
            add("library", nullptr);
            [[maybe_unused]] const std::string name = c.group + "/" + c.shape;
#ifdef QELM_HAVE_EIGEN
            if (PeerFn<T> peer = qb::ul::userLayoutPeer<T>(name)) add("eigen_sse3", peer);
#endif
#ifdef QELM_HAVE_NATIVE
            if (void* peer = userLayoutNative(sizeof(T), name.c_str())) add("eigen_native", reinterpret_cast<PeerFn<T>>(peer));
#endif
        }
}

const int registered = [] {
    qb::printProcessor();
    registerType<float>();
    registerType<double>();
    return 0;
}();

}  // namespace

// Unless the command line says otherwise: five repetitions of at least
// 0.05 s each, in random order, so that ours and the peers take turns and
// the whole program runs in minutes.
int main(int argc, char** argv) {
    return qb::runWithDefaults(argc, argv,
                               {"--benchmark_min_time=0.05", "--benchmark_repetitions=5",
                                "--benchmark_enable_random_interleaving=true"});
}
