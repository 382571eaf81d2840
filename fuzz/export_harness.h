// The fuzzer's and the sweep's checks over the shared call table and
// layout (export_calls.h): snapshots of every region and the exports whose
// values follow the split.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "export_calls.h"

namespace {

// Exports whose values depend on where the split falls, as their contract
// says: the sum order of a Frobenius norm follows each matrix's position in
// its slice, the grouped steps of 32f norms and dot products of arrays are
// settled per slice.
bool splitDependent(const std::string& name) {
    for (const char* n : {"FrobNorm", "L2Norm_va_32f", "DotProduct_vava_32f"})
        if (name.find(n) != std::string::npos) return true;
    return false;
}

std::vector<std::vector<char>> snapshot(const Layout& L) {
    std::vector<std::vector<char>> s;
    for (const auto& r : L.regions) s.emplace_back(r->data(), r->data() + r->size());
    return s;
}

// The same bytes as one thread left, scratch buffers apart.
bool sameResults(const Layout& L, const std::vector<std::vector<char>>& one) {
    for (std::size_t i = 0; i < L.regions.size(); ++i)
        if (!L.scratch[i] && std::memcmp(L.regions[i]->data(), one[i].data(), one[i].size()) != 0) return false;
    return true;
}

void restore(const Layout& L, const std::vector<std::vector<char>>& s) {
    for (std::size_t i = 0; i < L.regions.size(); ++i) std::memcpy(L.regions[i]->data(), s[i].data(), s[i].size());
}

}  // namespace
