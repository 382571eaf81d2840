#!/bin/sh
# Compares the export digest of a base revision with the working tree's:
#   tools/digest-compare.sh BASE_REV [export_digest options]
# The base is checked out in build/digest-base and built there; both digests
# come from this tree's tools/export_digest.cpp. Prints the exports whose
# digests differ and exits 1 if any do.
set -eu
cd "$(dirname "$0")/.."
base_rev=$1
shift
here=$(pwd)
base=$here/build/digest-base
if [ -d "$base" ]; then
  git -C "$base" checkout -q --detach "$base_rev"
else
  git worktree add -q --detach "$base" "$base_rev"
fi

# digest TREE OUT: the digest program over TREE's library objects.
digest() {
  tree=$1 out=$2
  (cd "$tree" && cmake --preset release -B build/digest-lib -DQELM_BUILD_TESTS=OFF >/dev/null &&
   cmake --build build/digest-lib --target qelm_internal >/dev/null)
  gen=$tree/tools/gen_signatures.py
  [ -f "$gen" ] || gen=$tree/fuzz/gen_signatures.py  # a base revision may keep it beside the fuzzer
  python3 "$gen" "$tree/include/qelm.h" > "$out.inc"
  mkdir -p "$out.d" && cp "$out.inc" "$out.d/signatures.inc"
  clang++ -std=c++20 -O2 -msse3 -fopenmp=libomp -I"$out.d" -I"$tree/include" -I"$tree/src/frame" -I"$here/tools" \
    "$here/tools/export_digest.cpp" "$tree/build/digest-lib/libqelm_internal.a" -rdynamic -o "$out"
}
digest "$base" "$here/build/digest-base.bin"
digest "$here" "$here/build/digest-head.bin"
"$here/build/digest-base.bin" "$@" > build/digest-base.txt
"$here/build/digest-head.bin" "$@" > build/digest-head.txt
if diff build/digest-base.txt build/digest-head.txt > build/digest-diff.txt; then
  echo "digest: $(wc -l < build/digest-head.txt) exports, 0 differing"
else
  grep '^>' build/digest-diff.txt | sed 's/^> //'
  echo "digest: $(grep -c '^>' build/digest-diff.txt) of $(wc -l < build/digest-head.txt) exports differ"
  exit 1
fi
