// The store decision at small sizes: calls whose dense destination is
// 16-64 KiB (past the size below which nothing is asked, far within any
// thread's share of the last-level cache), so every call decides and keeps
// ordinary stores; one thread. Our call and the same call of the library
// named by QB_OTHER_LIBRARY take turns in shuffled rounds; the counters give
// min, median and max of the rounds in ns per call and other_ratio = the
// other's minimum / ours. Every operand is its own allocation of random
// values.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"
#include "turns.h"

namespace {

using Clock = std::chrono::steady_clock;
using qb::Spread;
using qb::spread;

struct Api {
    decltype(&qelmAdd_mama_32f) add = &qelmAdd_mama_32f;
    decltype(&qelmMul_vac_32f) mulVac = &qelmMul_vac_32f;
    decltype(&qelmMul_mava_32f) mulMava = &qelmMul_mava_32f;
    decltype(&qelmMul_mav_32f) mulMav = &qelmMul_mav_32f;
};
const Api kLinked{};
const Api* otherApi() {
    static const Api* other = []() -> const Api* {
        if (qb::otherLibrary() == nullptr) return nullptr;
        auto* a = new Api;
        using qb::otherFunction;
        const bool all = otherFunction(a->add, "qelmAdd_mama_32f") && otherFunction(a->mulVac, "qelmMul_vac_32f") &&
                         otherFunction(a->mulMava, "qelmMul_mava_32f") && otherFunction(a->mulMav, "qelmMul_mav_32f");
        return all ? a : nullptr;
    }();
    return other;
}

// n floats of their own, random in [-1, 1), on a line boundary.
struct Buffer {
    explicit Buffer(std::size_t n, unsigned seed)
        : p(static_cast<float*>(std::aligned_alloc(64, (n * sizeof(float) + 63) / 64 * 64))) {
        std::mt19937 g(seed);
        std::uniform_real_distribution<float> u(-1.f, 1.f);
        for (std::size_t i = 0; i < n; ++i) p[i] = u(g);
    }
    ~Buffer() { std::free(p); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    float* p;
};

struct Case {
    const char* name;
    int count;
};
// Destinations of 16,000 bytes (below the smallest size: nothing asked),
// 32,768, 64,000 and 65,536.
const Case kCases[] = {
    {"Add_mama 4x4", 250},      {"Add_mama 4x4", 512},      {"Add_mama 4x4", 1000},
    {"Mul_vac length 4", 1000}, {"Mul_vac length 4", 2048}, {"Mul_vac length 4", 4096},
    {"Mul_mava 4x4", 1000},     {"Mul_mava 4x4", 2048},     {"Mul_mava 4x4", 4096},
    {"Mul_mav 4x4", 2048},      {"Mul_mav 4x4", 4096},
};

void BM_decision(benchmark::State& st) {
    const Case& k = kCases[st.range(0)];
    const std::string name = k.name;
    const int n = k.count;
    const int written = name.rfind("Add_mama", 0) == 0 ? 64 : 16;  // bytes per destination object
    const std::size_t objs = std::size_t(n);
    Buffer a(16 * objs, 1), b(16 * objs, 2), d(16 * objs, 3);
    std::function<void(const Api&)> call;
    if (name.rfind("Add_mama", 0) == 0)
        call = [&](const Api& f) { f.add(a.p, 64, 16, 4, b.p, 64, 16, 4, d.p, 64, 16, 4, 4, 4, n); };
    else if (name.rfind("Mul_vac", 0) == 0)
        call = [&](const Api& f) { f.mulVac(a.p, 16, 4, 0.75f, d.p, 16, 4, 4, n); };
    else if (name.rfind("Mul_mava", 0) == 0)
        call = [&](const Api& f) { f.mulMava(a.p, 64, 16, 4, 4, 4, b.p, 16, 4, 4, d.p, 16, 4, n); };
    else
        call = [&](const Api& f) { f.mulMav(a.p, 64, 16, 4, 4, 4, b.p, 4, 4, d.p, 16, 4, n); };
    std::vector<std::function<void()>> who{[&] { call(kLinked); }};
    if (const Api* other = otherApi()) who.push_back([&, other] { call(*other); });
    const int inner = std::max(1, 400000 / n), rounds = 41;
    std::vector<std::vector<double>> t(who.size());
    std::mt19937 g(7);
    for (auto _ : st) {
        for (auto& w : who) w();  // warm
        for (int r = 0; r < rounds; ++r) {
            std::vector<int> order(who.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
            std::shuffle(order.begin(), order.end(), g);
            for (int i : order) {
                const auto t0 = Clock::now();
                for (int j = 0; j < inner; ++j) who[i]();
                t[i].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / inner);
                benchmark::ClobberMemory();
            }
        }
        st.SetIterationTime(1e-9 * spread(t[0]).min);
    }
    const char* names[] = {"ours", "other"};
    for (std::size_t i = 0; i < who.size(); ++i) {
        const Spread s = spread(t[i]);
        st.counters[std::string(names[i]) + "_min"] = s.min;
        st.counters[std::string(names[i]) + "_med"] = s.med;
        st.counters[std::string(names[i]) + "_max"] = s.max;
    }
    if (who.size() > 1) st.counters["other_ratio"] = spread(t[1]).min / spread(t[0]).min;
    st.SetLabel(name + ", " + std::to_string(n) + " objects, " + std::to_string(written * n) + " bytes written");
}
BENCHMARK(BM_decision)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kNanosecond);

const int kProcessor = (qb::printProcessor(), 0);

}  // namespace
