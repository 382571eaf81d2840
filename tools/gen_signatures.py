#!/usr/bin/env python3
"""Writes the call table of every QelResult export in the public header: its
name, each argument's kind and name, and a trampoline that calls it from an
array of argument slots."""
import re
import sys

KINDS = {
    'const float*': ('K_CF32P', 'const float*'), 'float*': ('K_F32P', 'float*'),
    'const double*': ('K_CF64P', 'const double*'), 'double*': ('K_F64P', 'double*'),
    'const float* const*': ('K_CF32PP', 'const float* const*'), 'float* const*': ('K_F32PP', 'float* const*'),
    'const double* const*': ('K_CF64PP', 'const double* const*'), 'double* const*': ('K_F64PP', 'double* const*'),
    'int': ('K_I32', None), 'int*': ('K_I32P', 'int*'), 'const int*': ('K_CI32P', 'const int*'),
    'float': ('K_F32', None), 'double': ('K_F64', None),
}
FIELD = {'K_I32': 'i', 'K_F32': 'f', 'K_F64': 'd'}

def main(header):
    text = open(header).read()
    sigs = []
    for m in re.finditer(r'^QELM_API QelResult (\w+)\(([^)]*)\);', text, re.M):
        name, params = m.group(1), m.group(2).strip()
        args = []
        if params and params != 'void':
            for p in params.split(','):
                p = p.strip()
                pm = re.match(r'(.*?)\s*(\w+)$', p)
                ctype, pname = pm.group(1).strip(), pm.group(2)
                ctype = re.sub(r'\s*\*', '*', ctype)
                if ctype not in KINDS:
                    sys.exit(f'{name}: unknown argument type {ctype!r}')
                args.append((KINDS[ctype], pname))
        sigs.append((name, args))
    out = ['// Generated from the public header; do not edit.']
    for name, args in sigs:
        call = []
        for i, ((kind, cast), _) in enumerate(args):
            call.append(f'a[{i}].{FIELD[kind]}' if cast is None else f'static_cast<{cast}>(a[{i}].p)')
        out.append(f'static QelResult call_{name}(const Arg* a) {{ (void)a; return {name}({", ".join(call)}); }}')
    for name, args in sigs:
        ps = ', '.join(f'{{{k}, "{n}"}}' for (k, _), n in args)
        out.append(f'constexpr Param params_{name}[] = {{{ps}}};')
    out.append('constexpr Sig kSigs[] = {')
    for name, args in sigs:
        out.append(f'    {{"{name}", params_{name}, call_{name}}},')
    out.append('};')
    print('\n'.join(out))

main(sys.argv[1])
