// The Cholesky family's 64f entry functions, stamped from the public header
// over the groups of chol_groups.h: each element type is a unit of its own,
// so that the entries compile in two halves.
#include "chol_groups.h"
#include "entries.h"

#include "cholesky_64f_entries.inc"
