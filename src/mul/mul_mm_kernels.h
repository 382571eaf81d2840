// Kernels of the single-matrix products dst = op1(src1) * op2(src2). They
// test nothing: the caller guarantees non-null pointers, sizes of at least 1
// that satisfy the group's size relation, strides (shifts) that are positive
// (non-negative) multiples of the element size, and no overlap of dst with a
// source beyond the cases each kernel's read order settles. All return qelOk.
#pragma once
#include "mul_marr_engine.h"
#include "mul_mm_contig.h"

namespace qel::mul {

// One product, run by the kernel its plan names: the group's row of the
// kernel table for operands of form O gives its fixed orders, their path
// and the general loop. A fixed order takes the plan's kernel as a constant
// (shapes::singleFixed, the registry's fixed row for one product), the
// other shapes the plan at run time.
template <class T, bool T1, bool T2, KernelKind O, class A, class B, class D>
[[gnu::always_inline]] inline QelResult mulSingle(A a, B b, D d, int w1, int h1, int w2, int h2) {
    constexpr MatKernel K = matKernel(Family::Single, sizeof(T), T1, T2, O);
    using RA = Repeated<A>;
    using RB = Repeated<B>;
    using RD = Repeated<D>;
    using Own = OwnLoops<T, T1, T2, K.orders, K.loop, K.path, RA, RB, RD>;
    return fixedRow<K.orders>(
        w1, h1, w2, h2,
        [&](auto order) __attribute__((always_inline)) {
            constexpr int S = order;
            const Own own{RA{a}, RB{b}, RD{d}, {S, S, S}};
            const shapes::Job<T> job{jobObjects<const T>(RA{a}), jobObjects<const T>(RB{b}), jobObjects<T>(RD{d}),
                                     S, S, S, 1, T1, T2, &Own::general, Own::kFixed[S], &own};
            // the descriptor mulObjects gives the job, with or without gaps
            // between elements; the row and kernel at either width
            constexpr auto desc = [](bool unit, Width w) {
                Product p{int(sizeof(T)), T1, T2, S, S, S, false, kProductForm<RD>, unit, Repeats::Src1, true, false, w};
                p.single = true;
                return p;
            };
            static_assert(select(desc(true, Width::Sse)) == Row::Fixed && select(desc(false, Width::Avx2)) == Row::Fixed);
            constexpr shapes::Kernel<T> kUnit = shapes::singleFixed<T>(desc(true, Width::Sse));
            constexpr shapes::Kernel<T> kGaps = shapes::singleFixed<T>(desc(false, Width::Sse));
            static_assert(kUnit == shapes::singleFixed<T>(desc(true, Width::Avx2)) &&
                          kGaps == shapes::singleFixed<T>(desc(false, Width::Avx2)));
            // dense operands have no gaps; strided ones may have none
            const bool unit = O == KernelKind::Contig || (O == KernelKind::S2 && job.a.elemStride == sizeof(T) &&
                                                       job.b.elemStride == sizeof(T) && job.d.elemStride == sizeof(T));
            if constexpr (O == KernelKind::Contig) shapes::callPlanned<kUnit>(job);
            else if (unit) shapes::callPlanned<kUnit>(job);
            else shapes::callPlanned<kGaps>(job);
        },
        [&] { mulObjects<T, T1, T2, K>(RA{a}, RB{b}, RD{d}, w1, h1, w2, h2, 1); });
}

// The general-stride kernel of a group, any element strides; out of line,
// so that the dense rows' path keeps its frame small.
template <class T, bool T1, bool T2>
[[gnu::noinline]] QelResult generalStride(const T* src1, int rs1, int es1, int w1, int h1, const T* src2, int rs2, int es2, int w2,
                        int h2, T* dst, int rsd, int esd) {
    return mulSingle<T, T1, T2, KernelKind::S2>(MatS<const T>{src1, rs1, es1}, MatS<const T>{src2, rs2, es2},
                                                   MatS<T>{dst, rsd, esd}, w1, h1, w2, h2);
}

}  // namespace qel::mul

// The general-stride kernels by their kernel names, h9_ownqelmMul_<g>_<tn>_S2,
// taking the arguments of the strided export.
#define QEL_MUL_GENERAL_STRIDE(g, t1, t2)                                                          \
    inline constexpr auto h9_ownqelmMul_##g##_32f_S2 = &qel::mul::generalStride<float, t1, t2>; \
    inline constexpr auto h9_ownqelmMul_##g##_64f_S2 = &qel::mul::generalStride<double, t1, t2>;
QEL_MUL_GENERAL_STRIDE(mm, false, false)
QEL_MUL_GENERAL_STRIDE(mt, false, true)
QEL_MUL_GENERAL_STRIDE(tm, true, false)
QEL_MUL_GENERAL_STRIDE(tt, true, true)
#undef QEL_MUL_GENERAL_STRIDE
