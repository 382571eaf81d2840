// Products at any shape up to 8 x 8 (rows any, inner size and columns 1 to
// 8), any element strides: one template per (columns, inner
// size) over the register width, the rows a run-time loop. A row of the
// result is ceil(N / lanes) registers; every lane is one element and runs
// the sequence of the general loops, +0 first and then acc + a(i,k) * b(k,j)
// in increasing k, so every element keeps its bits.
//
// All of op2(B_k) is read before the first store of dst_k, and a row of
// dst_k is stored after every value of its row of op1(A_k) was read.
#pragma once
#include <cstddef>

#include "forms.h"
#include "mul_select.h"

namespace qel::mul::shapes {


// One operand's objects: object k at base + k * step bytes, or at ptrs[k] +
// step bytes where ptrs is set; step 0 without ptrs repeats one matrix.
// Element (r, c) of an object at r * rowStride + c * elemStride bytes.
template <class T>
struct Objects {
    T* base;
    T* const* ptrs;
    std::ptrdiff_t step, rowStride, elemStride = sizeof(T);
    T* at(int k) const { return ptrs ? byteOffset(ptrs[k], step) : byteOffset(base, k * step); }
    bool repeated() const { return !ptrs && step == 0; }
};

// dst_k = op1(A_k) * op2(B_k) for k < count: m x n of inner size k. t1: A
// enters transposed, t2: B does. The group's own loops run objects first ..
// first + n - 1 of the job: general(ctx, first, n) its general loop, and
// fixed(ctx, first, n) its loop of the job's fixed order (null where the
// group carries none for the shape). An object with a NaN in its result is
// computed again by the general loop (redo): where two NaNs meet in a sum,
// which one comes through is the compiler's choice of operand order in that
// loop.
template <class T>
struct Job {
    using OwnLoop = void (*)(const void* ctx, int first, int n);
    Objects<const T> a, b;
    Objects<T> d;
    int m, n, k, count;
    bool t1, t2;
    OwnLoop general, fixed;
    const void* ctx;
    void redo(int o) const { general(ctx, o, 1); }
};

// A group's own loop from a callable f(first, n) that lives as long as the job.
template <class F>
void loopBy(const void* f, int first, int n) {
    (*static_cast<const F*>(f))(first, n);
}

// The objects of a job whose stored result holds a NaN, n columns each,
// computed again by its redo. A kernel calls it once, after its last store:
// a call inside its loop would cost the loop the registers the call may
// clobber. The destination objects are apart from every source, so the
// order of the redos changes nothing.
template <class T>
[[gnu::cold, gnu::noinline]] void redoNaNs(const Job<T>& job, int n) {
    const Objects<T> d = job.d;
    for (int o = 0; o < job.count; ++o) {
        const T* p = d.at(o);
        bool nan = false;
        for (int i = 0; i < job.m; ++i)
            for (int j = 0; j < n; ++j) {
                const T x = *byteOffset(p, i * d.rowStride + j * d.elemStride);
                nan |= x != x;
            }
        if (nan) job.redo(o);
    }
}

template <class T>
using Kernel = void (*)(const Job<T>&);

// The kernels of N columns and inner size K at each width.
template <class T>
Kernel<T> kernelSse(int n, int k);
template <class T>
Kernel<T> kernelAvx2(int n, int k);

// The lanes kernel (32f) of a product the selector gives that row, at each
// width (mul_shapes_lanes.h).
template <class T>
Kernel<T> lanesSse(const Product& p);
template <class T>
Kernel<T> lanesAvx2(const Product& p);

// The packed-result kernel (AVX2) of a product the selector gives that row
// (mul_shapes_packed.h).
template <class T>
Kernel<T> packedAvx2(const Product& p);

// The registry of the matrix rows (mul_plan.cpp): the row select() gives a
// descriptor, the kernel that runs it and the kernel's name.
template <class T>
struct Plan {
    Row row;
    Kernel<T> kernel;
    const char* name;
};
template <class T>
Plan<T> plan(const Product& p);
// The kernel plan(p) names, kept from the last calls of p's descriptor.
template <class T>
Kernel<T> plannedKernel(const Product& p);

// The kernel the last product on this thread called, which it records
// (ran()): what tests compare with the plan.
const void* lastKernel();
[[gnu::tls_model("initial-exec")]] extern __thread const void* tLastKernel;
template <class T>
[[gnu::always_inline]] inline void ran(Kernel<T> k) {
    tLastKernel = reinterpret_cast<const void*>(k);
}

}  // namespace qel::mul::shapes
