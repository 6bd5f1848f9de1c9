#!/usr/bin/env bash
# Builds libjpeg-turbo for WebAssembly from Debian's source package (the
# version the command line's libjpeg62-turbo is built from), so that the page
# decodes a JPEG as the command line does. Installs the static library and
# its headers into build/web/libjpeg/ (lib/libjpeg.a, include/).
#
# usage: web/tools/build_libjpeg.sh
# Needs the deb-src lines of Debian's archive: as root or with sudo, it adds them
# (/etc/apt/sources.list.d/debian-src.sources) when apt has none.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$PWD/build/web/libjpeg
work=$PWD/build/web/libjpeg-source
if [ -f "$out/lib/libjpeg.a" ]; then exit 0; fi

mkdir -p "$work"
if ! compgen -G "$work/libjpeg-turbo-*/CMakeLists.txt" >/dev/null; then
  if ! (cd "$work" && apt-get source -qq libjpeg-turbo >/dev/null 2>&1) &&
    ! compgen -G "$work/libjpeg-turbo_*.orig.tar.gz" >/dev/null; then
    # As root, or through sudo as scripts/install-deps.sh does.
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    if { [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null; } &&
      ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/; then
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
      "${sudo[@]}" apt-get update -qq
    fi
    (cd "$work" && apt-get source -qq libjpeg-turbo >/dev/null 2>&1) ||
      compgen -G "$work/libjpeg-turbo_*.orig.tar.gz" >/dev/null || {
      echo "build_libjpeg.sh: apt-get source libjpeg-turbo failed (enable deb-src in /etc/apt/sources.list.d)" >&2
      exit 1
    }
  fi
fi
# Debian's em++ finds its Node packages here (scripts/web.sh says the same).
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"
# Without dpkg-dev apt-get fetches the source but cannot unpack it: the
# upstream archive then (Debian's patches touch only its packaging).
if ! compgen -G "$work/libjpeg-turbo-*/CMakeLists.txt" >/dev/null; then
  (cd "$work" && tar xzf libjpeg-turbo_*.orig.tar.gz)
fi
source_dir=$(compgen -G "$work/libjpeg-turbo-*/CMakeLists.txt" | head -1 | xargs dirname)
# The C decoder alone: no SIMD (WebAssembly has none of its assembly), no
# shared library, no TurboJPEG API, no programs; the sizes of wasm32, which
# the configure checks misjudge under Emscripten.
rm -rf "$work/build"
emcmake cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$out" -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
  -DWITH_JAVA=0 -DCMAKE_C_FLAGS="-O3" \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 >/dev/null
cmake --build "$work/build" --target jpeg-static
mkdir -p "$out/lib" "$out/include"
cp "$work/build/libjpeg.a" "$out/lib/"
cp "$source_dir"/jpeglib.h "$source_dir"/jmorecfg.h "$source_dir"/jerror.h "$work/build/jconfig.h" "$out/include/"
echo "Built $out"
