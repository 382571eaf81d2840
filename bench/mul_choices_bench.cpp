// The product selector's choices, whole calls side by side: builds of the
// library that differ only in their selector's tables, loaded into one
// process, each case called through every build in random turns. A build
// is given as NAME=PATH (a libraradiro9.so); the first is the one the
// others are compared with. Per case and build: the minimum and median
// time per object over the repetitions, the spread (median over minimum,
// less 1), and the minimum over the first build's. Every build's result
// bytes are compared with the first's (every row keeps the bits).
//
// Operands as a user holds them: each array its own allocation, random
// data, the object-pointer lists shuffled; 1000 objects (--count), one thread,
// timed by the thread's CPU time. The processor is printed first.
//   taskset -c 3 build/bench/bench/mul_choices_bench [--reps N] [--filter S] \
//       base=build/bench/libraradiro9.so other=/path/to/libraradiro9.so
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "peers.h"

namespace {

// objects per call (--count)
int kCount = 1000;

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One build of the library: its exports by name.
struct Build {
    std::string name;
    void* handle;
    void* sym(const char* s) const {
        void* p = dlsym(handle, s);
        if (p == nullptr) {
            std::fprintf(stderr, "%s: no %s\n", name.c_str(), s);
            std::exit(2);
        }
        return p;
    }
};

template <class T>
std::vector<T> randomArray(std::size_t n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<T> v(n);
    for (T& x : v) x = T(u(rng));
    return v;
}

// Pointers to the count objects of an array, size elements each, shuffled.
template <class P, class T>
std::vector<P> shuffledList(std::vector<T>& v, int size, std::mt19937& rng) {
    std::vector<P> l;
    for (int k = 0; k < kCount; ++k) l.push_back(v.data() + std::size_t(k) * size);
    std::shuffle(l.begin(), l.end(), rng);
    return l;
}

// A case: a call through one build's exports, and its destination's bytes.
struct Case {
    std::string name;
    std::function<void(const Build&)> call;
    std::function<std::vector<unsigned char>()> bytes;
};

template <class T>
const char* typeName() {
    return sizeof(T) == 4 ? "32f" : "64f";
}
template <class T>
std::string sym(const char* op, const char* form = "") {
    return std::string("qelmMul_") + op + "_" + typeName<T>() + form;
}

// Matrix-vector groups: the stored matrix h x w.
enum MvGroup { kMav, kMava, kMavaL, kTava, kMva, kTva };
const char* kMvNames[] = {"mav", "mava", "mava_L", "tava", "mva", "tva"};

template <class T>
Case mvCase(MvGroup g, int h, int w, std::mt19937& rng) {
    constexpr int e = sizeof(T);
    const bool tr = g == kTava || g == kTva, heldMat = g == kMva || g == kTva;
    const int xl = tr ? h : w, dl = tr ? w : h;
    struct Data {
        std::vector<T> a, x, d;
        std::vector<const T*> la, lx;
        std::vector<T*> ld;
    };
    auto s = std::make_shared<Data>();
    s->a = randomArray<T>(std::size_t(h) * w * (heldMat ? 1 : kCount), rng);
    s->x = randomArray<T>(std::size_t(xl) * (g == kMav ? 1 : kCount), rng);
    s->d.assign(std::size_t(dl) * kCount, T(0));
    const int rs = w * e, os = h * w * e;
    Case c;
    c.name = std::string(kMvNames[g]) + "_" + typeName<T>() + "/" + std::to_string(h) + "x" + std::to_string(w);
    c.bytes = [s] {
        const auto* p = reinterpret_cast<const unsigned char*>(s->d.data());
        return std::vector<unsigned char>(p, p + s->d.size() * sizeof(T));
    };
    using ArrFn = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, int, T*, int, int, int);
    switch (g) {
        case kMav: {
            using Fn = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, T*, int, int, int);
            const std::string n = sym<T>("mav");
            c.call = [s, rs, os, w, h, xl, dl, n](const Build& b) {
                reinterpret_cast<Fn>(b.sym(n.c_str()))(s->a.data(), os, rs, e, w, h, s->x.data(), e, xl, s->d.data(),
                                                        dl * e, e, kCount);
            };
            break;
        }
        case kMava:
        case kTava: {
            const std::string n = sym<T>(g == kMava ? "mava" : "tava");
            c.call = [s, rs, os, w, h, xl, dl, n](const Build& b) {
                reinterpret_cast<ArrFn>(b.sym(n.c_str()))(s->a.data(), os, rs, e, w, h, s->x.data(), xl * e, e, xl,
                                                           s->d.data(), dl * e, e, kCount);
            };
            break;
        }
        case kMavaL: {
            s->la = shuffledList<const T*>(s->a, h * w, rng);
            // the vectors and destinations of object k at the same place of the list
            std::vector<int> order(kCount);
            for (int k = 0; k < kCount; ++k) order[k] = int((s->la[k] - s->a.data()) / (h * w));
            for (int k = 0; k < kCount; ++k) {
                s->lx.push_back(s->x.data() + std::size_t(order[k]) * xl);
                s->ld.push_back(s->d.data() + std::size_t(order[k]) * dl);
            }
            using Fn = QelResult (*)(const T* const*, int, int, int, int, int, const T* const*, int, int, int,
                                     T* const*, int, int, int);
            const std::string n = sym<T>("mava", "_L");
            c.call = [s, rs, w, h, xl, n](const Build& b) {
                reinterpret_cast<Fn>(b.sym(n.c_str()))(s->la.data(), 0, rs, e, w, h, s->lx.data(), 0, e, xl,
                                                        s->ld.data(), 0, e, kCount);
            };
            break;
        }
        default: {
            using Fn = QelResult (*)(const T*, int, int, int, int, const T*, int, int, int, T*, int, int, int);
            const std::string n = sym<T>(g == kMva ? "mva" : "tva");
            c.call = [s, rs, w, h, xl, dl, n](const Build& b) {
                reinterpret_cast<Fn>(b.sym(n.c_str()))(s->a.data(), rs, e, w, h, s->x.data(), xl * e, e, xl,
                                                        s->d.data(), dl * e, e, kCount);
            };
        }
    }
    return c;
}

// Matrix products m x n of inner size k: mam, mma, mama, mata (op2 stored
// n x k), tama (op1 stored k x m), dense rows.
enum MmGroup { kMam, kMma, kMama, kMata, kTama };
const char* kMmNames[] = {"mam", "mma", "mama", "mata", "tama"};

template <class T>
Case mmCase(MmGroup g, int m, int n, int k, std::mt19937& rng) {
    constexpr int e = sizeof(T);
    struct Data {
        std::vector<T> a, b, d;
    };
    auto s = std::make_shared<Data>();
    const bool t1 = g == kTama, t2 = g == kMata;
    s->a = randomArray<T>(std::size_t(m) * k * (g == kMma ? 1 : kCount), rng);
    s->b = randomArray<T>(std::size_t(k) * n * (g == kMam ? 1 : kCount), rng);
    s->d.assign(std::size_t(m) * n * kCount, T(0));
    const int bw = t2 ? k : n, bh = t2 ? n : k;
    Case c;
    c.name = std::string(kMmNames[g]) + "_" + typeName<T>() + "/" + std::to_string(m) + "x" + std::to_string(n) +
             "x" + std::to_string(k);
    c.bytes = [s] {
        const auto* p = reinterpret_cast<const unsigned char*>(s->d.data());
        return std::vector<unsigned char>(p, p + s->d.size() * sizeof(T));
    };
    const std::string nm = sym<T>(kMmNames[g]);
    const int aw = t1 ? m : k, ah = t1 ? k : m;
    const int aos = m * k * e, ars = aw * e, bos = k * n * e, brs = bw * e, dos = m * n * e, drs = n * e;
    switch (g) {
        case kMam: {
            using Fn = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, int, int, T*, int, int,
                                     int, int);
            c.call = [=](const Build& b) {
                reinterpret_cast<Fn>(b.sym(nm.c_str()))(s->a.data(), aos, ars, e, k, m, s->b.data(), brs, e, bw, bh,
                                                         s->d.data(), dos, drs, e, kCount);
            };
            break;
        }
        case kMma: {
            using Fn = QelResult (*)(const T*, int, int, int, int, const T*, int, int, int, int, int, T*, int, int,
                                     int, int);
            c.call = [=](const Build& b) {
                reinterpret_cast<Fn>(b.sym(nm.c_str()))(s->a.data(), ars, e, k, m, s->b.data(), bos, brs, e, bw, bh,
                                                         s->d.data(), dos, drs, e, kCount);
            };
            break;
        }
        default: {
            using Fn = QelResult (*)(const T*, int, int, int, int, int, const T*, int, int, int, int, int, T*, int,
                                     int, int, int);
            c.call = [=](const Build& b) {
                reinterpret_cast<Fn>(b.sym(nm.c_str()))(s->a.data(), aos, ars, e, aw, ah, s->b.data(), bos, brs, e, bw,
                                                         bh, s->d.data(), dos, drs, e, kCount);
            };
        }
    }
    return c;
}

std::vector<Case> allCases() {
    std::mt19937 rng(57);
    std::vector<Case> cases;
    const int sizes[] = {2, 3, 4, 6};
    for (int g = 0; g < 6; ++g)
        for (int h : sizes)
            for (int w : sizes) {
                cases.push_back(mvCase<float>(MvGroup(g), h, w, rng));
                cases.push_back(mvCase<double>(MvGroup(g), h, w, rng));
            }
    // the packed shapes (m x n x k) and the 4 x 4 products of the pipelines
    const int mm[][3] = {{2, 3, 3}, {3, 2, 3}, {6, 2, 6}, {4, 3, 4}, {6, 2, 3}, {6, 3, 3}, {4, 4, 4}, {4, 2, 4}};
    for (int g = 0; g < 4; ++g)
        for (const auto& s : mm) {
            cases.push_back(mmCase<float>(MmGroup(g), s[0], s[1], s[2], rng));
            cases.push_back(mmCase<double>(MmGroup(g), s[0], s[1], s[2], rng));
        }
    // the stiffness products past the shapes: D B_k (mma 6 x 6 by 6 x 3N) and
    // B_k^T (D B_k) (tama, inner size 6), tetrahedra and hexahedra
    for (int w : {12, 24}) {
        cases.push_back(mmCase<float>(kMma, 6, w, 6, rng));
        cases.push_back(mmCase<double>(kMma, 6, w, 6, rng));
        cases.push_back(mmCase<float>(kTama, w, w, 6, rng));
        cases.push_back(mmCase<double>(kTama, w, w, 6, rng));
    }
    return cases;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 41;
    std::vector<std::string> filters;
    std::vector<Build> builds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc) reps = std::atoi(argv[++i]);
        else if (a == "--count" && i + 1 < argc) kCount = std::atoi(argv[++i]);
        else if (a == "--filter" && i + 1 < argc) filters.push_back(argv[++i]);
        else if (const auto eq = a.find('='); eq != std::string::npos) {
            const std::string path = a.substr(eq + 1);
            void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            if (h == nullptr) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), dlerror());
                return 2;
            }
            // one thread: the count of the runtime this build loads
            if (auto set = reinterpret_cast<void (*)(int)>(dlsym(h, "omp_set_num_threads"))) set(1);
            builds.push_back({a.substr(0, eq), h});
        } else {
            std::fprintf(stderr, "usage: %s [--reps N] [--count N] [--filter S]... NAME=LIB NAME=LIB...\n", argv[0]);
            return 2;
        }
    }
    if (builds.size() < 2) {
        std::fprintf(stderr, "give two builds or more: NAME=path/libraradiro9.so\n");
        return 2;
    }
    qb::setThreads(1);
    std::printf("processor: %s; %d objects, one thread, minima of %d runs in random turns\n",
                qb::processorName().c_str(), kCount, reps);
    std::printf("| case |");
    for (const Build& b : builds) std::printf(" %s min ns | med | spread |", b.name.c_str());
    for (std::size_t j = 1; j < builds.size(); ++j) std::printf(" %s/%s |", builds[j].name.c_str(), builds[0].name.c_str());
    std::printf(" bits |\n|---|");
    for (std::size_t j = 0; j < builds.size() * 4 - 1; ++j) std::printf("---|");
    std::printf("\n");
    std::mt19937 turns(1);
    for (Case& c : allCases()) {
        if (!filters.empty() &&
            std::none_of(filters.begin(), filters.end(), [&](const std::string& f) { return c.name.find(f) == 0; }))
            continue;
        // the bits of every build against the first's
        bool same = true;
        c.call(builds[0]);
        const std::vector<unsigned char> ref = c.bytes();
        for (std::size_t j = 1; j < builds.size(); ++j) {
            c.call(builds[j]);
            same = same && c.bytes() == ref;
        }
        // calls per sample: about a millisecond of the first build
        int calls = 1;
        for (;;) {
            const double t0 = threadSeconds();
            for (int i = 0; i < calls; ++i) c.call(builds[0]);
            if (threadSeconds() - t0 > 1e-3 || calls > 1 << 16) break;
            calls *= 2;
        }
        std::vector<std::vector<double>> t(builds.size());
        std::vector<std::size_t> order(builds.size());
        for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
        for (int r = 0; r < reps; ++r) {
            std::shuffle(order.begin(), order.end(), turns);
            for (std::size_t j : order) {
                c.call(builds[j]);
                const double t0 = threadSeconds();
                for (int i = 0; i < calls; ++i) c.call(builds[j]);
                t[j].push_back((threadSeconds() - t0) * 1e9 / (double(calls) * kCount));
            }
        }
        std::printf("| %s |", c.name.c_str());
        std::vector<double> mins;
        for (auto& v : t) {
            std::sort(v.begin(), v.end());
            const double mn = v.front(), md = v[v.size() / 2];
            mins.push_back(mn);
            std::printf(" %.3f | %.3f | %.1f%% |", mn, md, 100.0 * (md / mn - 1.0));
        }
        for (std::size_t j = 1; j < builds.size(); ++j) std::printf(" %.2f |", mins[j] / mins[0]);
        std::printf(" %s |\n", same ? "same" : "DIFFER");
        std::fflush(stdout);
    }
    return 0;
}
