// The floating-point modes a caller may run the library in (MXCSR, every
// exception masked), and a scope that runs code in one of them.
#pragma once

#include <xmmintrin.h>

namespace qt {

struct FpMode {
    const char* name;
    unsigned csr;
};
// Round-down is the one mode where an exact zero sum is -0 and an overflow
// of a positive value stops at the largest finite one (as toward zero does).
inline const FpMode kFpModes[] = {{"nearest", 0x1F80},
                                  {"flush to zero, denormals are zero", 0x9FC0},
                                  {"down", 0x3F80},
                                  {"up", 0x5F80},
                                  {"toward zero", 0x7F80}};

class ScopedFpMode {
public:
    explicit ScopedFpMode(unsigned csr) : saved_(_mm_getcsr()) { _mm_setcsr(csr); }
    ~ScopedFpMode() { _mm_setcsr(saved_); }
    ScopedFpMode(const ScopedFpMode&) = delete;
    ScopedFpMode& operator=(const ScopedFpMode&) = delete;

private:
    unsigned saved_;
};

}  // namespace qt
