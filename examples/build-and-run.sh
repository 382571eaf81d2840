#!/bin/sh
# Builds and installs the library into build/stage, builds the example
# against the installed package, once through CMake's package and once
# through pkg-config, and runs both.
set -eu
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release
cmake --install build/release --prefix "$PWD/build/stage"
cmake -S examples -B build/example -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_PREFIX_PATH="$PWD/build/stage"
cmake --build build/example
./build/example/copy_example
stage_lib=$(ls -d "$PWD"/build/stage/lib*/pkgconfig | head -n 1)
# shellcheck disable=SC2046
clang -std=c11 -o build/example/copy_example_pc examples/copy_example.c \
    $(PKG_CONFIG_PATH="$stage_lib" pkg-config --cflags --libs qelm)
./build/example/copy_example_pc
