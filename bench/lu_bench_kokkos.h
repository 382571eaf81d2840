// The compact peer's interface to the LU and determinant benchmarks
// (lu_bench_kokkos.cpp; built only where KokkosKernels is installed).
#pragma once

template <class T>
struct PeerLu {
    virtual ~PeerLu() = default;
    // LU decomposition and one solve of every matrix; packed: data already in
    // the peer's interleaved layout (packing not counted).
    virtual void luSolve(T* dst, T* x, bool packed) = 0;
    virtual void det(T* out, bool packed) = 0;
    virtual int lanes() const = 0;
};

// Orders 4 and 6; count a multiple of the peer's pack width. Packs src
// (count row-major matrices) and rhs (count vectors, may be null) once.
template <class T>
__attribute__((visibility("default"))) PeerLu<T>* makePeerLu(int n, const T* src, const T* rhs, int count);
