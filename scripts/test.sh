#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that need an X server
# start their own Xvfb (with a tray host and a window manager) and stop it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VISTRELLE_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
exec ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
