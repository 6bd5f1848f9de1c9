#!/usr/bin/env bash
# Installs the Debian 12 packages Duoframe needs; does nothing when they are
# all present.
#
# usage: scripts/install-deps.sh [run|test]
#   run   building and running the programs and making the Debian package
#   test  all of run, and what the test suite and the package checks need
#         (the default)
# Waits up to 10 minutes for another package manager to let go of its lock.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev
  libvips-dev libpng-dev libjpeg-dev libwebp-dev
  64tass help2man dpkg-dev file
)
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev
  lintian desktop-file-utils devscripts
  emscripten chromium chromium-driver python3-selenium libjpeg-turbo-progs
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
lock_wait=600

# Runs apt-get, and again every 10 seconds while another package manager
# holds a lock, for at most lock_wait seconds in all.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) log status
  log=$(mktemp)
  while true; do
    status=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q \
      -o DPkg::Lock::Timeout="$lock_wait" "$@" </dev/null 2>"$log" || status=$?
    cat "$log" >&2
    if [ "$status" -eq 0 ]; then
      rm -f "$log"
      return 0
    fi
    if ! grep -qiE 'could not get lock|unable to lock|unable to acquire' "$log" ||
      [ "$SECONDS" -ge "$deadline" ]; then
      rm -f "$log"
      return "$status"
    fi
    echo "Another package manager holds the lock; trying again in 10 seconds." >&2
    sleep 10
  done
}

echo "Installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
