// The store policy of dense destinations: ordinary stores, or non-temporal
// stores for a destination larger than its thread's share of the last-level
// cache. An ordinary store first reads its line (four streams for a sum of
// two arrays); a non-temporal store of a whole line does not (three). A
// kernel takes the policy as a template parameter, so its arithmetic is one
// code for both; a run is cut into whole lines, stored by the policy, and an
// unaligned head and tail, stored as usual.
#pragma once
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "core_api.h"
#include "forms.h"
#include "parallel.h"
#include "simd.h"

namespace qel {

enum class Store { Cached, Streaming };
template <Store S>
using StoreTag = std::integral_constant<Store, S>;

// n elements at p from register v; a whole 16-byte register, when streaming,
// lies on a 16-byte boundary.
template <Store S, int n, class T, class V>
[[gnu::always_inline]] inline void storeAs(T* p, V v) {
    if constexpr (S == Store::Streaming && n * sizeof(T) == 16) {
        if constexpr (sizeof(T) == 4) _mm_stream_ps(p, v.v);
        else _mm_stream_pd(p, v.v);
    } else {
        simd::storePart<n>(p, v);
    }
}

// n elements at p from the low lanes of 16-byte register r, by policy S:
// streaming, a whole register on a 16-byte boundary as one store and any
// other part by 8- and 4-byte non-temporal stores from general registers,
// so that a line the caller fills by parts is still never read.
template <Store S, int n, class T, class R>
[[gnu::always_inline]] inline void storePartAs(T* p, R r) {
    constexpr int bytes = n * int(sizeof(T));
    if constexpr (S == Store::Streaming) {
        const __m128i w = [&] {
            if constexpr (std::is_same_v<R, __m128>) return _mm_castps_si128(r);
            else return _mm_castpd_si128(r);
        }();
        if constexpr (bytes == 16) {
            if (reinterpret_cast<std::uintptr_t>(p) % 16 == 0) return _mm_stream_si128(reinterpret_cast<__m128i*>(p), w);
            _mm_stream_si64(reinterpret_cast<long long*>(p), _mm_cvtsi128_si64(w));
            _mm_stream_si64(reinterpret_cast<long long*>(p) + 1, _mm_cvtsi128_si64(_mm_unpackhi_epi64(w, w)));
        } else {
            if constexpr (bytes >= 8) _mm_stream_si64(reinterpret_cast<long long*>(p), _mm_cvtsi128_si64(w));
            if constexpr (bytes % 8 == 4)
                _mm_stream_si32(reinterpret_cast<int*>(p) + bytes / 8 * 2,
                                _mm_cvtsi128_si32(bytes >= 8 ? _mm_unpackhi_epi64(w, w) : w));
        }
    } else {
        simd::detail::storePart<n>(p, r);
    }
}

// The first n elements of register v (16 or 32 bytes) at p by policy S:
// ordinary, a whole register as one store; streaming, a whole 32-byte
// register on a 32-byte boundary as one store, else its halves by
// storePartAs.
template <Store S, int n, class V>
[[gnu::always_inline]] inline void storeRegAs(typename V::Elem* p, V v) {
    using T = typename V::Elem;
    if constexpr (S == Store::Cached && n == V::kCount) {
        v.store(p);
    } else if constexpr (V::kCount * sizeof(T) == 16) {
        storePartAs<S, n>(p, v.v);
    } else {
#if defined(__AVX2__)
        constexpr int H = V::kCount / 2;
        if constexpr (S == Store::Streaming && n == V::kCount)
            if (reinterpret_cast<std::uintptr_t>(p) % 32 == 0) {
                if constexpr (sizeof(T) == 4) _mm256_stream_ps(p, v.v);
                else _mm256_stream_pd(p, v.v);
                return;
            }
        if constexpr (sizeof(T) == 4) {
            storePartAs<S, (n < H ? n : H)>(p, _mm256_castps256_ps128(v.v));
            if constexpr (n > H) storePartAs<S, n - H>(p + H, _mm256_extractf128_ps(v.v, 1));
        } else {
            storePartAs<S, (n < H ? n : H)>(p, _mm256_castpd256_pd128(v.v));
            if constexpr (n > H) storePartAs<S, n - H>(p + H, _mm256_extractf128_pd(v.v, 1));
        }
#endif
    }
}

// n elements from src (in the first-level cache) to p by policy S, 16
// bytes a store.
template <Store S, int n, class T>
[[gnu::always_inline]] inline void copyAs(T* p, const T* src) {
    constexpr int K = 16 / int(sizeof(T));
    [&]<int... c>(std::integer_sequence<int, c...>) __attribute__((always_inline)) {
        ((storePartAs<S, (n - c * K < K ? n - c * K : K)>(
             p + c * K, simd::detail::loadPart<(n - c * K < K ? n - c * K : K)>(src + c * K))),
         ...);
    }(std::make_integer_sequence<int, (n + K - 1) / K>{});
}

// The bytes a run operand covers: a pointer's n elements, or none for a
// value used for every element.
struct Bytes {
    std::uintptr_t at = 0;
    std::size_t size = 0;
};
template <class X>
Bytes bytesOf(X x, Off n) {
    if constexpr (std::is_pointer_v<X>)
        return {reinterpret_cast<std::uintptr_t>(x), static_cast<std::size_t>(n) * sizeof(*x)};
    else
        return {};
}
// The bytes of count objects of objBytes bytes, objStride apart (either
// sign).
inline Bytes objectsBytes(const void* base, Off objStride, Off count, std::size_t objBytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(base);
    const Off reach = (count - 1) * objStride;
    if (reach >= 0) return {at, static_cast<std::size_t>(reach) + objBytes};
    return {at - static_cast<std::uintptr_t>(-reach), static_cast<std::size_t>(-reach) + objBytes};
}
// A run operand moved to element i: a pointer moves, a value stays.
template <class X>
X shifted(X x, Off i) {
    if constexpr (std::is_pointer_v<X>) return x + i;
    else return x;
}

inline constexpr std::size_t kLineBytes = 64;
// Destinations up to this size never stream and never ask the cache: far
// below any thread's share of a last-level cache.
inline constexpr std::size_t kStreamAbove = 16384;

// Whether `bytes` written by the calling thread exceed its share of the
// last-level cache (the size the core library reports over the threads of
// the running team); no size reported: never. Past the whole cache is past
// every share, so only a destination within it asks the team.
inline bool pastCacheShare(std::size_t bytes) {
    if (bytes <= kStreamAbove) return false;
    const std::int32_t size = lastCacheSize();
    if (size <= 0) return false;
    const auto cache = static_cast<std::size_t>(size);
    if (bytes > cache) return true;
    return bytes > cache / static_cast<std::size_t>(std::max(1, regionThreads()));
}

inline bool apart(Bytes x, Bytes y) {
    return x.size == 0 || y.size == 0 || (x.at < y.at ? y.at - x.at >= x.size : x.at - y.at >= y.size);
}

// count units of `unit` bytes back to back from `at` (a run's elements, or
// an array's objects): body(StoreTag<S>{}, first, n) stores units first ..
// first+n-1 with policy S. Streaming takes the units that lie in whole lines
// of a destination past the cache share, on an `align` boundary and apart
// from every source (a destination equal to a source is already in cache
// when written); the units of a partly covered first or last line keep
// ordinary stores. One fence ends the call or slice, so its non-temporal
// stores are ordered before anything after it.
template <class Body>
[[gnu::always_inline]] inline void storeUnits(std::uintptr_t at, std::size_t unit, Off count, std::size_t align,
                                              std::initializer_list<Bytes> sources, Body&& body) {
    const Bytes dst{at, count > 0 ? unit * static_cast<std::size_t>(count) : 0};
    bool stream = dst.size > kStreamAbove && at % align == 0;
    for (const Bytes& s : sources) stream = stream && apart(dst, s);
    if (!stream || !pastCacheShare(dst.size)) return body(StoreTag<Store::Cached>{}, Off{0}, count);
    const std::size_t head = (kLineBytes - at % kLineBytes) % kLineBytes;
    const std::size_t lines = (dst.size - head) / kLineBytes * kLineBytes;
    const Off first = static_cast<Off>((head + unit - 1) / unit), end = static_cast<Off>((head + lines) / unit);
    if (first > 0) body(StoreTag<Store::Cached>{}, Off{0}, first);
    body(StoreTag<Store::Streaming>{}, first, end - first);
    if (end < count) body(StoreTag<Store::Cached>{}, end, count - end);
    _mm_sfence();
}

// A run of len elements at d, on an element boundary to stream.
template <class T, class Body>
[[gnu::always_inline]] inline void storeRun(T* d, Off len, std::initializer_list<Bytes> sources, Body&& body) {
    storeUnits(reinterpret_cast<std::uintptr_t>(d), sizeof(T), len, sizeof(T), sources, body);
}

}  // namespace qel

namespace qel {

// Whether a dense destination of `bytes` at `at` streams: past the cache
// share, on an `align` boundary and apart from every source, tested in that
// order with the share asked last, as storeUnits does.
inline bool streamsTo(std::uintptr_t at, std::size_t bytes, std::size_t align, std::initializer_list<Bytes> sources) {
    bool stream = bytes > kStreamAbove && at % align == 0;
    for (const Bytes& s : sources) stream = stream && apart({at, bytes}, s);
    return stream && pastCacheShare(bytes);
}

// The elements of a run of n elements of `elem` bytes at `at` (on an element
// boundary) that fill whole lines: [first, end).
struct LineElems {
    Off first, end;
};
inline LineElems wholeLinesOf(std::uintptr_t at, std::size_t elem, Off n) {
    const std::size_t bytes = elem * static_cast<std::size_t>(n);
    const std::size_t head = std::min((kLineBytes - at % kLineBytes) % kLineBytes, bytes);
    const std::size_t lines = (bytes - head) / kLineBytes * kLineBytes;
    return {static_cast<Off>(head / elem), static_cast<Off>((head + lines) / elem)};
}

// ---- a dense run written in pieces ------------------------------------------

// A dense destination written piece by piece (an object or a group of
// objects at a time) from a kernel's registers, past the cache: a piece
// goes into a buffer in the first-level cache laid out as the
// destination's lines, and each whole line goes out as aligned
// non-temporal stores once kLag bytes more were written after it (a line
// read back at once waits on the stores that wrote it, where they were
// of other sizes); a line the pieces only begin or end (the first, the
// last, one cut by drain()) goes out by parts (storePartAs), so that no
// line is filled partly by ordinary stores. A piece holds at most Max
// elements. The caller fences (storeUnits). Its stores differ by register
// width, so it lives in the width's namespace.
inline namespace QEL_ISA_NAMESPACE {
template <class T, int Max>
class LineWriter {
    static constexpr int kLine = int(kLineBytes / sizeof(T));
    static constexpr int kLag = int(512 / sizeof(T)), kSize = 4 * kLag + Max + kLine;
    T* base_;      // where buf_[0] goes, on a line boundary
    int lo_, hi_;  // buf_[lo_, hi_) not yet stored
    alignas(64) T buf_[kSize];

    void wholeLine(int at) {
#if defined(__AVX2__)
        auto* p = reinterpret_cast<__m256i*>(base_ + at);
        const auto* s = reinterpret_cast<const __m256i*>(buf_ + at);
        _mm256_stream_si256(p, _mm256_load_si256(s)), _mm256_stream_si256(p + 1, _mm256_load_si256(s + 1));
#else
        auto* p = reinterpret_cast<__m128i*>(base_ + at);
        const auto* s = reinterpret_cast<const __m128i*>(buf_ + at);
        for (int c = 0; c < int(kLineBytes / 16); ++c) _mm_stream_si128(p + c, _mm_load_si128(s + c));
#endif
    }
    void parts(int from, int to) {
        T* p = base_ + from;
        const T* s = buf_ + from;
        for (int n = to - from; n > 0;) {
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            if (at % 16 == 0 && n * sizeof(T) >= 16) {
                copyAs<Store::Streaming, int(16 / sizeof(T))>(p, s);
                p += 16 / sizeof(T), s += 16 / sizeof(T), n -= int(16 / sizeof(T));
            } else if (at % 8 == 0 && n * sizeof(T) >= 8) {
                copyAs<Store::Streaming, int(8 / sizeof(T))>(p, s);
                p += 8 / sizeof(T), s += 8 / sizeof(T), n -= int(8 / sizeof(T));
            } else {
                copyAs<Store::Streaming, 1>(p, s);
                ++p, ++s, --n;
            }
        }
    }
    // The lines that end at or before `upTo` go out.
    [[gnu::always_inline]] void linesTo(int upTo) {
        if (lo_ % kLine != 0) {
            const int end = lo_ - lo_ % kLine + kLine;
            if (end > upTo) return;
            parts(lo_, end), lo_ = end;
        }
        for (; lo_ + kLine <= upTo; lo_ += kLine) wholeLine(lo_);
    }

public:
    // The destination's first element, on an element boundary.
    explicit LineWriter(T* at) {
        lo_ = hi_ = int(reinterpret_cast<std::uintptr_t>(at) % kLineBytes / sizeof(T));
        base_ = at - lo_;
    }
    // Where the next piece is written, densely.
    T* next() { return buf_ + hi_; }
    // The next n elements are written.
    [[gnu::always_inline]] void put(int n) {
        hi_ += n;
        linesTo(hi_ - kLag);
        if (hi_ + Max > kSize) [[unlikely]] {
            // the lines not yet out (up to kLag past the last, written long
            // ago) to the front
            const int at = lo_ - lo_ % kLine;
            std::memcpy(buf_, buf_ + at, std::size_t(hi_ - at) * sizeof(T));
            lo_ -= at, hi_ -= at, base_ += at;
        }
    }
    // Everything written goes out, a last partly written line by parts.
    void drain() {
        linesTo(hi_);
        parts(lo_, hi_);
        lo_ = hi_;
    }
};

// A LineWriter where S streams; nothing for ordinary stores.
template <Store S, class T, int Max>
struct WriterFor {
    explicit WriterFor(T*) {}
};
template <class T, int Max>
struct WriterFor<Store::Streaming, T, Max> : LineWriter<T, Max> {
    using LineWriter<T, Max>::LineWriter;
};
}  // namespace QEL_ISA_NAMESPACE

// ---- a dense run of one operand with a repeated pattern ----------------------

// The longest pattern (elements of the single matrix) a streamed
// pattern run keeps on the stack.
inline constexpr int kPatternMax = 64;

// d[j] = a[j] op p[j % n] (PatternFirst: p[j % n] op a[j]) for j < len, over
// a dense destination past the cache share and apart from a and p: the
// pattern is repeated in a buffer long enough that every whole-line piece of
// the run reads it from its own phase, so whole registers combine and
// stream; the head and tail of partly covered lines are ordinary stores of
// the same operation. run(S, x, y, d, m) is the caller's run kernel with
// store policy S and operands in operation order. Returns whether it ran:
// otherwise the caller takes its own path.
template <bool PatternFirst, class T, class Run>
bool storePatternRun(const T* a, const T* p, int n, T* d, Off len, Run&& run) {
    if (n <= 0 || n > kPatternMax || len <= 0) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(d);
    const std::size_t bytes = static_cast<std::size_t>(len) * sizeof(T);
    if (!streamsTo(at, bytes, sizeof(T), {bytesOf(a, len), bytesOf(p, Off{n})})) return false;
    // Blocks of b elements: a whole number of patterns and of 32-byte steps.
    const int b = n * static_cast<int>(32 / sizeof(T));
    alignas(16) T rep[kPatternMax * (32 / sizeof(T) + 1)];
    for (int i = 0; i < b + n; ++i) rep[i] = p[i % n];
    auto piece = [&](auto s, Off from, Off m) {
        const T* q = rep + from % n;
        for (Off i = from; i < from + m; i += b) {
            const Off k = std::min<Off>(b, from + m - i);
            if constexpr (PatternFirst) run(s, q, a + i, d + i, k);
            else run(s, a + i, q, d + i, k);
        }
    };
    const LineElems w = wholeLinesOf(at, sizeof(T), len);
    if (w.first > 0) piece(StoreTag<Store::Cached>{}, 0, w.first);
    piece(StoreTag<Store::Streaming>{}, w.first, w.end - w.first);
    if (w.end < len) piece(StoreTag<Store::Cached>{}, w.end, len - w.end);
    _mm_sfence();
    return true;
}

// ---- a dense run gathered from strided objects -------------------------------

// The longest period (objects' elements filling whole registers) a gathered
// run tables on the stack.
inline constexpr int kGatherPeriod = 256;

// A dense destination of count objects of n elements each, element i of
// object k moved as a word from src + k*objStride + inner[i]; no arithmetic,
// so every bit arrives. For a caller that chose non-temporal stores: the
// elements of whole lines go as 16-byte registers gathered from the source
// and stored past the cache, the rest as single words, one fence at the
// end; only apart from the source (`from`), on an element boundary and with
// a period of at most kGatherPeriod elements. Returns whether it ran.
template <class T>
bool storeGathered(T* d, Off count, int n, const T* src, Off objStride, const Off* inner, Bytes from) {
    constexpr int e = sizeof(T), R = 16 / e;
    using W = std::conditional_t<e == 4, std::uint32_t, std::uint64_t>;
    if (n <= 0 || count <= 0) return false;
    const int period = [&] {
        int p = n;
        while (p % R) p += n;
        return p;
    }();
    if (period > kGatherPeriod) return false;
    const Off len = count * n;
    const auto at = reinterpret_cast<std::uintptr_t>(d);
    const std::size_t bytes = static_cast<std::size_t>(len) * e;
    if (at % e != 0 || !apart({at, bytes}, from)) return false;
    const char* s = reinterpret_cast<const char*>(src);
    auto word = [&](Off j) {
        W w;
        std::memcpy(&w, s + (j / n) * objStride + inner[j % n], sizeof w);
        std::memcpy(d + j, &w, sizeof w);
    };
    const LineElems lines = wholeLinesOf(at, e, len);
    for (Off j = 0; j < lines.first; ++j) word(j);
    // The period from the first whole line on, relative to its first object.
    const Off first = lines.first, o0 = first / n, step = (period / n) * objStride;
    Off table[kGatherPeriod];
    for (int t = 0; t < period; ++t) table[t] = ((first + t) / n - o0) * objStride + inner[(first + t) % n];
    auto load = [](const char* p) {
        if constexpr (e == 4) {
            std::int32_t w;
            std::memcpy(&w, p, 4);
            return _mm_cvtsi32_si128(w);
        } else {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        }
    };
    auto gather = [&](const char* base, int t) {
        if constexpr (e == 4)
            return _mm_unpacklo_epi64(_mm_unpacklo_epi32(load(base + table[t]), load(base + table[t + 1])),
                                      _mm_unpacklo_epi32(load(base + table[t + 2]), load(base + table[t + 3])));
        else
            return _mm_unpacklo_epi64(load(base + table[t]), load(base + table[t + 1]));
    };
    const char* base = s + o0 * objStride;
    Off j = first;
    for (; j + period <= lines.end; j += period, base += step)
        for (int t = 0; t < period; t += R) _mm_stream_si128(reinterpret_cast<__m128i*>(d + j + t), gather(base, t));
    for (int t = 0; j < lines.end; j += R, t += R) _mm_stream_si128(reinterpret_cast<__m128i*>(d + j), gather(base, t));
    for (; j < len; ++j) word(j);
    _mm_sfence();
    return true;
}

}  // namespace qel
