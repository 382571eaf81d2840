// Thread and floating-point-mode sweep: every array export, with valid
// descriptions of thousands of objects drawn from a fixed byte stream, at
// 2, 3, 7 and 16 threads and under each rounding and denormal mode, must give
// the bytes and the status of one thread in the same mode.
//
// The stream's bytes repeat every 256 and are rarely exact zeros, and a
// numerical failure leaves an export uncompared: a second pass runs each
// export at order 4 on fewer objects whose source matrices are regular and
// differ (twice the identity beside diagonally dominant ones). A kernel that
// runs several objects side by side then meets, in one group, objects that
// take a step beside objects that skip it; where such a group gives other
// bytes than one object alone (under round-down a lane that forms x - 0 for
// an object that skips turns its +0 into -0), a split that moves an object
// into or out of a group shows it.
//
// With --jobs N, N processes take the exports one at a time from a shared
// counter (the exports differ widely in cost) and the parent prints the sums.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <random>
#include <set>
#include <utility>

#include "export_harness.h"

namespace {

struct Mode {
    const char* name;
    unsigned csr;  // MXCSR with every exception masked
};
constexpr unsigned kMasked = 0x1F80;
const Mode kModes[] = {
    {"nearest", kMasked},
    {"down", kMasked | 0x2000},
    {"toward zero", kMasked | 0x6000},
    {"up", kMasked | 0x4000},
    {"flush to zero, denormals are zero", kMasked | 0x8040},
};

bool hasCount(const Sig& s) {
    for (const Param& p : s.params)
        if (std::string(p.name) == "count") return true;
    return false;
}

int paramIndex(const Sig& s, const char* name) {
    for (std::size_t i = 0; i < s.params.size(); ++i)
        if (std::string(s.params[i].name) == name) return int(i);
    return -1;
}

// Writes regular matrices into the source array (pSrc or ppSrc with its
// strides or shift), where the export has one: every object not a multiple
// of 4 twice the identity, the others diagonally dominant with exact small
// entries (some of them zero) off the diagonal, symmetric. Lane groups then
// mix objects that skip every step with objects that take them.
void writeRegularSources(Layout& L, const Sig& sig, int n, int count) {
    const int e = elementSize(sig);
    const int ps = paramIndex(sig, "pSrc"), pp = paramIndex(sig, "ppSrc");
    const int io = paramIndex(sig, "srcObjStride"), ir = paramIndex(sig, "srcRowStride"),
              ie = paramIndex(sig, "srcElemStride"), ih = paramIndex(sig, "srcShift");
    const char form = ps >= 0 ? 'S' : pp >= 0 ? pointerForms(sig.name)[0] : '-';
    auto arg = [&](int i, int dflt) { return i >= 0 ? L.args[i].i : dflt; };
    const std::ptrdiff_t obj = arg(io, 0), row = arg(ir, 0), elem = arg(ie, e), shift = arg(ih, 0);
    auto at = [&](int k, int i, int j) -> char* {
        if (form == 'S') return static_cast<char*>(L.args[ps].p) + k * obj + i * row + j * elem;
        char* const* t = static_cast<char* const*>(L.args[pp].p);
        if (form == 'L') return t[k] + shift + i * row + j * elem;
        return t[i * n + j] + shift + k * obj;
    };
    if (form == '-' || (form == 'S' && (io < 0 || ir < 0)) || (form == 'L' && ir < 0) || (form == 'P' && io < 0)) return;
    const double off[] = {0.0, 0.5, -0.25, 0.0, 1.0, 0.0};
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int lo = std::min(i, j), hi = std::max(i, j);
                double x = i == j ? 2.0 : 0.0;
                if (k % 4 == 0) x = i == j ? 4.0 + i : off[(k / 4 + 3 * lo + 5 * hi) % 6];
                if (e == 8) std::memcpy(at(k, i, j), &x, 8);
                else {
                    const float f = float(x);
                    std::memcpy(at(k, i, j), &f, 4);
                }
            }
}

struct Pass {
    int size, count, obj;  // obj: the object stride in elements
    bool regular;
    std::initializer_list<int> threads;
};

// One export in one pass: false when a split differs from one thread;
// skipped when one thread fails numerically (a failure stops slices in
// other places).
bool sweepExport(const Sig& sig, const Pass& pass, bool& skipped) {
    const int e = elementSize(sig);
    std::vector<std::uint8_t> bytes(4096);
    std::mt19937 g(std::hash<std::string>{}(sig.name) + pass.size);
    for (auto& b : bytes) b = std::uint8_t(g());
    FuzzedDataProvider in(bytes.data(), bytes.size());
    Shape sh{};
    sh.large = true;
    sh.maxSize = pass.size;
    sh.count = pass.count;
    sh.elem = e;
    sh.row = 8 * e;
    sh.obj = pass.obj * e;
    sh.entries = 16;
    Layout L = lay(in, sig, sh, true);
    for (std::size_t i = 0; i < sig.params.size(); ++i) {  // exactly the pass's size wherever one is asked
        const std::string n = sig.params[i].name;
        if (sig.params[i].kind == K_I32 && !endsWith(n, "Stride") && !endsWith(n, "Shift") && n != "count")
            L.args[i].i = pass.size;
    }
    if (pass.regular) {
        // unit element strides, where the lane kernels run
        for (std::size_t i = 0; i < sig.params.size(); ++i)
            if (sig.params[i].kind == K_I32 && endsWith(sig.params[i].name, "ElemStride")) L.args[i].i = e;
        writeRegularSources(L, sig, pass.size, pass.count);
    }
    const auto before = snapshot(L);
    bool ok = true;
    skipped = false;
    for (const Mode& m : kModes) {
        const unsigned saved = _mm_getcsr();
        restore(L, before);
        g_threads = 1;
        _mm_setcsr(m.csr);
        const QelResult s1 = sig.call(L.args.data());
        _mm_setcsr(saved);
        if (s1 != qelOk) {
            skipped = true;
            break;
        }
        const auto one = snapshot(L);
        for (int t : pass.threads) {
            restore(L, before);
            g_threads = t;
            _mm_setcsr(m.csr);
            const QelResult st = sig.call(L.args.data());
            _mm_setcsr(saved);
            const bool same = st == s1 && sameResults(L, one);
            if (!same && !splitDependent(sig.name)) {
                std::printf("DIFFERS: %s at %d threads, %s, order %d%s\n", sig.name, t, m.name, pass.size,
                            pass.regular ? ", regular sources" : "");
                ok = false;
            }
        }
    }
    g_threads = 1;
    return ok;
}

}  // namespace

// The sums over every process of a run; in a shared mapping.
struct Tally {
    std::atomic<int> next, checked, skipped, failures;
};

int main(int argc, char** argv) {
    int jobs = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            jobs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--jobs N]\n", argv[0]);
            return 2;
        }
    }
    // Order 3 over 12000 objects (every parallel driver), and order 4, where
    // the eliminations and reductions take more than one step, over 3000
    // (objects far enough apart for rows of 10 elements).
    static const Pass passes[] = {{3, 12000, 32, false, {2, 3, 7, 16}}, {4, 3000, 40, true, {3, 7}}};
    std::vector<std::pair<const Pass*, const Sig*>> work;
    for (const Pass& pass : passes)
        for (const Sig& sig : kSigs)
            if (hasCount(sig)) work.emplace_back(&pass, &sig);

    void* shared = mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return 2;
    Tally& tally = *new (shared) Tally{};
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // whole lines from each process
    auto worker = [&] {
        for (std::size_t k; (k = std::size_t(tally.next++)) < work.size();) {
            bool skip = false;
            if (!sweepExport(*work[k].second, *work[k].first, skip)) ++tally.failures;
            if (skip) ++tally.skipped;
            ++tally.checked;
        }
    };
    bool stopped = false;
    if (jobs == 1) {
        worker();
    } else {
        // Forked before any export has run: no thread pool to copy.
        std::vector<pid_t> pids;
        for (int j = 0; j < jobs; ++j) {
            const pid_t pid = fork();
            if (pid == 0) {
                worker();
                std::fflush(stdout);
                _exit(0);
            }
            if (pid < 0) {
                std::perror("fork");
                stopped = true;
                break;
            }
            pids.push_back(pid);
        }
        for (pid_t pid : pids) {
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("sweep: a process stopped (status %d)\n", status);
                stopped = true;
            }
        }
    }
    const int checked = tally.checked, skipped = tally.skipped, failures = tally.failures;
    std::printf("sweep: %d array exports over both passes, %d with a numerical failure on their data (not compared), "
                "%d differing\n",
                checked, skipped, failures);
    return failures == 0 && !stopped && checked == int(work.size()) ? 0 : 1;
}
