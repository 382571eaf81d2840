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

// dst_k = op1(A_k) * op2(B_k) for k < count; m rows. t1: A enters
// transposed, t2: B does. An object with a NaN in its result is computed
// again by redo(ctx, k), the general loop of its kernel: where two NaNs meet
// in a sum, which one comes through is the compiler's choice of operand
// order in that loop.
template <class T>
struct Job {
    Objects<const T> a, b;
    Objects<T> d;
    int m, count;
    bool t1, t2;
    void (*redo)(const void* ctx, int k);
    const void* ctx;
};

// The redo of a job from a callable f(k) that lives as long as the job.
template <class F>
void redoBy(const void* f, int k) {
    (*static_cast<const F*>(f))(k);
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
        if (nan) job.redo(job.ctx, o);
    }
}

template <class T>
using Kernel = void (*)(const Job<T>&);

// The kernels of N columns and inner size K at each width.
template <class T>
Kernel<T> kernelSse(int n, int k);
template <class T>
Kernel<T> kernelAvx2(int n, int k);

// The kernel of n columns and inner size k at width w.
template <class T>
Kernel<T> shapeKernel(Width w, int n, int k);

// The lanes kernel (32f) of a product the selector gives that row, at each
// width and at the product's (mul_shapes_lanes.h).
template <class T>
Kernel<T> lanesSse(const Product& p);
template <class T>
Kernel<T> lanesAvx2(const Product& p);
template <class T>
Kernel<T> lanesKernel(const Product& p);

// The packed-result kernel (AVX2) of a product the selector gives that row
// (mul_shapes_packed.h).
template <class T>
Kernel<T> packedAvx2(const Product& p);

// The matrix product descriptor of a job whose kernel has no fixed order
// for its shape (the caller has settled that row first).
template <class T>
Product productOf(const Job<T>& job, int n, int k) {
    const Repeats r = job.a.repeated() ? Repeats::Src1 : job.b.repeated() ? Repeats::Src2 : Repeats::None;
    const bool unit = job.a.elemStride == sizeof(T) && job.b.elemStride == sizeof(T) && job.d.elemStride == sizeof(T);
    const auto packed = [](const auto& o, int cols) {
        return o.repeated() || o.rowStride == std::ptrdiff_t(cols * sizeof(T));
    };
    Product p{int(sizeof(T)), job.t1, job.t2, job.m, n, k, false, Layout::S, unit, r, false, false, registerWidth()};
    p.packedSources = packed(job.a, job.t1 ? job.m : k) && packed(job.b, job.t2 ? k : n);
    p.packedResult = job.d.rowStride == std::ptrdiff_t(n * sizeof(T));
    return p;
}

}  // namespace qel::mul::shapes

namespace qel::mul::blocked {
template <class T>
bool run(const shapes::Job<T>& job, int n, int k);  // mul_blocked.h
}  // namespace qel::mul::blocked

namespace qel::mul::shapes {

// Runs the job where select() gives it the shaped row (n columns, inner
// size k) or, past the shapes, the blocked row (mul_blocked.h); false where
// it gives the general loop, or the blocked kernel cannot have its room.
template <class T>
bool runShape(const Job<T>& job, int n, int k) {
    const Product p = productOf(job, n, k);
    switch (select(p)) {
        case Row::MmLanes:
            if constexpr (sizeof(T) == 4)
                if (job.count > 0) lanesKernel<T>(p)(job);
            return true;
        case Row::MmPacked:
            if (job.count > 0) packedAvx2<T>(p)(job);
            return true;
        case Row::MmShape:
            if (job.count > 0) shapeKernel<T>(p.width, n, k)(job);
            return true;
        case Row::MmBlocked: return blocked::run<T>(job, n, k);
        default: return false;
    }
}

}  // namespace qel::mul::shapes
