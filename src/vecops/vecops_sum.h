// Summation orders of the dot products and norms. Every kernel adds its
// products (or squares) in an order fixed per kernel and length, so results
// reproduce bit for bit; the fixed-length orders are data (an infix text per
// length 3 to 6 over the term indices), turned into unrolled code at compile
// time. Longer vectors take the sequential sum or the lane-split sum.
#pragma once
#include <cstdint>

namespace qel::vec {

// ---- fixed-length orders as data ------------------------------------------

// Infix over digits (term indices), '+' and parentheses; an empty text means
// "no order of its own" (used for the alternative orders of grouped steps).
struct Order {
    char text[48];
};
// Orders for lengths 3, 4, 5 and 6.
struct Orders {
    Order len[4];
    constexpr const char* at(int n) const { return len[n - 3].text; }
    constexpr bool has(int n) const { return len[n - 3].text[0] != '\0'; }
};

// Binary tree of one order: leaves are term indices, inner nodes additions.
struct Tree {
    struct Node {
        int leaf = -1, left = -1, right = -1;
    };
    Node nodes[16]{};
    int size = 0, root = -1;
};

namespace detail {
struct Parser {
    const char* s;
    int pos = 0;
    Tree t{};
    constexpr void skip() {
        while (s[pos] == ' ') ++pos;
    }
    constexpr int add(Tree::Node n) {
        t.nodes[t.size] = n;
        return t.size++;
    }
    constexpr int term() {
        skip();
        if (s[pos] == '(') {
            ++pos;
            const int e = expr();
            skip();
            ++pos;  // ')'
            return e;
        }
        return add({s[pos++] - '0', -1, -1});
    }
    // Left-associative: a + b + c is (a + b) + c.
    constexpr int expr() {
        int left = term();
        for (skip(); s[pos] == '+'; skip()) {
            ++pos;
            const int right = term();
            left = add({-1, left, right});
        }
        return left;
    }
};
}  // namespace detail

constexpr Tree parseOrder(const char* s) {
    detail::Parser p{s};
    p.t.root = p.expr();
    return p.t;
}

template <const Orders& O, int N>
inline constexpr Tree kTree = parseOrder(O.at(N));

template <const Orders& O, int N, int Node, class T>
inline T evalNode(const T* p) {
    constexpr Tree::Node n = kTree<O, N>.nodes[Node];
    if constexpr (n.leaf >= 0) return p[n.leaf];
    else return evalNode<O, N, n.left>(p) + evalNode<O, N, n.right>(p);
}

// The sum of the N terms p[0..N-1] in the order O gives for length N.
template <const Orders& O, int N, class T>
inline T sumInOrder(const T* p) {
    return evalNode<O, N, kTree<O, N>.root>(p);
}

// ---- the orders of the kernels ---------------------------------------------

inline constexpr Orders kNoOrders{};
// Left to right: the sum starts from the first term.
inline constexpr Orders kLeftToRight{{{"(0+1)+2"}, {"((0+1)+2)+3"}, {"(((0+1)+2)+3)+4"}, {"((((0+1)+2)+3)+4)+5"}}};
// 2-lane arithmetic on element pairs: even terms in one lane, odd in the other.
inline constexpr Orders kEvenOddPairs{
    {{"(0+1)+2"}, {"(0+2)+(1+3)"}, {"((0+2)+(1+3))+4"}, {"(0+(2+4))+(1+(3+5))"}}};
// Dot products of single vectors through strides (also the object-pointer
// general-stride kernel of two arrays).
inline constexpr Orders kStridedPair{
    {{"(1+2)+0"}, {"((1+3)+2)+0"}, {"(((2+4)+3)+0)+1"}, {"((((3+5)+4)+0)+1)+2"}}};
// Dot products of arrays through strides.
inline constexpr Orders kStridedArray{
    {{"(0+1)+2"}, {"((3+0)+1)+2"}, {"(((3+4)+0)+1)+2"}, {"((((4+5)+0)+1)+2)+3"}}};
// Dot products of an object-pointer array with one vector, general strides.
inline constexpr Orders kStridedListed{
    {{"(1+2)+0"}, {"((2+3)+1)+0"}, {"(((3+4)+2)+0)+1"}, {"((((4+5)+3)+0)+1)+2"}}};
// 32f contiguous dot products of an array with one vector.
inline constexpr Orders kPairsThenLeft{
    {{"(0+1)+2"}, {"(0+1)+(2+3)"}, {"(((0+1)+2)+3)+4"}, {"((((0+1)+2)+3)+4)+5"}}};
// Norms: 32f contiguous single vector.
inline constexpr Orders kNormPairs{{{"(0+1)+2"}, {"(0+1)+(2+3)"}, {"((0+1)+(2+3))+4"}, {"((0+1)+(2+3))+(4+5)"}}};
// Norms: 64f contiguous, single vectors and arrays.
inline constexpr Orders kNormEvenOdd{
    {{"(0+2)+1"}, {"(0+2)+(1+3)"}, {"((0+2)+4)+(1+3)"}, {"((0+2)+4)+((1+3)+5)"}}};
// Norms through strides or element pointers: the last square first.
inline constexpr Orders kNormLastFirst{
    {{"(0+1)+2"}, {"((3+0)+1)+2"}, {"(((4+0)+1)+2)+3"}, {"((((5+0)+1)+2)+3)+4"}}};
// Norms: 32f contiguous arrays, one vector at a time.
inline constexpr Orders kNormArray32{
    {{"(0+1)+2"}, {"((0+1)+2)+3"}, {"((0+1)+(2+3))+4"}, {"((0+2)+4)+((1+3)+5)"}}};
// Alternative orders of four-object steps (only the lengths that differ).
inline constexpr Orders kNormArray32Grouped{{{""}, {""}, {"((0+2)+(1+3))+4"}, {""}}};
inline constexpr Orders kDotPairs32Grouped{{{"(0+2)+1"}, {""}, {""}, {""}}};

// ---- long vectors -----------------------------------------------------------

// Rule for the lengths without a fixed order (1, 2 and from 7).
enum class Long {
    Sequential,  // s = +0, then every term in ascending order
    LaneSplit,   // lane-split sum after a head that aligns the lane operand
    LaneSplit8,  // sequential for 1, 2 and 7; from 8 the lane-split sum with no head
};

template <class T, class P>
inline T sequentialSum(const P& p, int from, int to, T s = T(0)) {
    for (int j = from; j < to; ++j) s = s + p(j);
    return s;
}

// Lane-split sum of terms p(0..len-1). `addr` is the address of the operand
// whose 16-byte alignment the blocks follow; with `head` false the blocks
// start at term 0 whatever the address.
template <class T, class P>
inline T laneSplitSum(const P& p, int len, std::uintptr_t addr, bool head) {
    constexpr unsigned e = sizeof(T);
    const unsigned a = head ? static_cast<unsigned>(addr % 16) : 0u;
    if (a % e != 0) return sequentialSum<T>(p, 0, len);
    const int m = a == 0 ? 0 : static_cast<int>((16 - a) / e);
    if (len < m + 8) return sequentialSum<T>(p, 0, len);
    const int end = len - (len - m) % 8;
    T r;
    if constexpr (e == 4) {
        T A[4] = {sequentialSum<T>(p, 0, m), T(0), T(0), T(0)};
        T B[4] = {T(0), T(0), T(0), T(0)};
        for (int j = m; j < end; j += 8)
            for (int l = 0; l < 4; ++l) {
                A[l] = A[l] + p(j + l);
                B[l] = B[l] + p(j + 4 + l);
            }
        T C[4];
        for (int l = 0; l < 4; ++l) C[l] = A[l] + B[l];
        r = (C[0] + C[1]) + (C[2] + C[3]);
    } else {
        T A0 = sequentialSum<T>(p, 0, m), A1 = T(0), B0 = T(0), B1 = T(0);
        for (int j = m; j < end; j += 8) {
            A0 = A0 + p(j);
            A1 = A1 + p(j + 1);
            B0 = B0 + p(j + 2);
            B1 = B1 + p(j + 3);
            A0 = A0 + p(j + 4);
            A1 = A1 + p(j + 5);
            B0 = B0 + p(j + 6);
            B1 = B1 + p(j + 7);
        }
        r = (A0 + B0) + (A1 + B1);
    }
    return sequentialSum<T>(p, end, len, r);
}

// The sum of a length without a fixed order.
template <class T, Long L, class P>
inline T longSum(const P& p, int len, std::uintptr_t addr) {
    if constexpr (L == Long::Sequential) return sequentialSum<T>(p, 0, len);
    else if constexpr (L == Long::LaneSplit) return laneSplitSum<T>(p, len, addr, true);
    else return len >= 8 ? laneSplitSum<T>(p, len, addr, false) : sequentialSum<T>(p, 0, len);
}

}  // namespace qel::vec
