#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite, warnings as errors in every build:
# 1. GCC, everything: every test, the window's on Qt's offscreen platform.
# 2. clang with AddressSanitizer and UBSan, the window included: the Qt-free tests labelled
#    sanitize and the window tests. It also shows that clang builds the whole program.
# 3. clang's libFuzzer targets, replayed and fuzzed for a bounded number of runs (fuzz.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
start=$SECONDS
bash scripts/deps.sh

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARLO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARLO_SANITIZE=ON \
      -DQUARLO_WERROR=ON -DQUARLO_BUILD_GUI=ON -DQUARLO_BUILD_BENCH=OFF \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan-clang -j "$jobs"
(cd build-asan-clang && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
   UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -L 'sanitize|gui')

bash scripts/fuzz.sh
echo "test.sh took $((SECONDS - start)) s"
