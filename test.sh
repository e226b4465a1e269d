#!/usr/bin/env bash
# Sets up, builds and runs every test headless: the format check, the normal build (warnings
# are errors), its window tests once more on a private X server with a window manager, the
# Debian package made from it (checked unpacked, never installed), then
# the suite under AddressSanitizer + UndefinedBehaviorSanitizer, the Qt-free tests under
# ThreadSanitizer, and a short fuzzing smoke run when clang is present.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen

build_and_test() {
    local dir=$1 label=$2; shift 2
    echo "=== $label ==="
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j2
    ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600
}

echo "=== format ==="
scripts/check-format.sh

build_and_test build "normal build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISOLT_WERROR=ON
echo "=== window tests on an X server (Xvfb, openbox, xcb) ==="
scripts/with-x-server.sh ctest --test-dir build --output-on-failure -j2 --timeout 600 -L ui
echo "=== Debian package ==="
scripts/check-package.sh build
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test build-asan "AddressSanitizer + UndefinedBehaviorSanitizer" \
    -DCMAKE_BUILD_TYPE=Debug -DBRISOLT_SANITIZE=ON -DBRISOLT_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build_and_test build-tsan "ThreadSanitizer (Qt-free tests)" \
    -DCMAKE_BUILD_TYPE=Debug -DBRISOLT_TSAN=ON -DBRISOLT_BUILD_UI=OFF -DBRISOLT_BUILD_BENCH=OFF

if command -v clang++ >/dev/null && [ -d fuzz ]; then
    echo "=== fuzzing smoke run ==="
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISOLT_FUZZ=ON \
        -DBRISOLT_BUILD_UI=OFF -DBRISOLT_BUILD_TESTS=OFF -DBRISOLT_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j2
    for fuzzer in build-fuzz/fuzz/*_fuzzer; do
        [ -x "$fuzzer" ] && "$fuzzer" -max_total_time=5 -seed=1 "fuzz/corpus/$(basename "$fuzzer" _fuzzer)" 2>&1 | tail -n 3
    done
fi
echo "All tests passed."
