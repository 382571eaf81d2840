#!/bin/sh
# Builds and installs the library into build/stage, builds the examples
# against the installed package, once through CMake's package and once
# through pkg-config, and runs them; each example checks its own results and
# exits non-zero when a check fails. The tests are not built here (the
# release workflow builds them in the same tree, over the same objects).
set -eu
cd "$(dirname "$0")/.."
cmake --preset release -DQELM_BUILD_TESTS=OFF
cmake --build --preset release
cmake --install build/release --prefix "$PWD/build/stage"
cmake -S examples -B build/example -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_PREFIX_PATH="$PWD/build/stage"
cmake --build build/example
examples="copy_example invert_example spd_solve_example eigen_example kalman_example failing_objects_example"
for example in $examples; do
    ./build/example/"$example"
done
stage_lib=$(ls -d "$PWD"/build/stage/lib*/pkgconfig | head -n 1)
for example in $examples; do
    # the Kalman example shares its blocks out among OpenMP threads; the
    # failing-objects example keeps its calls on one thread through OpenMP
    openmp=""
    case "$example" in kalman_example | failing_objects_example) openmp=-fopenmp ;; esac
    # shellcheck disable=SC2046
    clang -std=c11 -O2 $openmp -o build/example/"$example"_pc examples/"$example".c \
        $(PKG_CONFIG_PATH="$stage_lib" pkg-config --cflags --libs qelm) -lm
    ./build/example/"$example"_pc
done
