// The stiffness benchmark's Eigen loop built for this machine's own
// instruction set, in a library of its own so that it shares no template
// code with the SSE3 program: stiffnessNative forms K_e = B_e^T D B_e for
// count elements of S strains by N degrees of freedom, dense row-major.
#include <cstddef>

#include <Eigen/Core>

namespace {

template <class T, int S, int N>
void stiffness(const T* b, const T* dm, T* k, int count) {
    using Bm = Eigen::Matrix<T, S, N, Eigen::RowMajor>;
    using Km = Eigen::Matrix<T, N, N, Eigen::RowMajor>;
    const Eigen::Matrix<T, S, S, Eigen::RowMajor> d = Eigen::Map<const Eigen::Matrix<T, S, S, Eigen::RowMajor>>(dm);
    for (int el = 0; el < count; ++el) {
        const Eigen::Map<const Bm> be(b + std::size_t(el) * S * N);
        Eigen::Map<Km> ke(k + std::size_t(el) * N * N);
        ke.noalias() = be.transpose() * d * be;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool stiffnessNative(int bytes, int s, int n, const void* b,
                                                                       const void* d, void* k, int count) {
#define QB_NATIVE(S, N)                                                                                       \
    if (s == S && n == N) {                                                                                   \
        if (bytes == 4) stiffness<float, S, N>((const float*)b, (const float*)d, (float*)k, count);          \
        else stiffness<double, S, N>((const double*)b, (const double*)d, (double*)k, count);                 \
        return true;                                                                                          \
    }
    QB_NATIVE(3, 6) QB_NATIVE(3, 8) QB_NATIVE(6, 12) QB_NATIVE(6, 24)
#undef QB_NATIVE
    return false;
}
