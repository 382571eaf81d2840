// Digest of every export: a fixed table of calls per export (square sizes 1
// to 9 and 12, independent rectangular sizes 1 to 8, arrays of 1500 objects,
// six kinds of data, rejected calls), each call's status and every byte of
// every region it may write folded into one value per export. Two builds
// that print the same lines give the same status and bytes on every call.
//
//   export_digest [--threads N] [--sse] [--only REGEX] [--detail] [--jobs N]
//
// --threads N   the thread count the scripted core library answers (1)
// --sse         lane kernels at the SSE width even where AVX2 is present
// --only REGEX  only the exports whose names match
// --detail      one line per call (its sizes, count, data kind, status and
//               digest) to find the call where two builds part
// --jobs N      exports digested side by side (half the processors)
#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <thread>

#include "export_calls.h"
#include "simd.h"

namespace {

std::uint64_t fnv(const char* s) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (; *s; ++s) h = (h ^ std::uint8_t(*s)) * 0x100000001b3ull;
    return h;
}

struct Digest {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
    }
    void add(const char* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + i, 8);
            add(v);
        }
        std::uint64_t t = n;
        for (; i < n; ++i) t = (t << 8) | std::uint8_t(p[i]);
        add(t);
    }
};

// What each region of a layout holds, in the harness's order of regions.
enum Role { Data, Ints, Pointers };
std::vector<Role> rolesOf(const Sig& sig) {
    std::vector<Role> r;
    for (const Param& p : sig.params) switch (p.kind) {
            case K_I32: case K_F32: case K_F64: break;
            case K_I32P: case K_CI32P: r.push_back(Ints); break;
            case K_CF32P: case K_F32P: case K_CF64P: case K_F64P: r.push_back(Data); break;
            default: r.push_back(Pointers); r.push_back(Data);
        }
    return r;
}

bool isSize(const Param& p) {
    const std::string n = p.name;
    return p.kind == K_I32 && !endsWith(n, "Stride") && !endsWith(n, "Shift") && n != "count";
}

// The kinds of data: raw bytes (NaN, infinities, every exponent), small
// integers with signed zeros, uniform in [-1, 1), every exponent of the
// type, mostly signed zeros and subnormals, uniform with NaN and infinity
// sprinkled in.
constexpr int kModes = 6;
const char* const kModeNames[kModes] = {"raw", "ints", "uniform", "exponents", "zeros", "specials"};

template <class T>
T valueOf(int mode, std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int emax = sizeof(T) == 4 ? 127 : 1023;
    switch (mode) {
        case 1: {
            const int v = int(g() % 7) - 3;
            return v == 0 && (g() & 1) ? T(-0.0) : T(v);
        }
        case 2: return T(u(g));
        case 3: return T(std::ldexp(1.0 + std::abs(u(g)), int(g() % (2 * emax)) - emax)) * (g() & 1 ? T(1) : T(-1));
        case 4: {
            const int k = int(g() % 6);
            const T sub = std::numeric_limits<T>::denorm_min() * T(1 + g() % 1000);
            return k == 0 ? T(0) : k == 1 ? T(-0.0) : k == 2 ? sub : k == 3 ? -sub : T(u(g));
        }
        default: {
            const int k = int(g() % 64);
            return k == 0 ? std::numeric_limits<T>::quiet_NaN() : k == 1 ? -std::numeric_limits<T>::infinity()
                                                              : k == 2 ? std::numeric_limits<T>::infinity()
                                                                       : T(u(g) * 4);
        }
    }
}

// Fills the data and integer regions for one call; raw mode keeps the
// harness's bytes. Integer regions (pivots) get entries below the order.
void fill(Layout& L, const std::vector<Role>& roles, int e, int mode, int order, std::mt19937_64& g, Role which) {
    for (std::size_t i = 0; i < L.regions.size(); ++i) {
        Region& r = *L.regions[i];
        if (roles[i] != which) continue;
        if (roles[i] == Ints) {
            for (std::size_t b = 0; b + 4 <= r.size(); b += 4) {
                const std::int32_t v = std::int32_t(g() % std::uint64_t(std::max(order, 1)));
                std::memcpy(r.data() + b, &v, 4);
            }
        } else if (roles[i] == Data && mode != 0) {
            // a short pattern repeated: enough variety per object, cheap for big regions
            constexpr std::size_t kPattern = 4099;
            std::vector<char> pat(kPattern * std::size_t(e));
            for (std::size_t k = 0; k < kPattern; ++k) {
                if (e == 4) {
                    const float v = valueOf<float>(mode, g);
                    std::memcpy(pat.data() + 4 * k, &v, 4);
                } else {
                    const double v = valueOf<double>(mode, g);
                    std::memcpy(pat.data() + 8 * k, &v, 8);
                }
            }
            for (std::size_t b = 0; b < r.size(); b += pat.size())
                std::memcpy(r.data() + b, pat.data(), std::min(pat.size(), r.size() - b));
        }
    }
}

void scalars(const Sig& sig, Layout& L, int mode, std::mt19937_64& g) {
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
        if (sig.params[i].kind == K_F32) L.args[i].f = mode == 0 ? L.args[i].f : valueOf<float>(mode, g);
        if (sig.params[i].kind == K_F64) L.args[i].d = mode == 0 ? L.args[i].d : valueOf<double>(mode, g);
    }
}

struct Plan {
    enum Kind { Square, Rect, Large, Rejected } kind;
    int size;  // Square, Large: every size; Rect: drawn
    int mode;
};

std::vector<Plan> plans() {
    std::vector<Plan> p;
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12})
        for (int m = 0; m < kModes; ++m)
            if (s <= 8 || m % 2 == 0) p.push_back({Plan::Square, s, m});
    for (int i = 0; i < 72; ++i) p.push_back({Plan::Rect, 0, i % kModes});
    for (int s : {3, 4, 5, 6}) p.push_back({Plan::Large, s, s % kModes});
    for (int i = 0; i < 6; ++i) p.push_back({Plan::Large, 0, (i + 1) % kModes});
    for (int i = 0; i < 12; ++i) p.push_back({Plan::Rejected, 0, i % kModes});
    return p;
}

Shape shapeFor(const Plan& pl, int e) {
    Shape sh{};
    sh.elem = e;
    if (pl.kind == Plan::Large) {
        sh.large = true;
        sh.maxSize = 6;
        sh.count = 1500;
        sh.row = 12 * e;
        sh.obj = 6 * 14 * e;
        sh.entries = 36;
    } else if (pl.size > 8) {
        sh.maxSize = 12;
        sh.count = 3;
        sh.row = 24 * e;
        sh.obj = 12 * 26 * e;
        sh.entries = 144;
    } else {
        sh.maxSize = 8;
        sh.count = 27;  // three AVX2 lanes of 32f and a remainder
        sh.row = 16 * e;
        sh.obj = 192 * e;
        sh.entries = kEntries;
    }
    return sh;
}

// Unit element strides in every operand; packed rows and objects too where
// asked (an operand without sizes of its own takes the largest size).
void layDense(const Sig& sig, Layout& L, int e, bool packed) {
    auto arg = [&](const std::string& n) -> int* {
        for (std::size_t i = 0; i < sig.params.size(); ++i)
            if (sig.params[i].kind == K_I32 && n == sig.params[i].name) return &L.args[i].i;
        return nullptr;
    };
    int largest = 1;
    for (std::size_t i = 0; i < sig.params.size(); ++i)
        if (isSize(sig.params[i])) largest = std::max(largest, L.args[i].i);
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
        const std::string n = sig.params[i].name;
        if (sig.params[i].kind != K_I32) continue;
        if (endsWith(n, "ElemStride")) L.args[i].i = e;
        if (!packed || !endsWith(n, "RowStride")) continue;
        const std::string op = n.substr(0, n.size() - 9);
        const int* w = arg(op + "Width");
        const int* h = arg(op + "Height");
        const int width = w ? *w : largest, height = h ? *h : largest;
        L.args[i].i = width * e;
        if (int* obj = arg(op + "ObjStride")) *obj = width * height * e;
    }
}

// Every region but the pointer arrays, which hold addresses that change
// from run to run and which no call writes.
void digestRegions(Digest& d, const Layout& L, const std::vector<Role>& roles) {
    for (std::size_t i = 0; i < L.regions.size(); ++i)
        if (roles[i] != Pointers) d.add(L.regions[i]->data(), L.regions[i]->size());
}

// One call of a plan: its status and the digest of every region after it.
struct Outcome {
    QelResult status;
    std::uint64_t digest;
    std::string what;
};

Outcome runPlan(const Sig& sig, const Plan& pl, int index) {
    const int e = elementSize(sig);
    const std::vector<Role> roles = rolesOf(sig);
    std::mt19937_64 g(fnv(sig.name) * 31 + std::uint64_t(index));
    std::vector<std::uint8_t> bytes(8192);
    for (auto& b : bytes) b = std::uint8_t(g());
    FuzzedDataProvider in(bytes.data(), bytes.size());
    const Shape sh = shapeFor(pl, e);
    const bool fixed3d = testsNoArguments(sig.name);
    Outcome o{qelOk, 0, ""};
    if (pl.kind == Plan::Rejected) {
        if (fixed3d) return {qelOk, 0, "no checks"};
        // Draw bad descriptions until one is rejected.
        for (int attempt = 0; attempt < 400; ++attempt) {
            Layout L = lay(in, sig, sh, false);
            fill(L, roles, e, pl.mode, 3, g, Data);
            fill(L, roles, e, pl.mode, 3, g, Ints);
            const QelResult s = sig.call(L.args.data());
            if (!isArgumentError(s) && attempt + 1 < 400) continue;
            Digest d;
            d.add(std::uint64_t(std::int64_t(s)));
            digestRegions(d, L, roles);
            return {s, d.h, "rejected"};
        }
    }
    Layout L = lay(in, sig, sh, true);
    fill(L, roles, e, pl.mode, 0, g, Data);
    scalars(sig, L, pl.mode, g);
    // Sizes: every one equal, or drawn until the call accepts them (a
    // rejected call writes nothing).
    int order = pl.size;
    QelResult s = qelOk;
    for (int attempt = 0; attempt < 64; ++attempt) {
        int minSize = 1 << 30;
        for (std::size_t i = 0; i < sig.params.size(); ++i) {
            if (!isSize(sig.params[i])) continue;
            int v = pl.size;
            if (pl.kind == Plan::Rect || (pl.kind == Plan::Large && pl.size == 0))
                v = 1 + int(g() % std::uint64_t(sh.maxSize));
            L.args[i].i = v;
            minSize = std::min(minSize, v);
        }
        order = minSize == (1 << 30) ? 3 : minSize;
        if (index % 3 != 2) layDense(sig, L, e, index % 3 == 1);
        fill(L, roles, e, pl.mode, order, g, Ints);
        s = sig.call(L.args.data());
        if (s != qelErrSizeMismatch || pl.kind == Plan::Square) break;
    }
    Digest d;
    d.add(std::uint64_t(std::int64_t(s)));
    digestRegions(d, L, roles);
    o.status = s;
    o.digest = d.h;
    for (std::size_t i = 0; i < sig.params.size(); ++i)
        if (sig.params[i].kind == K_I32) o.what += std::string(sig.params[i].name) + "=" + std::to_string(L.args[i].i) + " ";
    o.what += kModeNames[pl.mode];
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::regex only(".*");
    bool detail = false;
    int jobs = std::max(1, int(std::thread::hardware_concurrency()) / 2);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) g_threads = std::atoi(argv[++i]);
        else if (a == "--sse") qel::simd::forceSse(true);
        else if (a == "--only" && i + 1 < argc) only = std::regex(argv[++i]);
        else if (a == "--detail") detail = true;
        else if (a == "--jobs" && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--threads N] [--sse] [--only REGEX] [--detail] [--jobs N]\n", argv[0]);
            return 2;
        }
    }
    const std::vector<Plan> all = plans();
    std::vector<const Sig*> chosen;
    for (const Sig& sig : kSigs)
        if (std::regex_search(sig.name, only)) chosen.push_back(&sig);
    std::vector<std::string> lines(chosen.size());
    std::vector<long> counts(chosen.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t j; (j = next++) < chosen.size();) {
            const Sig& sig = *chosen[j];
            Digest d;
            int n = 0;
            std::string text;
            for (std::size_t k = 0; k < all.size(); ++k) {
                const Outcome o = runPlan(sig, all[k], int(k));
                if (o.what == "no checks") continue;
                d.add(o.digest);
                ++n;
                if (detail) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, " status=%d %016llx\n", int(o.status), (unsigned long long)o.digest);
                    text += "  " + std::string(sig.name) + " #" + std::to_string(k) + " " + o.what + buf;
                }
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, " %016llx %d\n", (unsigned long long)d.h, n);
            lines[j] = text + sig.name + buf;
            counts[j] = n;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < jobs; ++t) pool.emplace_back(work);
    for (auto& t : pool) t.join();
    long calls = 0;
    for (std::size_t j = 0; j < chosen.size(); ++j) {
        std::fputs(lines[j].c_str(), stdout);
        calls += counts[j];
    }
    const std::size_t exports = chosen.size();
    std::fprintf(stderr, "digest: %zu exports, %ld calls, %d threads%s\n", exports, calls, g_threads.load(),
                 qel::simd::useAvx2() ? ", AVX2 lanes" : ", SSE lanes");
    return 0;
}
