#!/usr/bin/env bash
# End-to-end tests of the Windows VST3 module: the Windows test host runs under
# Wine (in a virtual X display) and its results are held against the Linux
# module's, run by the Linux test host on the same input and settings.
#
#   tests/windows/run.sh [--windows-build DIR] [--linux-build DIR]
#
# Needs both builds: ./build-windows.sh (default DIR build-windows) and the
# Linux build with the test host (default DIR build). Ends with the line
# "windows: N passed, N failed, N skipped" and exits non-zero on any failure.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
win_build=$root/build-windows
linux_build=$root/build
while [ $# -gt 0 ]; do
    case $1 in
        --windows-build) win_build=$2; shift 2 ;;
        --linux-build) linux_build=$2; shift 2 ;;
        *) echo "run.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
win_build=$(cd "$win_build" 2>/dev/null && pwd) || { echo "run.sh: no Windows build: run ./build-windows.sh" >&2; exit 1; }
linux_build=$(cd "$linux_build" 2>/dev/null && pwd) || { echo "run.sh: no Linux build at $linux_build" >&2; exit 1; }

# JUCE opens hidden windows even in a console host: give Wine a display of its own.
if [ -z "${COBALT_WINE_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" env COBALT_WINE_DISPLAY=1 "$0" \
        --windows-build "$win_build" --linux-build "$linux_build"
fi

here=$root/tests/windows
compare() { python3 "$here/compare.py" "$@"; }

win_module=$(find "$win_build/CobaltDrift_artefacts" -path '*/Contents/x86_64-win/*.vst3' -type f 2>/dev/null | head -n1)
linux_bundle=$(find "$linux_build/CobaltDrift_artefacts" -maxdepth 3 -name '*.vst3' -type d 2>/dev/null | head -n1)
win_host=$win_build/tools/host/cdhost.exe
win_probe=$win_build/tests/windows/module_probe.exe
linux_host=$linux_build/tools/host/cdhost
for f in "$win_module" "$win_host" "$win_probe" "$linux_bundle" "$linux_host"; do
    [ -n "$f" ] && [ -e "$f" ] || { echo "run.sh: missing build output (${f:-a VST3 module}): build both first" >&2; exit 1; }
done

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$win_build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "-- creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1
fi
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

work=$win_build/e2e
rm -rf "$work"
mkdir -p "$work"
log=$work/log.txt

# A Linux path as Wine sees it.
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
# Runs the Windows host; its line ends are made Unix ones.
win_cdhost() {
    local args=() a
    for a in "$@"; do
        case $a in /*) args+=("$(winpath "$a")") ;; *) args+=("$a") ;; esac
    done
    "$wine" "$win_host" "${args[@]}" 2>>"$log" | tr -d '\r'
}
linux_cdhost() { "$linux_host" "$@" 2>>"$log"; }

passed=0 failed=0 skipped=0
check() {
    local name=$1; shift
    echo "-- $name" >>"$log"
    local started=$SECONDS output status
    output=$("$@" 2>&1)
    status=$?
    if [ $status -eq 0 ]; then
        passed=$((passed + 1)); echo "PASS  $name ($((SECONDS - started)) s)"
    elif [ $status -eq 77 ]; then
        skipped=$((skipped + 1)); echo "SKIP  $name: $output"
        return
    else
        failed=$((failed + 1)); echo "FAIL  $name ($((SECONDS - started)) s)"
    fi
    [ -n "$output" ] && printf '%s\n' "$output" | sed 's/^/      /'
}

# ---------------------------------------------------------------------------
# The settings of the renders: only those the Linux module knows are used, so
# each render exercises pitch tracking, the oscillator, both LFOs, the
# envelope, the sequencer and the filter where the module has them.
settings=(
    Amount=60 Ratio=2:1 Fine=12 Waveform=0.3 Stereo=40 Cutoff=3500
    OutputGain=-2 EffectDryWet=70
    Lfo1SyncMode=@1 Lfo1Destination1=@0.2 Lfo1Amount1=35
    Lfo2FreeRate=3 Lfo2Destination1=@0.3 Lfo2Amount1=-25
    EnvelopeDestination1=@0.5 EnvelopeAmount1=50
    SequencerDestination1=@0.4 SequencerAmount1=30 SequencerLength=6 Step02Value=0.9
)
linux_info=$work/info-linux.txt
linux_cdhost info "$linux_bundle" >"$linux_info"
set_args=()
for s in "${settings[@]}"; do
    grep -q "  id=${s%%=*}  " "$linux_info" && set_args+=(--set "$s")
done
linux_parameters=$(sed -n 's/^parameters: //p' "$linux_info")

input=$work/input.wav
linux_cdhost tone "$input" --seconds 3 --rate 48000

test_runtime_dependencies() {
    local file dll bad=0
    for file in "$win_module" "$win_host"; do
        for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/.*DLL Name: //p'); do
            case ${dll,,} in
                libstdc++*|libgcc*|libwinpthread*|zlib*|libpng*|libjpeg*) echo "$(basename "$file") needs $dll"; bad=1 ;;
            esac
        done
    done
    return $bad
}

test_module_loads_alone() {
    local out
    out=$("$wine" "$win_probe" "$(winpath "$win_module")" 2>&1 | tr -d '\r') || { echo "$out"; return 1; }
    echo "$out"
    local vendor
    vendor=$(sed -n 's/^vendor: //p' "$linux_info")
    grep -qx "vendor: $vendor" <<<"$out" || { echo "expected vendor $vendor"; return 1; }
    grep -q "^class: Audio Module Class | $(sed -n 's/^name: //p' "$linux_info")$" <<<"$out" \
        || { echo "no audio module class named as on Linux"; return 1; }
}

test_identity_matches_linux() {
    win_cdhost info "$win_module" >"$work/info-windows.txt" || { tail -n3 "$log"; return 1; }
    head -n9 "$work/info-windows.txt"
    diff -u "$linux_info" "$work/info-windows.txt"
}

test_parameters_and_bypass() {
    if [ "$linux_parameters" = 1 ]; then
        echo "the module is still the one-parameter pass-through"; return 77
    fi
    # Every parameter carries one of our string ids: the 80 of the effect, then
    # our own bypass (the framework adds none of its own).
    local windows linux last
    windows=$(grep -c '  id=[A-Za-z]' "$work/info-windows.txt")
    linux=$(grep -c '  id=[A-Za-z]' "$linux_info")
    last=$(grep '  id=' "$work/info-windows.txt" | tail -n1)
    echo "parameters with ids: Windows $windows, Linux $linux; last:$last"
    [ "$windows" = 81 ] && [ "$linux" = 81 ] && grep -q '  80  id=Bypass  name="Bypass"' <<<"$last"
}

# render NAME HOST-FUNCTION MODULE ARGS...: renders the input to $work/NAME.wav.
# Once in a while a Wine process ends with a failure status and nothing on
# stderr on a heavily loaded machine; such a render is said and run once more,
# so that only a render that fails twice fails the test.
render() {
    local name=$1 host=$2 module=$3 status; shift 3
    "$host" render "$module" "$input" "$work/$name.wav" "$@" >/dev/null && return 0
    status=$?
    echo "render $name ended with status $status; once more" | tee -a "$log"
    "$host" render "$module" "$input" "$work/$name.wav" "$@" >/dev/null || { echo "render $name failed"; tail -n3 "$log"; return 1; }
}

# The defaults track pitch and run the oscillator too: the platforms' maths
# libraries leave a difference near 1e-5 at its peak, about 130 dB below the
# signal. Hold it to 2e-5 and to 120 dB below the signal.
test_default_render_matches_linux() {
    render default-linux linux_cdhost "$linux_bundle" --rate 44100 --block 512 &&
    render default-windows win_cdhost "$win_module" --rate 44100 --block 512 &&
    compare wav "$work/default-linux.wav" "$work/default-windows.wav" --tolerance 2e-5 --max-difference-db -120
}

# With modulation the effect is sensitive to the last bit: the tracked pitch
# drives an oscillator whose phase integrates every rounding difference, and
# the two platforms' maths libraries round sin, exp and pow differently. A
# 1e-7 change of the input alone moves this render by about -80 dB, so the
# platforms are held to an inaudible difference rather than to the bit.
test_render_with_settings_matches_linux() {
    echo "settings: ${set_args[*]:-none (the module has none of them)}"
    render set-linux linux_cdhost "$linux_bundle" --block 333 --tempo 128 "${set_args[@]}" \
        --save-state "$work/set-linux.state" &&
    render set-windows win_cdhost "$win_module" --block 333 --tempo 128 "${set_args[@]}" \
        --save-state "$work/set-windows.state" &&
    compare wav "$work/set-linux.wav" "$work/set-windows.wav" --max-difference-db -60
}

# Windows saves, Linux restores and saves, Windows restores that and saves
# again: all three states are the same and both restored renders agree.
test_state_round_trip() {
    [ -f "$work/set-windows.state" ] || { echo "no state from the render with settings"; return 1; }
    render state-linux linux_cdhost "$linux_bundle" --block 333 --tempo 128 \
        --state "$work/set-windows.state" --save-state "$work/restored-linux.state" &&
    render state-windows win_cdhost "$win_module" --block 333 --tempo 128 \
        --state "$work/restored-linux.state" --save-state "$work/restored-windows.state" &&
    compare state "$work/set-windows.state" "$work/set-linux.state" --other-instance &&
    compare state "$work/set-windows.state" "$work/restored-linux.state" &&
    compare state "$work/restored-linux.state" "$work/restored-windows.state" &&
    compare wav "$work/state-linux.wav" "$work/state-windows.wav" --max-difference-db -60 &&
    compare wav "$work/set-windows.wav" "$work/state-windows.wav" --tolerance 1e-5
}

# Component states whose framework tail lies about its size (far beyond the
# block, or as large as the whole state) or holds a private tree declaring two
# billion children: the module answers, restores its own block inside and
# renders as the undamaged state does.
test_damaged_tails_refused() {
    [ -f "$work/set-windows.state" ] || { echo "no state from the render with settings"; return 1; }
    local kind
    for kind in huge whole tree; do
        compare damage "$work/set-windows.state" "$kind" "$work/damaged-$kind.bin" &&
        render "damaged-$kind" win_cdhost "$win_module" --block 333 --tempo 128 \
            --component-state "$work/damaged-$kind.bin" --save-state "$work/damaged-$kind.state" &&
        compare state "$work/set-windows.state" "$work/damaged-$kind.state" &&
        compare wav "$work/set-windows.wav" "$work/damaged-$kind.wav" --tolerance 1e-5 ||
            { echo "damaged tail '$kind' not handled"; return 1; }
    done
}

# A fresh instance loads the default factory preset from the archive inside
# the module: its state (parameters and preset name) is the same on both.
test_default_state_matches_linux() {
    render fresh-linux linux_cdhost "$linux_bundle" --save-state "$work/fresh-linux.state" &&
    render fresh-windows win_cdhost "$win_module" --save-state "$work/fresh-windows.state" &&
    compare state "$work/fresh-linux.state" "$work/fresh-windows.state" --other-instance
}

# A project whose plug-in state loops a lenient XML parser (a processing
# instruction followed by text) must load at once, change nothing and render
# as a fresh instance does, on both platforms.
test_looping_state_is_refused() {
    [ -f "$work/fresh-windows.state" ] || { echo "no state from the fresh render"; return 1; }
    compare with-component-text "$work/fresh-windows.state" '<Parameters><?x?>a</Parameters>' "$work/looping.state" || return 1
    timeout 60 "$linux_host" render "$linux_bundle" "$input" "$work/looping-linux.wav" \
        --state "$work/looping.state" >/dev/null 2>>"$log" || { echo "the Linux render failed or hung"; return 1; }
    local started=$SECONDS
    timeout 120 "$wine" "$win_host" render "$(winpath "$win_module")" "$(winpath "$input")" \
        "$(winpath "$work/looping-windows.wav")" --state "$(winpath "$work/looping.state")" >/dev/null 2>>"$log" \
        || { echo "the Windows render failed or hung"; return 1; }
    echo "the Windows render took $((SECONDS - started)) s"
    compare wav "$work/fresh-linux.wav" "$work/looping-linux.wav" --tolerance 1e-5 &&
    compare wav "$work/fresh-windows.wav" "$work/looping-windows.wav" --tolerance 1e-5
}

started=$SECONDS
check "no MinGW runtime DLL needed by the module or the host" test_runtime_dependencies
check "the module loads with the Windows loader alone" test_module_loads_alone
check "identity, buses and parameter list equal the Linux module's" test_identity_matches_linux
check "81 parameters: the effect's 80 and its own bypass" test_parameters_and_bypass
check "render at defaults equals the Linux module's within 2e-5 (120 dB below the signal)" test_default_render_matches_linux
check "render with settings matches the Linux module's (difference 60 dB below the signal)" test_render_with_settings_matches_linux
check "state saved on Windows restores on Linux and back" test_state_round_trip
check "damaged framework tails in a state are refused" test_damaged_tails_refused
check "a fresh instance's state (factory default preset) equals the Linux one" test_default_state_matches_linux
check "a state that loops a lenient XML parser is refused at once" test_looping_state_is_refused

echo "Wine tests took $((SECONDS - started)) s; details in $log"
echo "windows: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
