# Checks a Debian package of Duoframe made by "cpack -G DEB": it holds both
# programs, the desktop file, the icon, the manual pages, the copyright file
# and the Debian changelog, no headers and no libraries but the program's own
# modules (in a duoframe folder), and declares the shared libraries it needs;
# the manual page of the converter names every option of its --help; lintian
# finds no error and no warning; every program and module is hardened
# (hardening-check) and names neither the build folder nor the source folder.
# Usage: scripts/check-package.sh PACKAGE.deb
# The build folder is the package's folder; the source folder, the one this
# script is in.
set -euo pipefail
deb=$1
expected=(
  ./usr/bin/duoframe
  ./usr/bin/duoframe-convert
  ./usr/share/applications/duoframe.desktop
  ./usr/share/icons/hicolor/64x64/apps/duoframe.png
  ./usr/share/man/man1/duoframe.1.gz
  ./usr/share/man/man1/duoframe-convert.1.gz
  ./usr/share/doc/duoframe/copyright
  ./usr/share/doc/duoframe/changelog.Debian.gz
  ./usr/share/doc/duoframe/README.md.gz
)
status=0
fail() { echo "$deb: $*" >&2; status=1; }

files=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$files" || fail "lacks $f"
done
# The libvips decoder, opened when a picture other than BMP is read.
grep -qE '^\./usr/lib/(.*/)?duoframe/libduoframe-vips\.so$' <<<"$files" ||
  fail "lacks the libvips module libduoframe-vips.so"
if stray=$(grep -E '\.(a|h)$|/include/' <<<"$files" ||
  grep -E '\.so(\.[0-9]+)*$' <<<"$files" | grep -v '/duoframe/[^/]*$'); then
  fail "holds files that belong to no installed program: $stray"
fi

depends=$(dpkg-deb --field "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libpng16-16 libqt6widgets6 libvips42; do
  grep -qxF "$library" <<<"$names" || fail "does not depend on $library: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
manual=$(zcat "$unpacked/usr/share/man/man1/duoframe-convert.1.gz")
options=$("$unpacked/usr/bin/duoframe-convert" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
for option in $options; do
  grep -qF -- "${option//-/\\-}" <<<"$manual" || fail "manual page lacks $option"
done

copyright=$unpacked/usr/share/doc/duoframe/copyright
if [ -f "$copyright" ]; then
  head -n 1 "$copyright" |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright file is not in the machine-readable format"
  grep -qxF 'License: Expat' "$copyright" || fail "copyright file does not give the licence"
fi

desktop-file-validate "$unpacked/usr/share/applications/duoframe.desktop" ||
  fail "desktop file is not valid"

# lintian exits 2 on any error or warning; its informational notes are shown.
lintian --info --display-info --fail-on error,warning "$deb" || fail "lintian finds errors or warnings"

build=$(cd "$(dirname "$deb")" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  name=${file#"$unpacked"}
  # Debian 12's C start-up files carry no control-flow protection note, so no
  # program linked there can show one: that check is left out.
  hardening-check --quiet --nocfprotection "$file" >&2 || fail "$name is not hardened"
  for folder in "$build" "$source"; do
    if strings "$file" | grep -F "$folder" >/dev/null; then
      fail "$name names the folder $folder"
    fi
  done
done < <(find "$unpacked" -type f -print0)

[ "$status" -eq 0 ] && echo "$deb: $(grep -vc '/$' <<<"$files") files, depends on: $depends"
exit "$status"
