// The registry of the matrix product rows: for a descriptor, the row
// select() gives it, the kernel that runs it at the descriptor's register
// width, and that kernel's name; and the kernels kept for descriptors
// (plannedKernel()), which every call site asks where its own keys miss.
// Every product runs the kernel so found, so the kernel a test asks the
// plan for is the one that runs.
#include <cpuid.h>

#include <array>
#include <cstdint>

#include "mul_blocked.h"
#include "mul_marr_fixed.h"
#include "mul_mm_contig.h"
#include "mul_shapes.h"

namespace qel::mul::shapes {
namespace {

// A kernel's name: the row, then /tag value for each size (tag '#': the
// value alone), then the tail.
struct Name {
    char s[24] = {};
};
constexpr Name named(const char* row, const char* tags, std::array<int, 3> v, const char* tail = "") {
    Name n;
    int at = 0;
    for (const char* c = row; *c; ++c) n.s[at++] = *c;
    for (int i = 0; tags[i]; ++i) {
        n.s[at++] = '/';
        if (tags[i] != '#') n.s[at++] = tags[i];
        n.s[at++] = char('0' + v[i]);
    }
    for (const char* c = tail; *c; ++c) n.s[at++] = *c;
    return n;
}

// The fixed-order loop of dense operands at a width (mul_marr_fixed.h).
template <class T, int S, bool T1, bool T2, bool Avx2>
void fixedLoop(const Job<T>& j) {
    const FixedOperand<const T> a{j.a.base, j.a.ptrs, j.a.step, j.a.rowStride};
    const FixedOperand<const T> b{j.b.base, j.b.ptrs, j.b.step, j.b.rowStride};
    const FixedOperand<T> d{j.d.base, j.d.ptrs, j.d.step, j.d.rowStride};
    if constexpr (Avx2) avx2::fixedObjects<T, S, T1, T2>(a, b, d, j.count);
    else sse::fixedObjects<T, S, T1, T2>(a, b, d, j.count);
}

// The blocked kernel, or the general loop where it cannot have its room.
template <class T, bool Avx2>
void blockedKernel(const Job<T>& j) {
    if (!(Avx2 ? blocked::runAvx2<T>(j, j.n, j.k) : blocked::runSse<T>(j, j.n, j.k))) ownGeneral(j);
}

template <class T>
struct Registry {
    // [AVX2][order][t1][t2]; the AVX2 loop carries the orders carriesAvx2 gives
    Kernel<T> fixed[2][kFixedMax + 1][2][2] = {};
    Name fixedName[kFixedMax + 1], scalarName[kFixedMax + 1], singleName[kFixedMax + 1];
    Name laneName[kLaneShapeCount], packedName[kPackedShapeCount], shapeName[kShapedMax][kShapedMax];

    template <int S, int W>
    constexpr void fixedAt() {
        if constexpr (W == 0 || carriesAvx2<T>(S)) {
            fixed[W][S][0][0] = &fixedLoop<T, S, false, false, W == 1>;
            fixed[W][S][0][1] = &fixedLoop<T, S, false, true, W == 1>;
            fixed[W][S][1][0] = &fixedLoop<T, S, true, false, W == 1>;
            fixed[W][S][1][1] = &fixedLoop<T, S, true, true, W == 1>;
        }
    }
    constexpr Registry() {
        [&]<int... S>(std::integer_sequence<int, S...>) {
            ((fixedAt<S + 3, 0>(), fixedAt<S + 3, 1>()), ...);
        }(std::make_integer_sequence<int, kFixedMax - 2>{});
        for (int s = 0; s <= kFixedMax; ++s) {
            fixedName[s] = named("fixed", "#", {s});
            scalarName[s] = named("fixed", "#", {s}, "/scalar");
            singleName[s] = named("fixed", "#", {s}, "/single");
        }
        for (int i = 0; i < kLaneShapeCount; ++i)
            laneName[i] = named("mm.lanes", "mnk", {kLaneShapes[i].m, kLaneShapes[i].n, kLaneShapes[i].k});
        for (int i = 0; i < kPackedShapeCount; ++i)
            packedName[i] = named("mm.packed", "mnk", {kPackedShapes[i].m, kPackedShapes[i].n, kPackedShapes[i].k});
        for (int n = 1; n <= kShapedMax; ++n)
            for (int k = 1; k <= kShapedMax; ++k) shapeName[n - 1][k - 1] = named("mm.shape", "nk", {n, k});
    }
};

}  // namespace

// The matrix-vector rows (mul_plan_mv.cpp).
template <class T>
Plan<T> planVector(const Product& p);

template <class T>
Plan<T> plan(const Product& p) {
    if (p.vector) return planVector<T>(p);
    static constexpr Registry<T> r;
    const Row row = select(p);
    const bool avx2 = p.width == Width::Avx2;
    switch (row) {
        case Row::Fixed:
            // a single product: its kernels (mul_mm_contig.h); dense
            // operands of arrays the fixed-order loop; others the group's own
            if (p.single) {
                const Kernel<T> k = singleFixed<T>(p);
                return {row, k, k == &ownFixed<T> ? r.scalarName[p.k].s : r.singleName[p.k].s};
            }
            if (p.unit && p.form != Form::P)
                return {row, r.fixed[avx2 && carriesAvx2<T>(p.k)][p.k][p.t1][p.t2], r.fixedName[p.k].s};
            return {row, &ownFixed<T>, r.scalarName[p.k].s};
        case Row::MmLanes:
            if constexpr (sizeof(T) == 4)
                return {row, avx2 ? lanesAvx2<T>(p) : lanesSse<T>(p), r.laneName[laneShapeIndex(p.m, p.n, p.k)].s};
            break;
        case Row::MmPacked:
            return {row, packedAvx2<T>(p), r.packedName[packedShapeIndex(p.elemBytes, p.m, p.n, p.k)].s};
        case Row::MmShape:
            return {row, avx2 ? kernelAvx2<T>(p.n, p.k) : kernelSse<T>(p.n, p.k), r.shapeName[p.n - 1][p.k - 1].s};
        case Row::MmBlocked: return {row, avx2 ? &blockedKernel<T, true> : &blockedKernel<T, false>, "mm.blocked"};
        case Row::General: return {row, &ownGeneral<T>, "general"};
        default: break;
    }
    return {row, nullptr, rowName(row)};
}

namespace {

// Every field of a descriptor as a memo's key; false where a size does not
// fit it.
using Key = KernelMemo<void*, 2>::Key;
inline constexpr int kSizeBits = 21;
inline bool keyOf(const Product& p, Key& key) {
    auto fits = [](int v) { return unsigned(v) < (1u << kSizeBits); };
    if (!fits(p.m) || !fits(p.n) || !fits(p.k)) return false;
    key.a = std::uint64_t(p.m) | std::uint64_t(p.n) << kSizeBits | std::uint64_t(p.k) << (2 * kSizeBits);
    std::uint64_t r = 1;  // never zero
    int at = 1;
    auto put = [&](unsigned v, int bits) { r |= std::uint64_t(v) << at, at += bits; };
    put(unsigned(p.elemBytes) & 0xffu, 8), put(p.t1, 1), put(p.t2, 1), put(p.vector, 1), put(unsigned(p.form), 2);
    put(p.unit, 1), put(unsigned(p.repeats), 2), put(p.fixed, 1), put(p.alignBlocks, 1), put(unsigned(p.width), 1);
    put(p.packedSources, 1), put(p.packedResult, 1), put(p.shapedSums, 1), put(p.single, 1), put(p.avx512, 1);
    key.b = r;
    return true;
}
// A field added to the descriptor goes into the key too.
static_assert(sizeof(Product) == 52);

template <class T>
constinit KernelMemo<Kernel<T>, 16> gMemo{};

template <class T>
[[gnu::noinline]] Kernel<T> remember(const Product& p, Key key) {
    const Kernel<T> k = plan<T>(p).kernel;
    gMemo<T>.keep({key.a, key.b}, k);
    return k;
}

}  // namespace

template <class T>
Kernel<T> plannedKernel(const Product& p) {
    Key key;
    if (!keyOf(p, key)) [[unlikely]]
        return plan<T>(p).kernel;
    Kernel<T> k;
    if (gMemo<T>.find({key.a, key.b}, k)) [[likely]]
        return k;
    return remember<T>(p, key);
}

__thread const void* tLastKernel = nullptr;
const void* lastKernel() { return tLastKernel; }

template Plan<float> plan<float>(const Product&);
template Plan<double> plan<double>(const Product&);
template Kernel<float> plannedKernel<float>(const Product&);
template Kernel<double> plannedKernel<double>(const Product&);

}  // namespace qel::mul::shapes

namespace qel::mul {
// AVX512F as the processor reports it (leaf 7, EBX bit 16); the operating
// system's support is not asked, no kernel executing those instructions.
bool detectAvx512() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b >> 16) & 1u;
}

std::string planName(const Product& p) {
    return p.elemBytes == 4 ? shapes::plan<float>(p).name : shapes::plan<double>(p).name;
}
}  // namespace qel::mul
