// Each export is one indirect jump through its slot: the caller's arguments
// and return address stay as they are.
#define QELM_EXPORT(name) \
    .globl name; .type name, @function; .p2align 4; \
    name: jmp *name##_arraddr(%rip); .size name, . - name;
#define QELM_PENDING(name)

    .text
#include "exports.def"

    .section .note.GNU-stack, "", @progbits
