// The Cholesky family's entry functions, stamped from the public header over
// the groups of chol_groups.h.
#include "chol_groups.h"
#include "entries.h"

#include "cholesky_entries.inc"
