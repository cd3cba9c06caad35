#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 module and the Windows test host with
# MinGW-w64 from the same sources as the Linux build.
#
#   ./build-windows.sh [-j N] [--build-dir DIR] [--no-install]
#
# Installs the Debian packages it needs (as root, or through sudo), cross-builds
# static libpng and libjpeg-turbo from Debian's source packages once (cached in
# DIR/deps, or in $COBALT_WINDOWS_DEPS_CACHE when set), then configures and builds
# DIR (default: build-windows). Each step prints how long it took.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=$root/build-windows
jobs=$(nproc)
install_packages=1

while [ $# -gt 0 ]; do
    case $1 in
        -j) jobs=$2; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --build-dir) build_dir=$2; shift 2 ;;
        --no-install) install_packages=0; shift ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        *) echo "build-windows.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
deps_dir=${COBALT_WINDOWS_DEPS_CACHE:-$build_dir/deps}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
sysroot=/usr/$triple
# Bump when the way the dependencies are built changes, so caches are rebuilt.
deps_recipe=1

step_started=$SECONDS
step() {
    echo "== $* (+$((SECONDS - step_started)) s so far)"
}

# quietly LOG COMMAND...: runs COMMAND into LOG, showing its end if it fails.
quietly() {
    local log=$1; shift
    "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "build-windows.sh: failed, see $log" >&2; exit 1; }
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ---------------------------------------------------------------------------
# Packages. Nothing is installed or updated when everything is already there.
packages=(
    cmake ninja-build pkg-config dpkg-dev
    juce-modules-source
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev
    wine64 xvfb xauth python3
)
deps_ready=0
[ "$(cat "$deps_dir/prefix/.recipe" 2>/dev/null || true)" = "$deps_recipe" ] && deps_ready=1
# expat is built on its own, so caches made before it was needed keep their image codecs.
expat_recipe=1
expat_ready=0
[ "$(cat "$deps_dir/prefix/.expat-recipe" 2>/dev/null || true)" = "$expat_recipe" ] && expat_ready=1

if [ "$install_packages" = 1 ]; then
    step "packages"
    missing=()
    for p in "${packages[@]}"; do
        [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
    done

    need_update=0
    [ ${#missing[@]} -gt 0 ] && need_update=1
    # The dependencies are built from Debian's source packages, which need a
    # deb-src entry for bookworm main.
    if { [ "$deps_ready" = 0 ] || [ "$expat_ready" = 0 ]; } && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        as_root tee /etc/apt/sources.list.d/bookworm-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        need_update=1
    elif { [ "$deps_ready" = 0 ] || [ "$expat_ready" = 0 ]; } && ! apt-cache showsrc libpng1.6 libjpeg-turbo expat >/dev/null 2>&1; then
        need_update=1
    fi

    if [ "$need_update" = 1 ]; then
        as_root apt-get update -q
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

for tool in $triple-g++-posix $triple-windres cmake ninja; do
    command -v "$tool" >/dev/null || { echo "build-windows.sh: $tool is missing (run without --no-install)" >&2; exit 1; }
done

# ---------------------------------------------------------------------------
# Static libpng and libjpeg-turbo for Windows, from Debian's sources. JUCE as
# Debian ships it always uses the system's image codecs instead of its own copies.
if [ "$deps_ready" = 0 ]; then
    step "dependencies"
    rm -rf "$deps_dir/src" "$deps_dir/prefix" "$deps_dir/build-png" "$deps_dir/build-jpeg"
    mkdir -p "$deps_dir/src" "$deps_dir/prefix/lib" "$deps_dir/prefix/include" \
             "$deps_dir/prefix/wrap" "$deps_dir/prefix/zlib"
    prefix=$deps_dir/prefix

    # Fetched into a folder of ours: no need for apt's unprivileged download user.
    (cd "$deps_dir/src" && quietly "$deps_dir/source.log" apt-get source -q -o APT::Sandbox::User=root libpng1.6 libjpeg-turbo)
    png_src=$(find "$deps_dir/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
    jpeg_src=$(find "$deps_dir/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    [ -n "$png_src" ] && [ -n "$jpeg_src" ] || { echo "build-windows.sh: source packages not found" >&2; exit 1; }

    # zlib: the static archive alone, so -lz cannot pick up the DLL import library.
    cp "$sysroot/lib/libz.a" "$prefix/zlib/libz.a"

    cmake -S "$png_src" -B "$deps_dir/build-png" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
        -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$prefix/zlib/libz.a" >/dev/null
    quietly "$deps_dir/build-png.log" cmake --build "$deps_dir/build-png" -j "$jobs"
    cmake --install "$deps_dir/build-png" >/dev/null

    cmake -S "$jpeg_src" -B "$deps_dir/build-jpeg" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -Wno-dev >/dev/null
    # The library alone: its command-line tools are not needed.
    quietly "$deps_dir/build-jpeg.log" cmake --build "$deps_dir/build-jpeg" -j "$jobs" --target jpeg-static
    cp "$deps_dir/build-jpeg/libjpeg.a" "$prefix/lib/"
    cp "$deps_dir/build-jpeg/jconfig.h" "$prefix/include/"
    # JUCE reads libjpeg's internal declarations (jpegint.h) too; the install
    # leaves them out.
    for header in jpeglib.h jmorecfg.h jerror.h jpegint.h; do
        cp "$jpeg_src/$header" "$prefix/include/"
    done

    # JUCE's loader wraps jpeglib.h in a namespace and expects it to declare
    # 'boolean' there; on Windows jmorecfg.h leaves that to rpcndr.h.
    cat > "$prefix/wrap/jpeglib.h" <<'EOF'
#include_next <jpeglib.h>
typedef unsigned char boolean;
EOF

    # One name for each archive, whatever the source's install calls it.
    png_lib=$(find "$prefix/lib" -maxdepth 1 -name 'libpng*.a' ! -name '*.dll.a' | sort | head -n1)
    [ "$(basename "$png_lib")" = libpng.a ] || cp "$png_lib" "$prefix/lib/libpng.a"

    rm -rf "$deps_dir/build-png" "$deps_dir/build-jpeg"
    echo "$deps_recipe" > "$prefix/.recipe"
    expat_ready=0
fi

# Static expat, the XML parser that reads everything from outside the plug-in.
if [ "$expat_ready" = 0 ]; then
    step "expat"
    prefix=$deps_dir/prefix
    rm -rf "$deps_dir/src-expat" "$deps_dir/build-expat"
    mkdir -p "$deps_dir/src-expat"
    (cd "$deps_dir/src-expat" && quietly "$deps_dir/source-expat.log" apt-get source -q -o APT::Sandbox::User=root expat)
    expat_src=$(dirname "$(find "$deps_dir/src-expat" -maxdepth 3 -name CMakeLists.txt -path '*expat*' | sort | head -n1)")
    [ -f "$expat_src/lib/expat.h" ] || { echo "build-windows.sh: expat source package not found" >&2; exit 1; }

    # Without DTD support: we refuse every document type declaration anyway, and
    # Debian's patches test XML_DTD by a value that expat's CMake build leaves empty.
    cmake -S "$expat_src" -B "$deps_dir/build-expat" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_DTD=OFF \
        -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
    quietly "$deps_dir/build-expat.log" cmake --build "$deps_dir/build-expat" -j "$jobs"
    cmake --install "$deps_dir/build-expat" >/dev/null
    expat_lib=$(find "$prefix/lib" -maxdepth 1 -name 'libexpat*.a' ! -name '*.dll.a' | sort | head -n1)
    [ -n "$expat_lib" ] || { echo "build-windows.sh: no static expat was built" >&2; exit 1; }
    [ "$(basename "$expat_lib")" = libexpat.a ] || cp "$expat_lib" "$prefix/lib/libexpat.a"

    rm -rf "$deps_dir/build-expat"
    echo "$expat_recipe" > "$prefix/.expat-recipe"
fi

# ---------------------------------------------------------------------------
step "configure"
juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/cmake/JUCE-[0-9.]*/JUCEConfig.cmake$')")
cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" \
    -DCOBALT_WINDOWS_DEPS="$deps_dir/prefix" \
    -DCOBALT_BUILD_TESTS=OFF \
    -DCOBALT_BUILD_BENCH=OFF \
    -DCOBALT_BUILD_HOST=ON

step "build"
cmake --build "$build_dir" -j "$jobs"

step "done"
find "$build_dir" -path '*/x86_64-win/*.vst3' -print
