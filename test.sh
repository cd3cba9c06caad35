#!/usr/bin/env bash
# Builds whatever is missing and runs the whole test suite. With CI set (or
# COBALT_SANITIZE=1) it also runs the unit tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

if [ -n "${CI:-}" ] || [ "${COBALT_SANITIZE:-0}" = "1" ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCOBALT_SANITIZE=ON -DCOBALT_BUILD_HOST=OFF -DCOBALT_BUILD_BENCH=OFF
    cmake --build build-asan --parallel "$jobs" --target unit_tests
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
fi
