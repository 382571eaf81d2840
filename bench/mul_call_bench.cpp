// The fixed cost of a product call: matrix-vector (mava, tava, mav) and
// matrix (mama, mam, tama) arrays of small objects at 1, 64, 128 and 1000
// objects, both types, this library against the build named by
// QB_OTHER_LIBRARY (taken in turn with ours in every round, loaded through
// turns.h), and against the Eigen loop of the same products
// where Eigen is installed. Every operand is its own allocation of random
// values. Each round times every contender over enough calls to take about
// 20 microseconds, in a shuffled order; a row gives nanoseconds per call as
// the minimum, median and the spread (median / minimum - 1) of the rounds,
// and the ratios of the minima (theirs / ours: above 1 we are faster).
//
//   mul_call_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"
#include "turns.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// An operand of its own: n elements random in [-1, 1), on a line boundary.
template <class T>
struct Buffer {
    explicit Buffer(std::size_t n, unsigned seed)
        : p(static_cast<T*>(std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64))) {
        std::mt19937 g(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) p[i] = T(u(g));
    }
    ~Buffer() { std::free(p); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    T* p;
};

// The calls timed, of one element type.
template <class T>
struct Api {
    decltype(&qelmMul_mava_32f) mava32 = &qelmMul_mava_32f, tava32 = &qelmMul_tava_32f;
    decltype(&qelmMul_mav_32f) mav32 = &qelmMul_mav_32f;
    decltype(&qelmMul_mama_32f) mama32 = &qelmMul_mama_32f, tama32 = &qelmMul_tama_32f;
    decltype(&qelmMul_mam_32f) mam32 = &qelmMul_mam_32f;
    decltype(&qelmMul_mava_64f) mava64 = &qelmMul_mava_64f, tava64 = &qelmMul_tava_64f;
    decltype(&qelmMul_mav_64f) mav64 = &qelmMul_mav_64f;
    decltype(&qelmMul_mama_64f) mama64 = &qelmMul_mama_64f, tama64 = &qelmMul_tama_64f;
    decltype(&qelmMul_mam_64f) mam64 = &qelmMul_mam_64f;
};
using Calls = Api<void>;
const Calls kLinked{};
const Calls* otherApi() {
    static const Calls* other = []() -> const Calls* {
        if (qb::otherLibrary() == nullptr) return nullptr;
        auto* a = new Calls;
        qb::otherFunction(a->mava32, "qelmMul_mava_32f"), qb::otherFunction(a->tava32, "qelmMul_tava_32f");
        qb::otherFunction(a->mav32, "qelmMul_mav_32f"), qb::otherFunction(a->mama32, "qelmMul_mama_32f");
        qb::otherFunction(a->tama32, "qelmMul_tama_32f"), qb::otherFunction(a->mam32, "qelmMul_mam_32f");
        qb::otherFunction(a->mava64, "qelmMul_mava_64f"), qb::otherFunction(a->tava64, "qelmMul_tava_64f");
        qb::otherFunction(a->mav64, "qelmMul_mav_64f"), qb::otherFunction(a->mama64, "qelmMul_mama_64f");
        qb::otherFunction(a->tama64, "qelmMul_tama_64f"), qb::otherFunction(a->mam64, "qelmMul_mam_64f");
        return a;
    }();
    return other;
}

enum class Op { Mava, Tava, Mav, Mama, Mam, Tama };
const char* opName(Op o) {
    const char* n[] = {"mava", "tava", "mav", "mama", "mam", "tama"};
    return n[int(o)];
}

// One call: dst (m x n) = op1 (m x k) * op2 (k x n), n = 1 for the
// matrix-vector groups; the operands dense, objects back to back.
template <class T>
struct Case {
    Op op;
    int m, n, k, count;
    std::unique_ptr<Buffer<T>> a, b, d;
    int calls(const Calls& api) const {
        constexpr bool f = sizeof(T) == 4;
        const int e = int(sizeof(T));
        auto A = reinterpret_cast<const void*>(a->p);
        auto B = reinterpret_cast<const void*>(b->p);
        auto D = reinterpret_cast<void*>(d->p);
        auto cp = [](const void* p) { return static_cast<const T*>(p); };
        auto mp = [](void* p) { return static_cast<T*>(p); };
        switch (op) {
            case Op::Mava:  // stored m x k
                if constexpr (f) return api.mava32(cp(A), m * k * e, k * e, e, k, m, cp(B), k * e, e, k, mp(D), m * e, e, count);
                else return api.mava64(cp(A), m * k * e, k * e, e, k, m, cp(B), k * e, e, k, mp(D), m * e, e, count);
            case Op::Tava:  // stored k x m
                if constexpr (f) return api.tava32(cp(A), m * k * e, m * e, e, m, k, cp(B), k * e, e, k, mp(D), m * e, e, count);
                else return api.tava64(cp(A), m * k * e, m * e, e, m, k, cp(B), k * e, e, k, mp(D), m * e, e, count);
            case Op::Mav:
                if constexpr (f) return api.mav32(cp(A), m * k * e, k * e, e, k, m, cp(B), e, k, mp(D), m * e, e, count);
                else return api.mav64(cp(A), m * k * e, k * e, e, k, m, cp(B), e, k, mp(D), m * e, e, count);
            case Op::Mama:
                if constexpr (f) return api.mama32(cp(A), m * k * e, k * e, e, k, m, cp(B), k * n * e, n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
                else return api.mama64(cp(A), m * k * e, k * e, e, k, m, cp(B), k * n * e, n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
            case Op::Mam:
                if constexpr (f) return api.mam32(cp(A), m * k * e, k * e, e, k, m, cp(B), n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
                else return api.mam64(cp(A), m * k * e, k * e, e, k, m, cp(B), n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
            case Op::Tama:  // op1 stored k x m
                if constexpr (f) return api.tama32(cp(A), m * k * e, m * e, e, m, k, cp(B), k * n * e, n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
                else return api.tama64(cp(A), m * k * e, m * e, e, m, k, cp(B), k * n * e, n * e, e, n, k, mp(D), m * n * e, n * e, e, count);
        }
        return 0;
    }
#ifdef QELM_HAVE_EIGEN
    // The loop a user writes over the same operands, sizes fixed.
    template <int M, int N, int K>
    void eigenAt() const {
        using Ms = Eigen::Matrix<T, M, K, Eigen::RowMajor>;
        using Mt = Eigen::Matrix<T, K, M, Eigen::RowMajor>;
        using Bs = Eigen::Matrix<T, K, N, N == 1 ? Eigen::ColMajor : Eigen::RowMajor>;
        using Ds = Eigen::Matrix<T, M, N, N == 1 ? Eigen::ColMajor : Eigen::RowMajor>;
        const bool shared = op == Op::Mav || op == Op::Mam;
        for (int o = 0; o < count; ++o) {
            Eigen::Map<const Bs> y(b->p + (shared ? 0 : std::size_t(o) * K * N));
            Eigen::Map<Ds> z(d->p + std::size_t(o) * M * N);
            if (op == Op::Tava || op == Op::Tama) z.noalias() = Eigen::Map<const Mt>(a->p + std::size_t(o) * M * K).transpose() * y;
            else z.noalias() = Eigen::Map<const Ms>(a->p + std::size_t(o) * M * K) * y;
        }
    }
    void eigen() const {
        if (n == 1) eigenAt<2, 1, 6>();
        else eigenAt<2, 3, 3>();
    }
#endif
};

struct Spread {
    double min, med, spread;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double med = v[v.size() / 2];
    return {v[0], med, med / v[0] - 1.0};
}

template <class T>
void row(Op op, int m, int n, int k, int count, int rounds) {
    Case<T> c{op, m, n, k, count};
    const bool sharedB = op == Op::Mav || op == Op::Mam;
    c.a = std::make_unique<Buffer<T>>(std::size_t(count) * m * k, 1);
    c.b = std::make_unique<Buffer<T>>(sharedB ? std::size_t(k) * n : std::size_t(count) * k * n, 2);
    c.d = std::make_unique<Buffer<T>>(std::size_t(count) * m * n, 3);
    std::vector<std::function<void()>> who{[&] {
        if (c.calls(kLinked) != qelOk) std::abort();
    }};
    const Calls* other = otherApi();
    if (other) who.push_back([&] {
        if (c.calls(*other) != qelOk) std::abort();
    });
#ifdef QELM_HAVE_EIGEN
    const std::size_t eigenAt = who.size();
    who.push_back([&] { c.eigen(); });
#endif
    for (auto& w : who)
        for (int j = 0; j < 64; ++j) w();  // warm
    // calls per timing: about 20 microseconds of ours
    int inner = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (int j = 0; j < inner; ++j) who[0]();
        if (std::chrono::duration<double, std::micro>(Clock::now() - t0).count() > 20.0 || inner > (1 << 20)) break;
        inner *= 2;
    }
    std::vector<std::vector<double>> t(who.size());
    std::mt19937 g(7);
    std::vector<int> order(who.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    for (int r = 0; r < rounds; ++r) {
        std::shuffle(order.begin(), order.end(), g);
        for (int i : order) {
            const auto t0 = Clock::now();
            for (int j = 0; j < inner; ++j) who[i]();
            t[i].push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / inner);
        }
    }
    const Spread o = spread(t[0]);
    std::printf("%-5s %s %dx%dx%d %5d  ours %8.1f %8.1f %5.1f%%", opName(op), sizeof(T) == 4 ? "32f" : "64f", m, n, k,
                count, o.min, o.med, 100 * o.spread);
    if (other) {
        const Spread s = spread(t[1]);
        std::printf("  other %8.1f %8.1f %5.1f%%  other/ours %5.2f", s.min, s.med, 100 * s.spread, s.min / o.min);
    }
#ifdef QELM_HAVE_EIGEN
    const Spread e = spread(t[eigenAt]);
    std::printf("  eigen %8.1f %5.1f%%  eigen/ours %5.2f", e.min, 100 * e.spread, e.min / o.min);
#endif
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    std::printf("processor: %s\nns per call: min median spread\n", qb::processorName().c_str());
    const Op ops[] = {Op::Mava, Op::Tava, Op::Mav, Op::Mama, Op::Mam, Op::Tama};
    for (Op op : ops)
        for (int e = 0; e < 2; ++e)
            for (int count : {1, 64, 128, 1000}) {
                const bool vec = op == Op::Mava || op == Op::Tava || op == Op::Mav;
                const int m = 2, n = vec ? 1 : 3, k = vec ? 6 : 3;
                if (e == 0) row<float>(op, m, n, k, count, rounds);
                else row<double>(op, m, n, k, count, rounds);
            }
    return 0;
}
