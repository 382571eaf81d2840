#!/usr/bin/env python3
"""Tables of peer time over ours from Google Benchmark JSON output.

Reads the files a benchmark program wrote with --benchmark_out=FILE.json
(--benchmark_out_format=json, the default) and prints, for each peer, a
Markdown table of the median time of the peer over the median time of ours
(above 1: ours is faster), and one of our items per second, each file on its
own (a file is one program's run) or, with --pool, all files as one. A
benchmark named A/B.../WHO is the case A/B... timed for WHO; "library" is
ours, every other WHO a peer. The first part of the case names a column, the
rest a row, as in mama_64f/3x6x6 (column mama_64f, row 3x6x6); --col picks
another part (--col -1: the last, as 32f in mav/3x2/1000/32f, row
mav/3x2/1000). Medians are over the repetitions (--benchmark_repetitions);
failed or skipped runs are left out.

    python3 bench/ratios.py [--time cpu_time|real_time] [--pool] [--col N] FILE.json...
"""
import argparse
import json
import statistics
import sys

OURS = "library"


def medians(paths, field):
    """{(case, who): (median ns per iteration, median items per second)}, and the cases and whos in the
    order the program registered them."""
    runs, aggregates, order = {}, {}, []
    benchmarks = []
    for path in paths:
        with open(path) as f:
            benchmarks += json.load(f).get("benchmarks", [])
    for b in benchmarks:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if name.endswith("/real_time"):
            name = name[: -len("/real_time")]
        case, _, who = name.rpartition("/")
        if not case:
            continue
        key = (case, who)
        if key not in runs and key not in aggregates:
            order.append((b.get("family_index", len(order)), key))
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        value = (b[field] * scale, b.get("items_per_second", 0.0))
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                aggregates[key] = value
        else:
            runs.setdefault(key, []).append(value)
    result = {k: (statistics.median(x[0] for x in v), statistics.median(x[1] for x in v)) for k, v in runs.items()}
    for k, v in aggregates.items():
        result.setdefault(k, v)
    cases, whos = [], []
    for _, (case, who) in sorted(order):  # as registered, also after random interleaving
        if (case, who) not in result:
            continue
        if case not in cases:
            cases.append(case)
        if who not in whos:
            whos.append(who)
    return result, cases, whos


def split(case, col):
    """The column and the row a case's name gives: its part number col (counted from the end when negative)
    and the rest."""
    parts = case.split("/")
    i = col % len(parts)
    return parts[i], "/".join(parts[:i] + parts[i + 1:])


def table(title, cases, cell, col=0):
    """A Markdown table of cell(case) for the cases, rows and columns from their names."""
    cols, rows, at = [], [], {}
    for case in cases:
        c, r = split(case, col)
        if c not in cols:
            cols.append(c)
        if r not in rows:
            rows.append(r)
        at[(r, c)] = case
    if len(rows) == len(cases) and len(cols) > 1:  # no two cases share a row: one column
        cols, rows, at = ["value"], cases, {(case, "value"): case for case in cases}
    lines = [f"\n{title}\n", "| case | " + " | ".join(cols) + " |", "|---" * (len(cols) + 1) + "|"]
    for row in rows:
        vals = [cell(at[(row, c)]) if (row, c) in at else "-" for c in cols]
        lines.append(f"| {row or '-'} | " + " | ".join(vals) + " |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--time", choices=["cpu_time", "real_time"], default="cpu_time",
                    help="which time to compare (default cpu_time: one-thread runs on a shared machine)")
    ap.add_argument("--pool", action="store_true",
                    help="the files are runs of one program: medians over the repetitions of them all")
    ap.add_argument("--col", type=int, default=0,
                    help="which part of a case's name (from 0; negative: from the end) names the column; the rest "
                         "names the row (default 0; -1 for user_layout_bench's GROUP/SHAPE/COUNT/TYPE)")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    for paths in [args.files] if args.pool else [[p] for p in args.files]:
        t, cases, whos = medians(paths, args.time)
        if OURS not in whos:
            sys.exit(f"{' '.join(paths)}: no runs of ours (WHO = library)")
        if len(args.files) > 1:
            print(f"\n## {' '.join(paths)}")
        for peer in whos:
            if peer == OURS:
                continue
            both = [c for c in cases if (c, OURS) in t and (c, peer) in t]
            print(table(f"{peer} / ours (median {args.time}; above 1: ours is faster)", both,
                        lambda case: f"{t[(case, peer)][0] / t[(case, OURS)][0]:.2f}", args.col))
        ours = [c for c in cases if (c, OURS) in t]
        print(table("ours: million items per second (median)", ours, lambda case: f"{t[(case, OURS)][1] / 1e6:.1f}",
                    args.col))


if __name__ == "__main__":
    main()
