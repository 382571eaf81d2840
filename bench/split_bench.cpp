// The library's own split against a split by hand over the same threads:
// one array call of 100,000 objects split by the library, and the same call
// made once per thread on that thread's slice inside a parallel region
// (where the library stays on the calling thread), each thread with its own
// caller buffer. One export per array family, orders 3 and 6, at 4 threads
// and at every processor. Each iteration times both, taking turns at going first; the
// reported time is the library's, and hand_over_library is the hand split's
// time over the library's (1.0: the library splits as well as a caller
// could).
#include <omp.h>

#include <chrono>
#include <functional>
#include <string>

#include "peers.h"
#include "qelm.h"

namespace {

// Prime factors are 2 and 5 only, so some teams divide it evenly (4 threads get 25,000 objects
// each) and others leave a remainder, which the hand split in BM_split has to spread.
constexpr int kCount = 100000;

// Every operand a case may use, for count objects of order n; the matrices
// are of the kind the case needs (factorisable, positive definite, general).
template <class T>
struct Data {
    // The kind decides what fills a and nothing else; b is dominant in every case.
    enum Kind { kDominant, kSymmetric, kGeneral };
    int n, count;
    // Inputs are a and b (n x n matrices) and v and w (n-vectors). Results go to d and d2
    // (matrices), x (vectors) and s (one scalar per object), so a timed call can be repeated on
    // the same inputs.
    std::vector<T> a, b, d, d2, v, w, x, s;
    std::vector<T> re, im;
    // n pivots per object, hence the length of v. The LU cases index it by the same first object
    // as the matrices, so each slice keeps its own pivots.
    std::vector<int> piv;
    // Members are initialised in the order they are declared, not in the order of this list. a
    // must stay declared before d and d2, and v before x, re, im and piv, because their sizes are
    // read from them.
    Data(int order, int cnt, Kind kind)
        : n(order),
          count(cnt),
          a(kind == kSymmetric ? qb::symmetricMatrices<T>(order, cnt)
            : kind == kGeneral ? qb::generalMatrices<T>(order, cnt)
                               : qb::dominantMatrices<T>(order, cnt)),
          b(qb::dominantMatrices<T>(order, cnt)),
          d(a.size()),
          d2(a.size()),
          v(qb::vectors<T>(order, cnt)),
          w(qb::vectors<T>(order, cnt)),
          x(v.size()),
          s(cnt),
          re(v.size()),
          im(v.size()),
          piv(v.size()) {}
    // Strides of the packed arrays.
    int e() const { return int(sizeof(T)); }
    int row() const { return n * e(); }
    // Strides are in bytes. For doubles of order 3, e is 8, row 24 and obj 72; for order 6 they
    // are 8, 48 and 288. The vector calls pass row() as the distance between objects, since one
    // packed vector is as long as one matrix row.
    int obj() const { return n * row(); }
    // Object `first` of a packed array of objects of `per` elements.
    template <class P>
    P* at(std::vector<P>& arr, int first, int per) {
        // Counts in elements, unlike the byte strides above. The index is widened before the
        // multiplication so that the product is not formed in int. With first 25,000 and per 9,
        // the pointer lands on element 225,000.
        return arr.data() + std::ptrdiff_t(first) * per;
    }
    T* m(std::vector<T>& arr, int first) { return at(arr, first, n * n); }
    T* vec(std::vector<T>& arr, int first) { return at(arr, first, n); }
};

// Runs one export on objects first to first + cnt - 1. The same callable serves both sides: the
// library's turn passes the whole array, the hand split one slice per thread. Slices must write to
// disjoint objects, since the threads share one Data.
template <class T>
using Call = std::function<QelResult(Data<T>&, int first, int cnt, T* buffer)>;

template <class T>
struct Case {
    const char* name;
    typename Data<T>::Kind kind;
    // Must return the export's status, as BM_split turns anything but qelOk into an error.
    Call<T> call;
    // A case that leaves this out of its braces gets an empty function, which BM_split tests
    // before calling.
    Call<T> prepare;  // run once on the whole array before timing (or null)
    // Elements, not bytes, and one formula for all cases: order 3 gives 18 + 192 + 64 = 274, order
    // 6 gives 72 + 384 + 64 = 520. A new case whose export needs more scratch has to raise it
    // here.
    int bufferElems(int n) const { return 2 * n * n + 64 * n + 64; }
};

// 64f, one export per family.
const std::vector<Case<double>>& cases64() {
    using D = Data<double>;
    // Static because registerAll hands the address of each element to the benchmark library, which
    // uses it long after this function has returned. Being local, the table is also built on first
    // call, whatever the order of static initialisation.
    static const std::vector<Case<double>> k = {
        {"Add_mama", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmAdd_mama_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.b, f), d.obj(), d.row(), d.e(),
                                     d.m(d.d, f), d.obj(), d.row(), d.e(), d.n, d.n, c);
         }},
        {"Sub_mama", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmSub_mama_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.b, f), d.obj(), d.row(), d.e(),
                                     d.m(d.d, f), d.obj(), d.row(), d.e(), d.n, d.n, c);
         }},
        {"Add_vava", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmAdd_vava_64f(d.vec(d.v, f), d.row(), d.e(), d.vec(d.w, f), d.row(), d.e(), d.vec(d.x, f),
                                     d.row(), d.e(), d.n, c);
         }},
        {"Mul_mac", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmMul_mac_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), 1.5, d.m(d.d, f), d.obj(), d.row(), d.e(),
                                    d.n, d.n, c);
         }},
        {"Mul_mama", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmMul_mama_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, d.n, d.m(d.b, f), d.obj(), d.row(),
                                     d.e(), d.n, d.n, d.m(d.d, f), d.obj(), d.row(), d.e(), c);
         }},
        {"Mul_mam", D::kDominant,
         [](D& d, int f, int c, double*) {
             // The second operand ignores f: every slice multiplies by the first matrix of b,
             // which the threads share for reading. Mul_mma below does the same with its left
             // operand.
             return qelmMul_mam_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, d.n, d.b.data(), d.row(), d.e(), d.n,
                                    d.n, d.m(d.d, f), d.obj(), d.row(), d.e(), c);
         }},
        {"Mul_mma", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmMul_mma_64f(d.b.data(), d.row(), d.e(), d.n, d.n, d.m(d.a, f), d.obj(), d.row(), d.e(), d.n,
                                    d.n, d.m(d.d, f), d.obj(), d.row(), d.e(), c);
         }},
        {"Mul_mava", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmMul_mava_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, d.n, d.vec(d.v, f), d.row(), d.e(),
                                     d.n, d.vec(d.x, f), d.row(), d.e(), c);
         }},
        {"DotProduct_vava", D::kDominant,
         [](D& d, int f, int c, double*) {
             // Scalar results take one element per object, so the step given to at() is 1 rather
             // than n.
             return qelmDotProduct_vava_64f(d.vec(d.v, f), d.row(), d.e(), d.vec(d.w, f), d.row(), d.e(),
                                            d.at(d.s, f, 1), d.n, c);
         }},
        {"CrossProduct_vava", D::kDominant,  // 3-vectors at any order
         [](D& d, int f, int c, double*) {
             // The call takes no length. The order changes only the stride between vectors: 24
             // bytes at order 3, and 48 at order 6, where the last three values of each vector are
             // stepped over.
             return qelmCrossProduct_vava_64f(d.vec(d.v, f), d.row(), d.e(), d.vec(d.w, f), d.row(), d.e(),
                                              d.vec(d.x, f), d.row(), d.e(), c);
         }},
        {"L2Norm_va", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmL2Norm_va_64f(d.vec(d.v, f), d.row(), d.e(), d.at(d.s, f, 1), d.n, c);
         }},
        {"Saxpy_vava", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmSaxpy_vava_64f(d.vec(d.v, f), d.row(), d.e(), 0.5, d.vec(d.w, f), d.row(), d.e(),
                                       d.vec(d.x, f), d.row(), d.e(), d.n, c);
         }},
        {"LComb_vava", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmLComb_vava_64f(d.vec(d.v, f), d.row(), d.e(), 0.5, d.vec(d.w, f), d.row(), d.e(), 2.0,
                                       d.vec(d.x, f), d.row(), d.e(), d.n, c);
         }},
        {"Gaxpy_mvav", D::kDominant,
         [](D& d, int f, int c, double*) {
             // Only v and x move with f; the matrix (first of b) and the added vector (first of w)
             // are the same for all objects.
             return qelmGaxpy_mvav_64f(d.b.data(), d.row(), d.e(), d.n, d.n, d.vec(d.v, f), d.row(), d.e(), d.n,
                                       d.w.data(), d.e(), d.n, d.vec(d.x, f), d.row(), d.e(), c);
         }},
        {"Trace_ma", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmTrace_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, d.at(d.s, f, 1), c);
         }},
        {"FrobNorm_ma", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmFrobNorm_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, d.n, d.at(d.s, f, 1), c);
         }},
        {"Det_ma", D::kDominant,
         [](D& d, int f, int c, double* buf) {
             return qelmDet_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.n, buf, d.at(d.s, f, 1), c);
         }},
        {"LUDecomp_ma", D::kDominant,
         [](D& d, int f, int c, double*) {
             return qelmLUDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.at(d.piv, f, d.n), d.m(d.d, f),
                                        d.obj(), d.row(), d.e(), d.n, c);
         }},
        {"LUBackSubst_mava", D::kDominant,
         [](D& d, int f, int c, double*) {
             // Reads the factors in d and the pivots in piv that the prepare step below left
             // there, and writes only to x, so one preparation serves all iterations.
             return qelmLUBackSubst_mava_64f(d.m(d.d, f), d.obj(), d.row(), d.e(), d.at(d.piv, f, d.n),
                                             d.vec(d.v, f), d.row(), d.e(), d.vec(d.x, f), d.row(), d.e(), d.n, c);
         },
         [](D& d, int f, int c, double*) {
             // Factorises the whole array before timing. Factors and pivots are stored by object
             // index, so a thread that starts at f later finds those of its own objects.
             return qelmLUDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.at(d.piv, f, d.n), d.m(d.d, f),
                                        d.obj(), d.row(), d.e(), d.n, c);
         }},
        {"CholeskyDecomp_ma", D::kSymmetric,
         [](D& d, int f, int c, double*) {
             return qelmCholeskyDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.d, f), d.obj(), d.row(),
                                              d.e(), d.n, c);
         }},
        {"CholeskyBackSubst_mava", D::kSymmetric,
         [](D& d, int f, int c, double*) {
             return qelmCholeskyBackSubst_mava_64f(d.m(d.d, f), d.obj(), d.row(), d.e(), d.vec(d.v, f), d.row(),
                                                   d.e(), d.vec(d.x, f), d.row(), d.e(), d.n, c);
         },
         [](D& d, int f, int c, double*) {
             return qelmCholeskyDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.d, f), d.obj(), d.row(),
                                              d.e(), d.n, c);
         }},
        {"QRDecomp_ma", D::kDominant,
         [](D& d, int f, int c, double* buf) {
             return qelmQRDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.m(d.d, f), d.obj(), d.row(),
                                        d.e(), d.n, d.n, c);
         }},
        {"QRBackSubst_mava", D::kDominant,
         [](D& d, int f, int c, double* buf) {
             return qelmQRBackSubst_mava_64f(d.m(d.d, f), d.obj(), d.row(), d.e(), buf, d.vec(d.v, f), d.row(),
                                             d.e(), d.vec(d.x, f), d.row(), d.e(), d.n, d.n, c);
         },
         [](D& d, int f, int c, double* buf) {
             return qelmQRDecomp_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.m(d.d, f), d.obj(), d.row(),
                                        d.e(), d.n, d.n, c);
         }},
        {"Invert_ma", D::kDominant,
         [](D& d, int f, int c, double* buf) {
             return qelmInvert_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.m(d.d, f), d.obj(), d.row(), d.e(),
                                      d.n, c);
         }},
        {"EigenValuesSym_ma", D::kSymmetric,
         [](D& d, int f, int c, double* buf) {
             return qelmEigenValuesSym_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.vec(d.re, f), d.n, c);
         }},
        {"EigenValuesVectorsSym_ma", D::kSymmetric,
         [](D& d, int f, int c, double* buf) {
             return qelmEigenValuesVectorsSym_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.m(d.d, f), d.obj(),
                                                     d.row(), d.e(), d.vec(d.re, f), d.n, c);
         }},
        {"EigenValues_ma", D::kGeneral,
         [](D& d, int f, int c, double* buf) {
             // The general eigenvalue exports take the buffer last, after the count, while the
             // symmetric ones above take it before their results. Real and imaginary parts go to
             // separate arrays, n per object.
             return qelmEigenValues_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.vec(d.re, f), d.vec(d.im, f), d.n,
                                           c, buf);
         }},
        {"EigenValuesVectors_ma", D::kGeneral,
         [](D& d, int f, int c, double* buf) {
             // Two sets of vectors come back, so this case needs d2 as a second matrix
             // destination.
             return qelmEigenValuesVectors_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.d, f), d.obj(), d.row(),
                                                  d.e(), d.m(d.d2, f), d.obj(), d.row(), d.e(), d.vec(d.re, f),
                                                  d.vec(d.im, f), d.n, c, buf);
         }},
        {"EigenValuesVectorsLeft_ma", D::kGeneral,
         [](D& d, int f, int c, double* buf) {
             return qelmEigenValuesVectorsLeft_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.d, f), d.obj(),
                                                      d.row(), d.e(), d.vec(d.re, f), d.vec(d.im, f), d.n, c, buf);
         }},
        {"EigenValuesVectorsRight_ma", D::kGeneral,
         [](D& d, int f, int c, double* buf) {
             return qelmEigenValuesVectorsRight_ma_64f(d.m(d.a, f), d.obj(), d.row(), d.e(), d.m(d.d, f), d.obj(),
                                                       d.row(), d.e(), d.vec(d.re, f), d.vec(d.im, f), d.n, c, buf);
         }},
    };
    return k;
}

// 32f: the symmetric eigenvectors (their own kernels) and the one 32f-only
// array family, the homogeneous transformation of 3-vectors by a 4x4 matrix.
const std::vector<Case<float>>& cases32() {
    using D = Data<float>;
    static const std::vector<Case<float>> k = {
        {"EigenValuesVectorsSym_ma", D::kSymmetric,
         [](D& d, int f, int c, float* buf) {
             return qelmEigenValuesVectorsSym_ma_32f(d.m(d.a, f), d.obj(), d.row(), d.e(), buf, d.m(d.d, f), d.obj(),
                                                     d.row(), d.e(), d.vec(d.re, f), d.n, c);
         }},
        {"AffineTransform3DH_mva", D::kDominant,  // 3-vectors at any order
         [](D& d, int f, int c, float*) {
             // 16 and 4 are the row and element strides in bytes of a packed 4x4 float matrix. At
             // order 3 its 16 values run over the first matrix of b (9 values) into the second,
             // which is there because b holds the whole array. The transform is shared by all
             // slices.
             return qelmAffineTransform3DH_mva_32f(d.b.data(), 16, 4, d.vec(d.v, f), d.row(), d.e(), d.vec(d.x, f),
                                                   d.row(), d.e(), c);
         }},
    };
    return k;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): order; range(1): threads (0: every processor).
template <class T>
void BM_split(benchmark::State& st, const Case<T>* cs) {
    const int n = int(st.range(0));
    const int threads = st.range(1) != 0 ? int(st.range(1)) : omp_get_num_procs();
    // Built anew on each call of this function, so a prepare step has to run again each time, and
    // both sides work on the same operands.
    Data<T> d(n, kCount, cs->kind);
    // Each thread's own caller buffer, a page apart.
    const int per = (cs->bufferElems(n) * int(sizeof(T)) + 4095) / 4096 * 4096 / int(sizeof(T));
    // One slot more than there are threads: slots 0 to threads - 1 belong to the hand split, the
    // last to the library's call and to prepare. The size is rounded up to whole 4096-byte pages:
    // 274 doubles (2,192 bytes) become 512, and 520 doubles (4,160 bytes) become 1,024.
    std::vector<T> buffers(std::size_t(per) * (threads + 1));
    auto buffer = [&](int t) { return buffers.data() + std::size_t(per) * t; };
    // The OpenMP thread setting outlives this function, so it is saved here and put back after the
    // loop; otherwise the next benchmark would inherit it.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    // After SkipWithError the timing loop runs no iterations, but control still goes on to the
    // line that restores the thread count. An early return here would have to restore it too.
    if (cs->prepare && cs->prepare(d, 0, kCount, buffer(threads)) != qelOk) st.SkipWithError("prepare failed");
    double lib = 0, hand = 0;
    // Holds the last bad status from either side and is never reset, so a failure in one iteration
    // is still reported after the loop.
    QelResult failed = qelOk;
    auto library = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        if (QelResult s = cs->call(d, 0, kCount, buffer(threads)); s != qelOk) failed = s;
        return msSince(t0);
    };
    auto byHand = [&] {
        // The clock starts before the region opens and is read after its closing barrier, so the
        // hand time includes starting the team and waiting for the slowest thread.
        const auto t0 = std::chrono::steady_clock::now();
#pragma omp parallel num_threads(threads)
        {
            // The team's real size is asked for, since OpenMP may grant fewer threads than
            // requested; dividing by the requested number would then leave objects undone.
            const int team = omp_get_num_threads(), t = omp_get_thread_num();
            const int chunk = kCount / team, rem = kCount % team;
            // The first rem threads take one object more. With 24 threads chunk is 4,166 and rem
            // 16: thread 15 starts at 62,505 and takes 4,167, thread 16 starts at 66,672, exactly
            // where it ended, and thread 23 ends at 100,000.
            const int first = t < rem ? t * (chunk + 1) : rem * (chunk + 1) + (t - rem) * chunk;
            const int cnt = t < rem ? chunk + 1 : chunk;
            if (QelResult s = cs->call(d, first, cnt, buffer(t)); s != qelOk) {
#pragma omp critical
                // Several threads can fail at once, so the write to the shared status is
                // serialised. The success path never enters the critical section and costs the
                // timing nothing.
                failed = s;
            }
        }
        return msSince(t0);
    };
    bool libraryFirst = true;
    for (auto _ : st) {
        // The two take turns at going first.
        double l, h;
        if (libraryFirst) {
            l = library();
            h = byHand();
        } else {
            h = byHand();
            l = library();
        }
        // Whoever goes second finds the operands already touched by the first, so alternating
        // spreads that advantage over both sides.
        libraryFirst = !libraryFirst;
        benchmark::ClobberMemory();
        // The benchmark library expects seconds. Only the library's time is given, so the hand
        // split shows up in the counters alone.
        st.SetIterationTime(l / 1000);
        lib += l;
        hand += h;
    }
    omp_set_num_threads(saved);
    if (failed != qelOk) st.SkipWithError(("status " + std::to_string(failed)).c_str());
    // The resolved number, so a run registered with threads 0 shows how many processors it used.
    st.counters["threads"] = threads;
    st.counters["library_ms"] = lib / double(st.iterations());
    st.counters["hand_ms"] = hand / double(st.iterations());
    // A ratio of the summed times: 2.2 ms by hand against 2.0 ms for the library gives 1.1, and a
    // value below 1 means the hand split was faster.
    st.counters["hand_over_library"] = hand / lib;
    qb::report(st, kCount);
}

// The vector must outlive the benchmark run, because the pointer to each case is kept; passing a
// temporary would leave it dangling. Each case yields four runs, orders 3 and 6 at 4 threads and
// at 0, which BM_split reads as every processor.
template <class T>
void registerAll(const std::vector<Case<T>>& cs, const char* type) {
    for (const Case<T>& c : cs)
        benchmark::RegisterBenchmark((std::string("BM_split/") + c.name + "_" + type).c_str(), BM_split<T>, &c)
            ->ArgsProduct({{3, 6}, {4, 0}})
            ->ArgNames({"order", "threads"})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

// The initialiser runs during static initialisation, so the benchmarks are registered before main
// starts. The value itself carries no information.
const bool kRegistered = [] {
    registerAll(cases64(), "64f");
    registerAll(cases32(), "32f");
    return true;
}();

}  // namespace
