#!/usr/bin/env bash
# Builds the fuzzing harnesses (clang, libFuzzer, AddressSanitizer, UBSan) and
# runs each: first every saved finding under tests/fuzz/findings once, then a
# fuzzing run of N executions from the seed corpus (tests/fuzz/corpus, the
# factory presets) and the findings.
#
#   tests/fuzz/run.sh [--runs N] [--jobs N] [--build-dir DIR] [HARNESS...]
#
# HARNESS: preset_reader, host_state_reader, settings_reader, pack_info_reader
# (default all). --runs 0 replays
# the findings only. A new finding lands in DIR/artifacts/; copy it into
# tests/fuzz/findings/HARNESS/ so that every later run replays it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build_dir=$root/build-fuzz
runs=200000
jobs=$(nproc)
harnesses=()
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --build-dir) build_dir=$2; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
        -*) echo "run.sh: unknown argument '$1'" >&2; exit 2 ;;
        *) harnesses+=("$1"); shift ;;
    esac
done
[ ${#harnesses[@]} -gt 0 ] || harnesses=(preset_reader host_state_reader settings_reader pack_info_reader)
. "$root/tools/ci/stages.sh"

stage "fuzz: build"
cc=$(command -v clang-14 || command -v clang)
cxx=$(command -v clang++-14 || command -v clang++)
# Line tables only: enough for the sanitizers' reports, and a much shorter build.
cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for harness in "${harnesses[@]}"; do
    binary=$build_dir/fuzz_$harness
    findings=$here/findings/$harness
    artifacts=$build_dir/artifacts/$harness/
    log=$build_dir/$harness.log
    [ -x "$binary" ] || { echo "run.sh: no harness $harness" >&2; exit 2; }
    mkdir -p "$artifacts"

    stage "fuzz: $harness"
    mapfile -t saved < <(find "$findings" -type f | sort)
    echo "== $harness: replaying ${#saved[@]} saved findings"
    # A finding that hangs counts as a failure after 10 s.
    if [ ${#saved[@]} -gt 0 ] && ! "$binary" -timeout=10 -artifact_prefix="$artifacts" "${saved[@]}" >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "run.sh: $harness fails on a saved finding" >&2
        exit 1
    fi

    if [ "$runs" -gt 0 ]; then
        seeds=("$here/corpus/$harness" "$findings")
        [ "$harness" = preset_reader ] && seeds+=("$root/resources/presets")
        # New inputs go to a working corpus in the build folder, never into the sources.
        work=$build_dir/corpus/$harness
        mkdir -p "$work"
        echo "== $harness: $runs executions"
        status=0
        "$binary" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts" "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
        grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
        if [ $status -ne 0 ]; then
            tail -n 40 "$log" >&2
            echo "run.sh: $harness found a fault, see $artifacts" >&2
            exit 1
        fi
    fi
done
