// Calls of this build against those of an earlier build of the library
// loaded beside it in the same run: QELM_BASELINE_LIB names that build's
// libraradiro9.so, opened with its own symbols bound first (RTLD_DEEPBIND),
// so that its exports reach its own kernels. Without the variable only ours
// are timed. Cases: single qelmMul_mm_32f 4x4 and qelmMul_mm_64f 3x3 calls
// over 256 pairs in cache, and qelmDet_ma_64f of 1000 and 100,000 3x3
// matrices, one thread, timed by its CPU time (the machine may be shared).
// Names are CASE/WHO, WHO library or baseline; the counter same_bits is 1
// where both builds wrote the same bytes.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"

namespace {

struct Entries {
    decltype(&qelmMul_mm_32f) mm32;
    decltype(&qelmMul_mm_64f) mm64;
    decltype(&qelmDet_ma_64f) det64;
};

const Entries kOurs{&qelmMul_mm_32f, &qelmMul_mm_64f, &qelmDet_ma_64f};

// The baseline's exports, or null where QELM_BASELINE_LIB is not set.
const Entries* baseline() {
    static const Entries* entries = []() -> const Entries* {
        const char* path = std::getenv("QELM_BASELINE_LIB");
        if (path == nullptr || *path == 0) return nullptr;
        void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (h == nullptr) {
            std::fprintf(stderr, "QELM_BASELINE_LIB: %s\n", dlerror());
            std::exit(2);
        }
        static Entries e;
        e.mm32 = reinterpret_cast<decltype(e.mm32)>(dlsym(h, "qelmMul_mm_32f"));
        e.mm64 = reinterpret_cast<decltype(e.mm64)>(dlsym(h, "qelmMul_mm_64f"));
        e.det64 = reinterpret_cast<decltype(e.det64)>(dlsym(h, "qelmDet_ma_64f"));
        if (e.mm32 == nullptr || e.mm64 == nullptr || e.det64 == nullptr || e.mm32 == kOurs.mm32) {
            std::fprintf(stderr, "QELM_BASELINE_LIB: %s lacks an export or is this build\n", path);
            std::exit(2);
        }
        return &e;
    }();
    return entries;
}

// One case: the call made on fresh outputs (its result bytes), then timed.
struct Case {
    virtual ~Case() = default;
    virtual void call(const Entries& x) = 0;
    virtual std::vector<unsigned char> bytes() const = 0;
    virtual int objects() const = 0;
};

constexpr int kPairs = 256;

// kPairs n x n pairs and destinations, dense rows, the three arrays apart
// by 1 KiB and 64 bytes within a page.
template <class T>
struct SingleCalls : Case {
    explicit SingleCalls(int n) : n(n), part(kPairs * n * n + kStagger), mem(3 * part) {
        for (std::size_t i = 0; i < 2 * part; ++i) mem[i] = T(0.5 + (i % 13) * 0.25 - (i % 7) * 0.5);
    }
    static constexpr int kStagger = 1024 / sizeof(T) + 16;
    void call(const Entries& x) override {
        const int rs = n * sizeof(T), e = sizeof(T);
        for (int k = 0; k < kPairs; ++k) {
            const T* a = mem.data() + k * n * n;
            const T* b = a + part;
            T* d = mem.data() + 2 * part + k * n * n;
            if constexpr (sizeof(T) == 4) x.mm32(a, rs, e, n, n, b, rs, e, n, n, d, rs, e);
            else x.mm64(a, rs, e, n, n, b, rs, e, n, n, d, rs, e);
        }
    }
    std::vector<unsigned char> bytes() const override {
        const auto* p = reinterpret_cast<const unsigned char*>(mem.data() + 2 * part);
        return {p, p + kPairs * n * n * sizeof(T)};
    }
    int objects() const override { return kPairs; }
    int n;
    std::size_t part;
    std::vector<T> mem;
};

struct Determinants : Case {
    Determinants(int n, int count) : n(n), count(count), m(qb::generalMatrices<double>(n, count)), out(count), buf(n * n + n) {}
    void call(const Entries& x) override {
        const int e = sizeof(double);
        x.det64(m.data(), n * n * e, n * e, e, n, buf.data(), out.data(), count);
    }
    std::vector<unsigned char> bytes() const override {
        const auto* p = reinterpret_cast<const unsigned char*>(out.data());
        return {p, p + out.size() * sizeof(double)};
    }
    int objects() const override { return count; }
    int n, count;
    std::vector<double> m, out, buf;
};

template <class Make>
void run(benchmark::State& st, const Entries& who, Make make) {
    qb::Threads one(false);
    auto c = make();
    c->call(who);
    const std::vector<unsigned char> got = c->bytes();
    if (const Entries* base = baseline()) {
        auto other = make();
        other->call(who.mm32 == kOurs.mm32 ? *base : kOurs);
        st.counters["same_bits"] = other->bytes() == got ? 1 : 0;
    }
    for (auto _ : st) {
        c->call(who);
        benchmark::ClobberMemory();
    }
    qb::report(st, c->objects());
}

template <class Make>
void add(const std::string& name, Make make) {
    auto one = [&](const char* who, const Entries* x) {
        benchmark::RegisterBenchmark((name + "/" + who).c_str(), [=](benchmark::State& st) { run(st, *x, make); });
    };
    one("library", &kOurs);
    if (const Entries* base = baseline()) one("baseline", base);
}

const int registered = [] {
    if (baseline() == nullptr) std::fprintf(stderr, "QELM_BASELINE_LIB is not set: the baseline cases are skipped\n");
    add("mm_32f/4x4", [] { return std::make_unique<SingleCalls<float>>(4); });
    add("mm_64f/3x3", [] { return std::make_unique<SingleCalls<double>>(3); });
    for (int count : {1000, 100000})
        add("det_ma_64f/3x3/" + std::to_string(count), [count] { return std::make_unique<Determinants>(3, count); });
    return 0;
}();

}  // namespace
