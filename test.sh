#!/usr/bin/env bash
# Builds whatever is missing and runs the whole test suite, the editor's tests
# in a host window under Xvfb on two screen sizes included. With CI set it
# also cross-builds the Windows module and tests it under Wine (COBALT_WINDOWS=1
# does that alone), and runs the unit tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (COBALT_SANITIZE=1 does that alone), and builds
# the fuzzing harnesses, replays their saved findings and fuzzes each for a
# fixed number of executions (COBALT_FUZZ=1 does that alone).
# COBALT_PLUGINVAL and COBALT_VST3_VALIDATOR name validator programs to run on
# the built bundle (pluginval at strictness 10, the VST3 SDK's validator);
# each runs only when given, under gdb where installed: a crash of a validator,
# as one of the test host in the editor's tests, prints every thread's backtrace.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ci/stages.sh

jobs="$(nproc)"
stage "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
stage "unit and host tests"
ctest --test-dir build --output-on-failure --parallel "$jobs" --label-exclude xvfb

# The editor opened by the test host in a window on an X display (label xvfb),
# on a large and on a small screen; screenshots under build/snapshots/host-editor.
# The tests on one screen share its pointer and run one at a time; the two
# screens are X servers of their own and run at once, each into its own log
# that is shown when both are done.
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing: ./setup.sh installs it (Debian package xvfb)" >&2
    exit 1
fi
stage "editor tests under Xvfb"
screens=(1280x1024 800x600)
pids=()
mkdir -p build/editor-tests
for screen in "${screens[@]}"; do
    xvfb-run -a -s "-screen 0 ${screen}x24" ctest --test-dir build --output-on-failure --label-regex xvfb \
        >"build/editor-tests/$screen.log" 2>&1 &
    pids+=($!)
done
failed_screens=()
for i in "${!screens[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    echo "-- editor in a host window, screen ${screens[$i]}"
    cat "build/editor-tests/${screens[$i]}.log"
    [ "$status" -eq 0 ] || failed_screens+=("${screens[$i]}")
done
if [ ${#failed_screens[@]} -gt 0 ]; then
    echo "editor tests failed on screen ${failed_screens[*]}" >&2
    exit 1
fi

# The validators run under gdb, where installed (./setup.sh installs it): a
# crash stops there and prints the backtrace of every thread into the log.
# Every other signal passes to the program as it would without gdb.
debugger=()
if command -v gdb >/dev/null; then
    debugger=(gdb -q -batch -nx -return-child-result -ex "set pagination off" -ex "set print thread-events off"
              -ex "handle all nostop noprint pass" -ex "handle SIGSEGV SIGBUS SIGILL SIGFPE SIGABRT stop print nopass"
              -ex run -ex "thread apply all bt" --args)
fi

# validate NAME COMMAND...: runs a validator with HOME in a fresh temporary
# folder, its output into build/validators/NAME.log; shows the end on failure,
# and after a crash what ran up to it and the backtraces whole.
validate() {
    local name=$1; shift
    local log=build/validators/$name.log home status=0 crash
    mkdir -p build/validators
    home=$(mktemp -d)
    echo "-- $name"
    HOME=$home "$@" >"$log" 2>&1 || status=$?
    rm -rf "$home"
    if [ "$status" -ne 0 ]; then
        crash=$(grep -n -m1 'received signal' "$log" | cut -d: -f1 || true)
        if [ -n "$crash" ]; then
            tail -n +"$((crash > 40 ? crash - 40 : 1))" "$log"
        else
            tail -n 60 "$log"
        fi
        echo "$name failed (exit code $status); the whole output is in $log" >&2
        return "$status"
    fi
    grep -E '^(Result:|ALL TESTS PASSED|SUCCESS)' "$log" || true
    echo "$name passed; output in $log"
}

bundle="build/CobaltDrift_artefacts/Release/VST3/TORVIN Cobalt Drift.vst3"
if [ -n "${COBALT_VST3_VALIDATOR:-}" ]; then
    stage "vst3-validator"
    validate vst3-validator "${debugger[@]}" "$COBALT_VST3_VALIDATOR" "$bundle"
fi
if [ -n "${COBALT_PLUGINVAL:-}" ]; then
    stage "pluginval"
    validate pluginval xvfb-run -a -s "-screen 0 1280x1024x24" "${debugger[@]}" "$COBALT_PLUGINVAL" \
        --strictness-level 10 --validate-in-process --timeout-ms 120000 --validate "$bundle"
fi

# The Windows module, cross-built with MinGW-w64 and tested under Wine against
# the Linux one (in CI, or when asked with COBALT_WINDOWS=1).
if [ -n "${CI:-}" ] || [ "${COBALT_WINDOWS:-0}" = "1" ]; then
    stage "windows build"
    ./build-windows.sh -j "$jobs"
    stage "windows tests under Wine"
    tests/windows/run.sh --linux-build build
fi

if [ -n "${CI:-}" ] || [ "${COBALT_SANITIZE:-0}" = "1" ]; then
    stage "sanitizer build: unit tests"
    # -O1 and line tables only: what the sanitizers' reports need, at about
    # half the compile time of -O2 with full debug information. The framework
    # stays uninstrumented: its objects come from the Release build above.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCOBALT_SANITIZE=ON -DCOBALT_BUILD_HOST=OFF -DCOBALT_BUILD_BENCH=OFF \
        -DCOBALT_FRAMEWORK_OBJECTS_FROM="$(pwd)/build"
    cmake --build build-asan --parallel "$jobs" --target unit_tests
    stage "sanitizer unit tests"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

    # The sanitizer build of the module in the test host: the editor opened and
    # closed 50 times while audio renders and parameters move, with leak
    # checking; the host takes the runtimes first, as the module needs.
    stage "sanitizer build: module"
    cmake --build build-asan --parallel "$jobs" --target CobaltDrift_VST3
    stage "sanitizer module in the host"
    echo "-- editor in a host window under AddressSanitizer"
    log=build-asan/editor-host.log home=$(mktemp -d) status=0
    runtimes="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
    HOME=$home xvfb-run -a -s "-screen 0 1280x1024x24" env LD_PRELOAD="$runtimes" COBALT_PRINT_ASSERTIONS=1 \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        build/tools/host/cdhost editor "build-asan/CobaltDrift_artefacts/RelWithDebInfo/VST3/TORVIN Cobalt Drift.vst3" \
        --page 1 --browser --about --cycles 50 >"$log" 2>&1 || status=$?
    rm -rf "$home"
    if [ "$status" -eq 3 ]; then
        echo "skipped: the plug-in has no editor"
    elif [ "$status" -ne 0 ] || grep -q "assertion failed" "$log"; then
        tail -n 80 "$log"
        echo "the editor failed under AddressSanitizer (exit code $status); the whole output is in $log" >&2
        exit 1
    else
        grep -E '^cycles:' "$log"
    fi
fi

if [ -n "${CI:-}" ] || [ "${COBALT_FUZZ:-0}" = "1" ]; then
    stage   # the fuzzing script times its own stages
    tests/fuzz/run.sh --jobs "$jobs" --runs "${COBALT_FUZZ_RUNS:-200000}"
fi
