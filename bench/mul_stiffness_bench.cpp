// Element stiffness matrices K_e = B_e^T D B_e as a finite-element code forms
// them: B_e of every element as stored (one array, its own allocation), D
// shared. Ours: qelmMul_tam (B_e^T D into an array of its own), then
// qelmMul_mama (times B_e). The peer: the loop a user writes with Eigen's
// fixed-size maps, the sizes fixed at compile time and D held in a local
// fixed-size matrix, built with the program's flags (SSE3, no FMA) and, in
// the native twin, for this machine's own instruction set. All run in one
// process and take turns, the one going first rotating; the counters are
// medians over the iterations of nanoseconds per element and each peer's
// time over ours (above 1: we are faster). One thread.
// Names are stiffness_TYPE/STRAINSxDOFS/ELEMENTS.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

#ifdef QELM_HAVE_NATIVE
extern "C" bool stiffnessNative(int bytes, int s, int n, const void* b, const void* d, void* k, int count);
#endif

namespace {

const bool kPrinted = [] {
    qb::printProcessor();
    return true;
}();

template <class T>
struct Lib;
template <>
struct Lib<float> {
    static constexpr auto tam = qelmMul_tam_32f;
    static constexpr auto mama = qelmMul_mama_32f;
};
template <>
struct Lib<double> {
    static constexpr auto tam = qelmMul_tam_64f;
    static constexpr auto mama = qelmMul_mama_64f;
};

// S strains by N degrees of freedom per element.
template <class T, int S, int N>
struct Elements {
    int count;
    std::vector<T> b, dm, t, k;
    explicit Elements(int count)
        : count(count), b(std::size_t(count) * S * N), dm(S * S), t(std::size_t(count) * N * S),
          k(std::size_t(count) * N * N) {
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = T(std::sin(0.37 * double(i)) * 2.0);
        for (int i = 0; i < S; ++i)
            for (int j = 0; j < S; ++j) dm[i * S + j] = T(i == j ? 2.0 : 0.25 / (1 + i + j));
    }
    void ours() {
        constexpr int e = sizeof(T);
        Lib<T>::tam(b.data(), S * N * e, N * e, e, N, S, dm.data(), S * e, e, S, S, t.data(), N * S * e, S * e, e,
                    count);
        Lib<T>::mama(t.data(), N * S * e, S * e, e, S, N, b.data(), S * N * e, N * e, e, N, S, k.data(), N * N * e,
                     N * e, e, count);
    }
#ifdef QELM_HAVE_EIGEN
    void eigen() {
        using Bm = Eigen::Matrix<T, S, N, Eigen::RowMajor>;
        using Km = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
        const Eigen::Matrix<T, S, S, Eigen::RowMajor> d = Eigen::Map<const Eigen::Matrix<T, S, S, Eigen::RowMajor>>(dm.data());
        for (int el = 0; el < count; ++el) {
            const Eigen::Map<const Bm> be(b.data() + std::size_t(el) * S * N);
            Eigen::Map<Km> ke(k.data() + std::size_t(el) * N * N);
            ke.noalias() = be.transpose() * d * be;
        }
    }
#endif
#ifdef QELM_HAVE_NATIVE
    void native() { stiffnessNative(int(sizeof(T)), S, N, b.data(), dm.data(), k.data(), count); }
#endif
};

template <class T, int S, int N>
void BM_stiffness(benchmark::State& st) {
    qb::Threads one(false);
    Elements<T, S, N> ours(int(st.range(0)));
    Elements<T, S, N> peer(int(st.range(0)));
    Elements<T, S, N> twin(int(st.range(0)));
    std::vector<double> tOurs, tPeer, tNative;
    int first = 0;
    auto timed = [](auto&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : st) {
        double a = 0, p = 0, q = 0;
        for (int turn = 0; turn < 3; ++turn) switch ((first + turn) % 3) {
                case 0: a = timed([&] { ours.ours(); }); break;
#ifdef QELM_HAVE_EIGEN
                case 1: p = timed([&] { peer.eigen(); }); break;
#endif
#ifdef QELM_HAVE_NATIVE
                case 2: q = timed([&] { twin.native(); }); break;
#endif
                default: break;
            }
        first = (first + 1) % 3;
        tOurs.push_back(a), tPeer.push_back(p), tNative.push_back(q);
        benchmark::DoNotOptimize(ours.k.data());
        benchmark::DoNotOptimize(peer.k.data());
        benchmark::DoNotOptimize(twin.k.data());
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double n = double(st.range(0)), mo = median(tOurs), mp = median(tPeer), mn = median(tNative);
    st.counters["ours_ns"] = mo / n;
#ifdef QELM_HAVE_EIGEN
    st.counters["eigen_ns"] = mp / n;
    st.counters["eigen_over_ours"] = mp / mo;
    // the two results agree where Eigen sums in the same order; at least closely
    double worst = 0;
    for (std::size_t i = 0; i < ours.k.size(); ++i)
        worst = std::max(worst, std::abs(double(ours.k[i]) - double(peer.k[i])) / (1 + std::abs(double(peer.k[i]))));
    st.counters["max_rel_diff"] = worst;
#endif
#ifdef QELM_HAVE_NATIVE
    st.counters["native_ns"] = mn / n;
    st.counters["native_over_ours"] = mn / mo;
#endif
    qb::report(st, st.range(0));
}

#define STIFFNESS(T, tn, S, N, count) \
    BENCHMARK(BM_stiffness<T, S, N>)->Name("stiffness_" #tn "/" #S "x" #N)->Arg(count)->ArgName("elements")
// 2D elements (3 strains: triangle of 3 nodes, quadrilateral of 4), the
// tetrahedron of 4 nodes and the hexahedron of 8 (6 strains).
STIFFNESS(float, 32f, 3, 6, 1000);
STIFFNESS(float, 32f, 3, 8, 1000);
STIFFNESS(float, 32f, 6, 12, 1000);
STIFFNESS(float, 32f, 6, 24, 200);
STIFFNESS(double, 64f, 3, 6, 1000);
STIFFNESS(double, 64f, 3, 8, 1000);
STIFFNESS(double, 64f, 6, 12, 1000);
STIFFNESS(double, 64f, 6, 24, 200);

}  // namespace
