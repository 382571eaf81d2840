#!/usr/bin/env python3
"""Stamps the entry functions of one family from the public header: for every
built export whose name matches one of the patterns,
    extern "C" QelResult h9_<export>(<its parameters>) {
        return qel::entry<qel::ops::<group>, qel::Form::<form>>(<its names>);
    }
where <group> is the export's name without "qelm" and without its form suffix
(_L object pointers, _P element pointers, none strided) and qel::ops::<group>
is the family's description of that group and type.

A family whose descriptions follow the naming rule names them with
TRAITS=<rule> instead: {Op} stands for the group without its type suffix and
without the prefix DROP=<prefix>, each part after an underscore capitalised
(LUBackSubst_mva_32f with DROP=LU: BackSubstMva), {T} for float or double.
TRAITS=qel::lu::{Op}<{T}> then names qel::lu::BackSubstMva<float>.

usage: gen_entries.py HEADER EXPORTS_DEF OUTPUT [TRAITS=rule [DROP=prefix]] PATTERN..."""
import re
import sys


def trait_of(group, rule, drop):
    if rule is None:
        return f'qel::ops::{group}'
    op, elem = re.fullmatch(r'(\w+)_(32f|64f)', group).groups()
    if not op.startswith(drop):
        sys.exit(f'{group} does not start with {drop}')
    parts = op[len(drop):].split('_')
    op = parts[0] + ''.join(p[:1].upper() + p[1:] for p in parts[1:])
    return rule.replace('{Op}', op).replace('{T}', {'32f': 'float', '64f': 'double'}[elem])


def main(header, exports_def, output, *args):
    options = dict(a.split('=', 1) for a in args if re.match(r'(TRAITS|DROP)=', a))
    patterns = [a for a in args if not re.match(r'(TRAITS|DROP)=', a)]
    rule, drop = options.get('TRAITS'), options.get('DROP', '')
    protos = {}
    for m in re.finditer(r'^QELM_API QelResult (\w+)\(([^)]*)\);', open(header).read(), re.M):
        protos[m.group(1)] = m.group(2).strip()
    built = re.findall(r'^QELM_EXPORT\((\w+)\)', open(exports_def).read(), re.M)
    rx = [re.compile(p) for p in patterns]
    out = ['// Stamped from the public header by cmake/gen_entries.py; do not edit.']
    count = 0
    for name in built:
        if not any(r.match(name) for r in rx):
            continue
        params = protos[name]
        names = [re.match(r'.*?(\w+)$', p.strip()).group(1) for p in params.split(',')]
        group, form = name[len('qelm'):], 'S'
        sm = re.match(r'(.*)_([LP])$', group)
        if sm:
            group, form = sm.group(1), sm.group(2)
        out.append(f'extern "C" QelResult h9_{name}({params}) {{\n'
                   f'    return qel::entry<{trait_of(group, rule, drop)}, qel::Form::{form}>({", ".join(names)});\n}}')
        count += 1
    if count == 0:
        sys.exit(f'{output}: no export matches {patterns}')
    text = '\n'.join(out) + '\n'
    try:
        if open(output).read() == text:
            return
    except OSError:
        pass
    open(output, 'w').write(text)


main(*sys.argv[1:])
