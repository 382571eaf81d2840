// Declares the entry function h9_NAME of every built export with exactly the
// prototype of NAME in the public header, so a definition that differs from
// its export does not compile.
#pragma once
#include "qelm.h"

extern "C" {
#define QELM_EXPORT(name) decltype(::name) h9_##name;
#define QELM_PENDING(name)
#include "exports.def"
#undef QELM_EXPORT
#undef QELM_PENDING
}
