// LAPACK's getrf and getrs, loaded at run time where installed.
#pragma once
#include <dlfcn.h>

// Looks up both routines at construction, the single-precision symbols when T is four bytes wide,
// the double ones otherwise. A pointer stays null if the library or symbol is absent; test before
// calling.
template <class T>
struct Lapack {
    using Getrf = void (*)(const int*, const int*, T*, const int*, int*, int*);
    using Getrs = void (*)(const char*, const int*, const int*, const T*, const int*, const int*, T*, const int*, int*);
    Getrf getrf = nullptr;
    Getrs getrs = nullptr;
    Lapack() {
        void* h = dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr) return;
        getrf = reinterpret_cast<Getrf>(dlsym(h, sizeof(T) == 4 ? "sgetrf_" : "dgetrf_"));
        getrs = reinterpret_cast<Getrs>(dlsym(h, sizeof(T) == 4 ? "sgetrs_" : "dgetrs_"));
    }
};
