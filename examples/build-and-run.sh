#!/bin/sh
# Builds and installs the library into build/stage, builds the example
# against the installed package and runs it.
set -eu
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release
cmake --install build/release --prefix "$PWD/build/stage"
cmake -S examples -B build/example -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_PREFIX_PATH="$PWD/build/stage"
cmake --build build/example
./build/example/copy_example
