// Checks of the lane layer at one register width, compiled into the unit of
// that width (the AVX2 ones into an -mavx2 unit). Each returns the number of
// mismatches and describes the first in msg; no test framework in here.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "simd.h"

namespace qel::simd_cases {

// Xorshift step on the caller's state, so successive calls continue one repeatable sequence. A
// nonzero state never becomes zero, but a zero seed stays zero and would make every draw the same.
inline std::uint64_t nextRand(std::uint64_t& s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

// Ordinary values of mixed sign and magnitude, with zeros of both signs,
// infinities, NaNs, subnormals and ties between lanes mixed in.
template <class T>
T anyValue(std::uint64_t& s) {
    using L = std::numeric_limits<T>;
    const std::uint64_t r = nextRand(s);
    // The low four bits pick the case: eight of the sixteen outcomes are special values and the
    // other eight fall to default, so special operands meet each other often.
    switch (r % 16) {
        case 0: return T(0);
        case 1: return -T(0);
        case 2: return L::infinity();
        case 3: return -L::infinity();
        case 4: return L::quiet_NaN();
        // The multiplier runs from 0 to 255, so the result stays far below the smallest normal
        // number; a multiplier of 0 gives plain zero.
        case 5: return L::denorm_min() * T(double(r >> 40 & 0xff));
        case 6: return T(1);
        case 7: return T(-2);
        default: {
            // u lies in [-0.5, 0.5) and is scaled by 2^-15 to 2^16, so magnitudes reach at most
            // 32768. The exponent bits (4 to 8) are apart from those of u (11 and up) and of the
            // case choice.
            const double u = double(r >> 11) * 0x1p-53 - 0.5;
            return T(std::ldexp(u, int(r >> 4 & 31) - 15));
        }
    }
}

// A quiet NaN of random sign and payload, told apart from other NaNs by its
// bits.
template <class T>
T taggedNaN(std::uint64_t& s) {
    const std::uint64_t r = nextRand(s);
    T x;
    if constexpr (sizeof(T) == 4) {
        // The constant keeps the quiet bit set whatever the random payload below it; the top bit
        // of r becomes the sign.
        const std::uint32_t bits = 0x7fc00000u | std::uint32_t(r & 0x3fffffu) | std::uint32_t(r >> 63) << 31;
        std::memcpy(&x, &bits, sizeof x);
    } else {
        const std::uint64_t bits = 0x7ff8000000000000ull | (r & 0x7ffffffffffffull) | (r >> 63) << 63;
        std::memcpy(&x, &bits, sizeof x);
    }
    return x;
}

// Compares representations, not values: +0 and -0 differ, and a NaN equals only a NaN with the
// same bits, which == could not express.
template <class T>
bool same(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Counts every mismatch but describes only the first, so msg keeps what the caller put there when
// nothing fails. A lane of -1 marks a failure that belongs to no single lane.
struct Tally {
    int bad = 0;
    char* msg;
    std::size_t len;
    void fail(const char* what, int lane) {
        if (bad++ == 0) std::snprintf(msg, len, "%s, lane %d", what, lane);
    }
};

// Runs each operation on arrays of random operands and compares every lane with the scalar result.
// The seed is taken by value, so the same seed repeats the same operands.
template <class T, class W>
int checkArithmetic(std::uint64_t seed, char* msg, std::size_t len) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    Tally t{0, msg, len};
    for (int rep = 0; rep < 2000; ++rep) {
        T a[L], b[L], r[L];
        for (int l = 0; l < L; ++l) {
            a[l] = anyValue<T>(seed);
            // About one lane in eight copies a, so that equality and the boundary between < and <=
            // are exercised on ordinary values too.
            b[l] = (nextRand(seed) & 7) == 0 ? a[l] : anyValue<T>(seed);
        }
        const V va = V::load(a), vb = V::load(b);
        // Stores the vector result and calls ref with the operands of the same lane. The cast to T
        // brings a wider scalar result back to lane precision before the bits are compared.
        auto eachLane = [&](const char* what, V got, auto ref) {
            got.store(r);
            for (int l = 0; l < L; ++l)
                if (!same(r[l], T(ref(a[l], b[l])))) t.fail(what, l);
        };
        eachLane("add", va + vb, [](T x, T y) { return x + y; });
        eachLane("sub", va - vb, [](T x, T y) { return x - y; });
        eachLane("mul", va * vb, [](T x, T y) { return x * y; });
        eachLane("div", va / vb, [](T x, T y) { return x / y; });
        // The product with the first operand's NaN where both are NaN.
        {
            // anyValue produces a single NaN pattern, which cannot show whose NaN came through.
            // Tagged NaNs in about half the lanes of each operand make the choice visible.
            T na[L], nb[L];
            for (int l = 0; l < L; ++l) {
                na[l] = (nextRand(seed) & 1) ? taggedNaN<T>(seed) : a[l];
                nb[l] = (nextRand(seed) & 1) ? taggedNaN<T>(seed) : b[l];
            }
            mulFirst(V::load(na), V::load(nb)).store(r);
            for (int l = 0; l < L; ++l) {
                // The first operand's NaN wins, then the second's; only without a NaN operand does
                // the product count, and that may itself be a NaN, as for zero times infinity.
                const T want = na[l] != na[l] ? na[l] : nb[l] != nb[l] ? nb[l] : na[l] * nb[l];
                if (!same(r[l], want)) t.fail("mulFirst", l);
            }
        }
        eachLane("sqrt", sqrt(va), [](T x, T) { return std::sqrt(x); });
        eachLane("abs", abs(va), [](T x, T) { return std::fabs(x); });
        eachLane("broadcast", V(b[0]), [&](T, T) { return b[0]; });
        // Where the comparison is false, the second operand is taken. This covers NaN lanes and
        // also +0 against -0, where the bit comparison reveals which zero was chosen.
        eachLane("select", select(va < vb, va, vb), [](T x, T y) { return x < y ? x : y; });
        for (int l = 0; l < L; ++l) {
            // The index is reversed so that a gather filling lanes backwards is caught: with four
            // lanes, lane 0 must hold b[3].
            if (!same(V::gather([&](int i) { return b[L - 1 - i]; }).lane(l), b[L - 1 - l])) t.fail("gather", l);
        }
        // Builds the expected mask with lane l in bit l, then checks that the three summaries
        // agree with it. With four lanes, all() must hold exactly when the mask is 15.
        auto eachMask = [&](const char* what, auto m, auto ref) {
            int want = 0;
            for (int l = 0; l < L; ++l) want |= int(bool(ref(a[l], b[l]))) << l;
            if (bits(m) != want) t.fail(what, -1);
            if (any(m) != (want != 0) || all(m) != (want == (1 << L) - 1) || none(m) != (want == 0))
                t.fail("any/all/none", -1);
        };
        eachMask("==", va == vb, [](T x, T y) { return x == y; });
        eachMask("!=", va != vb, [](T x, T y) { return x != y; });
        eachMask("<", va < vb, [](T x, T y) { return x < y; });
        eachMask("<=", va <= vb, [](T x, T y) { return x <= y; });
        eachMask(">", va > vb, [](T x, T y) { return x > y; });
        eachMask(">=", va >= vb, [](T x, T y) { return x >= y; });
        eachMask("and", (va < vb) & (va != va), [](T x, T y) { return x < y && x != x; });
        eachMask("or", (va < vb) | (va == vb), [](T x, T y) { return x < y || x == y; });
        // Not the same as >=: in a lane with a NaN the comparison is false, so its complement is
        // true.
        eachMask("not", ~(va < vb), [](T x, T y) { return !(x < y); });
        // The second mask is the one negated, the reverse of the operand order of the SSE andnot
        // intrinsics.
        eachMask("andNot", andNot(va <= vb, va == vb), [](T x, T y) { return x <= y && !(x == y); });
        // One step in double, lane by lane.
        eachLane("inDouble", inDouble([](auto x, auto y) { return x / y + x * y; }, va, vb), [](T x, T y) {
            const double dx = x, dy = y;
            return T(dx / dy + dx * dy);
        });
        // The predicate also runs in double, while the mask still has one bit per T lane. For
        // example, the smallest float subnormal squared is positive in double but zero in float,
        // so against y = 0 only the double form is true.
        eachMask("inDouble mask", inDouble([](auto x, auto y) { return x * x > y; }, va, vb), [](T x, T y) {
            const double dx = x, dy = y;
            return dx * dx > dy;
        });
    }
    return t.bad;
}

// R x C matrices with gaps between rows and guards around them: loadRows
// puts element (i, j) of matrix l into lane l of m[i][j], storeRows writes
// back exactly those elements.
template <class T, class W, int R, int C>
int checkRowsOf(std::uint64_t& seed, Tally& t) {
    using V = simd::Vec<T, W>;
    constexpr int L = V::kCount;
    const int pad = int(nextRand(seed) % 3);
    const int rowElems = C + pad;
    const int objElems = R * rowElems + 1;
    // The eight extra elements leave four before the first matrix and four after the last,
    // matching the offset of 4 below.
    std::vector<T> src(std::size_t(L * objElems + 8)), dst(src.size());
    for (auto& x : src) x = anyValue<T>(seed);
    const T guard = T(-12345.5);
    for (auto& x : dst) x = guard;
    const T* rows[L];
    T* out[L];
    for (int l = 0; l < L; ++l) {
        // Multiplying by 5 modulo a power-of-two lane count gives each lane its own slot. Eight
        // lanes take slots 0, 5, 2, 7, 4, 1, 6, 3; with two or four lanes the order stays
        // ascending.
        const int o = ((l * 5) % L) * objElems + 4;  // matrices in shuffled order
        rows[l] = src.data() + o;
        out[l] = dst.data() + o;
    }
    // The stride is in bytes, whereas the index arithmetic in the checks below counts elements.
    const std::ptrdiff_t stride = std::ptrdiff_t(rowElems * sizeof(T));
    V m[R][C];
    simd::loadRows<R, C>(rows, stride, m);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            for (int l = 0; l < L; ++l)
                if (!same(m[i][j].lane(l), rows[l][i * rowElems + j])) t.fail("loadRows", l);
    // Rows taken and put back in a per-matrix order of their own.
    int perm[L][R];
    // Lane l starts at row l modulo R, so lanes read different rows at once: with R = 3, lane 1
    // takes rows 1, 2, 0.
    for (int l = 0; l < L; ++l)
        for (int i = 0; i < R; ++i) perm[l][i] = (i + l) % R;
    V pm[R][C];
    simd::loadRowsBy<R, C>([&](int l, int i) { return rows[l] + perm[l][i] * rowElems; }, pm);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j)
            for (int l = 0; l < L; ++l)
                if (!same(pm[i][j].lane(l), rows[l][perm[l][i] * rowElems + j])) t.fail("loadRowsBy", l);
    // Storing through the same permutation undoes the one used for loading, so each matrix must
    // come back in its original row order.
    simd::storeRowsBy<R, C>(pm, [&](int l, int i) { return out[l] + perm[l][i] * rowElems; });
    for (int l = 0; l < L; ++l)
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j)
                if (!same(out[l][i * rowElems + j], rows[l][i * rowElems + j])) t.fail("storeRowsBy", l);
    // Refilled because dst already holds the right elements from storeRowsBy; without this, a
    // storeRows that wrote nothing would pass.
    for (auto& x : dst) x = guard;
    simd::storeRows<R, C>(m, out, stride);
    for (int l = 0; l < L; ++l)
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < rowElems; ++j) {
                // Elements past column C are padding and must still hold the guard, which catches
                // a store that writes a whole register for a shorter row.
                const T want = j < C ? rows[l][i * rowElems + j] : guard;
                if (!same(out[l][i * rowElems + j], want)) t.fail(j < C ? "storeRows" : "storeRows gap", l);
            }
    // Checks the four elements at each end of the buffer for writes before the first matrix or
    // beyond the last.
    for (int k = 0; k < 4; ++k)
        if (!same(dst[std::size_t(k)], guard) || !same(dst[dst.size() - 1 - std::size_t(k)], guard))
            t.fail("storeRows guard", -1);
    return t.bad;
}

// Runs square, single-row, wide and single-column shapes. Each call advances the shared seed, so
// repetitions get new values and row gaps of 0 to 2 elements, and all mismatches add up in one
// tally.
template <class T, class W>
int checkRows(std::uint64_t seed, char* msg, std::size_t len) {
    Tally t{0, msg, len};
    for (int rep = 0; rep < 20; ++rep) {
        checkRowsOf<T, W, 3, 3>(seed, t);
        checkRowsOf<T, W, 4, 4>(seed, t);
        checkRowsOf<T, W, 5, 5>(seed, t);
        checkRowsOf<T, W, 6, 6>(seed, t);
        checkRowsOf<T, W, 1, 3>(seed, t);
        checkRowsOf<T, W, 1, 6>(seed, t);
        // Nine columns exceed even eight float lanes, so a row cannot be moved with one register.
        checkRowsOf<T, W, 2, 9>(seed, t);
        checkRowsOf<T, W, 6, 1>(seed, t);
    }
    return t.bad;
}

}  // namespace qel::simd_cases
