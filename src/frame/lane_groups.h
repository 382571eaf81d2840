// Whether a group of objects may run side by side. A lane kernel reads every
// object of its group before it writes any; one object after another, an
// object's writes come before the next object's reads. The two agree when no
// object writes what another object writes or what a later object reads.
// Callers test each group and send one that fails to the one-object kernel.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qel::simd {

// Bytes [lo, hi) that an object reads or writes.
struct Span {
    std::uintptr_t lo, hi;
};

// rows rows of rowBytes bytes, rowStride bytes apart (rowStride > 0).
inline Span spanOf(const void* base, std::ptrdiff_t rowStride, int rows, std::ptrdiff_t rowBytes) {
    const auto lo = reinterpret_cast<std::uintptr_t>(base);
    return {lo, lo + static_cast<std::uintptr_t>((rows - 1) * rowStride + rowBytes)};
}

inline bool meet(Span a, Span b) { return a.lo < b.hi && b.lo < a.hi; }

// n objects: writes[k] and, for each of the read arrays given (null for
// none), reads[k]. shared: a span every object reads (hi == lo for none),
// which no object may write.
inline bool sideBySide(int n, const Span* writes, const Span* reads1, const Span* reads2 = nullptr,
                       Span shared = {0, 0}) {
    Span w = writes[0];
    bool ascending = true;
    for (int k = 1; k < n; ++k) {
        ascending = ascending && writes[k].lo >= writes[k - 1].hi;
        w.lo = writes[k].lo < w.lo ? writes[k].lo : w.lo;
        w.hi = writes[k].hi > w.hi ? writes[k].hi : w.hi;
    }
    if (!ascending)
        for (int j = 0; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                if (meet(writes[j], writes[k])) return false;
    if (shared.hi > shared.lo && meet(shared, w)) return false;
    for (const Span* reads : {reads1, reads2}) {
        if (reads == nullptr) continue;
        Span r = reads[0];
        bool inPlace = reads[0].lo == writes[0].lo && reads[0].hi == writes[0].hi;
        for (int k = 1; k < n; ++k) {
            r.lo = reads[k].lo < r.lo ? reads[k].lo : r.lo;
            r.hi = reads[k].hi > r.hi ? reads[k].hi : r.hi;
            inPlace = inPlace && reads[k].lo == writes[k].lo && reads[k].hi == writes[k].hi;
        }
        if (!meet(r, w) || inPlace) continue;  // in place: disjoint writes keep the reads apart
        for (int j = 0; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
                if (meet(writes[j], reads[k])) return false;
    }
    return true;
}

}  // namespace qel::simd
