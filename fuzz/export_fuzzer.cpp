// Fuzz target over every export of the public header. From the input it
// picks an export and a description of each operand (sizes, counts, strides,
// shifts, pointer arrays), lays the operands out in regions that end at
// inaccessible pages, fills every byte from the input, calls the export and
// checks:
//   - no crash and no sanitizer report (the library is built with them);
//   - a call rejected for its arguments changed no byte of any region;
//   - a call repeated from the same bytes at another thread count returns the
//     same status and leaves every region with the same bytes.
// Descriptions are drawn so that no two elements of one operand share bytes,
// which is what the export's contract asks of its caller.
#include "export_harness.h"

namespace {

[[noreturn]] void finding(const Sig& sig, const char* what) {
    std::fprintf(stderr, "FINDING: %s: %s\n", sig.name, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    constexpr std::size_t n = sizeof(kSigs) / sizeof(kSigs[0]);
    const Sig& sig = kSigs[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
    const bool valid = testsNoArguments(sig.name);
    const int e = elementSize(sig);
    Shape sh{};
    sh.large = !valid && in.ConsumeProbability<float>() < 0.08f;
    sh.maxSize = sh.large ? 3 : 8;
    sh.count = sh.large ? in.ConsumeIntegralInRange(2000, 6000) : 8;
    sh.elem = e;
    sh.row = sh.large ? 8 * e : 16 * e;    // maxSize element strides of 2e fit in a row
    sh.obj = sh.large ? 32 * e : 192 * e;  // maxSize rows fit in an object
    sh.entries = sh.large ? 16 : kEntries; // order 3 reads 9 element pointers
    const Layout L = lay(in, sig, sh, valid);
    const int threads[] = {2, 3, 7, 16};
    const int other = threads[in.ConsumeIntegralInRange(0, 3)];
    const auto before = snapshot(L);

    g_threads = 1;
    const QelResult s1 = sig.call(L.args.data());
    if (isArgumentError(s1)) {
        for (std::size_t i = 0; i < L.regions.size(); ++i)
            if (std::memcmp(L.regions[i]->data(), before[i].data(), before[i].size()) != 0)
                finding(sig, "a call rejected for its arguments changed memory");
        return 0;
    }
    // Numerical failures stop slices in other places; some values follow the split.
    if (s1 != qelOk || splitDependent(sig.name)) return 0;
    const auto one = snapshot(L);
    restore(L, before);
    g_threads = other;
    const QelResult s2 = sig.call(L.args.data());
    g_threads = 1;
    if (s2 != s1) finding(sig, "another thread count gave another status");
    if (!sameResults(L, one)) finding(sig, "another thread count gave other bytes");
    return 0;
}
