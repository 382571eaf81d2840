// The operands of the pipeline benchmark's three pipelines, as the library's
// calls and the Eigen loops (pipeline_eigen.h) both see them, and the entry
// points of the Eigen loops: one per element type in the program's build, one
// for both in the native twin.
#pragma once

namespace qb::pipe {

// Pointers to the first object of a block and to the block's intermediates,
// row-major.
// Inverse kinematics, 6 joints: L[j] the frames of joint j (4x4), F[j] the
// chain frames (F[0] given, F[j] = F[j-1] L[j-1]), each an array of its own;
// e the 6-element task error, dq the step; d (3), J (6x6), A (6x6), C (its
// factor) and y (6) the intermediates.
template <class T>
struct IkBlock {
    const T* L[6];
    T* F[7];
    const T* e;
    T* dq;
    T *d, *J, *A, *C, *y;
    T lambda2;
    int n;
};
// A Riccati step, n states and m inputs: A, B, P per plant, Q and R shared,
// Pn the next P; PB, S, Si, PA, BtPA, K, AtPA, G, X the intermediates.
template <class T>
struct RiccatiBlock {
    const T *A, *B, *P, *Q, *R;
    T* Pn;
    T *PB, *S, *Si, *PA, *BtPA, *K, *AtPA, *G, *X;
    int n;
};
// Element stiffness, one integration point: X the nodes (nodes x 3), dN the
// shape-function derivatives in reference coordinates (3 x nodes) and D the
// material matrix (6x6, the weight folded in), shared; K (3 nodes square);
// J, det, Ji, G (3 x nodes), B and DB (6 x 3 nodes) the intermediates.
template <class T>
struct StiffnessBlock {
    const T *X, *dN, *D;
    T* K;
    T *J, *det, *Ji, *G, *B, *DB;
    int n;
};

enum Kind { kIk = 0, kRiccati = 1, kStiffness = 2 };

// One stage (or -1: the one loop over objects) of a pipeline on a block;
// shape: the states of the Riccati step (4: m = 2, 6: m = 3), the nodes of
// the element (4 or 8).
void eigenPipeline32(int kind, int shape, int stage, const void* block);
void eigenPipeline64(int kind, int shape, int stage, const void* block);

}  // namespace qb::pipe
