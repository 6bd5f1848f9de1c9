#!/usr/bin/env bash
# Builds the web page (scripts/web.sh --build) and runs its tests in headless
# Chromium against the command-line converter's bytes.
#
# usage: web/tests/run_web_tests.sh [DUOFRAME_CONVERT]   (default build/gcc/cli/duoframe-convert)
# Ends with "N passed, N failed". Without Emscripten, Chromium, its driver,
# Selenium or cjpeg (which makes its JPEG photos) it says which is missing
# and exits 0 (skipped).
set -euo pipefail
cd "$(dirname "$0")/../.."
converter=${1:-build/gcc/cli/duoframe-convert}

missing=()
command -v emcmake >/dev/null || missing+=(emscripten)
[ -x /usr/bin/chromium ] || missing+=(chromium)
[ -x /usr/bin/chromedriver ] || missing+=(chromium-driver)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || missing+=(python3-selenium)
command -v cjpeg >/dev/null || missing+=(libjpeg-turbo-progs)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Web tests skipped: missing ${missing[*]}"
  exit 0
fi
if [ ! -x "$converter" ]; then
  echo "Web tests: no converter at $converter (build duoframe-convert first)" >&2
  exit 1
fi
scripts/web.sh --build
/usr/bin/python3 web/tests/web_test.py build/web/site "$converter"
