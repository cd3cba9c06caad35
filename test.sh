#!/usr/bin/env bash
# Builds whatever is missing and runs the whole test suite. With CI set it
# also cross-builds the Windows module and tests it under Wine (COBALT_WINDOWS=1
# does that alone), and runs the unit tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (COBALT_SANITIZE=1 does that alone), and builds
# the fuzzing harnesses, replays their saved findings and fuzzes each for a
# fixed number of executions (COBALT_FUZZ=1 does that alone).
set -euo pipefail
cd "$(dirname "$0")"

jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs"

# The Windows module, cross-built with MinGW-w64 and tested under Wine against
# the Linux one (in CI, or wherever a Windows build already exists).
if [ -n "${CI:-}" ] || [ "${COBALT_WINDOWS:-0}" = "1" ] || [ -d build-windows ]; then
    ./build-windows.sh -j "$jobs"
    tests/windows/run.sh --linux-build build
fi

if [ -n "${CI:-}" ] || [ "${COBALT_SANITIZE:-0}" = "1" ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCOBALT_SANITIZE=ON -DCOBALT_BUILD_HOST=OFF -DCOBALT_BUILD_BENCH=OFF
    cmake --build build-asan --parallel "$jobs" --target unit_tests
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
fi

if [ -n "${CI:-}" ] || [ "${COBALT_FUZZ:-0}" = "1" ]; then
    tests/fuzz/run.sh --jobs "$jobs" --runs "${COBALT_FUZZ_RUNS:-200000}"
fi
