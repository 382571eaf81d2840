// The first vector set, the unguarded second set and their normalisation
// (firstSet, secondSet, normaliseSet of ge_sets.h) over lanes, on the Schur
// forms and Schur vectors a group's Schur stage leaves. Each lane walks its
// own pattern of 1x1 and 2x2 blocks: at every step a lane takes the real or
// the pair branch, or waits, by mask, and performs its own matrix's
// operations in their order. Only the plain path of the solves is covered: a
// lane whose solve would rescale, guard its growth or fail, whose quotient
// or sum of squares leaves the range, or whose vectors are not finite is
// marked bad, and its passes run on the one-matrix code. Included only by
// ge_lanes_impl.h.
#pragma once
#include <limits>

#include "eigen/general/ge_sets.h"
#include "simd_twin.h"

namespace qel::ge::lanes {
namespace {

// Runs one matrix per SIMD lane by executing a branch whenever some lane needs it and merging the
// results by mask. A set walks the diagonal blocks of h with blocks, solves for one vector or pair
// per block through real1, real2, complex1 and complex2, and turns the solution into columns of v
// with backTransform; normalise then scales and rotates those columns. The solves report trouble
// solely by adding lanes to bad, so control never leaves early and a bad lane keeps computing
// values that must not be used. clearIm has to run before a set, and normalise after it.
template <class V>
V rsqrtLanes(V a) {
    // The test is settled at compile time for each vector type, so the branch that names a.a is
    // not instantiated for a type without that member.
    if constexpr (requires { a.a; })
        return V{simd::rsqrtEstimate(a.a), simd::rsqrtEstimate(a.b)};
    else
        return simd::rsqrtEstimate(a);
}

// The lanes' operations on a group's matrices, h and v as Lanes holds them
// (element (r, c) of lane l at [r + c*N][l]).
template <class V, int N>
struct PassLanes {
    using T = typename V::Elem;
    using M = simd::MaskOf<V>;
    static constexpr T tiny = Consts<T>::tiny;
    const T (*h)[V::kCount];
    // Overwritten in place: Schur vectors go in and eigenvectors come out. This works because
    // firstSet finishes columns from the last to the first and reads only columns up to the
    // current block, while secondSet goes upwards and reads only from the current block on.
    // Reversing either walk would feed finished vectors back in as Schur vectors.
    T (*v)[V::kCount];
    // Lanes are only ever ORed in here, so it needs a defined value before the first solve, and
    // one bad step condemns the lane for good.
    M bad;
    T ceiling;
    // the imaginary work vector as the pass leaves it in the buffer: entry i
    // on the lanes of imAt[i], where a pair's solution wrote it
    V im[N];
    M imAt[N];

    // The sets merge into im and OR into imAt, so without this reset a lane would still show
    // entries written by an earlier pass.
    void clearIm() {
        for (int i = 0; i < N; ++i) {
            im[i] = V(T(0));
            imAt[i] = none();
        }
    }

    V t(int r, int c) const { return V::load(h[r + c * N]); }
    V ld(int r, int c) const { return V::load(v[r + c * N]); }
    // Rewrites the whole vector, giving lanes outside k their old value back, so a column may be
    // stored while other lanes are at a different kind of block.
    void st(int r, int c, M k, V x) { select(k, simd::opaque(x), ld(r, c)).store(v[r + c * N]); }

    // Zero differs from zero in no lane, which gives the empty mask.
    static M none() { return V(T(0)) != V(T(0)); }
    // When a comparison involves NaN it is false and b is returned, so a running maximum can lose
    // a NaN at the next row. The explicit finite tests, not the maxima, are what catch such lanes.
    static V maxOf(V a, V b) { return select(a > b, a, b); }  // of finite magnitudes
    static V one() { return simd::opaque(V(T(1))); }          // the plain solve's scale
    // x on the lanes of k, old elsewhere, formed so that old - y is not
    // folded into old - select(k, y, 0) (under round-down +0 - 0 is -0)
    static V pick(M k, V x, V old) { return select(k, simd::opaque(x), old); }
    // One comparison rejects both infinity and NaN, since NaN compares false.
    static M finite(V x) { return abs(x) <= V(std::numeric_limits<T>::max()); }

    // Each set assigns this before its first solve; guard reads it at run time, so both sets share
    // the same solve functions.
    bool guarded = true;  // the solves carry the growth guard (first set)

    // growthGuard: a guard that acts is the one-matrix kernel's.
    void guard(M on, V norm, V beta) {
        // Tests beta * norm > ceiling in divided form, so the product itself cannot overflow. With
        // beta 4 and norm 8 the lane is marked when ceiling is below 32; a norm of at most 1 never
        // marks it.
        if (guarded) bad = bad | (on & (norm > V(T(1))) & (beta > V(ceiling) / norm));
    }
    void overflow(M on, V norm, V cmax) {
        // The same divided form for norm * cmax against kBigSolve, looked at only when both
        // factors exceed 1.
        bad = bad | (on & (norm > V(T(1))) & (cmax > V(T(1))) & (norm > V(kBigSolve<T>) / cmax));
    }

    V pivotFloor(V lr, V li, T floorDefl) const {
        // The smallest pivot magnitude a solve accepts for the eigenvalue lr + i li. The first
        // term follows the size of the eigenvalue; the other two keep the floor above zero when
        // the eigenvalue is zero, so a repeated eigenvalue does not lead to a division by zero.
        return maxOf(maxOf(V(Consts<T>::eps) * (abs(lr) + abs(li)), V(floorDefl)), V(T(2) * tiny));
    }

    // complexQuotient with f = 1: its plain formula, a lane leaving it bad.
    template <bool zeroMinus>
    void quotient(M on, V br, V bi, V dr, V di, V& xr, V& xi) {
        // Multiplies by the conjugate of the divisor and divides by its squared modulus. For (1 +
        // 2i) / (1 + i), dd is 2 and the result is 1.5 + 0.5i.
        const V dd = dr * dr + di * di;
        const V q = one() / dd;
        xr = (dr * br + di * bi) * q;
        // The two spellings differ only in the sign of a zero: with dr * bi = -0 and di * br = +0
        // the first gives +0 and the second -0.
        xi = (zeroMinus ? dr * bi + (V(T(0)) - di * br) : dr * bi - di * br) * q;
        // A dd below the normal range has lost digits and one above it is infinite. Because the
        // mask states what is acceptable and is then negated, a NaN also ends up bad.
        const M plain = (dd >= V(std::numeric_limits<T>::min())) & (dd <= V(std::numeric_limits<T>::max())) &
                        finite(xr) & finite(xi);
        bad = bad | andNot(on, plain);
    }

    V real1(M on, V tjj, V lr, V b, V pf, V beta) {
        V d = tjj - lr;
        // The replacement is +pf whatever the sign of d was. With equal eigenvalues, say 3 and 3,
        // d is 0 and the division uses pf.
        d = select(abs(d) < pf, pf, d);
        const V dn = abs(d);
        // Detects a quotient that would exceed kBigSolve. The product on the right cannot overflow
        // because dn is below 1 whenever the test counts.
        bad = bad | (on & (abs(b) > V(T(1))) & (dn < V(T(1))) & (abs(b) > dn * V(kBigSolve<T>)));
        bad = bad | andNot(on, finite(b));
        const V x = (b * one()) / d;
        guard(on, abs(x), beta);
        return x;
    }

    template <bool zeroMinus>
    void complex1(M on, V tjj, V lr, V li, V br, V bi, V pf, V beta, V& xr, V& xi) {
        // The divisor is (tjj - lr) - i li, measured by the sum of its absolute parts. If that
        // falls below pf the divisor becomes the real number pf, imaginary part included, so both
        // parts have to be replaced under the same mask.
        V dr = tjj - lr, di = -li, dn = abs(dr) + abs(li);
        const M low = dn < pf;
        dr = select(low, pf, dr);
        di = select(low, V(T(0)), di);
        dn = select(low, pf, dn);
        const V bn = abs(br) + abs(bi);
        bad = bad | (on & (bn > V(T(1))) & (dn < V(T(1))) & (bn > dn * V(ceiling)));
        bad = bad | andNot(on, finite(br) & finite(bi));
        quotient<zeroMinus>(on, br, bi, dr, di, xr, xi);
        guard(on, abs(xr) + abs(xi), beta);
    }

    // The pivot of a 2x2 system: the first largest of mg[i], and with it the
    // entries of row i of kPivot (re, im) and its swaps.
    struct Pivot {
        // As the solves use them, e[0] is the pivot, e[1] over e[0] the elimination multiplier,
        // e[2] the entry beside the pivot and e[3] the entry that elimination updates; ei holds
        // the matching imaginary parts.
        V cmax, e[4], ei[4];
        M swapRhs, swapUnknowns;
    };
    static Pivot pivotOf(const V (&c)[4], const V (&ci)[4], const V (&mg)[4]) {
        Pivot p;
        p.cmax = mg[0];
        for (int q = 0; q < 4; ++q) {
            p.e[q] = c[kPivot[0][q]];
            p.ei[q] = ci[kPivot[0][q]];
        }
        p.swapRhs = p.swapUnknowns = none();
        for (int i = 1; i < 4; ++i) {
            // The strict comparison keeps the earlier candidate on a tie: magnitudes 2, 5, 5, 1
            // choose index 1.
            const M k = mg[i] > p.cmax;
            p.cmax = select(k, mg[i], p.cmax);
            for (int q = 0; q < 4; ++q) {
                p.e[q] = select(k, c[kPivot[i][q]], p.e[q]);
                p.ei[q] = select(k, ci[kPivot[i][q]], p.ei[q]);
            }
            // The swap tables hold one flag per candidate, so a flag is widened to a full or empty
            // mask before the lanes that chose this candidate take it.
            const M all = V(T(0)) == V(T(0));
            p.swapRhs = select3(k, kSwapRhs[i] ? all : none(), p.swapRhs);
            p.swapUnknowns = select3(k, kSwapUnknowns[i] ? all : none(), p.swapUnknowns);
        }
        return p;
    }
    static M select3(M k, M a, M b) { return (k & a) | andNot(b, k); }

    // Solves a 2x2 system by elimination with complete pivoting, c being given column by column.
    // For 4 x1 + x2 = 9 and 2 x1 + 3 x2 = 7, the pivot is 4, l is 0.5, u22 is 2.5 and b2 becomes
    // 2.5, so y2 is 1 and y1 is 2.
    void real2(M on, const V (&c)[4], V bA, V bB, V pf, V beta, V& x1, V& x2) {
        const V zero(T(0));
        const V ci[4] = {zero, zero, zero, zero};
        const V mg[4] = {abs(c[0]), abs(c[1]), abs(c[2]), abs(c[3])};
        const Pivot p = pivotOf(c, ci, mg);
        // When even the largest entry is below the floor the whole block is negligible, a case
        // this path leaves to the one-matrix code.
        bad = bad | (on & (p.cmax < pf)) | andNot(on, finite(bA) & finite(bB));
        const V u11 = p.e[0], r = V(T(1)) / u11;
        const V l = p.e[1] * r;
        const V u12 = p.e[2];
        V u22 = p.e[3] - u12 * l;
        u22 = select(abs(u22) < pf, pf, u22);
        const V b1 = select(p.swapRhs, bB, bA);
        V b2 = select(p.swapRhs, bA, bB);
        b2 = b2 - l * b1;
        // The larger of the two numerators that will effectively be divided by u22; the next line
        // marks the lane if that quotient would be too large.
        const V bb = maxOf(abs((r * u22) * b1), abs(b2));
        bad = bad | (on & (abs(u22) < V(T(1))) & (bb > V(T(1))) & (bb > abs(u22) * V(kBigSolve<T>)));
        const V y2 = (b2 * one()) / u22;
        const V y1 = (b1 * one() - u12 * y2) * r;
        // Choosing the pivot from the other column exchanged the unknowns, so they are put back in
        // the order of the right-hand sides.
        x1 = select(p.swapUnknowns, y2, y1);
        x2 = select(p.swapUnknowns, y1, y2);
        const V norm = maxOf(abs(y1), abs(y2));
        overflow(on, norm, p.cmax);
        guard(on, norm, beta);
    }

    template <bool zeroMinus>
    void complex2(M on, const V (&c)[4], V li, V bAr, V bAi, V bBr, V bBi, V pf, V beta, V& x1r, V& x1i, V& x2r,
                  V& x2i) {
        const V zero(T(0));
        // The eigenvalue is subtracted on the diagonal alone, so only entries 0 and 3 have an
        // imaginary part.
        const V ci[4] = {-li, zero, zero, -li};
        V mg[4];
        for (int i = 0; i < 4; ++i) mg[i] = abs(c[i]) + abs(ci[i]);
        const Pivot p = pivotOf(c, ci, mg);
        bad = bad | (on & (p.cmax < pf)) | andNot(on, finite(bAr) & finite(bAi) & finite(bBr) & finite(bBi));
        const V ar = p.e[0], ai = p.ei[0], gr = p.e[1], gi = p.ei[1], hr = p.e[2], hi = p.ei[2], er = p.e[3],
                ei = p.ei[3];
        // the diagonal pivots (p = 0, 3) are the ones that swap both or neither
        const M diag = (p.swapRhs & p.swapUnknowns) | ~(p.swapRhs | p.swapUnknowns);
        // Reciprocal of the complex pivot, scaled by its larger part to avoid squaring both. For 2
        // + i, ta is 0.5, rrA is 1 / (2 * 1.25) = 0.4 and riA is -0.2. Both variants are computed
        // in every lane, and a division by a zero part is harmless because select drops that
        // variant.
        const M big = abs(ar) > abs(ai);
        const V ta = ai / ar, tb = ar / ai;
        const V rrA = V(T(1)) / (ar * (V(T(1)) + ta * ta));
        const V riA = zeroMinus ? zero - ta * rrA : (-ta) * rrA;
        const V riB = V(T(-1)) / (ai * (V(T(1)) + tb * tb));
        const V rrB = zeroMinus ? zero - tb * riB : (-tb) * riB;
        const V rrD = select(big, rrA, rrB), riD = select(big, riA, riB);
        const V lrD = gr * rrD, liD = gr * riD, srD = hr * rrD, siD = hr * riD;
        const V urD = er - hr * lrD, uiD = ei - hr * liD;
        // An off-diagonal pivot is real, so its reciprocal is too, but its two neighbours are then
        // the complex diagonal entries; hence the separate formulas with gi and hi.
        const V rrO = V(T(1)) / ar;
        const V lrO = gr * rrO, liO = gi * rrO, srO = hr * rrO, siO = hi * rrO;
        const V urO = (er - hr * lrO) + hi * liO;
        const V uiO = (zeroMinus ? zero - hr * liO : (-hr) * liO) - hi * lrO;
        const V rr = select(diag, rrD, rrO), ri = select(diag, riD, zero);
        const V lr = select(diag, lrD, lrO), li2 = select(diag, liD, liO);
        const V sr = select(diag, srD, srO), si = select(diag, siD, siO);
        V ur = select(diag, urD, urO), ui = select(diag, uiD, uiO);
        const M low = abs(ur) + abs(ui) < pf;
        ur = select(low, pf, ur);
        ui = select(low, zero, ui);
        V b1r = select(p.swapRhs, bBr, bAr), b1i = select(p.swapRhs, bBi, bAi);
        V b2r = select(p.swapRhs, bAr, bBr), b2i = select(p.swapRhs, bAi, bBi);
        {
            const V nr = (b2r - lr * b1r) + li2 * b1i;
            const V ni = (b2i - li2 * b1r) - lr * b1i;
            b2r = nr;
            b2i = ni;
        }
        const V bx = ((abs(rr) + abs(ri)) * abs(ur)) * (abs(b1r) + abs(b1i));
        const V by = abs(b2r) + abs(b2i);
        const V bb = select(bx > by, bx, by);
        bad = bad | (on & (abs(ur) < V(T(1))) & (bb > V(T(1))) & (bb > abs(ur) * V(kBigSolve<T>)));
        V y2r, y2i;
        quotient<zeroMinus>(on, b2r, b2i, ur, ui, y2r, y2i);
        const V y1r = ((rr * b1r - ri * b1i) - sr * y2r) + si * y2i;
        const V y1i = ((ri * b1r + rr * b1i) - si * y2r) - sr * y2i;
        x1r = select(p.swapUnknowns, y2r, y1r);
        x1i = select(p.swapUnknowns, y2i, y1i);
        x2r = select(p.swapUnknowns, y1r, y2r);
        x2i = select(p.swapUnknowns, y1i, y2i);
        const V n1 = abs(y1r) + abs(y1i), n2 = abs(y2r) + abs(y2i);
        const V norm = select(n1 > n2, n1, n2);
        overflow(on, norm, p.cmax);
        guard(on, norm, beta);
    }

    // The block walk of T from row `first` to the end in the direction of
    // Step, on the lanes of `on`: at each row j, `two` the lanes where a 2x2
    // block starts (its other row next in the walk, which they then skip),
    // `one` those of a 1x1 block, `live` both.
    template <int Step, class F>
    void blocks(M on, int first, F&& f) const {
        // A lane that starts a 2x2 block sits out exactly the next row, since a waiting lane is
        // not live and cannot start another. If lane 0 has a block at rows 1 and 2 and lane 1 has
        // none, an upward walk gives lane 0 single, pair, wait, single, while lane 1 takes four
        // singles.
        M skip = none();
        for (int j = first; Step > 0 ? j < N : j >= 0; j += Step) {
            const M live = andNot(on, skip);
            M two = none();
            if constexpr (Step > 0) {
                if (j < N - 1) two = live & (abs(t(j + 1, j)) > V(tiny));
            } else {
                // Going downwards in index, a block is met at its lower row, so j is the second
                // row of the pair; with Step > 0 it is the first. The index arithmetic of the two
                // sets depends on this.
                if (j > 0) two = live & (abs(t(j, j - 1)) > V(tiny));
            }
            skip = two;
            f(j, live, two, andNot(live, two));
        }
    }

    // backTransformColumn on the lanes of k.
    void backTransform(M k, int col, const V* x, int from, int to) {
        V out[N];
        for (int r = 0; r < N; ++r) {
            // The sum is formed first and the column's own term added last; from and to must leave
            // out col, or that term would count twice.
            V s(T(0));
            for (int q = from; q < to; ++q) s = s + ld(r, q) * x[q];
            out[r] = ld(r, col) * x[col] + s;
        }
        for (int r = 0; r < N; ++r) st(r, col, k, out[r]);
    }

    // firstSet<T, P> on the lanes of `on` (after clearIm, as secondSet), of P
    // zeroMinus; zm for P.zeroMinus || P.zeroMinusPass and arrayPasses for
    // P.arrayPasses at run time, so the engines of a unit share it.
    template <bool zeroMinus>
    [[gnu::noinline]] void firstSet(M on, T floorDefl, bool zm, bool arrayPasses) {
        auto neg = [zm](V u) { return zm ? V(T(0)) - u : -u; };
        V colNorms[N];
        // Sum of magnitudes strictly above the diagonal, bounding how much a solved unknown can
        // add to the rows above it. Entries 3 and -4 above the diagonal give 7.
        colNorms[0] = V(T(0));
        for (int j = 1; j < N; ++j) {
            V s = simd::opaque(V(T(0)));
            for (int i = 0; i < j; ++i) s = s + abs(t(i, j));
            colNorms[j] = s;
        }
        guarded = true;
        blocks<-1>(on, N - 1, [&](int ki, M, M pair, M real) {
            const V lr = t(ki, ki);
            if (simd::any(real)) {
                const V pf = pivotFloor(lr, V(T(0)), floorDefl);
                V x[N];
                // Sets the block's own component to 1 and solves the rows above for the rest. For
                // T = [[2, 3], [0, 5]] and ki = 1, x[0] starts as -3 and is divided by 2 - 5,
                // giving the vector (1, 1).
                x[ki] = V(T(1));
                for (int k = 0; k < ki; ++k) x[k] = neg(t(k, ki));
                blocks<-1>(real, ki - 1, [&](int j, M, M two, M one1) {
                    if (j > 0 && simd::any(two)) {
                        const V c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                        V x1, x2;
                        real2(two, c, x[j - 1], x[j], pf, maxOf(colNorms[j - 1], colNorms[j]), x1, x2);
                        x[j - 1] = pick(two, x1, x[j - 1]);
                        x[j] = pick(two, x2, x[j]);
                        for (int k = 0; k <= j - 2; ++k) {
                            // The two groupings round differently, so arrayPasses has to match the
                            // one-matrix pass whose results the lanes reproduce.
                            const V u = arrayPasses ? x[k] - (x1 * t(k, j - 1) + x2 * t(k, j))
                                                    : x[k] - x1 * t(k, j - 1) - x2 * t(k, j);
                            x[k] = pick(two, u, x[k]);
                        }
                    }
                    if (simd::any(one1)) {
                        const V x1 = real1(one1, t(j, j), lr, x[j], pf, colNorms[j]);
                        x[j] = pick(one1, x1, x[j]);
                        for (int k = 0; k < j; ++k) x[k] = pick(one1, x[k] - x1 * t(k, j), x[k]);
                    }
                });
                // At ki = 0 the solution is just 1, and column 0 stays as it is.
                if (ki > 0) backTransform(real, ki, x, 0, ki);
            }
            if (simd::any(pair)) {
                // The imaginary part of the block's eigenvalues, with the roots taken separately
                // so the product of the entries cannot overflow. For [[1, 4], [-9, 1]] this is 2 *
                // 3 = 6.
                const V li = sqrt(abs(t(ki, ki - 1))) * sqrt(abs(t(ki - 1, ki)));
                const V pf = pivotFloor(lr, li, floorDefl);
                V xr[N], xi[N];
                // The starting vector is real in row ki - 1 and purely imaginary in row ki.
                // Dividing by the larger off-diagonal entry keeps the other component at most
                // about 1: with entries 4 and -9, up is false and the components are 6/9 and 1.
                const M up = abs(t(ki - 1, ki)) > abs(t(ki, ki - 1));
                xr[ki - 1] = select(up, V(T(1)), (-li) / t(ki, ki - 1));
                xi[ki] = select(up, li / t(ki - 1, ki), V(T(1)));
                xr[ki] = V(T(0));
                xi[ki - 1] = V(T(0));
                for (int k = 0; k <= ki - 2; ++k) {
                    xr[k] = neg(xr[ki - 1]) * t(k, ki - 1);
                    xi[k] = neg(xi[ki]) * t(k, ki);
                }
                blocks<-1>(pair, ki - 2, [&](int j, M, M two, M one1) {
                    if (j > 0 && simd::any(two)) {
                        const V c[4] = {t(j - 1, j - 1) - lr, t(j, j - 1), t(j - 1, j), t(j, j) - lr};
                        V a1r, a1i, a2r, a2i;
                        complex2<zeroMinus>(two, c, li, xr[j - 1], xi[j - 1], xr[j], xi[j], pf,
                                            maxOf(colNorms[j - 1], colNorms[j]), a1r, a1i, a2r, a2i);
                        xr[j - 1] = pick(two, a1r, xr[j - 1]);
                        xi[j - 1] = pick(two, a1i, xi[j - 1]);
                        xr[j] = pick(two, a2r, xr[j]);
                        xi[j] = pick(two, a2i, xi[j]);
                        for (int k = 0; k <= j - 2; ++k) {
                            xr[k] = pick(two, xr[k] - a1r * t(k, j - 1) - a2r * t(k, j), xr[k]);
                            xi[k] = pick(two, xi[k] - a1i * t(k, j - 1) - a2i * t(k, j), xi[k]);
                        }
                    }
                    if (simd::any(one1)) {
                        V a1r, a1i;
                        complex1<zeroMinus>(one1, t(j, j), lr, li, xr[j], xi[j], pf, colNorms[j], a1r, a1i);
                        xr[j] = pick(one1, a1r, xr[j]);
                        xi[j] = pick(one1, a1i, xi[j]);
                        for (int k = 0; k < j; ++k) {
                            xr[k] = pick(one1, xr[k] - a1r * t(k, j), xr[k]);
                            xi[k] = pick(one1, xi[k] - a1i * t(k, j), xi[k]);
                        }
                    }
                });
                for (int i = 0; i <= ki; ++i) {
                    // A later pair lies higher up and overwrites entries 0 to its own ki; the
                    // entries beyond keep what an earlier pair left.
                    im[i] = pick(pair, xi[i], im[i]);
                    imAt[i] = imAt[i] | pair;
                }
                if (ki >= 2) {
                    // The real part has no component in row ki and the imaginary part none in row
                    // ki - 1, so each column combines only itself and the columns before the
                    // block. Neither call reads what the other writes.
                    backTransform(pair, ki - 1, xr, 0, ki - 1);
                    backTransform(pair, ki, xi, 0, ki - 1);
                } else {
                    for (int r = 0; r < N; ++r) {
                        st(r, 0, pair, xr[0] * ld(r, 0));
                        st(r, 1, pair, xi[1] * ld(r, 1));
                    }
                }
                V cm(T(0));
                for (int r = 0; r < N; ++r) cm = maxOf(cm, abs(ld(r, ki - 1)) + abs(ld(r, ki)));
                // Written as a negation so that a NaN maximum is marked bad along with a tiny one.
                bad = bad | (pair & ~(cm > V(Consts<T>::eps)));
                const V rc = V(T(1)) / cm;
                for (int r = 0; r < N; ++r) {
                    st(r, ki - 1, pair, ld(r, ki - 1) * rc);
                    st(r, ki, pair, ld(r, ki) * rc);
                }
            }
        });
    }

    // sum over k in [from, to) of T(k, col) x[k], ascending
    V sumCol(int col, const V* x, int from, int to) const {
        V s(T(0));
        for (int k = from; k < to; ++k) s = s + t(k, col) * x[k];
        return s;
    }

    // A lane whose unguarded solution is not finite is solved again
    // guarded by the one-matrix kernel.
    void finiteFrom(M on, const V* x, int from) {
        for (int k = from; k < N; ++k) bad = bad | andNot(on, finite(x[k]));
    }

    // secondSet<T, P> (unguarded solves) on the lanes of `on`.
    template <SchurPolicy P>
    void secondSet(M on, T floorDefl) {
        static_assert(P.arrayPasses, "the guarded second set stays on the one-matrix kernel");
        constexpr bool zm = P.zeroMinus || P.zeroMinusPass;
        auto neg = [](V u) { return zm ? V(T(0)) - u : -u; };
        guarded = false;
        const V unused(T(0));  // the growth bound of a guard that does not act
        blocks<1>(on, 0, [&](int ki, M, M pair, M real) {
            const V lr = t(ki, ki);
            if (simd::any(real)) {
                const V pf = pivotFloor(lr, V(T(0)), floorDefl);
                V x[N];
                // The left-hand counterpart: the block's own component is 1 and the rows after it
                // are solved with the transpose. For T = [[2, 3], [0, 5]] and ki = 0, x[1] starts
                // as -3 and is divided by 5 - 2, giving (1, -1).
                x[ki] = V(T(1));
                for (int k = ki + 1; k < N; ++k) x[k] = neg(t(ki, k));
                blocks<1>(real, ki + 1, [&](int j, M jl, M two, M one1) {
                    // Contributions of solved unknowns are subtracted when their row is reached,
                    // not spread ahead as in firstSet. The jl mask matters: a lane waiting on the
                    // second row of a 2x2 block already has its final x[j], which another
                    // subtraction would spoil.
                    x[j] = pick(jl, x[j] - sumCol(j, x, ki + 1, j), x[j]);
                    if (j < N - 1 && simd::any(two)) {
                        // This sum also stops before j, because the coupling between j and j + 1
                        // is part of the 2x2 system.
                        x[j + 1] = pick(two, x[j + 1] - sumCol(j + 1, x, ki + 1, j), x[j + 1]);
                        // The off-diagonal entries are in the opposite order to firstSet, which
                        // makes this the transposed system.
                        const V c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                        V x1, x2;
                        real2(two, c, x[j], x[j + 1], pf, unused, x1, x2);
                        x[j] = pick(two, x1, x[j]);
                        x[j + 1] = pick(two, x2, x[j + 1]);
                    }
                    if (simd::any(one1)) x[j] = pick(one1, real1(one1, t(j, j), lr, x[j], pf, unused), x[j]);
                });
                finiteFrom(real, x, ki);
                if (ki < N - 1) backTransform(real, ki, x, ki + 1, N);
                V cm(T(0));
                for (int r = 0; r < N; ++r) cm = maxOf(cm, abs(ld(r, ki)));
                // A column whose largest entry is not above tiny is left unscaled, without marking
                // the lane bad.
                const M sc = real & (cm > V(tiny));
                const V rc = V(T(1)) / cm;
                for (int r = 0; r < N; ++r) st(r, ki, sc, ld(r, ki) * rc);
            }
            if (simd::any(pair)) {
                const V li = sqrt(abs(t(ki + 1, ki))) * sqrt(abs(t(ki, ki + 1)));
                const V pf = pivotFloor(lr, li, floorDefl);
                V xr[N], xi[N];
                const M up = abs(t(ki, ki + 1)) >= abs(t(ki + 1, ki));
                xr[ki] = select(up, li / t(ki, ki + 1), V(T(1)));
                xi[ki + 1] = select(up, V(T(1)), (-li) / t(ki + 1, ki));
                xr[ki + 1] = V(T(0));
                xi[ki] = V(T(0));
                for (int k = ki + 2; k < N; ++k) {
                    xr[k] = neg(xr[ki]) * t(ki, k);
                    xi[k] = neg(xi[ki + 1]) * t(ki + 1, k);
                }
                // The transposed systems are solved for lr - i li, the value that the starting
                // components above satisfy.
                const V mli = -li;
                blocks<1>(pair, ki + 2, [&](int j, M jl, M two, M one1) {
                    xr[j] = pick(jl, xr[j] - sumCol(j, xr, ki + 2, j), xr[j]);
                    xi[j] = pick(jl, xi[j] - sumCol(j, xi, ki + 2, j), xi[j]);
                    if (j < N - 1 && simd::any(two)) {
                        xr[j + 1] = pick(two, xr[j + 1] - sumCol(j + 1, xr, ki + 2, j), xr[j + 1]);
                        xi[j + 1] = pick(two, xi[j + 1] - sumCol(j + 1, xi, ki + 2, j), xi[j + 1]);
                        const V c[4] = {t(j, j) - lr, t(j, j + 1), t(j + 1, j), t(j + 1, j + 1) - lr};
                        V a1r, a1i, a2r, a2i;
                        complex2<P.zeroMinus>(two, c, mli, xr[j], xi[j], xr[j + 1], xi[j + 1], pf, unused, a1r, a1i,
                                              a2r, a2i);
                        xr[j] = pick(two, a1r, xr[j]);
                        xi[j] = pick(two, a1i, xi[j]);
                        xr[j + 1] = pick(two, a2r, xr[j + 1]);
                        xi[j + 1] = pick(two, a2i, xi[j + 1]);
                    }
                    if (simd::any(one1)) {
                        V a1r, a1i;
                        complex1<P.zeroMinus>(one1, t(j, j), lr, mli, xr[j], xi[j], pf, unused, a1r, a1i);
                        xr[j] = pick(one1, a1r, xr[j]);
                        xi[j] = pick(one1, a1i, xi[j]);
                    }
                });
                finiteFrom(pair, xr, ki);
                finiteFrom(pair, xi, ki);
                for (int i = ki; i < N; ++i) {
                    im[i] = pick(pair, xi[i], im[i]);
                    imAt[i] = imAt[i] | pair;
                }
                if (ki < N - 2) {
                    backTransform(pair, ki, xr, ki + 2, N);
                    backTransform(pair, ki + 1, xi, ki + 2, N);
                } else {
                    for (int r = 0; r < N; ++r) {
                        st(r, ki, pair, xr[ki] * ld(r, ki));
                        st(r, ki + 1, pair, xi[ki + 1] * ld(r, ki + 1));
                    }
                }
                V cm(T(0));
                for (int r = 0; r < N; ++r) cm = maxOf(cm, abs(ld(r, ki)) + abs(ld(r, ki + 1)));
                // Both columns share one factor, which preserves the ratio of real to imaginary
                // parts.
                const M sc = pair & (cm > V(tiny));
                const V rc = V(T(1)) / cm;
                for (int r = 0; r < N; ++r) {
                    st(r, ki, sc, ld(r, ki) * rc);
                    st(r, ki + 1, sc, ld(r, ki + 1) * rc);
                }
            }
        });
    }

    // Sum of squares of `width` columns from c; a lane of `on` whose sum
    // would be formed rescaled is bad.
    V squares(M on, int c, int width) {
        // width must be at least 1, since q gets its first value at w = 0. Two columns are summed
        // separately and then added, an order that affects rounding.
        V q;
        for (int w = 0; w < width; ++w) {
            V s(T(0));
            for (int r = 0; r < N; ++r) s = s + ld(r, c + w) * ld(r, c + w);
            q = w == 0 ? s : q + s;
        }
        const M plain = width == 1 ? (q > V(tiny)) & (q <= V(std::numeric_limits<T>::max()))
                                   : (q >= V(std::numeric_limits<T>::min())) &
                                         (q <= V(std::numeric_limits<T>::max()));
        bad = bad | andNot(on, plain);
        return q;
    }

    V rsqrtNorm(V q) {
        if constexpr (sizeof(T) == 4) {
            // One Newton step on the estimate, y * (3 - q * y * y) / 2 with the signs turned
            // round. For q = 4 and an estimate of 0.49 it gives about 0.4997.
            const V y = rsqrtLanes(q);
            return (y * ((q * y) * y - V(3.0f))) * V(-0.5f);
        } else {
            return V(T(1)) / sqrt(q);
        }
    }

    // normaliseSet<T, zeroMinus> on the lanes of `on`, values[k] the lanes'
    // imaginary parts.
    template <bool zeroMinus>
    void normalise(M on, const V* values) {
        M skip = none();
        for (int k = 0; k < N; ++k) {
            // Pairs are recognised here by the imaginary parts, whereas the sets use the
            // subdiagonal of h, so the two must describe the same blocks. The last column cannot
            // open a pair.
            const M live = andNot(on, skip);
            // |im| < tiny compared in double is the comparison in T
            const M pair = k + 1 < N ? andNot(live, abs(values[k]) < V(tiny)) : none();
            const M real = andNot(live, pair);
            skip = pair;
            if (simd::any(real)) {
                const V s = rsqrtNorm(squares(real, k, 1));
                for (int r = 0; r < N; ++r) st(r, k, real, s * ld(r, k));
            }
            if (!simd::any(pair)) continue;
            const V s = rsqrtNorm(squares(pair, k, 2));
            for (int r = 0; r < N; ++r) {
                st(r, k, pair, ld(r, k) * s);
                st(r, k + 1, pair, ld(r, k + 1) * s);
            }
            // Finds the row where the complex entry is largest; on a tie the first row wins, and
            // row 0 stands if nothing exceeds zero.
            V best(T(0)), a = ld(0, k), b = ld(0, k + 1);
            for (int r = 0; r < N; ++r) {
                const V x = ld(r, k), y = ld(r, k + 1);
                const V m = x * x + y * y;
                const M gt = m > best;
                best = select(gt, m, best);
                a = select(gt, x, a);
                b = select(gt, y, b);
            }
            // Rotates the phase so the chosen entry becomes real. With a = 0.3 and b = 0.4, rho is
            // 0.5, cs 0.6 and sn 0.8, and the entry turns into 0.5 + 0i.
            const V rho = sqrt(a * a + b * b);
            V cs = a / rho, sn = b / rho;
            // Where the real part dominates and is negative, the rotation is reversed so the entry
            // keeps its sign: a = -0.4 and b = 0.3 end as -0.5.
            const M flip = (abs(b) < abs(a)) & (cs < V(T(0)));
            cs = select(flip, zeroMinus ? V(T(0)) - cs : -cs, cs);
            sn = select(flip, zeroMinus ? V(T(0)) - sn : -sn, sn);
            for (int r = 0; r < N; ++r) {
                // Both parts are loaded before either store, as the second formula needs the
                // unrotated x.
                const V x = ld(r, k), y = ld(r, k + 1);
                st(r, k, pair, x * cs + y * sn);
                st(r, k + 1, pair, cs * y - sn * x);
            }
        }
        // A last sweep over whole columns, which also catches a NaN that the running maxima let
        // through.
        for (int c = 0; c < N; ++c)
            for (int r = 0; r < N; ++r) bad = bad | andNot(on, finite(ld(r, c)));
    }
};

}  // namespace
}  // namespace qel::ge::lanes
