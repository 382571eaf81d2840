// Fixed-size 3D graphics functions beside Eigen's fixed-size types (when
// installed) and a plain loop: vector operations, 4x4 inversion, the
// transposed product and point transforms over 1024 objects per iteration;
// the homogeneous array transform over 1000 and 10,000,000 points on one
// thread and on all, beside a plain loop and memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "peers.h"
#include "qelm.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>
#endif

namespace {

// Times qelm calls beside hand-written loops and, where Eigen is present, its fixed-size types,
// all on the same generated inputs. Per-object cases go through one driver that fills packed
// arrays, hands a lambda the pointers for object k and reports 1024 items per iteration. Point
// cases keep their own loops, because one matrix serves every point. The output pointer escapes
// when the data is built and memory is clobbered after each pass; the two work together to keep
// the writes from being optimised away. The last group uses its own larger arrays and also reports
// bytes moved.
constexpr int kObjects = 1024;

// kObjects packed objects of n floats each, plus well-conditioned 4x4 matrices.
struct Data {
    std::vector<float> a, b, d;
    explicit Data(int n) : a(kObjects * n), b(kObjects * n), d(kObjects * n) {
        // The fill is deterministic, so peers see equal inputs: a runs from -20 to 28 and b from 1
        // to 23. Neighbouring values of a differ, so no vector of three or four is all zero and
        // the normalisations never divide by zero.
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<float>(i % 97) * 0.5f - 20.0f;
            b[i] = static_cast<float>(i % 89) * 0.25f + 1.0f;
        }
        if (n == 16) {
            // Elements 0, 5, 10 and 15 of each matrix are its diagonal. Adding 100 moves them to
            // between 80 and 128, while the others stay between -20 and 28.
            for (int k = 0; k < kObjects; ++k)
                for (int i = 0; i < 4; ++i) a[16 * k + 5 * i] += 100.0f;
        }
        benchmark::DoNotOptimize(d.data());
    }
};

// Call it after the timed loop, when the iteration count is final.
void report(benchmark::State& st, int objects) { st.SetItemsProcessed(st.iterations() * objects); }

// ---- vector operations -----------------------------------------------------

enum class V { Add3, Dot3, Cross3, Normalize3, Normalize4 };
// Constant-evaluated so that it can serve as the template argument n of perObject.
constexpr int width(V op) { return op == V::Normalize4 ? 4 : 3; }

// One call of f(a, b, d) per object of n floats, kObjects per iteration.
template <int n, class F>
void perObject(benchmark::State& st, F f) {
    // Built before the timed loop, so allocation and filling are not measured.
    Data x(n);
    for (auto _ : st) {
        for (int k = 0; k < kObjects; ++k) f(&x.a[n * k], &x.b[n * k], &x.d[n * k]);
        benchmark::ClobberMemory();
    }
    report(st, kObjects);
}

template <V op>
void BM_vec_qelm(benchmark::State& st) {
    perObject<width(op)>(st, [](const float* a, const float* b, float* d) {
        // The operation is chosen at compile time, so no branch on op lands in the timed loop.
        // Dot3 writes only d[0] of its three-float slot.
        if constexpr (op == V::Add3) qelmAdd_v3_32f(a, b, d);
        if constexpr (op == V::Dot3) qelmDotProduct_v3_32f(a, b, d);
        if constexpr (op == V::Cross3) qelmCrossProduct_v3_32f(a, b, d);
        if constexpr (op == V::Normalize3) qelmNormalize_v3_32f(a, d);
        if constexpr (op == V::Normalize4) qelmNormalize_v4_32f(a, d);
    });
}

template <V op>
void BM_vec_loop(benchmark::State& st) {
    constexpr int n = width(op);
    perObject<n>(st, [](const float* a, const float* b, float* d) {
        if constexpr (op == V::Add3)
            for (int i = 0; i < 3; ++i) d[i] = a[i] + b[i];
        // The parentheses fix the order of the float additions, which can change the rounding.
        if constexpr (op == V::Dot3) d[0] = (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
        if constexpr (op == V::Cross3) {
            d[0] = a[1] * b[2] - a[2] * b[1];
            d[1] = a[2] * b[0] - a[0] * b[2];
            d[2] = a[0] * b[1] - a[1] * b[0];
        }
        if constexpr (op == V::Normalize3 || op == V::Normalize4) {
            float s = 0;
            for (int i = 0; i < n; ++i) s += a[i] * a[i];
            const float l = std::sqrt(s);
            for (int i = 0; i < n; ++i) d[i] = a[i] / l;
        }
        (void)b;
    });
}

#ifdef QELM_HAVE_EIGEN
template <V op>
void BM_vec_eigen(benchmark::State& st) {
    constexpr int n = width(op);
    using Vec = Eigen::Matrix<float, n, 1>;
    perObject<n>(st, [](const float* pa, const float* pb, float* pd) {
        Eigen::Map<const Vec> a(pa), b(pb);
        Eigen::Map<Vec> d(pd);
        if constexpr (op == V::Add3) d = a + b;
        if constexpr (op == V::Dot3) d[0] = a.dot(b);
        // Eigen accepts this cross product only for 3-vectors; if constexpr keeps it from being
        // instantiated when n is 4.
        if constexpr (op == V::Cross3) d = a.cross(b);
        if constexpr (op == V::Normalize3 || op == V::Normalize4) d = a.normalized();
    });
}
#endif

#define VEC_BENCH(op)                       \
    BENCHMARK_TEMPLATE(BM_vec_qelm, op);    \
    BENCHMARK_TEMPLATE(BM_vec_loop, op);    \
    EIGEN_VEC_BENCH(op)
#ifdef QELM_HAVE_EIGEN
// The semicolon belongs to the macro, so that VEC_BENCH leaves no stray one behind when Eigen is
// absent and this expands to nothing.
#define EIGEN_VEC_BENCH(op) BENCHMARK_TEMPLATE(BM_vec_eigen, op);
#else
#define EIGEN_VEC_BENCH(op)
#endif
VEC_BENCH(V::Add3)
VEC_BENCH(V::Dot3)
VEC_BENCH(V::Cross3)
VEC_BENCH(V::Normalize3)
VEC_BENCH(V::Normalize4)

// ---- 4x4 matrices ----------------------------------------------------------

void BM_invert_qelm(benchmark::State& st) {
    perObject<16>(st, [](const float* a, const float*, float* d) { qelmInvert_m4_32f(a, nullptr, d); });
}
BENCHMARK(BM_invert_qelm);

void BM_mulTranspose_qelm(benchmark::State& st) {
    perObject<16>(st, [](const float* a, const float* b, float* d) { qelmMulTranspose_m4_32f(a, b, d); });
}
BENCHMARK(BM_mulTranspose_qelm);

void BM_mulTranspose_loop(benchmark::State& st) {
    perObject<16>(st, [](const float* a, const float* b, float* d) {
        // Row r of a times column c of b is stored at row c, column r, which transposes the
        // product without a second pass. For r = 0, c = 1: d[4] = a[0]*b[1] + a[1]*b[5] +
        // a[2]*b[9] + a[3]*b[13].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                d[4 * c + r] =
                    ((a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c]) + a[4 * r + 2] * b[8 + c]) + a[4 * r + 3] * b[12 + c];
    });
}
BENCHMARK(BM_mulTranspose_loop);

#ifdef QELM_HAVE_EIGEN
using RowM4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
void BM_invert_eigen(benchmark::State& st) {
    perObject<16>(st, [](const float* a, const float*, float* d) {
        Eigen::Map<RowM4> out(d);
        out = Eigen::Map<const RowM4>(a).inverse();
    });
}
BENCHMARK(BM_invert_eigen);
void BM_mulTranspose_eigen(benchmark::State& st) {
    perObject<16>(st, [](const float* a, const float* b, float* d) {
        // noalias lets Eigen write straight into d; it holds because d is a separate array from a
        // and b.
        Eigen::Map<RowM4>(d).noalias() = (Eigen::Map<const RowM4>(a) * Eigen::Map<const RowM4>(b)).transpose();
    });
}
BENCHMARK(BM_mulTranspose_eigen);
#endif

// ---- point transforms: one matrix, kObjects points -------------------------

enum class P { Affine3One, Affine3Array, Coord3One, Coord3Array };

template <P op>
void BM_points_qelm(benchmark::State& st) {
    // Four floats per point leave room for the homogeneous results; the sources are read three
    // floats apart and fill only part of a. Only the first matrix of m is used.
    Data pts(4), m(16);
    const float* mat = m.a.data();
    for (auto _ : st) {
        if constexpr (op == P::Affine3One)
            for (int k = 0; k < kObjects; ++k) qelmAffineTransform_m4v3_32f(mat, &pts.a[3 * k], &pts.d[4 * k]);
        if constexpr (op == P::Coord3One)
            for (int k = 0; k < kObjects; ++k) qelmAffineTransformCoord_m4v3_32f(mat, &pts.a[3 * k], &pts.d[3 * k]);
        // The strides are in bytes: 12 for a packed 3-vector, 16 for a result of four floats. They
        // must agree with the 3 * k and 4 * k indexing of the one-point cases.
        if constexpr (op == P::Affine3Array) qelmAffineTransform_m4v3a_32f(mat, pts.a.data(), 12, pts.d.data(), 16, kObjects);
        if constexpr (op == P::Coord3Array) qelmAffineTransformCoord_m4v3a_32f(mat, pts.a.data(), 12, pts.d.data(), 12, kObjects);
        benchmark::ClobberMemory();
    }
    report(st, kObjects);
}

template <P op>
void BM_points_loop(benchmark::State& st) {
    Data pts(4), m(16);
    const float* a = m.a.data();
    for (auto _ : st) {
        for (int k = 0; k < kObjects; ++k) {
            const float* s = &pts.a[3 * k];
            float h[4];
            // The point is a row vector (x, y, z, 1) times a row-major matrix, so the translation
            // sits in elements 12 to 14. For the first point (-20, -19.5, -19), h[0] = -1600 - 14
            // + 351 + 304 = -959 and h[3] = 1054.75.
            for (int c = 0; c < 4; ++c) h[c] = ((s[0] * a[c] + a[12 + c]) + s[1] * a[4 + c]) + s[2] * a[8 + c];
            // The One and Array variants run the same code here; both exist so that each qelm case
            // has a peer of its own name.
            if constexpr (op == P::Affine3One || op == P::Affine3Array) {
                std::memcpy(&pts.d[4 * k], h, 16);
            } else {
                for (int c = 0; c < 3; ++c) pts.d[3 * k + c] = h[c] / h[3];
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, kObjects);
}

#ifdef QELM_HAVE_EIGEN
template <P op>
void BM_points_eigen(benchmark::State& st) {
    Data pts(4), m(16);
    const Eigen::Map<const RowM4> mat(m.a.data());
    for (auto _ : st) {
        for (int k = 0; k < kObjects; ++k) {
            const Eigen::RowVector4f p(pts.a[3 * k], pts.a[3 * k + 1], pts.a[3 * k + 2], 1.0f);
            // Stored as a vector rather than left as an expression, so the product is evaluated
            // once although both head and h[3] read it below.
            const Eigen::RowVector4f h = p * mat;
            if constexpr (op == P::Affine3One || op == P::Affine3Array) {
                Eigen::Map<Eigen::RowVector4f>(&pts.d[4 * k]) = h;
            } else {
                Eigen::Map<Eigen::RowVector3f>(&pts.d[3 * k]) = h.head<3>() / h[3];
            }
        }
        benchmark::ClobberMemory();
    }
    report(st, kObjects);
}
#define EIGEN_POINTS_BENCH(op) BENCHMARK_TEMPLATE(BM_points_eigen, op);
#else
#define EIGEN_POINTS_BENCH(op)
#endif
#define POINTS_BENCH(op)                     \
    BENCHMARK_TEMPLATE(BM_points_qelm, op);  \
    BENCHMARK_TEMPLATE(BM_points_loop, op);  \
    EIGEN_POINTS_BENCH(op)
POINTS_BENCH(P::Affine3One)
POINTS_BENCH(P::Affine3Array)
POINTS_BENCH(P::Coord3One)
POINTS_BENCH(P::Coord3Array)

// ---- the homogeneous array transform ---------------------------------------

struct Cloud {
    std::vector<float> mat, src, dst;
    // dst takes its size from src, so src must stay declared before it. The cast widens the
    // product before it can overflow an int.
    explicit Cloud(int count) : mat(16), src(3 * static_cast<std::size_t>(count)), dst(src.size()) {
        // The diagonal is 2 and the rest is 0.01 * i, giving a last row of 0.12, 0.13, 0.14, 2.
        // With coordinates from 0 to 10, the divisor h[3] stays between 2 and 5.9.
        for (int i = 0; i < 16; ++i) mat[i] = (i % 5 == 0) ? 2.0f : 0.01f * static_cast<float>(i);
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(i % 101) * 0.1f;
        benchmark::DoNotOptimize(dst.data());
    }
};
void report3DH(benchmark::State& st, int count) {
    qb::report(st, count);
    st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(count) * 24);  // 12 read, 12 written
}

void BM_3dh_qelm(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    // Needs a name: a temporary would be destroyed before the timed loop starts.
    qb::Threads threads(st);
    Cloud c(count);
    for (auto _ : st) {
        qelmAffineTransform3DH_mva_32f(c.mat.data(), 16, 4, c.src.data(), 12, 4, c.dst.data(), 12, 4, count);
        benchmark::ClobberMemory();
    }
    report3DH(st, count);
}

void BM_3dh_loop(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Cloud c(count);
    const float* m = c.mat.data();
    for (auto _ : st) {
        for (int k = 0; k < count; ++k) {
            const float* p = &c.src[3 * static_cast<std::size_t>(k)];
            float h[4];
            // Here the point is a column vector, unlike in BM_points_loop, so the translation is
            // in elements 3, 7 and 11. The first point (0, 0.1, 0.2) gives h[0] = 0.001 + 0.004 +
            // 0.03 = 0.035 and h[3] = 2.041.
            for (int r = 0; r < 4; ++r) h[r] = (p[0] * m[4 * r] + p[1] * m[4 * r + 1]) + (p[2] * m[4 * r + 2] + m[4 * r + 3]);
            float* d = &c.dst[3 * static_cast<std::size_t>(k)];
            // A zero, subnormal or NaN divisor fails this test and the point becomes FLT_MAX in
            // all three coordinates. The Cloud data never takes that branch.
            if (std::fabs(h[3]) > FLT_MIN) {
                const float q = 1.0f / h[3];
                for (int r = 0; r < 3; ++r) d[r] = h[r] * q;
            } else {
                d[0] = d[1] = d[2] = FLT_MAX;
            }
        }
        benchmark::ClobberMemory();
    }
    report3DH(st, count);
}

void BM_3dh_memcpy(benchmark::State& st) {
    const int count = static_cast<int>(st.range(0));
    Cloud c(count);
    for (auto _ : st) {
        // Copies 12 bytes per point, read once and written once, which matches the 24 that
        // report3DH counts.
        std::memcpy(c.dst.data(), c.src.data(), c.src.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
    report3DH(st, count);
}

// The second argument picks one thread (0) or all (1). Wall time is used because the main thread's
// CPU time would leave out work done on other threads.
BENCHMARK(BM_3dh_qelm)->Args({1000, 0})->Args({1000, 1})->Args({10000000, 0})->Args({10000000, 1})->UseRealTime();
BENCHMARK(BM_3dh_loop)->Arg(1000)->Arg(10000000)->UseRealTime();
BENCHMARK(BM_3dh_memcpy)->Arg(1000)->Arg(10000000)->UseRealTime();

}  // namespace
