// The Cholesky array kernels as the entry functions and the parallel drivers
// run them, on slices inside the array at both widths, against the one-object
// kernels bit for bit: strided and object-pointer arrays with gaps, a failing
// matrix, overlapping strided matrices, repeated object pointers and solves
// chained through their right-hand sides.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "chol_lanes_cases.h"
#include "cholesky/chol_factor.h"
#include "cholesky/chol_groups.h"
#include "cholesky/chol_solve.h"
#include "forms.h"
#include "lane_widths.h"

namespace {

// The fixture holds no state. It only lets the typed tests below run once for float and once for
// double.
template <class T>
class CholLanes : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(CholLanes, Types);

// The array kernels as the entry functions and drivers run them, on slices
// that start inside the array, at both widths: the widest step, the SSE
// step on what is left, the one-object kernel on the rest.
template <class T>
void composedSlices() {
    using namespace qel::chol;
    // Orders 3 to 6 are the ones the lane steps take, and other orders are left to the one-object
    // kernels.
    for (int n = 3; n <= 6; ++n)
        for (bool ptr : {false, true})
            for (int count : {29, 40}) {
                Arr<T> a(ptr, n, n, count, unsigned(n + count));
                for (int k = 0; k < count; ++k) put(a, k, matrixOf<T>(Kind::Spd, n, unsigned(k + 3 * n)));
                // The failing matrix is the last object of the slice set below: with count 29 the
                // slice is objects 3 to 26, and 26 is count - 3. The objects before it must
                // therefore all factor, whichever width handles them.
                put(a, count - 3, matrixOf<T>(Kind::Failing, n, 1u, n - 1));
                // Both destinations start from the same fill, so a byte that neither side writes
                // compares equal and a stray write by one side shows up.
                Arr<T> fl(ptr, n, n, count, 9), fr = fl;
                // Three objects before the slice and two after it lie outside the run. Their bytes
                // must keep the fill.
                const int first = 3, len = count - 5;
                QelResult got, want = qelOk;
                if (ptr) {
                    std::vector<const T*> cp(a.pp.begin(), a.pp.end());
                    // The pointer tables are passed from object 0, as are the bases in the strided
                    // form, and the slice start goes in separately as first. Passing tables
                    // already advanced to the slice would apply the offset twice.
                    got = runSlice<DecompMa<T>, qel::Form::L>(first, len, cp.data(), 2 * int(sizeof(T)),
                                                              int(a.rowStride), int(sizeof(T)), fl.pp.data(),
                                                              2 * int(sizeof(T)), int(fl.rowStride), int(sizeof(T)),
                                                              n, first + len);
                } else {
                    got = runSlice<DecompMa<T>, qel::Form::S>(first, len, a.object(0), int(a.objStride),
                                                              int(a.rowStride), int(sizeof(T)), fl.object(0),
                                                              int(fl.objStride), int(fl.rowStride), int(sizeof(T)),
                                                              n, first + len);
                }
                // The reference stops at the first status other than qelOk, so later objects of fr
                // stay as filled, and got has to match that status.
                for (int k = first; k < first + len && want == qelOk; ++k)
                    want = factorOne<qel::chol::Kind::Strided, T>(a.mat(k), fr.mat(k), n);
                EXPECT_EQ(got, want);
                // The whole buffer is compared, so gaps, objects outside the slice and what the
                // failing matrix leaves behind count as well as the factors.
                EXPECT_TRUE(sameBytes(fl.buf, fr.buf)) << "decomposition n=" << n << " count=" << count;

                Arr<T> b(ptr, 1, n, count, 5), xl(ptr, 1, n, count, 6);
                for (int v = 0; v < count; ++v) put(b, v, vectorValues<T>(n, unsigned(v)));
                // xl and xr take the solves with one shared factor, xm and xq those with a factor
                // per vector. All four begin with identical bytes.
                Arr<T> xr = xl, xm = xl, xq = xl;
                const int e = int(sizeof(T));
                if (ptr) {
                    std::vector<const T*> cb(b.pp.begin(), b.pp.end()), cf(fl.pp.begin(), fl.pp.end());
                    // The shared factor is not indexed by the slice, so it is passed as object
                    // first itself, while the right-hand sides and solutions still start at object
                    // 0.
                    runSlice<BackSubstMva<T>, qel::Form::L>(first, len, fl.object(first), int(fl.rowStride), e,
                                                        cb.data(), 2 * e, e, xl.pp.data(), 2 * e, e, n, first + len);
                    // Here the factors are indexed too, so their table starts at object 0. The
                    // last one is the residue of the failed decomposition, which is usable because
                    // both sides read the same bytes from fl.
                    runSlice<BackSubstMava<T>, qel::Form::L>(first, len, cf.data(), 2 * e, int(fl.rowStride), e,
                                                         cb.data(), 2 * e, e, xm.pp.data(), 2 * e, e, n,
                                                         first + len);
                } else {
                    runSlice<BackSubstMva<T>, qel::Form::S>(first, len, fl.object(first), int(fl.rowStride), e,
                                                        b.object(0), int(b.objStride), e, xl.object(0),
                                                        int(xl.objStride), e, n, first + len);
                    runSlice<BackSubstMava<T>, qel::Form::S>(first, len, fl.object(0), int(fl.objStride),
                                                         int(fl.rowStride), e, b.object(0), int(b.objStride), e,
                                                         xm.object(0), int(xm.objStride), e, n, first + len);
                }
                // The one-vector path for order n is handed to the lambda, which solves each
                // vector of the slice alone: first with the shared factor into xr, then with the
                // vector's own factor into xq.
                withSolvePath<kContig, T>(n, [&](auto path) {
                    for (int v = first; v < first + len; ++v) {
                        path(qel::MatDense<const T>{fl.object(first), fl.rowStride}, b.vec(v), xr.vec(v));
                        path(qel::MatDense<const T>{fl.object(v), fl.rowStride}, b.vec(v), xq.vec(v));
                    }
                });
                EXPECT_TRUE(sameBytes(xl.buf, xr.buf)) << "mva n=" << n << " count=" << count;
                EXPECT_TRUE(sameBytes(xm.buf, xq.buf)) << "mava n=" << n << " count=" << count;
            }
}

TYPED_TEST(CholLanes, ArrayKernelsOnSlicesAtEitherWidth) {
    for (const qt::Width& w : qt::kWidths) qt::atWidth(w, composedSlices<TypeParam>);
}

// Strided matrices that overlap one another factor one after the other,
// as the one-matrix kernel does them, in place or not.
TYPED_TEST(CholLanes, OverlappingStridedMatricesKeepTheirOrder) {
    using T = TypeParam;
    const int e = int(sizeof(T));
    for (int n = 3; n <= 6; ++n)
        for (int objElems : {1, n, n * n - 1}) {
            // The extra n * n + 8 elements hold the tail of the last matrix and the shift of 2
            // used below. With n = 3 and a step of 1 the buffer has 36 elements, and the last
            // shifted matrix ends before element 29.
            const int count = 19, rs = n * e;
            std::vector<T> buf(std::size_t(count * objElems + n * n + 8));
            std::mt19937 g(unsigned(n * objElems));
            std::uniform_real_distribution<double> u(0.5, 1.0);
            for (T& v : buf) v = T(u(g));
            // With a step of n * n - 1 every matrix starts at a multiple of n + 1, so its diagonal
            // falls on these elements: for n = 3, object 1 starts at 8 and has its diagonal at 8,
            // 12 and 16. With a step of 1 object 1 has its diagonal at 1, 5 and 9 and misses them,
            // so a run may end in a failure, which both sides must report alike.
            for (std::size_t i = 0; i < buf.size(); i += std::size_t(n + 1)) buf[i] = T(n * 4);  // strong diagonals
            for (bool inPlace : {true, false}) {
                std::vector<T> sl = buf, sr = buf;
                std::vector<T> dl(buf.size(), guard<T>()), dr = dl;
                // For a step of 1 the destination lies two elements ahead in the source buffer, so
                // each factor overwrites input of later matrices. In the other cases out of place,
                // the destinations overlap only one another in dl.
                T* fl = inPlace ? sl.data() : (objElems == 1 ? sl.data() + 2 : dl.data());
                T* fr = inPlace ? sr.data() : (objElems == 1 ? sr.data() + 2 : dr.data());
                const QelResult got = runSlice<qel::chol::DecompMa<T>, qel::Form::S>(
                    0, count, sl.data(), objElems * e, rs, e, fl, objElems * e, rs, e, n, count);
                QelResult want = qelOk;
                for (int k = 0; k < count && want == qelOk; ++k)
                    want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(
                        qel::MatDense<const T>{sr.data() + k * objElems, rs}, qel::MatDense<T>{fr + k * objElems, rs},
                        n);
                EXPECT_EQ(got, want);
                // Both pairs are needed because the factors land in sl or in dl depending on the
                // case.
                EXPECT_TRUE(sameBytes(sl, sr) && sameBytes(dl, dr)) << "n=" << n << " object step " << objElems;
            }
        }
}

// Object pointers that repeat (in place or not) and solutions that are the
// next right-hand sides: one object after another, as the one-object kernel.
TYPED_TEST(CholLanes, RepeatedObjectsKeepTheirOrder) {
    using T = TypeParam;
    const int e = int(sizeof(T));
    for (int n = 3; n <= 6; ++n) {
        const int count = 37;
        Arr<T> a(true, n, n, count, 3);
        for (int k = 0; k < count; ++k) put(a, k, matrixOf<T>(Kind::Spd, n, unsigned(k + n)));
        // For example, k = 6 takes the pointer of object 42 % 37 = 5, so in place object 6 must
        // factor what object 5 has just written.
        for (int k = 0; k < count; k += 3) a.pp[k] = a.pp[(k * 7) % count];  // some objects repeat
        for (bool inPlace : {true, false}) {
            Arr<T> al = a, ar = a;
            Arr<T> fl = inPlace ? al : Arr<T>(true, n, n, count, 4);
            Arr<T> fr = inPlace ? ar : fl;
            // Destinations repeat as well: object 10 takes the pointer of object 50 % 37 = 13, and
            // the later of the two writes must be the one that remains. Both sides get the same
            // pattern.
            if (!inPlace)
                for (int k = 0; k < count; k += 2) fl.pp[k] = fl.pp[(k * 5) % count], fr.pp[k] = fr.pp[(k * 5) % count];
            // In place, the destination must be the source array itself. fl and fr are only copies
            // of it then, so the references choose al and ar.
            Arr<T>& dl = inPlace ? al : fl;
            Arr<T>& dr = inPlace ? ar : fr;
            // The table is built after the pointers were repeated, so the kernel sees the repeats.
            std::vector<const T*> cp(al.pp.begin(), al.pp.end());
            const QelResult got = runSlice<qel::chol::DecompMa<T>, qel::Form::L>(
                0, count, cp.data(), 2 * e, int(al.rowStride), e, dl.pp.data(), 2 * e, int(dl.rowStride), e, n, count);
            QelResult want = qelOk;
            for (int k = 0; k < count && want == qelOk; ++k)
                want = qel::chol::factorOne<qel::chol::Kind::Strided, T>(ar.mat(k), dr.mat(k), n);
            EXPECT_EQ(got, want);
            EXPECT_TRUE(sameBytes(dl.buf, dr.buf) && sameBytes(al.buf, ar.buf)) << "n=" << n << " in place " << inPlace;
        }

        // x_v is b_(v+1): every solve reads what the one before it wrote
        Arr<T> f1(false, n, n, 1, 1);
        put(f1, 0, factorValues<T>(n, unsigned(n)));
        // One vector more than count, since the last solve writes its solution behind the last
        // right-hand side.
        std::vector<T> bl(std::size_t((count + 1) * n)), br;
        for (std::size_t i = 0; i < bl.size(); ++i) bl[i] = T(std::sin(double(i)));
        br = bl;
        // The solutions start n elements after the right-hand sides with the same stride. Loading
        // several right-hand sides before storing the solutions would read stale values for all
        // but the first.
        runSlice<qel::chol::BackSubstMva<T>, qel::Form::S>(0, count, f1.object(0), int(f1.rowStride), e, bl.data(),
                                                      n * e, e, bl.data() + n, n * e, e, n, count);
        qel::chol::withSolvePath<qel::chol::kContig, T>(n, [&](auto path) {
            for (int v = 0; v < count; ++v)
                path(qel::MatDense<const T>{f1.object(0), f1.rowStride}, qel::VecDense<const T>{br.data() + v * n},
                     qel::VecDense<T>{br.data() + (v + 1) * n});
        });
        EXPECT_TRUE(sameBytes(bl, br)) << "chained solves n=" << n;
    }
}

}  // namespace
