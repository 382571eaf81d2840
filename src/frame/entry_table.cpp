// The library record and the entry table: one constant slot per built export,
// laid out in slot order right after the record. Each export (forwarders.S)
// jumps through its own slot.
#include "entries.h"

namespace {
const char kLibraryName[] = "raradiro9-7.0.dylib";
const char kVersionText[] = "7.0 build 205.105";
const char kBuildDate[] = "Apr  8 2012";
}  // namespace

extern "C" {

static const QelLibraryInfo s_libVer = {
    7, 0, 205, 1031, {'h', '9', '\0', '\0'}, kLibraryName, kVersionText, kBuildDate,
};

// Slots carry no sanitizer padding, so they stay one contiguous table.
#if defined(__clang__)
#define QEL_SLOT_ATTR __attribute__((no_sanitize("address")))
#else
#define QEL_SLOT_ATTR
#endif
#define QELM_EXPORT(name) \
    extern const decltype(&::name) name##_arraddr; \
    QEL_SLOT_ATTR const decltype(&::name) name##_arraddr = &h9_##name;
#define QELM_PENDING(name)
#include "exports.def"
#undef QELM_EXPORT
#undef QELM_PENDING

const QelLibraryInfo* qelmGetLibVersion(void) { return &s_libVer; }

}  // extern "C"
