#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice:
# with GCC (warnings as errors), and with Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors, optimised with -O1), then
# replays and runs the fuzz targets for a bounded time. The web page is built
# with Emscripten and tested in headless Chromium against the GCC build's
# converter. The GCC build is also
# made into a Debian package, which is checked (contents, lintian, hardening).
# Compiles through ccache when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

echo "== GCC build =="
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DDUOFRAME_WERROR=ON "${launcher[@]}"
cmake --build build/gcc -j "$jobs"
ctest --test-dir build/gcc --output-on-failure -j "$jobs"

echo "== Web page in headless Chromium =="
web/tests/run_web_tests.sh build/gcc/cli/duoframe-convert

echo "== Debian package =="
rm -f build/gcc/duoframe_*.deb
(cd build/gcc && cpack -G DEB)
scripts/check-package.sh build/gcc/duoframe_*.deb

echo "== Clang build with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build/clang-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DDUOFRAME_WERROR=ON -DDUOFRAME_SANITIZE=ON -DDUOFRAME_BUILD_BENCH=OFF -DDUOFRAME_BUILD_FUZZ=ON \
  "${launcher[@]}"
cmake --build build/clang-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/clang-sanitize --output-on-failure -j "$jobs"

if [ -x fuzz/run-fuzzers.sh ]; then
  echo "== Fuzzing =="
  fuzz/run-fuzzers.sh build/clang-sanitize
fi
echo "All tests passed."
