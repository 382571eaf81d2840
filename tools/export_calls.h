// The call table of every export (generated from the public header), the
// scripted core library, and the layout of each call's operands from a
// stream of bytes: what the export fuzzer, the thread and mode sweep and
// the export digest all call through.
#pragma once
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "qelm.h"

namespace {

union Arg {
    void* p;
    int i;
    float f;
    double d;
};
enum Kind { K_CF32P, K_F32P, K_CF64P, K_F64P, K_CF32PP, K_F32PP, K_CF64PP, K_F64PP, K_I32, K_I32P, K_CI32P, K_F32, K_F64 };
struct Param {
    Kind kind;
    const char* name;
};
struct Sig {
    const char* name;
    std::span<const Param> params;
    QelResult (*call)(const Arg*);
};

#include "signatures.inc"

// The scripted core library: the library asks these instead of its sibling.
std::atomic<int> g_threads{1};

}  // namespace

extern "C" __attribute__((visibility("default"))) int ownGetNumThreads(void) { return g_threads.load(); }
extern "C" __attribute__((visibility("default"))) int qelGetMaxCacheSizeB(std::int32_t* size) {
    if (size) *size = 1 << 20;
    return 0;
}
// Small enough that the large dense calls stream their destinations.
extern "C" __attribute__((visibility("default"))) int ownGetLastCacheSizeB(std::int32_t* size) {
    if (size) *size = 1 << 16;
    return 0;
}

namespace {

// Usable bytes with an inaccessible page on either side; mapped per call,
// so the bytes a description may reach end right at a guard page.
class Region {
public:
    explicit Region(std::size_t bytes) : bytes_(bytes) {
        const std::size_t page = pageSize(), span = roundUp(bytes);
        mapBytes_ = span + 2 * page;
        map_ = static_cast<char*>(mmap(nullptr, mapBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (map_ == MAP_FAILED) std::abort();
        mprotect(map_, page, PROT_NONE);
        mprotect(map_ + page + span, page, PROT_NONE);
        data_ = map_ + page + (span - bytes_);
    }
    ~Region() { munmap(map_, mapBytes_); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    char* data() const { return data_; }
    std::size_t size() const { return bytes_; }

private:
    static std::size_t pageSize() { return std::size_t(sysconf(_SC_PAGESIZE)); }
    static std::size_t roundUp(std::size_t b) { return (b + pageSize() - 1) / pageSize() * pageSize(); }
    char* map_;
    char* data_;
    std::size_t bytes_, mapBytes_;
};

bool endsWith(const std::string& s, const char* t) {
    const std::size_t n = std::strlen(t);
    return s.size() >= n && s.compare(s.size() - n, n, t) == 0;
}

bool isArgumentError(QelResult s) {
    return s == qelErrBadSize || s == qelErrNullPointer || s == qelErrBadStride || s == qelErrBadShift ||
           s == qelErrBadCount || s == qelErrSizeMismatch;
}

// The fixed-size 3D functions test no arguments: only valid descriptions.
bool testsNoArguments(const std::string& name) {
    static const std::regex fixed("_(v2|v3|v4|m4)");
    return std::regex_search(name, fixed) && name.find("3DH_mva") == std::string::npos;
}

int elementSize(const Sig& s) {
    for (const Param& p : s.params)
        if (p.kind == K_CF64P || p.kind == K_F64P || p.kind == K_CF64PP || p.kind == K_F64PP || p.kind == K_F64)
            return 8;
    return 4;
}

// The forms of the pointer-array arguments in order, from the name's last
// part: _P element pointers, _L object pointers, or two letters (copy) for
// source and destination, S taking no pointer array.
std::string pointerForms(const std::string& name) {
    const std::size_t u = name.rfind('_');
    const std::string tail = name.substr(u + 1);
    std::string forms;
    if (tail == "P" || tail == "L") return std::string(8, tail[0]);
    if (tail.size() == 2 && tail.find_first_not_of("SLP") == std::string::npos)
        for (char c : tail)
            if (c != 'S') forms += c;
    return forms.empty() ? std::string(8, 'L') : forms;
}

// The shape of one call's descriptions: small objects and counts, or (to
// reach the parallel drivers) thousands of objects of order up to 3.
struct Shape {
    bool large;
    int maxSize, count;
    int elem, row, obj;  // strides in bytes
    std::size_t entries = 64;  // element pointers laid out
};

constexpr std::size_t kEntries = 64;  // element pointers: order*order at most (8x8)

struct Layout {
    std::vector<std::unique_ptr<Region>> regions;  // every byte the call may touch
    std::vector<bool> scratch;  // a caller's scratch buffer: used on one thread only
    std::vector<bool> table;    // a pointer array, not elements
    std::vector<Arg> args;
};

int drawInt(FuzzedDataProvider& in, const std::string& n, const Shape& sh, int e, bool valid) {
    const bool bad = !valid && in.ConsumeProbability<float>() < 0.04f;
    auto pick = [&](std::initializer_list<int> good, std::initializer_list<int> wrong) {
        const auto& from = bad ? wrong : good;
        return from.begin()[in.ConsumeIntegralInRange<std::size_t>(0, from.size() - 1)];
    };
    if (endsWith(n, "ObjStride")) return pick({sh.obj, sh.obj + sh.row}, {0, -sh.obj, sh.obj + 1, 2});
    if (endsWith(n, "RowStride")) return pick({sh.row, sh.row + 2 * e}, {0, -e, sh.row + 2, 6});
    if (endsWith(n, "Stride")) return pick({sh.elem, 2 * sh.elem}, {0, -e, e + 1, 2});
    if (endsWith(n, "Shift")) return pick({0, e, 3 * e}, {-e, 1, 2});
    if (n == "count") return bad ? pick({}, {0, -1, -1000}) : (sh.large ? sh.count : in.ConsumeIntegralInRange(1, sh.count));
    return bad ? pick({}, {0, -1, -7}) : in.ConsumeIntegralInRange(1, sh.maxSize);
}

// Fills a region from the input's pattern, doubling the filled part.
void fillFrom(Region& r, const std::vector<std::uint8_t>& pattern, std::size_t salt) {
    const std::size_t n = r.size();
    if (n == 0) return;
    std::size_t done = std::min<std::size_t>(n, 256);
    for (std::size_t i = 0; i < done; ++i)
        r.data()[i] = char(pattern.empty() ? 0x3F : pattern[(i + salt) % pattern.size()] ^ std::uint8_t(i >> 5));
    while (done < n) {
        const std::size_t m = std::min(done, n - done);
        std::memcpy(r.data() + done, r.data(), m);
        done += m;
    }
}

Layout lay(FuzzedDataProvider& in, const Sig& sig, const Shape& sh, bool valid) {
    Layout L;
    const int e = elementSize(sig);
    const std::vector<std::uint8_t> pattern = in.ConsumeBytes<std::uint8_t>(64);
    const std::string forms = pointerForms(sig.name);
    // Bytes an object reaches from its start, and an array from its base.
    const std::size_t object = std::size_t(sh.maxSize) * std::size_t(sh.row + 2 * e) + 8 * std::size_t(e);
    const std::size_t array = std::size_t(sh.count) * std::size_t(sh.obj + sh.row) + object;
    std::size_t nArrays = 0, salt = 0;
    for (const Param& p : sig.params) {
        Arg a{};
        const bool null = !valid && in.ConsumeProbability<float>() < 0.03f;
        salt += 131;
        switch (p.kind) {
            case K_I32: a.i = drawInt(in, p.name, sh, e, valid); break;
            case K_F32: a.f = in.ConsumeFloatingPoint<float>(); break;
            case K_F64: a.d = in.ConsumeFloatingPoint<double>(); break;
            case K_CF32P: case K_F32P: case K_CF64P: case K_F64P: case K_I32P: case K_CI32P: {
                // A plain operand or scratch buffer: the array's reach, and at
                // least room for the scratch of order 8.
                auto r = std::make_unique<Region>(std::max<std::size_t>(array + 8 * std::size_t(e), 64u << 10));
                fillFrom(*r, pattern, salt);
                a.p = null ? nullptr : r->data() + e * in.ConsumeIntegralInRange(0, 3);
                L.regions.push_back(std::move(r));
                L.scratch.push_back(std::string(p.name) == "buffer");
                L.table.push_back(false);
                break;
            }
            default: {
                // Element pointers reach a whole array each; object pointers
                // one object each, one entry per object.
                const bool elementForm = forms[std::min(nArrays++, forms.size() - 1)] == 'P';
                const std::size_t entries = elementForm ? sh.entries : std::max<std::size_t>(sh.count, kEntries);
                const std::size_t spacing = elementForm ? array : object + std::size_t(sh.obj);
                auto arr = std::make_unique<Region>(entries * sizeof(void*));
                auto data = std::make_unique<Region>(entries * spacing);
                fillFrom(*data, pattern, salt);
                auto** pp = reinterpret_cast<char**>(arr->data());
                for (std::size_t k = 0; k < entries; ++k) pp[k] = data->data() + k * spacing;
                // Entries in another order than their memory.
                for (std::size_t k = 0; k + 8 <= entries; k += 8)
                    if (in.ConsumeBool())
                        for (std::size_t j = 0; j < 4; ++j) std::swap(pp[k + j], pp[k + 7 - j]);
                a.p = null ? nullptr : arr->data();
                L.regions.push_back(std::move(arr));
                L.regions.push_back(std::move(data));
                L.scratch.push_back(false);
                L.scratch.push_back(false);
                L.table.push_back(true);
                L.table.push_back(false);
            }
        }
        L.args.push_back(a);
    }
    return L;
}

}  // namespace
