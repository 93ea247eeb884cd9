#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) in build-pkg, checks it with lintian where lintian is
# installed, and prints the .deb's path.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh

# Debian's hardening flags, as the archive's builds get them: fortified functions, the strong
# stack protector, format checks, read-only relocations bound at start, and PIE (the compiler's
# default here, asked for anyway so that another default cannot drop it).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cflags="$(flags CPPFLAGS) $(flags CFLAGS) -fPIE"
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS) -fPIE"
ldflags="$(flags LDFLAGS) -pie"

# The package needs only what is installed: skip building the tests before cpack installs.
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLO_BUILD_GUI=ON \
      -DQUARLO_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
      -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      >/dev/null
cmake --build build-pkg -j "$(nproc 2>/dev/null || echo 2)" --target quarlo quarlo-cli quarlo_packaging
rm -f build-pkg/*.deb
(cd build-pkg && cpack -G DEB) | tee build-pkg/cpack.log
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' build-pkg/cpack.log)"
[ -f "$deb" ] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
# the package holds what cmake --install puts in place (tests/install checks the pieces)
list="$(dpkg-deb -c "$deb")"
for f in 'usr/bin/quarlo$' usr/bin/quarlo-cli usr/share/applications/ usr/share/mime/packages/ \
         usr/share/metainfo/ usr/share/icons/hicolor/256x256/apps/ usr/share/man/man1/quarlo-cli.1 \
         usr/share/doc/quarlo/copyright usr/share/doc/quarlo/changelog.Debian.gz; do
  grep -q " \./$f" <<<"$list" || { echo "package.sh: $f is missing from $deb" >&2; exit 1; }
done

# lintian is not in scripts/deps.sh: this script is no part of the test suite, and without
# lintian the package is only not checked.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" || { echo "package.sh: lintian finds fault with $deb" >&2; exit 1; }
else
  echo "package.sh: lintian is not installed, so $deb is not checked" >&2
fi
echo "$deb"
