#!/usr/bin/env bash
# Builds the Debian package (cpack -G DEB) in build-pkg and prints the .deb's path.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh

# The package needs only what is installed: skip building the tests before cpack installs.
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARLO_BUILD_GUI=ON \
      -DQUARLO_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-pkg -j "$(nproc 2>/dev/null || echo 2)" --target quarlo quarlo-cli quarlo_packaging
rm -f build-pkg/*.deb
(cd build-pkg && cpack -G DEB) | tee build-pkg/cpack.log
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' build-pkg/cpack.log)"
[ -f "$deb" ] || { echo "package.sh: cpack made no .deb" >&2; exit 1; }
# the package holds what cmake --install puts in place (tests/install checks the pieces)
list="$(dpkg-deb -c "$deb")"
for f in 'usr/bin/quarlo$' usr/bin/quarlo-cli usr/share/applications/ usr/share/mime/packages/ \
         usr/share/metainfo/ usr/share/icons/hicolor/256x256/apps/ usr/share/man/man1/quarlo-cli.1; do
  grep -q " \./$f" <<<"$list" || { echo "package.sh: $f is missing from $deb" >&2; exit 1; }
done
echo "$deb"
