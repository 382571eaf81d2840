// The accumulation schemes of the Frobenius norm: lanes, split halves and
// pairs that fix how the squares are grouped. Each takes the squares of a
// sequence through x(m), m = 0 .. n-1, and a peel count p (squares added
// one at a time before the blocks start).
#pragma once
#include <algorithm>
#include <cstdint>

namespace qel::reduce {

// Elements before the first one on a 16-byte boundary (32f: 0 to 3; 64f: 1
// when the address is 8 modulo 16), never more than `avail`.
template <class T>
int alignPeel(const T* p, int avail) {
    const unsigned a = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) % 16u);
    int peel = 0;
    if constexpr (sizeof(T) == 4)
        peel = a != 0 ? static_cast<int>((16u - a) / 4u) : 0;
    else
        peel = a == 8 ? 1 : 0;
    return std::min(peel, avail);
}

template <class T>
bool alignedTo(const T* p, unsigned bytes) {
    return reinterpret_cast<std::uintptr_t>(p) % bytes == 0;
}

// Sequential sum: one square at a time onto acc.
template <class T, class X>
T addSequential(T acc, X x, int n) {
    for (int m = 0; m < n; ++m) acc = acc + x(m);
    return acc;
}

// Scheme Q (32f): four lanes kept across the rows of a matrix; blocks of
// eight squares go to the lanes by the natural (0 1 2 3) or interleaved
// (0 2 1 3) map, peel and leftovers to lane 0; S = (L0 + L2) + (L1 + L3).
template <class T>
struct LanesQ {
    T lane[4] = {T(0), T(0), T(0), T(0)};
    template <class X>
    void add(X x, int n, int p, bool interleaved) {
        static constexpr int kNatural[4] = {0, 1, 2, 3}, kInterleaved[4] = {0, 2, 1, 3};
        const int* map = interleaved ? kInterleaved : kNatural;
        p = std::min(p, n);
        int m = 0;
        for (; m < p; ++m) lane[0] = lane[0] + x(m);
        for (; n - m >= 8; m += 8) {
            for (int q = 0; q < 4; ++q) lane[map[q]] = lane[map[q]] + x(m + q);
            for (int q = 0; q < 4; ++q) lane[map[q]] = lane[map[q]] + x(m + 4 + q);
        }
        for (; m < n; ++m) lane[0] = lane[0] + x(m);
    }
    T sum() const { return (lane[0] + lane[2]) + (lane[1] + lane[3]); }
};

// Scheme H: split halves onto a running sum. 32f: A = (acc, 0, 0, 0) takes
// block positions 0-3, B positions 4-7, then acc = (M0 + M1) + (M2 + M3) with
// M = A + B. 64f: A = (acc, 0) takes 0-1 and 4-5, B 2-3 and 6-7, then
// acc = (A0 + B0) + (A1 + B1).
template <class T, class X>
T addHalves(T acc, X x, int n, int p) {
    p = std::min(p, n);
    int m = 0;
    for (; m < p; ++m) acc = acc + x(m);
    if (n - m < 8) return addSequential(acc, [&](int i) { return x(m + i); }, n - m);
    if constexpr (sizeof(T) == 4) {
        T a[4] = {acc, T(0), T(0), T(0)}, b[4] = {T(0), T(0), T(0), T(0)};
        for (; n - m >= 8; m += 8)
            for (int q = 0; q < 4; ++q) {
                a[q] = a[q] + x(m + q);
                b[q] = b[q] + x(m + 4 + q);
            }
        acc = ((a[0] + b[0]) + (a[1] + b[1])) + ((a[2] + b[2]) + (a[3] + b[3]));
    } else {
        T a[2] = {acc, T(0)}, b[2] = {T(0), T(0)};
        for (; n - m >= 8; m += 8)
            for (int h = 0; h < 8; h += 4) {
                a[0] = a[0] + x(m + h);
                a[1] = a[1] + x(m + h + 1);
                b[0] = b[0] + x(m + h + 2);
                b[1] = b[1] + x(m + h + 3);
            }
        acc = (a[0] + b[0]) + (a[1] + b[1]);
    }
    return addSequential(acc, [&](int i) { return x(m + i); }, n - m);
}

// Scheme D (64f): two lanes kept across rows; blocks of four squares go to
// lanes 0 1 0 1, peel and leftovers to lane 0; S = L0 + L1.
template <class T>
struct LanesD {
    T lane[2] = {T(0), T(0)};
    template <class X>
    void add(X x, int n, int p) {
        p = std::min(p, n);
        int m = 0;
        for (; m < p; ++m) lane[0] = lane[0] + x(m);
        for (; n - m >= 4; m += 4)
            for (int q = 0; q < 4; ++q) lane[q & 1] = lane[q & 1] + x(m + q);
        for (; m < n; ++m) lane[0] = lane[0] + x(m);
    }
    T sum() const { return lane[0] + lane[1]; }
};

}  // namespace qel::reduce
