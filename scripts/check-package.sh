#!/usr/bin/env bash
# Checks a Debian package of Duoframe made by "cpack -G DEB": it holds both
# programs, the desktop file, the icon and the manual page, no headers and no
# libraries but the program's own modules (in a duoframe folder), declares the
# shared libraries it needs, and its manual page names every option of its
# converter's --help.
# Usage: scripts/check-package.sh PACKAGE.deb
set -euo pipefail
deb=$1
expected=(
  ./usr/bin/duoframe
  ./usr/bin/duoframe-convert
  ./usr/share/applications/duoframe.desktop
  ./usr/share/icons/hicolor/64x64/apps/duoframe.png
  ./usr/share/man/man1/duoframe-convert.1.gz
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

[ "$status" -eq 0 ] && echo "$deb: $(grep -vc '/$' <<<"$files") files, depends on: $depends"
exit "$status"
