// The cases of the view-calls benchmark and their Eigen loops, as a user
// writes them: each operand a fixed-size Map whose element stride is fixed
// at compile time (InnerStride for vectors that are columns or diagonals,
// OuterStride for blocks), one loop over the objects doing the one
// operation. Shared by the SSE3 program and its native twin
// (view_calls_bench_native.cpp), which find each loop by its case name.
//
// A vector case: op, length, then per operand (src1, src2, dst) the object
// size and the element stride, both in elements. Dot writes one value per
// object; Copy and AddC read src1 only.
#pragma once
#include <cstddef>
#include <map>
#include <string>

// A frame is 4x4 (its columns at element stride 4), J and J J^T are 6x6
// (columns at stride 6, the diagonal at stride 7).
#define QB_VC_VECTOR_CASES(X)                              \
    X(copy_col3, Copy, 3, 16, 4, 16, 4, 36, 6)             \
    X(sub_col3, Sub, 3, 16, 4, 16, 4, 36, 6)               \
    X(add_col3, Add, 3, 36, 6, 36, 6, 36, 6)               \
    X(cross_col3, Cross, 3, 16, 4, 16, 4, 36, 6)           \
    X(lcomb_col3, LComb, 3, 16, 4, 16, 4, 36, 6)           \
    X(lcomb_col6, LComb, 6, 36, 6, 36, 6, 36, 6)           \
    X(dot_col3, Dot, 3, 16, 4, 16, 4, 1, 1)                \
    X(addc_diag6, AddC, 6, 36, 7, 36, 7, 36, 7)            \
    X(addc_diag4, AddC, 4, 16, 5, 16, 5, 16, 5)            \
    X(add_3, Add, 3, 3, 1, 3, 1, 3, 1)                     \
    X(sub_3, Sub, 3, 3, 1, 3, 1, 3, 1)                     \
    X(cross_3, Cross, 3, 3, 1, 3, 1, 3, 1)                 \
    X(dot_3, Dot, 3, 3, 1, 3, 1, 1, 1)                     \
    X(add_row2, Add, 2, 2, 1, 2, 1, 2, 1)                  \
    X(lcomb_row4, LComb, 4, 4, 1, 4, 1, 4, 1)

// A matrix case: op, rows, columns of the source as stored, then the
// source's object size and row stride and the destination's, in elements
// (elements adjacent in each row); a sum's or difference's second source is
// laid out as its first. The 3x3 block goes into a 6x12 matrix (B of a
// tetrahedron); the 4x4 sums are the frame arrays of a Riccati update.
#define QB_VC_MATRIX_CASES(X)                              \
    X(copyma_3x3_in6x12, Copy, 3, 3, 9, 3, 72, 12)         \
    X(copyma_col3_in6x6, Copy, 3, 1, 16, 4, 36, 6)         \
    X(copyma_4x2, Copy, 4, 2, 8, 2, 8, 2)                  \
    X(copyma_6x3, Copy, 6, 3, 18, 3, 18, 3)                \
    X(transpose_4x2, Transpose, 4, 2, 8, 2, 8, 4)          \
    X(transpose_6x3, Transpose, 6, 3, 18, 3, 18, 6)        \
    X(add_4x4, Add, 4, 4, 16, 4, 16, 4)                    \
    X(sub_4x4, Sub, 4, 4, 16, 4, 16, 4)

namespace qb::vc {

// The operands of one case: each its own allocation.
template <class T>
struct Job {
    const T* in[2] = {};
    T* out = nullptr;
    int count = 0;
    T scale1 = T(0.75), scale2 = T(-1.25), value = T(0.5);
};

template <class T>
using PeerFn = void (*)(const Job<T>&);

enum Op { Copy, Add, Sub, LComb, Cross, Dot, AddC, Transpose };

inline std::ptrdiff_t at(int k, int size) { return std::ptrdiff_t(k) * size; }

}  // namespace qb::vc

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>

namespace qb::vc {

template <class T, int N, int S>
using VIn = Eigen::Map<const Eigen::Matrix<T, N, 1>, Eigen::Unaligned, Eigen::InnerStride<S>>;
template <class T, int N, int S>
using VOut = Eigen::Map<Eigen::Matrix<T, N, 1>, Eigen::Unaligned, Eigen::InnerStride<S>>;

template <class T, Op O, int N, int AO, int AS, int BO, int BS, int DO, int DS>
void vectorLoop(const Job<T>& j) {
    const T* a = j.in[0];
    const T* b = j.in[1];
    T* d = j.out;
    for (int k = 0; k < j.count; ++k) {
        const VIn<T, N, AS> x(a + at(k, AO));
        if constexpr (O == Dot) {
            d[k] = x.dot(VIn<T, N, BS>(b + at(k, BO)));
        } else {
            VOut<T, N, DS> y(d + at(k, DO));
            if constexpr (O == Copy) y = x;
            else if constexpr (O == AddC) y = x.array() + j.value;
            else if constexpr (O == Add) y = x + VIn<T, N, BS>(b + at(k, BO));
            else if constexpr (O == Sub) y = x - VIn<T, N, BS>(b + at(k, BO));
            else if constexpr (O == LComb) y = j.scale1 * x + j.scale2 * VIn<T, N, BS>(b + at(k, BO));
            else if constexpr (O == Cross) y = x.cross(VIn<T, N, BS>(b + at(k, BO)));
        }
    }
}

template <class T, int R, int C, int S>
using MIn = Eigen::Map<const Eigen::Matrix<T, R, C, (C == 1 && R != 1) ? Eigen::ColMajor : Eigen::RowMajor>,
                       Eigen::Unaligned, Eigen::Stride<(C == 1 && R != 1) ? 0 : S, (C == 1 && R != 1) ? S : 1>>;
template <class T, int R, int C, int S>
using MOut = Eigen::Map<Eigen::Matrix<T, R, C, (C == 1 && R != 1) ? Eigen::ColMajor : Eigen::RowMajor>,
                        Eigen::Unaligned, Eigen::Stride<(C == 1 && R != 1) ? 0 : S, (C == 1 && R != 1) ? S : 1>>;

template <class T, Op O, int R, int C, int AO, int AR, int DO, int DR>
void matrixLoop(const Job<T>& j) {
    for (int k = 0; k < j.count; ++k) {
        const MIn<T, R, C, AR> x(j.in[0] + at(k, AO));
        if constexpr (O == Copy) MOut<T, R, C, DR>(j.out + at(k, DO)) = x;
        else if constexpr (O == Add) MOut<T, R, C, DR>(j.out + at(k, DO)) = x + MIn<T, R, C, AR>(j.in[1] + at(k, AO));
        else if constexpr (O == Sub) MOut<T, R, C, DR>(j.out + at(k, DO)) = x - MIn<T, R, C, AR>(j.in[1] + at(k, AO));
        else MOut<T, C, R, DR>(j.out + at(k, DO)) = x.transpose();
    }
}

// Every loop by its case name, null for a name not here.
template <class T>
PeerFn<T> viewCallsPeer(const std::string& name) {
    static const std::map<std::string, PeerFn<T>> peers = [] {
        std::map<std::string, PeerFn<T>> m;
#define QB_VC_V(NAME, OP, N, AO, AS, BO, BS, DO, DS) m[#NAME] = &vectorLoop<T, OP, N, AO, AS, BO, BS, DO, DS>;
        QB_VC_VECTOR_CASES(QB_VC_V)
#undef QB_VC_V
#define QB_VC_M(NAME, OP, R, C, AO, AR, DO, DR) m[#NAME] = &matrixLoop<T, OP, R, C, AO, AR, DO, DR>;
        QB_VC_MATRIX_CASES(QB_VC_M)
#undef QB_VC_M
        return m;
    }();
    const auto it = peers.find(name);
    return it == peers.end() ? nullptr : it->second;
}

}  // namespace qb::vc
#endif
