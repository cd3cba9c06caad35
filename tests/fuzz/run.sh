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

# fuzz_one HARNESS: replays the harness's saved findings, then fuzzes it; its
# output goes to DIR/HARNESS.log and what to show of it to DIR/HARNESS.summary.
# Returns non-zero on a failure.
fuzz_one() {
    local harness=$1
    local binary=$build_dir/fuzz_$harness findings=$here/findings/$harness
    local artifacts=$build_dir/artifacts/$harness/ log=$build_dir/$harness.log
    local summary=$build_dir/$harness.summary started=$SECONDS status=0
    mkdir -p "$artifacts"
    : >"$summary"

    local saved
    mapfile -t saved < <(find "$findings" -type f | sort)
    echo "== $harness: replaying ${#saved[@]} saved findings" >>"$summary"
    # A finding that hangs counts as a failure after 10 s.
    if [ ${#saved[@]} -gt 0 ] && ! "$binary" -timeout=10 -artifact_prefix="$artifacts" "${saved[@]}" >"$log" 2>&1; then
        tail -n 30 "$log" >>"$summary"
        echo "run.sh: $harness fails on a saved finding" >>"$summary"
        return 1
    fi

    if [ "$runs" -gt 0 ]; then
        local seeds=("$here/corpus/$harness" "$findings")
        [ "$harness" = preset_reader ] && seeds+=("$root/resources/presets")
        # New inputs go to a working corpus in the build folder, never into the sources.
        local work=$build_dir/corpus/$harness
        mkdir -p "$work"
        echo "== $harness: $runs executions" >>"$summary"
        "$binary" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$artifacts" "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
        grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec)' "$log" >>"$summary" || true
        if [ $status -ne 0 ]; then
            tail -n 40 "$log" >>"$summary"
            echo "run.sh: $harness found a fault, see $artifacts" >>"$summary"
            return 1
        fi
    fi
    echo "== $harness: done in $((SECONDS - started)) s" >>"$summary"
}

for harness in "${harnesses[@]}"; do
    [ -x "$build_dir/fuzz_$harness" ] || { echo "run.sh: no harness $harness" >&2; exit 2; }
done

# Each harness fuzzes on one core: up to --jobs of them run at once, and each
# one's report is shown when it has finished.
stage "fuzz: ${#harnesses[@]} harnesses, up to $jobs at once"
declare -A harness_of=()
failed=()
next=0
while [ "$next" -lt ${#harnesses[@]} ] || [ ${#harness_of[@]} -gt 0 ]; do
    while [ "$next" -lt ${#harnesses[@]} ] && [ ${#harness_of[@]} -lt "$jobs" ]; do
        fuzz_one "${harnesses[$next]}" &
        harness_of[$!]=${harnesses[$next]}
        next=$((next + 1))
    done
    status=0 finished=""
    wait -n -p finished "${!harness_of[@]}" || status=$?
    harness=${harness_of[$finished]}
    unset "harness_of[$finished]"
    if [ "$status" -eq 0 ]; then
        cat "$build_dir/$harness.summary"
    else
        cat "$build_dir/$harness.summary" >&2
        failed+=("$harness")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "run.sh: failed: ${failed[*]}" >&2
    exit 1
fi
