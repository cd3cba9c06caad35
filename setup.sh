#!/usr/bin/env bash
# Installs what the project needs on Debian 12, builds the plug-in (Release),
# installs the VST3 bundle into ~/.vst3 and renders a short demo through it.
set -euo pipefail
cd "$(dirname "$0")"
. tools/ci/stages.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

stage "setup: packages"
$SUDO apt-get update
# fonts-noto-cjk and fonts-symbola: system fonts with CJK and emoji outlines, which the
# editor draws names in where its own font has no glyph (their tests skip without them).
# gdb: a crash of a validator or of the test host prints the backtrace of every thread.
# x11-xkb-utils: setxkbmap, with which a window test types on a US-international keyboard.
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build pkg-config git ca-certificates \
    juce-modules-source libgtest-dev libbenchmark-dev \
    libflac-dev libvorbis-dev libogg-dev libasound2-dev \
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev \
    libxcursor-dev libxext-dev libxcomposite-dev libxtst-dev libgl-dev \
    libjpeg-dev libpng-dev zlib1g-dev libsleef-dev libexpat1-dev \
    clang-14 libclang-rt-14-dev xvfb xauth x11-xkb-utils x42-plugins gdb \
    fonts-noto-cjk fonts-symbola

stage "setup: build"
jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"

stage "setup: install and demo"
bundle="build/CobaltDrift_artefacts/Release/VST3/TORVIN Cobalt Drift.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TORVIN Cobalt Drift.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/TORVIN Cobalt Drift.vst3"

mkdir -p build/demo
build/tools/host/cdhost tone build/demo/demo-in.wav --seconds 4 --rate 48000
build/tools/host/cdhost render "$HOME/.vst3/TORVIN Cobalt Drift.vst3" build/demo/demo-in.wav build/demo/demo-out.wav --block 512
echo "Demo: $(pwd)/build/demo/demo-in.wav -> $(pwd)/build/demo/demo-out.wav"
