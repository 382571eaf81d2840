// Calls timed in turns: the second build of the library named by
// QB_OTHER_LIBRARY, timed beside the one a program links (its own symbols
// bound within it), and the spread of a call's rounds.
#pragma once
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace qb {

// The other library's handle, or null where none is named or it does not load.
inline void* otherLibrary() {
    static void* const h = [] {
        const char* path = std::getenv("QB_OTHER_LIBRARY");
        return path == nullptr ? nullptr : dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    }();
    return h;
}

// f set to the other library's function `name`; whether it has one.
template <class F>
bool otherFunction(F& f, const char* name) {
    f = reinterpret_cast<std::remove_reference_t<F>>(dlsym(otherLibrary(), name));
    return f != nullptr;
}

struct Spread {
    double min, med, max;
};
inline Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace qb
