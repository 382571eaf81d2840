/*
 * Builds test operands in memory: the Operand constructor sizes a guard-filled Arena, places base
 * or ptrs inside it for the chosen form, then claims the bytes of its elements. Afterwards fill,
 * fillRandom and values go through addr, which turns (k, r, c) into an address in whichever form
 * is in use, so operands of different layouts can be compared by value. Strides and shift are held
 * in bytes, while Gaps counts elements. PageTail and the bit comparisons share no state with this.
 */
#include "operand.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

namespace qt {

const char* formName(Form f) { return f == Form::S ? "S" : f == Form::L ? "L" : "P"; }

// Gap counts already default to zero, so only the two reordering flags, true by default, need
// clearing. The L form still keeps its spare room between objects.
Gaps dense() {
    Gaps g;
    g.shuffle = false;
    g.scatter = false;
    return g;
}

Arena::Arena(std::size_t bytes, unsigned char guard)
    : bytes_(bytes + 2 * kLead, static_cast<char>(guard)), claimed_(bytes + 2 * kLead), guard_(guard) {}

// off counts from the start of the buffer, lead included, so a valid element has at least 64.
// Testing that first keeps a negative offset out of the unsigned sum.
void Arena::claim(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    const std::ptrdiff_t off = c - bytes_.data();
    if (off < static_cast<std::ptrdiff_t>(kLead) || off + n > bytes_.size() - kLead)
        throw std::logic_error("element outside its arena");
    for (std::size_t i = 0; i < n; ++i) claimed_[off + i] = true;
}

long Arena::firstDamage() const {
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        if (!claimed_[i] && static_cast<unsigned char>(bytes_[i]) != guard_)
            return static_cast<long>(i) - static_cast<long>(kLead);
    return -1;
}

namespace {
// Start of a 64-byte aligned position inside the arena plus `misalign` elements.
char* alignedStart(Arena& a, std::size_t misalignBytes) {
    auto p = reinterpret_cast<std::uintptr_t>(a.data());
    // Rounds up to a multiple of 64, for example 0x1010 to 0x1040, so the start moves by at most
    // 63 bytes.
    p = (p + 63) & ~std::uintptr_t{63};
    return reinterpret_cast<char*>(p) + misalignBytes;
}
}  // namespace

template <class T>
Operand<T>::Operand(Form f, int cnt, int h, int w, Gaps g) : form(f), count(cnt), height(h), width(w) {
    const int e = sizeof(T);
    const int es = (1 + g.elem) * e;
    const int n = h * w;
    std::mt19937 rng(g.seed);
    shift = g.shift * e;
    switch (f) {
        case Form::S: {
            // Floats, h = 2, w = 3, with gaps elem 1, row 1, obj 2: elemStride 8, rowStride 3 * 8
            // + 4 = 28, objStride 2 * 28 + 8 = 64.
            elemStride = es;
            rowStride = w * es + g.row * e;
            objStride = h * rowStride + g.obj * e;
            const std::size_t span = static_cast<std::size_t>(objStride) * cnt + 64 + (g.misalign + 1) * e;
            // This assignment replaces the buffer, so the aligned start must be computed after it.
            arena_ = Arena(span + 128, g.guard);
            base = reinterpret_cast<T*>(alignedStart(arena_, g.misalign * e));
            break;
        }
        case Form::L: {
            elemStride = es;
            rowStride = w * es + g.row * e;
            const int objBytes = h * rowStride;
            // Jitter takes at most 3 of the 8 extra elements, so neighbouring objects stay apart
            // in any order.
            const int slot = objBytes + g.obj * e + shift + 8 * e;  // room for the shift and a gap
            arena_ = Arena(static_cast<std::size_t>(slot) * cnt + 128 + (g.misalign + 1) * e, g.guard);
            char* start = alignedStart(arena_, g.misalign * e);
            std::vector<int> order(cnt);
            std::iota(order.begin(), order.end(), 0);
            if (g.scatter) std::shuffle(order.begin(), order.end(), rng);
            ptrs.resize(cnt);
            for (int k = 0; k < cnt; ++k) {
                // a different element offset per object varies the alignment
                const int jitter = g.scatter ? static_cast<int>(rng() % 4) * e : 0;
                char* obj = start + static_cast<std::size_t>(order[k]) * slot + shift + jitter;
                // The stored pointer lies shift bytes before the object; addr adds the shift back.
                ptrs[k] = reinterpret_cast<T*>(obj - shift);
            }
            break;
        }
        case Form::P: {
            const int lane = es;
            // Each of the n element positions has one lane, and object k lies k * objStride
            // further on. rowStride and elemStride stay 0 in this form.
            objStride = n * lane + g.obj * e;
            arena_ = Arena(static_cast<std::size_t>(objStride) * cnt + shift + 128 + (g.misalign + 1) * e, g.guard);
            char* start = alignedStart(arena_, g.misalign * e) + shift;
            std::vector<int> perm(n);
            std::iota(perm.begin(), perm.end(), 0);
            if (g.shuffle) std::shuffle(perm.begin(), perm.end(), rng);
            ptrs.resize(n);
            for (int i = 0; i < n; ++i)
                ptrs[i] = reinterpret_cast<T*>(start + static_cast<std::size_t>(perm[i]) * lane - shift);
            break;
        }
    }
    // Must come last, since addr reads the strides and pointers set above. A layout that overruns
    // its arena throws here.
    for (int k = 0; k < cnt; ++k)
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) arena_.claim(addr(k, r, c), sizeof(T));
}

template <class T>
T* Operand<T>::addr(int k, int r, int c) const {
    char* p = nullptr;
    switch (form) {
        case Form::S:
            p = reinterpret_cast<char*>(base) + static_cast<std::ptrdiff_t>(k) * objStride +
                static_cast<std::ptrdiff_t>(r) * rowStride + static_cast<std::ptrdiff_t>(c) * elemStride;
            break;
        case Form::L:
            p = reinterpret_cast<char*>(ptrs[k]) + shift + static_cast<std::ptrdiff_t>(r) * rowStride +
                static_cast<std::ptrdiff_t>(c) * elemStride;
            break;
        case Form::P:
            p = reinterpret_cast<char*>(ptrs[r * width + c]) + shift + static_cast<std::ptrdiff_t>(k) * objStride;
            break;
    }
    return reinterpret_cast<T*>(p);
}

template <class T>
void Operand<T>::fill(const std::function<T(int, int, int)>& f) {
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) at(k, r, c) = f(k, r, c);
}

// Values are drawn in (k, r, c) order, so equal dimensions, seed and range give equal values in
// every form. The zero test follows the cast, which also catches a double that rounds to zero as a
// float.
template <class T>
void Operand<T>::fillRandom(unsigned seed, double range) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-range, range);
    fill([&](int, int, int) {
        T v = static_cast<T>(d(rng));
        return v == T(0) ? T(1) : v;
    });
}

template <class T>
std::vector<T> Operand<T>::values() const {
    std::vector<T> v;
    v.reserve(static_cast<std::size_t>(count) * height * width);
    for (int k = 0; k < count; ++k)
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) v.push_back(at(k, r, c));
    return v;
}

template class Operand<float>;
template class Operand<double>;

// With 4096-byte pages, 100 bytes give a body of 4096 and a mapping of 8192, and data() starts at
// offset 3996. Zero bytes leave just the inaccessible page.
PageTail::PageTail(std::size_t bytes) : bytes_(bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t body = (bytes + page - 1) / page * page;
    mapBytes_ = body + page;
    void* m = mmap(nullptr, mapBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    map_ = static_cast<char*>(m);
    end_ = map_ + body;
    if (mprotect(end_, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
}

PageTail::~PageTail() { munmap(map_, mapBytes_); }

template <class T>
std::uint64_t ulpDistance(T a, T b) {
    if (std::isnan(a) || std::isnan(b)) return ~std::uint64_t{0};
    if (a == b) return 0;
    // Maps sign and magnitude to a signed integer, so adjacent floating-point values differ by 1
    // and both zeros map to 0. The smallest denormal and its negative are 2 apart.
    auto key = [](T v) -> std::int64_t {
        const std::uint64_t u = bits(v);
        constexpr std::uint64_t sign = std::uint64_t{1} << (8 * sizeof(T) - 1);
        const auto mag = static_cast<std::int64_t>(u & (sign - 1));
        return (u & sign) ? -mag : mag;
    };
    const std::int64_t d = key(a) - key(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}
template std::uint64_t ulpDistance<float>(float, float);
template std::uint64_t ulpDistance<double>(double, double);

// A result of 0 means either different lengths or a mismatch in the first element; two empty
// vectors give -1. +0 and -0 count as different.
template <class T>
long firstBitMismatch(const std::vector<T>& a, const std::vector<T>& b, bool anyNaN) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i]) && !(anyNaN && a[i] != a[i] && b[i] != b[i])) return static_cast<long>(i);
    return -1;
}
template long firstBitMismatch<float>(const std::vector<float>&, const std::vector<float>&, bool);
template long firstBitMismatch<double>(const std::vector<double>&, const std::vector<double>&, bool);

}  // namespace qt
