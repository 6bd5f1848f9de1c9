#!/usr/bin/env bash
# Builds the web page (the core in WebAssembly, with Debian's Emscripten) into
# build/web/site/ and serves it at http://127.0.0.1:8064/.
#
# usage: scripts/web.sh [--build] [--port N]
#   --build   only build the site, do not serve it
#   --port N  serve at port N instead of 8064
# Everything the page needs is in build/web/site/; it needs no network beyond
# the address it is served at.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8064
while [ $# -gt 0 ]; do
  case "$1" in
    --build) serve=0 ;;
    --port)
      port="${2:?--port needs a number}"
      shift
      ;;
    *)
      echo "usage: $0 [--build] [--port N]" >&2
      exit 2
      ;;
  esac
  shift
done

if ! command -v emcmake >/dev/null; then
  echo "web.sh: Emscripten is missing (apt-get install emscripten)" >&2
  exit 1
fi
# Debian's em++ finds its Node packages here; Node 20 runs its output only
# without the experimental fetch.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
web/tools/build_libjpeg.sh
if [ ! -f build/web/wasm/build.ninja ]; then
  emcmake cmake -S web -B build/web/wasm -G Ninja "${launcher[@]}" >/dev/null
fi
cmake --build build/web/wasm

site=build/web/site
rm -rf "$site"
mkdir -p "$site"
cp web/site/*.html web/site/*.css web/site/*.js web/site/*.webmanifest web/site/*.svg "$site"/
cp build/web/wasm/duoframe.js build/web/wasm/duoframe.wasm "$site"/
# The service worker stores every file of the site for use offline.
files=$(cd "$site" && ls | grep -vx service_worker.js | sed "s/.*/'&'/" | paste -sd, -)
sed -i "s|\[/\* site files \*/\]|[$files]|" "$site"/service_worker.js
echo "Built $site"

if [ "$serve" -eq 1 ]; then
  exec python3 web/tools/serve.py "$site" "$port"
fi
