// Matrix arrays whose every row touches an inaccessible page: each row has a
// page of its own followed by a page that faults, and the row ends where the
// faulting page begins (or starts right after the faulting page before it).
// A kernel that reads or writes one element past a row end (or before a row
// start) stops the test.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace qt {

template <class T>
class RowPages {
public:
    RowPages(int count, int height, int width, bool atRowEnd) : count(count), height(height), width(width) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (static_cast<std::size_t>(width) * sizeof(T) > page_) throw std::logic_error("row wider than a page");
        const std::size_t rows = static_cast<std::size_t>(count) * height;
        bytes_ = page_ * (1 + 2 * rows);
        void* m = mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
        map_ = static_cast<char*>(m);
        for (std::size_t r = 0; r < rows; ++r)
            if (mprotect(map_ + page_ * (1 + 2 * r), page_, PROT_READ | PROT_WRITE) != 0)
                throw std::runtime_error("mprotect failed");
        rowStride = static_cast<int>(2 * page_);
        objStride = rowStride * height;
        base = reinterpret_cast<T*>(map_ + page_ + (atRowEnd ? page_ - width * sizeof(T) : 0));
        for (int k = 0; k < count; ++k) objects.push_back(at(k, 0, 0));
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) elements.push_back(at(0, r, c));
    }
    ~RowPages() { munmap(map_, bytes_); }
    RowPages(const RowPages&) = delete;
    RowPages& operator=(const RowPages&) = delete;

    T* at(int k, int r, int c) const {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(base) + static_cast<std::ptrdiff_t>(k) * objStride +
                                    static_cast<std::ptrdiff_t>(r) * rowStride) +
               c;
    }

    int count, height, width;
    T* base = nullptr;
    int objStride = 0, rowStride = 0;
    std::vector<T*> objects;   // object-pointer form
    std::vector<T*> elements;  // element-pointer form (object k at k * objStride)

private:
    std::size_t page_ = 0, bytes_ = 0;
    char* map_ = nullptr;
};

}  // namespace qt
