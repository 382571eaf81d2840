// The Eigen loops of the user-layout benchmark, as a user writes them: the
// operation and the sizes fixed at compile time, fixed-size Maps over each
// object, a shared operand copied once into a local fixed-size matrix.
// Shared by the SSE3 program and its native twin (user_layout_bench_native.cpp),
// which find each loop by its case name with userLayoutPeer; the operands'
// Job also serves our calls where Eigen is not installed.
#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "mul_shapes.h"

// Matrix-vector shapes, rows x columns as stored.
#define QB_UL_MV_SHAPES(X)                                                                             \
    X(2, 2) X(2, 3) X(2, 4) X(2, 6) X(3, 2) X(3, 3) X(3, 4) X(3, 6) X(4, 2) X(4, 3) X(4, 4) X(4, 6)    \
        X(6, 2) X(6, 3) X(6, 4) X(6, 6)
// mata: A (H1 x W) times the transpose of B (H2 x W as stored).
#define QB_UL_MATA_SHAPES(X) X(6, 6, 2) X(3, 3, 2) X(6, 3, 3) X(6, 3, 2)
// tama: the transpose of A (H x W1 as stored) times B (H x W2).
#define QB_UL_TAMA_SHAPES(X) X(2, 3, 3)

namespace qb::ul {

// The operands of one case: base pointers of every source and destination
// (one allocation each) and, for each, its list of object pointers; which of
// them a case reads is its own.
template <class T>
struct Job {
    static constexpr int kMax = 6;
    const T* in[kMax] = {};
    T* out[kMax] = {};
    const T* const* inList[kMax] = {};
    T* const* outList[kMax] = {};
    int count = 0;
};

template <class T>
using PeerFn = void (*)(const Job<T>&);

}  // namespace qb::ul

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>

namespace qb::ul {

// Row-major, but an n x 1 matrix is a column (Eigen has no row-major column).
template <class T, int R, int C>
using Mat = Eigen::Matrix<T, R, C, (C == 1 && R != 1) ? Eigen::ColMajor : Eigen::RowMajor>;
template <class T, int R, int C>
using In = Eigen::Map<const Mat<T, R, C>>;
template <class T, int R, int C>
using Out = Eigen::Map<Mat<T, R, C>>;

inline std::ptrdiff_t at(int k, int size) { return std::ptrdiff_t(k) * size; }

// ---- matrix-vector: H x W matrices, W-vectors in, H-vectors out ----

template <class T, int H, int W>
void mav(const Job<T>& j) {
    const Mat<T, W, 1> x = In<T, W, 1>(j.in[1]);
    for (int k = 0; k < j.count; ++k)
        Out<T, H, 1>(j.out[0] + at(k, H)).noalias() = In<T, H, W>(j.in[0] + at(k, H * W)) * x;
}

template <class T, int H, int W>
void mava(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, H, 1>(j.out[0] + at(k, H)).noalias() =
            In<T, H, W>(j.in[0] + at(k, H * W)) * In<T, W, 1>(j.in[1] + at(k, W));
}

template <class T, int H, int W>
void mavaL(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, H, 1>(j.outList[0][k]).noalias() = In<T, H, W>(j.inList[0][k]) * In<T, W, 1>(j.inList[1][k]);
}

template <class T, int H, int W>
void mva(const Job<T>& j) {
    const Mat<T, H, W> a = In<T, H, W>(j.in[0]);
    for (int k = 0; k < j.count; ++k)
        Out<T, H, 1>(j.out[0] + at(k, H)).noalias() = a * In<T, W, 1>(j.in[1] + at(k, W));
}

// ---- matrix-matrix: R x K times K x C ----

template <class T, int R, int K, int C>
void mama(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, R, C>(j.out[0] + at(k, R * C)).noalias() =
            In<T, R, K>(j.in[0] + at(k, R * K)) * In<T, K, C>(j.in[1] + at(k, K * C));
}

template <class T, int R, int K, int C>
void mma(const Job<T>& j) {
    const Mat<T, R, K> a = In<T, R, K>(j.in[0]);
    for (int k = 0; k < j.count; ++k)
        Out<T, R, C>(j.out[0] + at(k, R * C)).noalias() = a * In<T, K, C>(j.in[1] + at(k, K * C));
}

template <class T, int R, int K, int C>
void mam(const Job<T>& j) {
    const Mat<T, K, C> b = In<T, K, C>(j.in[1]);
    for (int k = 0; k < j.count; ++k)
        Out<T, R, C>(j.out[0] + at(k, R * C)).noalias() = In<T, R, K>(j.in[0] + at(k, R * K)) * b;
}

template <class T, int H1, int W, int H2>
void mata(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, H1, H2>(j.out[0] + at(k, H1 * H2)).noalias() =
            In<T, H1, W>(j.in[0] + at(k, H1 * W)) * In<T, H2, W>(j.in[1] + at(k, H2 * W)).transpose();
}

template <class T, int H, int W1, int W2>
void tama(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, W1, W2>(j.out[0] + at(k, W1 * W2)).noalias() =
            In<T, H, W1>(j.in[0] + at(k, H * W1)).transpose() * In<T, H, W2>(j.in[1] + at(k, H * W2));
}

// ---- the rest of the table ----

template <class T>
void det3(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k) j.out[0][k] = In<T, 3, 3>(j.in[0] + at(k, 9)).determinant();
}

template <class T>
void cross(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k)
        Out<T, 3, 1>(j.out[0] + at(k, 3)) = In<T, 3, 1>(j.in[0] + at(k, 3)).cross(In<T, 3, 1>(j.in[1] + at(k, 3)));
}

// ---- two users' programs, one loop over the objects each ----

// Bundle adjustment, per observation: W = Jc^T Jp (camera Jacobian 2 x 6,
// point Jacobian 2 x 3), Y = W V (V 3 x 3), the Schur term S = Y W^T and
// r = Y e with e the observed point's 3-vector, reached through a pointer.
// Ins: Jc, Jp, V, e (pointers); outs: W, Y, S, r.
template <class T>
void bundle(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k) {
        const Mat<T, 6, 3> w = In<T, 2, 6>(j.in[0] + at(k, 12)).transpose() * In<T, 2, 3>(j.in[1] + at(k, 6));
        const Mat<T, 6, 3> y = w * In<T, 3, 3>(j.in[2] + at(k, 9));
        Out<T, 6, 3>(j.out[0] + at(k, 18)) = w;
        Out<T, 6, 3>(j.out[1] + at(k, 18)) = y;
        Out<T, 6, 6>(j.out[2] + at(k, 36)).noalias() = y * w.transpose();
        Out<T, 6, 1>(j.out[3] + at(k, 6)).noalias() = y * In<T, 3, 1>(j.inList[3][k]);
    }
}

// A rigid-body step, per body: the world inertia Iw = (R I) R^T, its
// inverse, the angular velocity w = Iw^-1 L and the torque t = r x F.
// Ins: R, I, L, r, F; outs: R I (ours only), Iw, Iw^-1, w, t.
template <class T>
void rigid(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k) {
        const In<T, 3, 3> r(j.in[0] + at(k, 9));
        const Mat<T, 3, 3> iw = (r * In<T, 3, 3>(j.in[1] + at(k, 9))) * r.transpose();
        const Mat<T, 3, 3> inv = iw.inverse();
        Out<T, 3, 3>(j.out[1] + at(k, 9)) = iw;
        Out<T, 3, 3>(j.out[2] + at(k, 9)) = inv;
        Out<T, 3, 1>(j.out[3] + at(k, 3)).noalias() = inv * In<T, 3, 1>(j.in[2] + at(k, 3));
        Out<T, 3, 1>(j.out[4] + at(k, 3)) = In<T, 3, 1>(j.in[3] + at(k, 3)).cross(In<T, 3, 1>(j.in[4] + at(k, 3)));
    }
}

// Every loop by its case name (GROUP/SHAPE), null for a name not here.
template <class T>
PeerFn<T> userLayoutPeer(const std::string& name) {
    static const std::map<std::string, PeerFn<T>> peers = [] {
        std::map<std::string, PeerFn<T>> m;
        auto shape = [](auto... n) {
            std::string s;
            ((s += (s.empty() ? "" : "x") + std::to_string(n)), ...);
            return s;
        };
#define QB_UL_MV(H, W)                                    \
    m["mav/" + shape(H, W)] = &mav<T, H, W>;              \
    m["mava/" + shape(H, W)] = &mava<T, H, W>;            \
    m["mava_L/" + shape(H, W)] = &mavaL<T, H, W>;         \
    m["mava_Lo/" + shape(H, W)] = &mavaL<T, H, W>;        \
    m["mva/" + shape(H, W)] = &mva<T, H, W>;
        QB_UL_MV_SHAPES(QB_UL_MV)
#undef QB_UL_MV
#define QB_UL_MM(R, K, C)                                 \
    m["mama/" + shape(R, K, C)] = &mama<T, R, K, C>;      \
    m["mma/" + shape(R, K, C)] = &mma<T, R, K, C>;        \
    m["mam/" + shape(R, K, C)] = &mam<T, R, K, C>;
        QB_PRODUCT_SHAPES(QB_UL_MM)
#undef QB_UL_MM
#define QB_UL_MATA(H1, W, H2) m["mata/" + shape(H1, W) + "." + shape(H2, W)] = &mata<T, H1, W, H2>;
        QB_UL_MATA_SHAPES(QB_UL_MATA)
#undef QB_UL_MATA
#define QB_UL_TAMA(H, W1, W2) m["tama/" + shape(H, W1) + "." + shape(H, W2)] = &tama<T, H, W1, W2>;
        QB_UL_TAMA_SHAPES(QB_UL_TAMA)
#undef QB_UL_TAMA
        m["det_ma/3x3"] = &det3<T>;
        m["cross_vava/3"] = &cross<T>;
        m["bundle/obs"] = &bundle<T>;
        m["rigid/body"] = &rigid<T>;
        return m;
    }();
    const auto it = peers.find(name);
    return it == peers.end() ? nullptr : it->second;
}

// Instantiated once per type, each in an object of its own
// (user_layout_peers_32f.cpp, _64f.cpp): together they would take most of
// an object's compile limit.
extern template PeerFn<float> userLayoutPeer<float>(const std::string&);
extern template PeerFn<double> userLayoutPeer<double>(const std::string&);

}  // namespace qb::ul
#endif
