#!/usr/bin/env bash
# Installs what is missing, builds and starts Quarlo.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh
# the games' own names are mostly Japanese: bring a font that has them when the system has none
if ! fc-list :lang=ja family 2>/dev/null | grep -q .; then
  echo "Installing a Japanese font: fonts-noto-cjk"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends fonts-noto-cjk fontconfig
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target quarlo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quarlo is built (build/app/quarlo) but there is no display to show it on:" >&2
  echo "set DISPLAY (for example run it under Xvfb) and start scripts/run.sh again." >&2
  exit 1
fi
exec build/app/quarlo "$@"
