#!/usr/bin/env bash
# Runs the test host's lifecycle command many times the way hosts that quit
# without releasing their plug-ins do: make an instance, keep it a while,
# terminate it and exit, with a clean-up of the host's own at exit (30 ms) and
# 48 user presets whose categories the instance reads in the background. Every
# run shares one core with a busy loop. Prints each crash and the count.
#
#   tools/host/lifecycle-runs.sh [--runs N] [--core C] [--holds FROM-TO] [--leave STAGE] [--build-dir DIR]
#
# --leave created exits without terminating the instance, as plug-in scanners do.
# The runs keep the instance for times spread evenly from FROM to TO ms
# (0-600), so that their exits fall before, during and after the background
# reading (about 250 to 450 ms after creation on a busy core of this machine).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
runs=100
core=0
hold_from=0
hold_to=600
leave=terminated
build_dir=$root/build

while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --core) core=$2; shift 2 ;;
        --holds) hold_from=${2%-*}; hold_to=${2#*-}; shift 2 ;;
        --leave) leave=$2; shift 2 ;;
        --build-dir) build_dir=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        *) echo "lifecycle-runs.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

host=$build_dir/tools/host/cdhost
bundle="$build_dir/CobaltDrift_artefacts/Release/VST3/TORVIN Cobalt Drift.vst3"
[ -x "$host" ] && [ -d "$bundle" ] || { echo "lifecycle-runs.sh: build $build_dir first" >&2; exit 2; }

home=$(mktemp -d)
busy_pid=
cleanup() {
    [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

presets="$home/Documents/TORVIN/TORVIN Cobalt Drift/Presets"
mkdir -p "$presets"
n=0
for copy in 1 2; do
    for file in "$root"/resources/presets/*.cdprs; do
        n=$((n + 1))
        cp "$file" "$presets/User $n.cdprs"
    done
done

taskset -c "$core" sh -c 'while :; do :; done' &
busy_pid=$!

crashes=0
for ((i = 1; i <= runs; ++i)); do
    hold=$((hold_from + (hold_to - hold_from) * (i - 1) / runs))
    status=0
    output=$(HOME=$home taskset -c "$core" "$host" lifecycle "$bundle" --hold "$hold" --leave "$leave" --exit-pause 30 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        crashes=$((crashes + 1))
        echo "run $i (held $hold ms): exit status $status"
        echo "$output" | sed 's/^/    /'
    fi
done
echo "runs: $runs (left $leave, held $hold_from to $hold_to ms), user presets: $n, crashes: $crashes"
[ "$crashes" -eq 0 ]
