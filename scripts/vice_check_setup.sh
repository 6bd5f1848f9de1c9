# The common start of the checks on VICE, sourced by check-*-on-vice.sh with
# the number of default photos as its argument: takes BUILD_DIR and the
# pictures from the caller's arguments and sets build, pictures, convert,
# tool, shot and work (a scratch folder removed at exit), or stops with
# status 2 when something it needs is missing.
defaultPictures=$1
shift
cd "$(dirname "$0")/.."
build=${1:-build/gcc}
shift || true
pictures=("$@")
[ ${#pictures[@]} -gt 0 ] ||
  mapfile -t pictures < <(ls /usr/share/backgrounds/mate/nature/*.jpg | head -"$defaultPictures")
convert=$build/cli/duoframe-convert
tool=$build/tests/tools/c64_model_check
shot=${C64SHOT:-$(command -v c64shot || true)}
for up in .. ../..; do
  [ -n "$shot" ] || [ ! -x "$up/shared/tools/c64shot" ] || shot=$(cd "$up" && pwd)/shared/tools/c64shot
done
[ -x "$convert" ] && [ -x "$tool" ] || { echo "build duoframe-convert and c64_model_check first" >&2; exit 2; }
[ -x "$shot" ] || { echo "no c64shot at $shot (set C64SHOT)" >&2; exit 2; }
command -v x64sc >/dev/null || { echo "x64sc not found on PATH" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
