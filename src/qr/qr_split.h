// The split of the QR drivers: one thread-count question, one scratch block
// of threads * height elements from the runtime allocator, thread t owning
// the height elements from t * height; the caller's buffer serves only the
// calling thread, also when the block cannot be had.
#pragma once
#include <cstddef>

#include "parallel.h"

namespace qel::qr {

template <class T, class Op>
QelResult splitWithScratch(const Op& op, T* buffer, int height, int count) {
    return parallelSplitScratch(
        count, std::size_t(height) * sizeof(T), [&](int n) { return op(0, n, buffer); },
        [&](int first, int n, void* scratch) { return op(first, n, static_cast<T*>(scratch)); });
}

}  // namespace qel::qr
