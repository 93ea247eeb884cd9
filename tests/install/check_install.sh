#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR: installs BUILD_DIR into a staging folder and checks the
# file list, the validators' verdicts and that the pieces name each other.
set -uo pipefail
cmake="$1" build="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
"$cmake" --install "$build" --prefix "$stage" >/dev/null || { echo "cmake --install failed"; exit 1; }
cd "$stage"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

for f in bin/quarlo bin/quarlo-cli; do [ -x "$f" ] || bad "$f missing or not executable"; done
for g in 'share/applications/*.desktop' 'share/mime/packages/*.xml' 'share/metainfo/*.xml' \
         'share/icons/hicolor/*/apps/*.png' 'share/man/man1/quarlo-cli.1*' \
         'share/doc/quarlo/examples/*.rxdata' 'share/doc/quarlo/examples/*.rvdata' \
         share/doc/quarlo/copyright share/doc/quarlo/changelog.Debian.gz; do
  compgen -G "$g" >/dev/null || bad "nothing matches $g"
done
[ "$fail" = 0 ] || exit 1
desktop=$(echo share/applications/*.desktop)
metainfo=$(echo share/metainfo/*.xml)
mimexml=$(echo share/mime/packages/*.xml)

desktop-file-validate "$desktop" || bad "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; bad "appstreamcli validate"; }
if command -v xmllint >/dev/null; then xmllint --noout "$mimexml" || bad "xmllint"; fi
for ex in share/doc/quarlo/examples/*.r?data; do
  bin/quarlo-cli show "$ex" >/dev/null || bad "installed quarlo-cli cannot show $ex"
done

# the newest release the metainfo names is the newest the package's changelog names
release=$(grep -o -m1 '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
changelog=$(zcat share/doc/quarlo/changelog.Debian.gz | head -n1)
[[ "$changelog" == "quarlo ($release-"* ]] || bad "changelog starts '$changelog', metainfo's release is $release"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  share/doc/quarlo/copyright || bad "copyright is not in the machine-readable format"

# each icon is a PNG of its folder's size, under the name the desktop entry asks for
icon=$(sed -n 's/^Icon=//p' "$desktop")
for png in share/icons/hicolor/*/apps/*.png; do
  size=${png#share/icons/hicolor/}; size=${size%%/*}
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "${w}x${h}" = "$size" ] || bad "$png is ${w}x${h}"
  [ "$(basename "$png" .png)" = "$icon" ] || bad "$png is not named $icon"
done
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" \
  || bad "metainfo does not launch $(basename "$desktop")"

# the MIME database built from the XML maps each extension to a type the desktop entry opens
update-mime-database share/mime >/dev/null 2>&1 || bad "update-mime-database"
types=$(sed -n 's/^MimeType=//p' "$desktop")
for ext in rxdata rvdata rxbak rvbak; do
  type=$(grep -i ":\*\.$ext$" share/mime/globs2 | cut -d: -f2)
  [ -n "$type" ] || { bad "no glob for .$ext"; continue; }
  [[ ";$types" == *";$type;"* ]] || bad "$type (.$ext) is not in the desktop entry's MimeType"
done

if command -v groff >/dev/null; then
  for page in share/man/man1/*.1*; do
    warn=$(zcat -f "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warn" ] || bad "$page: $warn"
  done
fi
[ "$fail" = 0 ] && echo "install tree OK"
exit "$fail"
