// Large arrays against memory: the element-wise calls, the matrix-vector
// products (4x4 32f and 64f), the matrix products (4x4 32f, 3x3 64f), a dot
// product (reads only), a copy and a transposition of 4x4 32f matrices and
// length-4 vectors at 1,000, 100,000 and 10 million objects, on one thread
// and on every thread, beside memcpy of the same bytes moved (the bytes
// every operand reads or writes once, copied as half as many), the Eigen
// loop and a read of every operand once. Each round times them in a
// shuffled order; the counters give the minimum, median and maximum of the
// rounds in microseconds and mem_ratio = memcpy's time / ours (minima),
// eigen_ratio = Eigen's / ours, reads_ratio = the read's / ours,
// other_ratio = the other library's / ours where QB_OTHER_LIBRARY names one.
// Every operand is its own allocation of random values.
#include <omp.h>
#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "peers.h"
#include "qelm.h"
#include "turns.h"

#ifdef QELM_HAVE_EIGEN
#include <Eigen/Core>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// An operand of its own: n floats (or n / 2 doubles), random in [-1, 1),
// on a line boundary.
struct Buffer {
    // Takes n in floats even for doubles, so 16 doubles are asked for as n = 32 with doubles set.
    // The fill runs on the calling thread, also for cases later timed on every thread. The same
    // seed and size give the same values in each run.
    explicit Buffer(std::size_t n, unsigned seed, bool doubles = false)
        : p(static_cast<float*>(std::aligned_alloc(64, bytes(n)))), n(n) {
        // Xorshift maps zero to zero for ever, so the start must not be zero. The factor is odd,
        // so its product modulo 2^64 is zero only for seed + 1 = 0, and the small seeds used here
        // never reach that.
        std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);  // xorshift: quick enough for 10^9 values
        for (std::size_t i = 0; i < (doubles ? n / 2 : n); ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            // The top 24 bits become an integer from 0 to 2^24 - 1. Subtracting 2^23 centres it
            // and dividing by 2^23 scales it: 0 gives -1, 2^23 gives 0, and 2^24 - 1 gives just
            // under 1. Each result has at most 24 significant bits, so the conversion to float
            // loses nothing.
            const double v = double(std::int64_t(x >> 40) - (1 << 23)) / double(1 << 23);
            if (doubles) reinterpret_cast<double*>(p)[i] = v;
            else p[i] = float(v);
        }
    }
    ~Buffer() { std::free(p); }
    // The buffer owns p and frees it in the destructor. A copy would free the same block twice, so
    // operands are kept behind unique_ptr and never copied.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // Rounds up to whole 64-byte lines: 9 floats are 36 bytes and take 64, 16 floats take exactly
    // 64. std::aligned_alloc wants a size that is a multiple of the alignment, and the reads
    // contender in timeCase relies on the last line being there in full.
    static std::size_t bytes(std::size_t n) { return (n * sizeof(float) + 63) / 64 * 64; }
    float* p;
    std::size_t n;
};

// f(first, end) over [0, count): on the calling thread, or split over the
// same team the library starts.
template <class F>
void loop(bool all, int count, const F& f) {
    // Without the team f gets the whole range in one call and no parallel region is entered, so
    // the one-thread figures carry no OpenMP cost.
    if (!all) return f(0, count);
#pragma omp parallel
    {
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        const int chunk = count / n, rem = count % n;
        // The first rem threads take one object more than the others, which keeps the ranges
        // contiguous and without overlap. For count = 10 and n = 4, chunk is 2 and rem is 2,
        // giving [0, 3), [3, 6), [6, 8) and [8, 10). With more threads than objects the surplus
        // threads get the empty range [count, count).
        const int first = t < rem ? t * (chunk + 1) : rem * (chunk + 1) + (t - rem) * chunk;
        f(first, first + chunk + (t < rem ? 1 : 0));
    }
}

// The calls timed, from the library this program links or from another
// build of it named by QB_OTHER_LIBRARY (timed beside it as "other").
struct Api {
    // Each pointer takes its type from the linked declaration and starts at the linked function,
    // so a default-constructed Api is complete. A function from another build is called through
    // the same type and must therefore have the same signature.
    decltype(&qelmAdd_mama_32f) add = &qelmAdd_mama_32f, sub = &qelmSub_mama_32f;
    decltype(&qelmMul_vac_32f) mulVac = &qelmMul_vac_32f;
    decltype(&qelmSaxpy_vava_32f) saxpy = &qelmSaxpy_vava_32f;
    decltype(&qelmMul_mava_32f) mulMava = &qelmMul_mava_32f;
    decltype(&qelmDotProduct_vava_32f) dot = &qelmDotProduct_vava_32f;
    decltype(&qelmCopy_ma_32f_SS) copy = &qelmCopy_ma_32f_SS;
    decltype(&qelmTranspose_ma_32f) transpose = &qelmTranspose_ma_32f;
    decltype(&qelmMul_mava_64f) mulMava64 = &qelmMul_mava_64f;
    decltype(&qelmMul_mama_32f) mulMama = &qelmMul_mama_32f;
    decltype(&qelmMul_mama_64f) mulMama64 = &qelmMul_mama_64f;
    // The forms with one single operand and the data movement into dense
    // destinations (moveCase).
    decltype(&qelmAdd_mam_32f) addMam = &qelmAdd_mam_32f;
    decltype(&qelmAdd_vav_32f) addVav = &qelmAdd_vav_32f, subVav = &qelmSub_vav_32f;
    // The matrix products past the fixed orders (shapeCase).
    decltype(&qelmMul_mam_32f) mulMam = &qelmMul_mam_32f;
    decltype(&qelmMul_mata_32f) mulMata = &qelmMul_mata_32f;
    decltype(&qelmMul_mam_64f) mulMam64 = &qelmMul_mam_64f;
    decltype(&qelmMul_mata_64f) mulMata64 = &qelmMul_mata_64f;
    // One matrix for every vector and the transposed matrix arrays (mvCase).
    decltype(&qelmMul_mva_32f) mulMva = &qelmMul_mva_32f, mulTva = &qelmMul_tva_32f;
    decltype(&qelmMul_mva_64f) mulMva64 = &qelmMul_mva_64f;
    decltype(&qelmMul_tav_32f) mulTav = &qelmMul_tav_32f;
    decltype(&qelmMul_tava_32f) mulTava = &qelmMul_tava_32f;
    decltype(&qelmMul_tava_64f) mulTava64 = &qelmMul_tava_64f;
};
// Holds the defaults only, that is, the functions this program links. timeCase passes it for the
// contender called "ours".
const Api kLinked{};
const Api* otherApi() {
    // The lambda runs once, on the first call, and later calls return the same pointer. It is null
    // when no other library is named, which timeCase takes as the sign to leave that contender
    // out.
    static const Api* other = []() -> const Api* {
        if (qb::otherLibrary() == nullptr) return nullptr;
        // Never deleted: the contenders keep this pointer, and the table serves every later
        // benchmark of the process.
        auto* a = new Api;
        // Takes the member by reference so that the lookup can write to it. The name is a plain
        // string that the compiler can't match with the member, so a new member of Api needs its
        // own line here with exactly the right name; without one it would keep the linked function
        // and be timed as "other".
        auto get = [](auto& f, const char* name) { qb::otherFunction(f, name); };
        get(a->add, "qelmAdd_mama_32f"), get(a->sub, "qelmSub_mama_32f"), get(a->mulVac, "qelmMul_vac_32f");
        get(a->saxpy, "qelmSaxpy_vava_32f"), get(a->mulMava, "qelmMul_mava_32f");
        get(a->dot, "qelmDotProduct_vava_32f"), get(a->copy, "qelmCopy_ma_32f_SS");
        get(a->transpose, "qelmTranspose_ma_32f"), get(a->mulMava64, "qelmMul_mava_64f");
        get(a->mulMama, "qelmMul_mama_32f"), get(a->mulMama64, "qelmMul_mama_64f");
        get(a->addMam, "qelmAdd_mam_32f"), get(a->addVav, "qelmAdd_vav_32f"), get(a->subVav, "qelmSub_vav_32f");
        get(a->mulMam, "qelmMul_mam_32f"), get(a->mulMata, "qelmMul_mata_32f");
        get(a->mulMam64, "qelmMul_mam_64f"), get(a->mulMata64, "qelmMul_mata_64f");
        get(a->mulMva, "qelmMul_mva_32f"), get(a->mulTva, "qelmMul_tva_32f"), get(a->mulMva64, "qelmMul_mva_64f");
        get(a->mulTav, "qelmMul_tav_32f"), get(a->mulTava, "qelmMul_tava_32f"), get(a->mulTava64, "qelmMul_tava_64f");
        return a;
    }();
    return other;
}

// One call's operands and its contenders.
struct Case {
    // The index of an operand is the order in which it was added, and call and eigen address
    // operands by that index. Changing the order of the add calls means changing the lambdas with
    // them.
    std::vector<std::unique_ptr<Buffer>> ops;
    std::size_t moved = 0;  // bytes read and written, each operand once
    // Runs the library once over all objects. The Api is an argument so that the linked and the
    // other library work on the same operands in the same memory.
    std::function<void(const Api&)> call;
    // Stays empty in a build without Eigen; timeCase tests for that before using it. The argument
    // says whether to split the loop over the team.
    std::function<void(bool)> eigen;
    float* a(int i) const { return ops[i]->p; }
    // Only meaningful for an operand added as doubles: it views the same storage, which the Buffer
    // then filled with double values.
    double* a64(int i) const { return reinterpret_cast<double*>(ops[i]->p); }
    // One more operand of its own, of `floats` random values (or half as
    // many doubles).
    void add(std::size_t floats, bool doubles = false) {
        // The seed is the position plus one, so the operands of one case get seeds 1, 2, 3 and
        // hold different values.
        ops.push_back(std::make_unique<Buffer>(floats, unsigned(ops.size() + 1), doubles));
        moved += floats * sizeof(float);
    }
};

// The values of which follow the order of kNames. A value without a case here would come back with
// no operands and an empty call, and invoking an empty std::function throws, so a new name and its
// case belong together.
Case makeCase(int which, int count) {
    Case c;
    const std::size_t n = std::size_t(count);
    auto add = [&](std::size_t floats) {
        c.ops.push_back(std::make_unique<Buffer>(floats, unsigned(c.ops.size() + 1)));
        c.moved += floats * sizeof(float);
    };
    // Counts in doubles, while Buffer counts in floats, hence the factor 2 for the size. The bytes
    // moved agree either way: 16 doubles are 32 floats, 128 bytes.
    auto add64 = [&](std::size_t doubles) {
        c.ops.push_back(std::make_unique<Buffer>(2 * doubles, unsigned(c.ops.size() + 1), true));
        c.moved += doubles * sizeof(double);
    };
    switch (which) {
        case 0:  // Add_mama
        case 1:  // Sub_mama
            add(16 * n), add(16 * n), add(16 * n);
            // The triples 64, 16, 4 are byte distances between matrices, rows and elements of a
            // dense 4x4 float array; the last arguments are width, height and number of objects.
            // They must fit the sizes added above, since the call gets bare pointers.
            c.call = [&c, count, which](const Api& api) {
                (which == 0 ? api.add : api.sub)(c.a(0), 64, 16, 4, c.a(1), 64, 16, 4, c.a(2), 64, 16, 4, 4, 4, count);
            };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count, which](bool all) {
                using M = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k) {
                        Eigen::Map<const M> x(c.a(0) + 16 * std::size_t(k)), y(c.a(1) + 16 * std::size_t(k));
                        Eigen::Map<M> d(c.a(2) + 16 * std::size_t(k));
                        if (which == 0) d = x + y;
                        else d = x - y;
                    }
                });
            };
#endif
            break;
        case 2:  // Mul_vac, length 4
            add(4 * n), add(4 * n);
            c.call = [&c, count](const Api& api) { api.mulVac(c.a(0), 16, 4, 1.5f, c.a(1), 16, 4, 4, count); };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count](bool all) {
                using V = Eigen::Matrix<float, 4, 1>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k)
                        Eigen::Map<V>(c.a(1) + 4 * std::size_t(k)) = Eigen::Map<const V>(c.a(0) + 4 * std::size_t(k)) * 1.5f;
                });
            };
#endif
            break;
        case 3:  // Saxpy_vava, length 4
            add(4 * n), add(4 * n), add(4 * n);
            // Computes d = 0.5 x + y for each vector; the Eigen loop below uses the same scalar
            // and operand order, so both do the same arithmetic.
            c.call = [&c, count](const Api& api) {
                api.saxpy(c.a(0), 16, 4, 0.5f, c.a(1), 16, 4, c.a(2), 16, 4, 4, count);
            };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count](bool all) {
                using V = Eigen::Matrix<float, 4, 1>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k)
                        Eigen::Map<V>(c.a(2) + 4 * std::size_t(k)) =
                            Eigen::Map<const V>(c.a(0) + 4 * std::size_t(k)) * 0.5f +
                            Eigen::Map<const V>(c.a(1) + 4 * std::size_t(k));
                });
            };
#endif
            break;
        case 4:  // Mul_mava 4x4
            add(16 * n), add(4 * n), add(4 * n);
            c.call = [&c, count](const Api& api) {
                api.mulMava(c.a(0), 64, 16, 4, 4, 4, c.a(1), 16, 4, 4, c.a(2), 16, 4, count);
            };
#ifdef QELM_HAVE_EIGEN
            // RowMajor matches the 16-byte row distance given to the library. Eigen's default
            // column order would read each matrix as its transpose and compute a different
            // product. noalias lets Eigen write straight to the destination without a temporary,
            // which is valid because the operands are separate allocations.
            c.eigen = [&c, count](bool all) {
                using M = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
                using V = Eigen::Matrix<float, 4, 1>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k)
                        Eigen::Map<V>(c.a(2) + 4 * std::size_t(k)).noalias() =
                            Eigen::Map<const M>(c.a(0) + 16 * std::size_t(k)) *
                            Eigen::Map<const V>(c.a(1) + 4 * std::size_t(k));
                });
            };
#endif
            break;
        case 5:  // DotProduct_vava, length 4
            // The result is one float per pair, so an object moves 16 + 16 + 4 = 36 bytes, of
            // which only 4 are written. The memcpy beside it writes half of its bytes, which is
            // why the reads contender is the closer measure here.
            add(4 * n), add(4 * n), add(n);
            c.call = [&c, count](const Api& api) { api.dot(c.a(0), 16, 4, c.a(1), 16, 4, c.a(2), 4, count); };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count](bool all) {
                using V = Eigen::Matrix<float, 4, 1>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k)
                        c.a(2)[k] = Eigen::Map<const V>(c.a(0) + 4 * std::size_t(k))
                                        .dot(Eigen::Map<const V>(c.a(1) + 4 * std::size_t(k)));
                });
            };
#endif
            break;
        case 6:  // Copy_ma SS
        case 7:  // Transpose_ma
            // Both calls read 64 bytes and write 64 bytes per matrix, the same balance as memcpy.
            add(16 * n), add(16 * n);
            c.call = [&c, count, which](const Api& api) {
                if (which == 6) api.copy(c.a(0), 64, 16, 4, c.a(1), 64, 16, 4, 4, 4, count);
                else api.transpose(c.a(0), 64, 16, 4, 4, 4, c.a(1), 64, 16, 4, count);
            };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count, which](bool all) {
                using M = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k) {
                        Eigen::Map<const M> x(c.a(0) + 16 * std::size_t(k));
                        Eigen::Map<M> d(c.a(1) + 16 * std::size_t(k));
                        if (which == 6) d = x;
                        else d = x.transpose();
                    }
                });
            };
#endif
            break;
        case 8:  // Mul_mava 4x4 64f
            add64(16 * n), add64(4 * n), add64(4 * n);
            c.call = [&c, count](const Api& api) {
                // The distances of the 32f call doubled: 4 x 4 x 8 = 128 bytes a matrix, 32 a row,
                // 8 an element.
                api.mulMava64(c.a64(0), 128, 32, 8, 4, 4, c.a64(1), 32, 8, 4, c.a64(2), 32, 8, count);
            };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count](bool all) {
                using M = Eigen::Matrix<double, 4, 4, Eigen::RowMajor>;
                using V = Eigen::Matrix<double, 4, 1>;
                loop(all, count, [&](int lo, int hi) {
                    for (int k = lo; k < hi; ++k)
                        Eigen::Map<V>(c.a64(2) + 4 * std::size_t(k)).noalias() =
                            Eigen::Map<const M>(c.a64(0) + 16 * std::size_t(k)) *
                            Eigen::Map<const V>(c.a64(1) + 4 * std::size_t(k));
                });
            };
#endif
            break;
        case 9:   // Mul_mama 4x4 32f
        case 10:  // Mul_mama 3x3 64f
            // The 3x3 doubles are dense, 9 x 8 = 72 bytes each with rows of 24, so successive
            // matrices start at changing offsets within a 64-byte line. The 4x4 floats fill
            // exactly one line each.
            if (which == 9) add(16 * n), add(16 * n), add(16 * n);
            else add64(9 * n), add64(9 * n), add64(9 * n);
            c.call = [&c, count, which](const Api& api) {
                if (which == 9) api.mulMama(c.a(0), 64, 16, 4, 4, 4, c.a(1), 64, 16, 4, 4, 4, c.a(2), 64, 16, 4, count);
                else api.mulMama64(c.a64(0), 72, 24, 8, 3, 3, c.a64(1), 72, 24, 8, 3, 3, c.a64(2), 72, 24, 8, count);
            };
#ifdef QELM_HAVE_EIGEN
            c.eigen = [&c, count, which](bool all) {
                // The first argument only carries the matrix type; its value is never used. That
                // lets one loop serve both element types with sizes fixed at compile time, so
                // Eigen can unroll the products just as in the other cases.
                auto each = [&](auto one, auto* a, auto* b, auto* d) {
                    using M = decltype(one);
                    constexpr std::size_t n = M::SizeAtCompileTime;
                    loop(all, count, [&](int lo, int hi) {
                        for (int k = lo; k < hi; ++k)
                            Eigen::Map<M>(d + n * std::size_t(k)).noalias() =
                                Eigen::Map<const M>(a + n * std::size_t(k)) * Eigen::Map<const M>(b + n * std::size_t(k));
                    });
                };
                if (which == 9) each(Eigen::Matrix<float, 4, 4, Eigen::RowMajor>{}, c.a(0), c.a(1), c.a(2));
                else each(Eigen::Matrix<double, 3, 3, Eigen::RowMajor>{}, c.a64(0), c.a64(1), c.a64(2));
            };
#endif
            break;
    }
    return c;
}

// The index is the which of makeCase, and the number of entries sets how many calls BM_stream
// registers, so the order must follow the switch.
const char* const kNames[] = {"Add_mama", "Sub_mama", "Mul_vac", "Saxpy_vava", "Mul_mava",
                              "DotProduct_vava", "Copy_ma_SS", "Transpose_ma", "Mul_mava_64f",
                              "Mul_mama", "Mul_mama_64f_3x3"};

struct Spread {
    double min, med, max;
};
// Takes the vector by value because it sorts, and timeCase asks for the same times several times
// over. The list must not be empty. The round counts are odd, so the median is a real middle
// value: index 12 of 25, index 4 of 9.
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// The forms with one single operand (a matrix array with one matrix, a
// vector array with one vector) and the data movement into dense
// destinations (transpositions, a strided copy), 32f.
Case moveCase(int which, int count) {
    Case c;
    const std::size_t n = std::size_t(count);
    // Operand order differs from makeCase: 0 is the source array, 1 the destination and 2, where
    // present, the single operand. eachObject depends on the first two positions.
    auto add = [&c](std::size_t floats) { c.add(floats); };
#ifdef QELM_HAVE_EIGEN
    // d_k = f(x_k) over the objects of a dense source of `in` floats each and
    // a dense destination of `out` floats each.
    auto eachObject = [&c, count](std::size_t in, std::size_t out, auto f) {
        // f is captured by value because it is a parameter of eachObject and is gone by the time
        // the loop runs.
        c.eigen = [&c, count, in, out, f](bool all) {
            loop(all, count, [&](int lo, int hi) {
                for (int k = lo; k < hi; ++k) f(c.a(0) + in * std::size_t(k), c.a(1) + out * std::size_t(k));
            });
        };
    };
#endif
    switch (which) {
        case 0:  // Add_mam 3x3
        case 1:  // Add_mam 4x4
        {
            const int o = which == 0 ? 3 : 4;
            // The single matrix has o x o floats whatever the count, so it adds only 36 or 64
            // bytes to the bytes moved.
            add(std::size_t(o * o) * n), add(std::size_t(o * o) * n), add(std::size_t(o * o));
            c.call = [&c, count, o](const Api& api) {
                // The single matrix has only row and element distances, as there is no next object
                // to step to. For o = 3 the arrays use 36, 12, 4 and the single matrix 12, 4.
                api.addMam(c.a(0), 4 * o * o, 4 * o, 4, c.a(2), 4 * o, 4, c.a(1), 4 * o * o, 4 * o, 4, o, o, count);
            };
#ifdef QELM_HAVE_EIGEN
            // Called at once with a value that serves only for its type, so that the 3x3 and 4x4
            // loops are both compiled with fixed sizes while o is known only at run time.
            auto with = [&](auto m) {
                using M = decltype(m);
                eachObject(M::SizeAtCompileTime, M::SizeAtCompileTime, [&c](const float* x, float* d) {
                    Eigen::Map<M>{d} = Eigen::Map<const M>(x) + Eigen::Map<const M>(c.a(2));
                });
            };
            if (o == 3) with(Eigen::Matrix<float, 3, 3, Eigen::RowMajor>{});
            else with(Eigen::Matrix<float, 4, 4, Eigen::RowMajor>{});
#endif
            break;
        }
        case 2:  // Add_vav length 4
        case 3:  // Sub_vav length 3
        {
            const int len = which == 2 ? 4 : 3;
            add(std::size_t(len) * n), add(std::size_t(len) * n), add(std::size_t(len));
            c.call = [&c, count, len, which](const Api& api) {
                (which == 2 ? api.addVav : api.subVav)(c.a(0), 4 * len, 4, c.a(2), 4, c.a(1), 4 * len, 4, len, count);
            };
#ifdef QELM_HAVE_EIGEN
            if (which == 2) {
                using V = Eigen::Matrix<float, 4, 1>;
                eachObject(4, 4, [&c](const float* x, float* d) { Eigen::Map<V>{d} = Eigen::Map<const V>(x) + Eigen::Map<const V>(c.a(2)); });
            } else {
                using V = Eigen::Matrix<float, 3, 1>;
                eachObject(3, 3, [&c](const float* x, float* d) { Eigen::Map<V>{d} = Eigen::Map<const V>(x) - Eigen::Map<const V>(c.a(2)); });
            }
#endif
            break;
        }
        case 4:  // Transpose_ma 3x3
        case 5:  // Transpose_ma 3 rows x 4 columns
        {
            // w and h describe the source. For 3 rows of 4 the source distances are 48, 16, 4, and
            // the destination, 4 rows of 3, has 48, 12, 4: the objects stay the same size and only
            // the row length changes.
            const int h = 3, w = which == 4 ? 3 : 4;
            add(std::size_t(w * h) * n), add(std::size_t(w * h) * n);
            c.call = [&c, count, w, h](const Api& api) {
                api.transpose(c.a(0), 4 * w * h, 4 * w, 4, w, h, c.a(1), 4 * w * h, 4 * h, 4, count);
            };
#ifdef QELM_HAVE_EIGEN
            auto with = [&](auto m) {
                using M = decltype(m);
                using D = Eigen::Matrix<float, M::ColsAtCompileTime, M::RowsAtCompileTime, Eigen::RowMajor>;
                eachObject(M::SizeAtCompileTime, M::SizeAtCompileTime,
                           [](const float* x, float* d) { Eigen::Map<D>{d} = Eigen::Map<const M>(x).transpose(); });
            };
            if (w == 3) with(Eigen::Matrix<float, 3, 3, Eigen::RowMajor>{});
            else with(Eigen::Matrix<float, 3, 4, Eigen::RowMajor>{});
#endif
            break;
        }
        case 6:  // Copy_ma SS, 3x3 in 16-byte rows into dense 3x3
            // The source rows hold three used floats and one of padding. The bytes moved count the
            // padding too, 48 + 36 = 84 per matrix, since the lines holding it come from memory
            // all the same.
            add(12 * n), add(9 * n);
            c.call = [&c, count](const Api& api) { api.copy(c.a(0), 48, 16, 4, c.a(1), 36, 12, 4, 3, 3, count); };
#ifdef QELM_HAVE_EIGEN
            eachObject(12, 9, [](const float* x, float* d) {
                using M = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;
                // The outer stride is in floats, so 4 of them are the 16-byte row distance of the
                // library call; the destination has no stride and is written densely.
                Eigen::Map<M>{d} = Eigen::Map<const M, 0, Eigen::OuterStride<4>>(x);
            });
#endif
            break;
    }
    return c;
}

// The matrix products past the fixed orders, every operand dense: A_k m x k
// times op2(B_k) k x n; form 'a' B an array, 'm' one matrix B, 't' B_k
// stored n x k and transposed.
struct ShapeProduct {
    const char* name;
    bool doubles;
    // Mathematical sizes, not the stored ones: the result is m x n and k is the inner size.
    // shapeCase derives the stored width and height of B from them and from form.
    int m, k, n;
    char form;
};
const ShapeProduct kShapeProducts[] = {
    {"Mul_mama 3x4 by 4x4", false, 3, 4, 4, 'a'},         // shape kernel
    {"Mul_mama_64f 3x4 by 4x4", true, 3, 4, 4, 'a'},      // shape kernel
    {"Mul_mama 3x2 by 2x3", false, 3, 2, 3, 'a'},         // lanes
    {"Mul_mama 6x6 by 6x2", false, 6, 6, 2, 'a'},         // lanes
    {"Mul_mam 2x3 by 3x3", false, 2, 3, 3, 'm'},          // packed result
    {"Mul_mata_64f 6x3 by 3x3", true, 6, 3, 3, 't'},      // packed result
    {"Mul_mata_64f 4x3 by 3x2", true, 4, 3, 2, 't'},      // rows of two in pairs
    {"Mul_mama 2x2 by 2x12", false, 2, 2, 12, 'a'},       // blocked (columns above 8)
    {"Mul_mam_64f 3x9 by 9x4", true, 3, 9, 4, 'm'},       // blocked (inner size above 8)
};

#ifdef QELM_HAVE_EIGEN
// The sizes are template arguments so that Eigen gets fixed-size types, as a user who knows the
// shape would write it. F picks the stored shape of B, whether B advances with the object, and
// whether it is transposed.
template <class T, int M, int K, int N, char F>
void eigenProducts(bool all, int count, const T* a, const T* b, T* d) {
    using A = Eigen::Matrix<T, M, K, Eigen::RowMajor>;
    using B = Eigen::Matrix<T, F == 't' ? N : K, F == 't' ? K : N, Eigen::RowMajor>;
    using D = Eigen::Matrix<T, M, N, Eigen::RowMajor>;
    loop(all, count, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) {
            const std::size_t o = std::size_t(i);
            // For one matrix B the offset stays 0, so every product reads the same K x N elements.
            // Otherwise B advances by K x N, which is the same number of elements for the
            // transposed storage.
            Eigen::Map<const B> y(b + (F == 'm' ? 0 : o * K * N));
            Eigen::Map<D> z(d + o * M * N);
            if constexpr (F == 't') z.noalias() = Eigen::Map<const A>(a + o * M * K) * y.transpose();
            else z.noalias() = Eigen::Map<const A>(a + o * M * K) * y;
        }
    });
}
#endif

Case shapeCase(int which, int count) {
    Case c;
    const ShapeProduct sp = kShapeProducts[which];
    // Case::add counts floats, so a double takes two. For form 'm' the second operand below holds
    // one matrix instead of n.
    const std::size_t n = std::size_t(count), per = sp.doubles ? 2 : 1;
    c.add(per * std::size_t(sp.m * sp.k) * n, sp.doubles);
    c.add(per * std::size_t(sp.k * sp.n) * (sp.form == 'm' ? 1 : n), sp.doubles);
    c.add(per * std::size_t(sp.m * sp.n) * n, sp.doubles);
    c.call = [&c, count, sp](const Api& api) {
        // bw and bh are the width and height of B as stored, swapped for 't'. For the 64f product
        // 4x3 by 3x2 with 't', e is 8 and B is stored as 2 rows of 3: ao = 96, ar = 24, bo = 48,
        // br = 24, dobj = 64 and dr = 16 bytes.
        const int e = sp.doubles ? 8 : 4, bw = sp.form == 't' ? sp.k : sp.n, bh = sp.form == 't' ? sp.n : sp.k;
        const int ao = sp.m * sp.k * e, ar = sp.k * e, bo = sp.k * sp.n * e, br = bw * e, dobj = sp.m * sp.n * e,
                  dr = sp.n * e;
        if (!sp.doubles) {
            if (sp.form == 'm')
                api.mulMam(c.a(0), ao, ar, e, sp.k, sp.m, c.a(1), br, e, bw, bh, c.a(2), dobj, dr, e, count);
            else
                (sp.form == 't' ? api.mulMata : api.mulMama)(c.a(0), ao, ar, e, sp.k, sp.m, c.a(1), bo, br, e, bw, bh,
                                                             c.a(2), dobj, dr, e, count);
        } else {
            if (sp.form == 'm')
                api.mulMam64(c.a64(0), ao, ar, e, sp.k, sp.m, c.a64(1), br, e, bw, bh, c.a64(2), dobj, dr, e, count);
            else
                (sp.form == 't' ? api.mulMata64 : api.mulMama64)(c.a64(0), ao, ar, e, sp.k, sp.m, c.a64(1), bo, br, e,
                                                                 bw, bh, c.a64(2), dobj, dr, e, count);
        }
    };
#ifdef QELM_HAVE_EIGEN
    // The template arguments repeat the rows of kShapeProducts by hand, because they must be
    // constants. If a row is changed or moved, its case here must follow, or Eigen would be timed
    // on a different product and could run past the operands.
    c.eigen = [&c, count, which](bool all) {
        switch (which) {
            case 0: return eigenProducts<float, 3, 4, 4, 'a'>(all, count, c.a(0), c.a(1), c.a(2));
            case 1: return eigenProducts<double, 3, 4, 4, 'a'>(all, count, c.a64(0), c.a64(1), c.a64(2));
            case 2: return eigenProducts<float, 3, 2, 3, 'a'>(all, count, c.a(0), c.a(1), c.a(2));
            case 3: return eigenProducts<float, 6, 6, 2, 'a'>(all, count, c.a(0), c.a(1), c.a(2));
            case 4: return eigenProducts<float, 2, 3, 3, 'm'>(all, count, c.a(0), c.a(1), c.a(2));
            case 5: return eigenProducts<double, 6, 3, 3, 't'>(all, count, c.a64(0), c.a64(1), c.a64(2));
            case 6: return eigenProducts<double, 4, 3, 2, 't'>(all, count, c.a64(0), c.a64(1), c.a64(2));
            case 7: return eigenProducts<float, 2, 2, 12, 'a'>(all, count, c.a(0), c.a(1), c.a(2));
            case 8: return eigenProducts<double, 3, 9, 4, 'm'>(all, count, c.a64(0), c.a64(1), c.a64(2));
        }
    };
#endif
    return c;
}
// runCase wants a plain array of names, so the names are taken from the table. Its length sets the
// number of calls registered: a new row of kShapeProducts is not timed until it is listed here as
// well.
const char* const kShapeNames[] = {kShapeProducts[0].name, kShapeProducts[1].name, kShapeProducts[2].name,
                                   kShapeProducts[3].name, kShapeProducts[4].name, kShapeProducts[5].name,
                                   kShapeProducts[6].name, kShapeProducts[7].name, kShapeProducts[8].name};

// One matrix for every vector (mva, tva) and the transposed matrix arrays
// (tav with one vector, tava), the stored matrix h rows of w, every operand
// dense.
struct MvProduct {
    const char* name;
    bool doubles;
    // The matrix as stored, w elements in each of h rows. Which of the two is the length of the
    // input vector depends on form.
    int w, h;
    char form;  // 'm' mva, 'v' tva, 't' tav, 'a' tava
};
const MvProduct kMvProducts[] = {
    {"Mul_mva 4 rows of 3", false, 3, 4, 'm'},     // held matrix, outputs side by side
    {"Mul_mva 8x8", false, 8, 8, 'm'},             // inner size 8, sums by each vector's alignment
    {"Mul_mva_64f 2x2", true, 2, 2, 'm'},          // two vectors a register
    {"Mul_tva 5 rows of 4", false, 4, 5, 'v'},     // held, transposed
    {"Mul_tav 3 rows of 8", false, 8, 3, 't'},     // stored rows along the outputs, one vector
    {"Mul_tava 6 rows of 4", false, 4, 6, 'a'},    // the same, a vector each
    {"Mul_tava_64f 3 rows of 4", true, 4, 3, 'a'},
    {"Mul_mva 3 rows of 5", false, 5, 3, 'm'},     // 12-byte outputs: ordinary stores
};

#ifdef QELM_HAVE_EIGEN
template <class T, int W, int H, char F>
void eigenMv(bool all, int count, const T* a, const T* x, T* d) {
    using A = Eigen::Matrix<T, H, W, Eigen::RowMajor>;
    // The product of the stored matrix takes w inputs and gives h outputs; the transposed forms
    // swap the two. For 5 rows of 4 with 'v' the vectors have 5 elements and the results 4.
    constexpr int outs = F == 'm' ? H : W, inner = F == 'm' ? W : H;
    using X = Eigen::Matrix<T, inner, 1>;
    using D = Eigen::Matrix<T, outs, 1>;
    const bool held = F == 'm' || F == 'v';
    loop(all, count, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) {
            const std::size_t o = std::size_t(i);
            // A held matrix stays at offset 0 for every object, and so does the vector of form 't'
            // below. Only the destination always advances.
            Eigen::Map<const A> m(a + (held ? 0 : o * W * H));
            Eigen::Map<const X> v(x + (F == 't' ? 0 : o * inner));
            Eigen::Map<D> z(d + o * outs);
            if constexpr (F == 'm') z.noalias() = m * v;
            else z.noalias() = m.transpose() * v;
        }
    });
}
#endif

Case mvCase(int which, int count) {
    Case c;
    const MvProduct mp = kMvProducts[which];
    const std::size_t n = std::size_t(count), per = mp.doubles ? 2 : 1;
    // Same rules as in eigenMv, here at run time to size the operands. The forms 'm' and 'v' store
    // one matrix, 't' stores one vector, and each form has one result per object.
    const bool held = mp.form == 'm' || mp.form == 'v';
    const int outs = mp.form == 'm' ? mp.h : mp.w, inner = mp.form == 'm' ? mp.w : mp.h;
    c.add(per * std::size_t(mp.w * mp.h) * (held ? 1 : n), mp.doubles);
    c.add(per * std::size_t(inner) * (mp.form == 't' ? 1 : n), mp.doubles);
    c.add(per * std::size_t(outs) * n, mp.doubles);
    c.call = [&c, count, mp, outs, inner](const Api& api) {
        const int e = mp.doubles ? 8 : 4, ao = mp.w * mp.h * e, ar = mp.w * e;
        // Only 'm' and the default, 'a', choose between 32f and 64f. Rows of form 'v' or 't' in
        // kMvProducts must therefore be floats.
        switch (mp.form) {
            case 'm':
                if (mp.doubles)
                    api.mulMva64(c.a64(0), ar, e, mp.w, mp.h, c.a64(1), inner * e, e, inner, c.a64(2), outs * e, e, count);
                else
                    api.mulMva(c.a(0), ar, e, mp.w, mp.h, c.a(1), inner * e, e, inner, c.a(2), outs * e, e, count);
                break;
            case 'v': api.mulTva(c.a(0), ar, e, mp.w, mp.h, c.a(1), inner * e, e, inner, c.a(2), outs * e, e, count); break;
            // The matrices have an object distance and the vector has none, the reverse of the mva
            // and tva calls, where the matrix is the single operand.
            case 't': api.mulTav(c.a(0), ao, ar, e, mp.w, mp.h, c.a(1), e, inner, c.a(2), outs * e, e, count); break;
            default:
                if (mp.doubles)
                    api.mulTava64(c.a64(0), ao, ar, e, mp.w, mp.h, c.a64(1), inner * e, e, inner, c.a64(2), outs * e, e,
                                  count);
                else
                    api.mulTava(c.a(0), ao, ar, e, mp.w, mp.h, c.a(1), inner * e, e, inner, c.a(2), outs * e, e, count);
        }
    };
#ifdef QELM_HAVE_EIGEN
    // As in shapeCase, the sizes repeat the table, here in the order w, h, so these cases and
    // kMvProducts have to be changed together.
    c.eigen = [&c, count, which](bool all) {
        switch (which) {
            case 0: return eigenMv<float, 3, 4, 'm'>(all, count, c.a(0), c.a(1), c.a(2));
            case 1: return eigenMv<float, 8, 8, 'm'>(all, count, c.a(0), c.a(1), c.a(2));
            case 2: return eigenMv<double, 2, 2, 'm'>(all, count, c.a64(0), c.a64(1), c.a64(2));
            case 3: return eigenMv<float, 4, 5, 'v'>(all, count, c.a(0), c.a(1), c.a(2));
            case 4: return eigenMv<float, 8, 3, 't'>(all, count, c.a(0), c.a(1), c.a(2));
            case 5: return eigenMv<float, 4, 6, 'a'>(all, count, c.a(0), c.a(1), c.a(2));
            case 6: return eigenMv<double, 4, 3, 'a'>(all, count, c.a64(0), c.a64(1), c.a64(2));
            case 7: return eigenMv<float, 5, 3, 'm'>(all, count, c.a(0), c.a(1), c.a(2));
        }
    };
#endif
    return c;
}
const char* const kMvNames[] = {kMvProducts[0].name, kMvProducts[1].name, kMvProducts[2].name, kMvProducts[3].name,
                                kMvProducts[4].name, kMvProducts[5].name, kMvProducts[6].name, kMvProducts[7].name};

const char* const kMoveNames[] = {"Add_mam 3x3", "Add_mam 4x4", "Add_vav len 4", "Sub_vav len 3",
                                  "Transpose_ma 3x3", "Transpose_ma 3x4", "Copy_ma_SS 3x3 rows 16B"};

// Declared ahead because runCase calls it and the definition follows below.
void timeCase(benchmark::State& st, Case& c, bool all, int count);

// range(0): the call of make (named in names); range(1): objects; range(2):
// 0 one thread, 1 all.
void runCase(benchmark::State& st, Case (*make)(int, int), const char* const* names) {
    const int which = int(st.range(0)), count = int(st.range(1));
    const bool all = st.range(2) != 0;
    qb::Threads threads(all);
    // Sets the size of the team that loop opens, so memcpy, Eigen and the reads get as many
    // threads as there are processors. It is set explicitly in both directions, as the benchmarks
    // run one after another in one process and the setting persists.
    omp_set_num_threads(all ? omp_get_num_procs() : 1);
    Case c = make(which, count);
    st.SetLabel(names[which]);
    timeCase(st, c, all, count);
}
void BM_stream(benchmark::State& st) { runCase(st, makeCase, kNames); }
void BM_stream_moves(benchmark::State& st) { runCase(st, moveCase, kMoveNames); }
void BM_stream_shapes(benchmark::State& st) { runCase(st, shapeCase, kShapeNames); }
void BM_stream_mv(benchmark::State& st) { runCase(st, mvCase, kMvNames); }

// Rounds of our call, memcpy of the same bytes moved, the Eigen loop and the
// other library's call, in a shuffled order per round.
void timeCase(benchmark::State& st, Case& c, bool all, int count) {
    // memcpy of the same bytes moved: half of them read, half written.
    const std::size_t half = c.moved / 2 / 64 * 64;
    Buffer from(half / sizeof(float), 99), to(half / sizeof(float), 98);
    auto copy = [&](bool all) {
        // The unit of the split is a 64-byte line, so no two threads write to the same line.
        loop(all, int(half / 64), [&](int lo, int hi) {
            std::memcpy(reinterpret_cast<char*>(to.p) + std::size_t(lo) * 64,
                        reinterpret_cast<const char*>(from.p) + std::size_t(lo) * 64, std::size_t(hi - lo) * 64);
        });
    };
    // A read of every operand once, 16 bytes a load, split as the copy: what
    // the memory gives a call that moves the same bytes without writing.
    auto reads = [&](bool all) {
        for (const auto& op : c.ops) {
            // Counts the lines allocated, padding included. Since each buffer starts on a line
            // boundary and each step is 16 floats, the aligned loads are valid throughout and the
            // last step stays inside the allocation.
            const int lines = int(Buffer::bytes(op->n) / 64);
            loop(all, lines, [&](int lo, int hi) {
                __m128 acc = _mm_setzero_ps();
                for (const float* p = op->p + std::size_t(lo) * 16; p < op->p + std::size_t(hi) * 16; p += 16)
                    acc = _mm_add_ps(acc, _mm_add_ps(_mm_add_ps(_mm_load_ps(p), _mm_load_ps(p + 4)),
                                                      _mm_add_ps(_mm_load_ps(p + 8), _mm_load_ps(p + 12))));
                // Makes the sum count as used; otherwise the compiler could drop the loads and the
                // loop would time nothing.
                benchmark::DoNotOptimize(acc);
            });
        }
    };
    // Calls per round (a round of small calls is several back to back) and
    // rounds.
    const int inner = std::max(1, 2000000 / count);
    const int rounds = count >= 10000000 ? 9 : 25;
    // The positions are fixed: 0 ours, 1 memcpy, 2 Eigen, 3 reads and 4 the other library if there
    // is one. The names and the ratios below index by them, so a new contender must go at the end.
    std::vector<std::function<void(bool)>> who{[&c](bool) { c.call(kLinked); }, copy, c.eigen, reads};
    // Keeps the slot filled, since calling an empty std::function throws and dropping it would
    // shift the later positions. The eigen counters then time an empty call and say nothing.
    if (!c.eigen) who[2] = [](bool) {};
    if (const Api* other = otherApi()) who.push_back([&c, other](bool) { c.call(*other); });
    std::vector<std::vector<double>> t(who.size());
    // A fixed seed repeats the same sequence of orders in each case, while the shuffling keeps one
    // contender from always running after the same neighbour and its cache contents.
    std::mt19937 g(7);
    for (auto _ : st) {
        // One untimed pass each, so that one-off costs such as starting the OpenMP team don't fall
        // into the first round.
        for (auto& w : who) w(all);  // warm
        for (int r = 0; r < rounds; ++r) {
            std::vector<int> order(who.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
            std::shuffle(order.begin(), order.end(), g);
            for (int i : order) {
                const auto t0 = Clock::now();
                for (int j = 0; j < inner; ++j) who[i](all);
                // The time of the whole batch divided by its calls, so every entry is microseconds
                // per call and can be compared between counts with a different inner.
                t[i].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / inner);
                benchmark::ClobberMemory();
            }
        }
        // Google Benchmark expects seconds here, hence the factor. The time reported for a run is
        // thus the fastest round of our call, not the total of the rounds.
        st.SetIterationTime(1e-6 * spread(t[0]).min);
    }
    const char* names[] = {"ours", "memcpy", "eigen", "reads", "other"};
    for (std::size_t i = 0; i < who.size(); ++i) {
        const Spread s = spread(t[i]);
        st.counters[std::string(names[i]) + "_min"] = s.min;
        st.counters[std::string(names[i]) + "_med"] = s.med;
        st.counters[std::string(names[i]) + "_max"] = s.max;
    }
    // Above 1 means our call is faster: 50 microseconds for memcpy and 40 for ours give 1.25.
    // Minima are used because interruptions only ever add time.
    st.counters["mem_ratio"] = spread(t[1]).min / spread(t[0]).min;
    st.counters["eigen_ratio"] = spread(t[2]).min / spread(t[0]).min;
    st.counters["reads_ratio"] = spread(t[3]).min / spread(t[0]).min;
    if (who.size() > 4) st.counters["other_ratio"] = spread(t[4]).min / spread(t[0]).min;
    // Bytes per microsecond are 10^6 bytes a second, so 1e-3 turns them into 10^9. Moving 192,000
    // bytes in 10 microseconds gives 19.2.
    st.counters["GBps"] = double(c.moved) / spread(t[0]).min * 1e-3;
}

// Registers calls x 3 x 2 runs, 66 for the 11 names of BM_stream, with the arguments in the order
// runCase reads them. One iteration is enough because timeCase repeats the work itself, and manual
// time makes the library report what SetIterationTime was given.
void argsOver(benchmark::internal::Benchmark* b, int64_t calls) {
    for (int64_t which = 0; which < calls; ++which)
        for (int64_t count : {1000, 100000, 10000000})
            for (int64_t all : {0, 1}) b->Args({which, count, all});
    b->ArgNames({"call", "count", "all"})->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
}
// The number of calls comes from the name table, so the argument never goes past the names and
// adding an entry there registers it.
BENCHMARK(BM_stream)->Apply([](benchmark::internal::Benchmark* b) { argsOver(b, int64_t(std::size(kNames))); });
BENCHMARK(BM_stream_moves)->Apply([](benchmark::internal::Benchmark* b) { argsOver(b, int64_t(std::size(kMoveNames))); });
BENCHMARK(BM_stream_shapes)->Apply([](benchmark::internal::Benchmark* b) { argsOver(b, int64_t(std::size(kShapeNames))); });
BENCHMARK(BM_stream_mv)->Apply([](benchmark::internal::Benchmark* b) { argsOver(b, int64_t(std::size(kMvNames))); });

// The comma expression calls printProcessor for its effect and yields 0. As the initialiser of a
// namespace-scope constant it runs with the other static initialisation, after the registrations
// above, so no call from a main function is needed.
const int kProcessor = (qb::printProcessor(), 0);

}  // namespace
