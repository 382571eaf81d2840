// The three pipelines of the pipeline benchmark as a user writes them with
// Eigen's fixed-size types: each stage as its own loop over a block (the
// block's intermediates in the arrays the library's calls use), and the whole
// pipeline as one loop over objects with every intermediate a local. Shared
// by the SSE3 program and its -march=native twin; internal linkage, so the
// two builds share no template code.
#pragma once
#include <cstddef>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>

#include "pipeline_blocks.h"

namespace qb::pipe {

namespace {

template <class T, int R, int C>
using Mat = Eigen::Matrix<T, R, C, (C == 1 && R != 1) ? Eigen::ColMajor : Eigen::RowMajor>;
template <class T, int R, int C>
using Map = Eigen::Map<Mat<T, R, C>>;
template <class T, int R, int C>
using CMap = Eigen::Map<const Mat<T, R, C>>;

// ---- inverse kinematics -------------------------------------------------------

// stage 0 the chain, 1 the Jacobian from the frames' columns, 2 J J^T +
// lambda^2 I, 3 the Cholesky solve and dq = J^T y; -1 all in one loop.
template <class T>
void ikEigen(int stage, const IkBlock<T>& b) {
    using M4 = Mat<T, 4, 4>;
    using M6 = Mat<T, 6, 6>;
    using V3 = Mat<T, 3, 1>;
    using V6 = Mat<T, 6, 1>;
    for (int k = 0; k < b.n; ++k) {
        const std::size_t at = std::size_t(k) * 16;
        Map<T, 6, 6> Jk(b.J + std::size_t(k) * 36);
        Map<T, 6, 6> Ak(b.A + std::size_t(k) * 36);
        const CMap<T, 6, 1> ek(b.e + std::size_t(k) * 6);
        Map<T, 6, 1> dqk(b.dq + std::size_t(k) * 6);
        switch (stage) {
            case 0:
                for (int j = 1; j < 7; ++j)
                    Map<T, 4, 4>(b.F[j] + at).noalias() = CMap<T, 4, 4>(b.F[j - 1] + at) * CMap<T, 4, 4>(b.L[j - 1] + at);
                break;
            case 1: {
                const V3 pe = CMap<T, 4, 4>(b.F[6] + at).template block<3, 1>(0, 3);
                for (int j = 0; j < 6; ++j) {
                    const CMap<T, 4, 4> Tj(b.F[j] + at);
                    const V3 z = Tj.template block<3, 1>(0, 2);
                    Jk.template block<3, 1>(0, j) = z.cross(pe - Tj.template block<3, 1>(0, 3));
                    Jk.template block<3, 1>(3, j) = z;
                }
                break;
            }
            case 2:
                Ak.noalias() = Jk * Jk.transpose();
                Ak.diagonal().array() += b.lambda2;
                break;
            case 3: {
                const V6 y = Ak.llt().solve(ek);
                dqk.noalias() = Jk.transpose() * y;
                break;
            }
            default: {
                M4 t = CMap<T, 4, 4>(b.F[0] + at);
                V3 p[6], z[6];
                for (int j = 0; j < 6; ++j) {
                    p[j] = t.template block<3, 1>(0, 3);
                    z[j] = t.template block<3, 1>(0, 2);
                    const M4 next = t * CMap<T, 4, 4>(b.L[j] + at);
                    t = next;
                }
                const V3 pe = t.template block<3, 1>(0, 3);
                M6 J;
                for (int j = 0; j < 6; ++j) {
                    J.template block<3, 1>(0, j) = z[j].cross(pe - p[j]);
                    J.template block<3, 1>(3, j) = z[j];
                }
                M6 A = J * J.transpose();
                A.diagonal().array() += b.lambda2;
                const V6 y = A.llt().solve(ek);
                dqk.noalias() = J.transpose() * y;
                break;
            }
        }
    }
}

// ---- Riccati step ----------------------------------------------------------------

// stage 0 P B, 1 S = R + B^T P B, 2 S^-1, 3 K = S^-1 B^T P A, 4 the update
// P = sym(A^T P A - (B^T P A)^T K + Q); -1 all in one loop.
template <class T, int N, int M>
void riccatiEigen(int stage, const RiccatiBlock<T>& b) {
    const Mat<T, N, N> Q = CMap<T, N, N>(b.Q);
    const Mat<T, M, M> R = CMap<T, M, M>(b.R);
    for (int k = 0; k < b.n; ++k) {
        const std::size_t nn = std::size_t(k) * N * N, nm = std::size_t(k) * N * M, mm = std::size_t(k) * M * M;
        const CMap<T, N, N> A(b.A + nn), P(b.P + nn);
        const CMap<T, N, M> B(b.B + nm);
        Map<T, N, N> Pn(b.Pn + nn);
        Map<T, N, M> PB(b.PB + nm);
        Map<T, M, M> S(b.S + mm), Si(b.Si + mm);
        Map<T, N, N> PA(b.PA + nn), AtPA(b.AtPA + nn), X(b.X + nn);
        Map<T, M, N> BtPA(b.BtPA + nm), K(b.K + nm);
        switch (stage) {
            case 0: PB.noalias() = P * B; break;
            case 1: S.noalias() = R + B.transpose() * PB; break;
            case 2: Si = S.inverse(); break;
            case 3:
                PA.noalias() = P * A;
                BtPA.noalias() = B.transpose() * PA;
                K.noalias() = Si * BtPA;
                break;
            case 4:
                X.noalias() = A.transpose() * PA - BtPA.transpose() * K + Q;
                Pn.noalias() = T(0.5) * (X + X.transpose());
                break;
            default: {
                const Mat<T, N, M> pb = P * B;
                const Mat<T, M, M> s = R + B.transpose() * pb;
                const Mat<T, N, N> pa = P * A;
                const Mat<T, M, N> btpa = B.transpose() * pa;
                const Mat<T, M, N> kk = s.inverse() * btpa;
                const Mat<T, N, N> x = A.transpose() * pa - btpa.transpose() * kk + Q;
                Pn.noalias() = T(0.5) * (x + x.transpose());
                break;
            }
        }
    }
}

// ---- element stiffness --------------------------------------------------------

// B (6 x 3 nodes) from the physical derivatives G (3 x nodes): normal
// strains on rows 0 to 2, shears xy, yz, zx on rows 3 to 5; B's zeros are
// already there.
template <class Bm, class Gm>
void fillB(Bm& B, const Gm& G) {
    for (int a = 0; a < G.cols(); ++a) {
        B(0, 3 * a) = G(0, a), B(1, 3 * a + 1) = G(1, a), B(2, 3 * a + 2) = G(2, a);
        B(3, 3 * a) = G(1, a), B(3, 3 * a + 1) = G(0, a);
        B(4, 3 * a + 1) = G(2, a), B(4, 3 * a + 2) = G(1, a);
        B(5, 3 * a) = G(2, a), B(5, 3 * a + 2) = G(0, a);
    }
}

// stage 0 J = dN X, 1 det J, 2 J^-1, 3 G = J^-1 dN and B from it, 4 det D B,
// 5 K = B^T (det D B); -1 all in one loop.
template <class T, int NODES>
void stiffnessEigen(int stage, const StiffnessBlock<T>& b) {
    constexpr int W = 3 * NODES;
    const Mat<T, 3, NODES> dN = CMap<T, 3, NODES>(b.dN);
    const Mat<T, 6, 6> D = CMap<T, 6, 6>(b.D);
    for (int k = 0; k < b.n; ++k) {
        const CMap<T, NODES, 3> X(b.X + std::size_t(k) * 3 * NODES);
        Map<T, W, W> K(b.K + std::size_t(k) * W * W);
        Map<T, 3, 3> J(b.J + std::size_t(k) * 9), Ji(b.Ji + std::size_t(k) * 9);
        Map<T, 3, NODES> G(b.G + std::size_t(k) * 3 * NODES);
        Map<T, 6, W> B(b.B + std::size_t(k) * 6 * W), DB(b.DB + std::size_t(k) * 6 * W);
        switch (stage) {
            case 0: J.noalias() = dN * X; break;
            case 1: b.det[k] = J.determinant(); break;
            case 2: Ji = J.inverse(); break;
            case 3:
                G.noalias() = Ji * dN;
                fillB(B, G);
                break;
            case 4: DB.noalias() = b.det[k] * (D * B); break;
            case 5: K.noalias() = B.transpose() * DB; break;
            default: {
                const Mat<T, 3, 3> j = dN * X;
                const T det = j.determinant();
                const Mat<T, 3, NODES> g = j.inverse() * dN;
                Mat<T, 6, W> bm = Mat<T, 6, W>::Zero();
                fillB(bm, g);
                const Mat<T, 6, W> db = det * (D * bm);
                K.noalias() = bm.transpose() * db;
                break;
            }
        }
    }
}

// One stage (or -1: the one loop) of a pipeline, as eigenPipeline32/64.
template <class T>
void eigenRun(int kind, int shape, int stage, const void* block) {
    switch (kind) {
        case kIk: ikEigen<T>(stage, *static_cast<const IkBlock<T>*>(block)); break;
        case kRiccati:
            if (shape == 4) riccatiEigen<T, 4, 2>(stage, *static_cast<const RiccatiBlock<T>*>(block));
            else riccatiEigen<T, 6, 3>(stage, *static_cast<const RiccatiBlock<T>*>(block));
            break;
        default:
            if (shape == 4) stiffnessEigen<T, 4>(stage, *static_cast<const StiffnessBlock<T>*>(block));
            else stiffnessEigen<T, 8>(stage, *static_cast<const StiffnessBlock<T>*>(block));
            break;
    }
}

}  // namespace
}  // namespace qb::pipe
