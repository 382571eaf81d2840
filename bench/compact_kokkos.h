// What the compact peers (NAME_kokkos.cpp) share: the pack of one AVX
// register of matrices, packing row-major matrices into packs and back, the
// view of one matrix of packs, the runtime, and the entry attribute.
#pragma once
#include <Kokkos_Core.hpp>
#include <KokkosBatched_Vector.hpp>

#include <cstddef>

#include "peers_compact.h"

#define COMPACT_API extern "C" __attribute__((visibility("default")))

namespace compact {

template <class T>
constexpr int kLanes = 32 / int(sizeof(T));  // one AVX register

template <class T>
using Pack = KokkosBatched::Vector<KokkosBatched::SIMD<T>, kLanes<T>>;

// An N x N matrix of packs, or a vector of them, in place.
template <class T>
using MatrixView = Kokkos::View<Pack<T>**, Kokkos::LayoutRight, Kokkos::HostSpace, Kokkos::MemoryUnmanaged>;
template <class T>
using VectorView = Kokkos::View<Pack<T>*, Kokkos::LayoutRight, Kokkos::HostSpace, Kokkos::MemoryUnmanaged>;

// Row-major matrices [g V, (g + 1) V) into group g of packs, and back.
template <class T, int N>
void pack(const T* a, Pack<T>* p, int groups) {
    constexpr int V = kLanes<T>;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < V; ++l)
            for (int e = 0; e < N * N; ++e) p[g * N * N + e][l] = a[(std::size_t(g) * V + l) * N * N + e];
}
template <class T, int N>
void unpack(const Pack<T>* p, T* a, int groups) {
    constexpr int V = kLanes<T>;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < V; ++l)
            for (int e = 0; e < N * N; ++e) a[(std::size_t(g) * V + l) * N * N + e] = p[g * N * N + e][l];
}

// The two ways through a peer op(work packs, out packs, groups), out unused
// by the ops that work in place: on prepared packs, copied into the work
// packs first (the library's kernels likewise read a source and write a
// destination); or from row-major matrices packed into the work packs, the
// result (the out packs where IntoOut, else the work packs) unpacked
// row-major into f.
template <class T, int N, class Op>
int runPacked(const void* src, void* work, void* out, int count, Op op) {
    const int groups = count / kLanes<T>;
    const Pack<T>* s = static_cast<const Pack<T>*>(src);
    Pack<T>* w = static_cast<Pack<T>*>(work);
    for (int e = 0; e < groups * N * N; ++e) w[e] = s[e];
    return op(w, static_cast<Pack<T>*>(out), groups);
}
template <class T, int N, bool IntoOut, class Op>
int runRowMajor(const T* a, T* f, void* work, void* out, int count, Op op) {
    Pack<T>* w = static_cast<Pack<T>*>(work);
    Pack<T>* x = static_cast<Pack<T>*>(out);
    const int groups = count / kLanes<T>;
    pack<T, N>(a, w, groups);
    const int r = op(w, x, groups);
    unpack<T, N>(IntoOut ? x : w, f, groups);
    return r;
}

struct Runtime {
    Runtime() {
        if (!Kokkos::is_initialized()) Kokkos::initialize();
    }
};

}  // namespace compact

// compactPack_tn_N: count row-major matrices into packs.
#define COMPACT_PACK_ENTRY(T, tn, N)                                                    \
    COMPACT_API void compactPack_##tn##_##N(const T* a, void* packs, int count) {      \
        compact::pack<T, N>(a, static_cast<compact::Pack<T>*>(packs), count / compact::kLanes<T>); \
    }
