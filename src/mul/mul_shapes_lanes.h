// Products of the smallest shapes with one object per lane: a row-per-
// register layout leaves most lanes of a 2- or 3-column row idle and spends
// a broadcast on every element of op1(A_k), where lanes over the objects
// fill every lane with a product of its own object. Each lane runs the
// sequence of the shape kernels, +0 first and then acc + a(i,k) * b(k,j) in
// increasing k, so every element keeps its bits.
//
// Objects come into lanes by register transposes of their stored elements
// (packed rows: every element stride the element size, every row stride the
// row's size; the selector gives other rows the shape kernel), a repeated
// operand as one broadcast per element for the whole call; a group's operands
// are all read before its first store. The objects past the last whole group
// take the shape kernel of their shape.
#pragma once
#include "mul_shapes_kernels.h"

namespace qel::mul::shapes {

inline namespace QEL_ISA_NAMESPACE {

// Object l of a group at at(l): L pointers, one per lane.
template <class T, int L>
struct Group {
    T* at[L];
    Group(const Objects<T>& o, int first) {
        if (o.ptrs)
            QEL_UNROLL for (int l = 0; l < L; ++l) at[l] = byteOffset(o.ptrs[first + l], o.step);
        else
            QEL_UNROLL for (int l = 0; l < L; ++l) at[l] = byteOffset(o.base, (first + l) * o.step);
    }
};

// The E stored values of L objects of an operand whose rows hold `cols`
// elements, one object per lane, as one run of E elements where the rows
// are packed (row stride `cols` elements); a repeated operand is broadcast
// once for the whole call, element e at its row e / cols.
template <class V, int E>
struct LaneOperand {
    using T = typename V::Elem;
    static constexpr int L = V::kCount;
    Objects<const T> o;
    bool once;
    V v[E];
    LaneOperand(const Objects<const T>& x, int cols) : o(x), once(x.repeated()) {
        if (once)
            QEL_UNROLL for (int e = 0; e < E; ++e)
                v[e] = V(*byteOffset(o.base, e / cols * o.rowStride + e % cols * o.elemStride));
    }
    [[gnu::always_inline]] void load(int first) {
        if (once) return;
        const Group<const T, L> g(o, first);
        simd::detail::loadRunBy<E>([&](int l) { return g.at[l]; }, v);
        // The registers of a part chunk kept whole: the compiler would store
        // their two halves apart, and the whole load of them later would
        // wait on both stores.
        constexpr int K = simd::detail::Columns<V>::kCols;
        if constexpr (V::kCount > K)
            QEL_UNROLL for (int e = E - E % K; e < E; ++e) asm("" : "+x"(v[e].v));
    }
};

// dst_k = op1(A_k) * op2(B_k), M x N of inner size K. The transposes only
// choose which loaded value enters a product: a choice per element and
// group, where a kernel per transpose pair cost four times the build.
// S: the store policy; streaming, the destination's objects are dense and
// back to back (streamedJob), a group's results one piece of a LineWriter.
template <class T, class W, int M, int N, int K, Store S = Store::Cached>
void lanes(const Job<T>& job) {
    const bool t1 = job.t1, t2 = job.t2;
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    const int groups = job.count / L;
    LaneOperand<V, M * K> a(job.a, t1 ? M : K);
    LaneOperand<V, K * N> b(job.b, t2 ? K : N);
    const Objects<T> d = job.d;
    [[maybe_unused]] WriterFor<S, T, L * M * N> out(d.base);
    QEL_EACH_GROUP for (int g = 0; g < groups; ++g) {
        const int first = g * L;
        a.load(first);
        b.load(first);
        V acc[M][N];
        simd::Mask<T, W> nan = simd::zero<T, W>() != simd::zero<T, W>();
        const V* fa = a.v;
        const V* fb = b.v;
        QEL_UNROLL for (int i = 0; i < M; ++i)
            QEL_UNROLL for (int j = 0; j < N; ++j) {
                V s = simd::zero<T, W>();
                QEL_UNROLL for (int k = 0; k < K; ++k)
                    s = s + fa[t1 ? k * M + i : i * K + k] * fb[t2 ? j * K + k : k * N + j];
                acc[i][j] = s;
                nan = nan | (s != s);
            }
        if constexpr (S == Store::Streaming) {
            T* const to = out.next();
            simd::detail::storeRunBy<M * N>(&acc[0][0], [&](int l) { return to + l * M * N; });
            out.put(L * M * N);
        } else {
            const Group<T, L> at(d, first);
            simd::detail::storeRunBy<M * N>(&acc[0][0], [&](int l) { return at.at[l]; });
        }
        if (const int bits = simd::bits(nan)) [[unlikely]] {
            if constexpr (S == Store::Streaming) out.drain();
            for (int l = 0; l < L; ++l)
                if (bits >> l & 1) job.redo(first + l);
        }
    }
    if constexpr (S == Store::Streaming) out.drain();
    if (const int done = groups * L; done < job.count) {
        const Rest<T> rest{&job, done};
        const Job<T> tail{from(job.a, done), from(job.b, done), from(job.d, done), job.m, job.n, job.k,
                          job.count - done, t1, t2, &Rest<T>::general, nullptr, &rest};
        rows<T, W, N, K, S>(tail);
    }
}

// The lanes kernel of a table entry: at AVX2 the store policy of a large
// dense destination where a result is whole 16-byte registers; results of
// other sizes (2 x 3, 3 x 2, 3 x 3) and the SSE width keep ordinary stores:
// on one thread the line buffer of their groups costs more than the line
// reads it saves.
template <class T, class W, int M, int N, int K>
void lanesJob(const Job<T>& job) {
    if constexpr (std::is_same_v<W, simd::Avx2> && M * N * sizeof(T) % 16 == 0)
        streamedJob(job, [](auto s, const Job<T>& j) { lanes<T, W, M, N, K, decltype(s)::value>(j); });
    else
        lanes<T, W, M, N, K>(job);
}

// The lanes kernels of one width, by the shapes of kLaneShapes; the
// transposes are the job's.
template <class T, class W>
struct LanesTable {
    Kernel<T> at[kLaneShapeCount];
    constexpr LanesTable() : at{} {
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((at[I] = &lanesJob<T, W, kLaneShapes[I].m, kLaneShapes[I].n, kLaneShapes[I].k>), ...);
        }(std::make_integer_sequence<int, kLaneShapeCount>{});
    }
    Kernel<T> of(const Product& p) const { return at[laneShapeIndex(p.m, p.n, p.k)]; }
};

}  // namespace QEL_ISA_NAMESPACE

// The lanes kernels of this unit's width (mul_shapes.h), defined for a type
// by an explicit instantiation.
#if defined(__AVX2__)
template <class T>
Kernel<T> lanesAvx2(const Product& p) {
    static constexpr LanesTable<T, simd::Avx2> t;
    return t.of(p);
}
#else
template <class T>
Kernel<T> lanesSse(const Product& p) {
    static constexpr LanesTable<T, simd::Sse> t;
    return t.of(p);
}
#endif

}  // namespace qel::mul::shapes
