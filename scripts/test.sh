#!/usr/bin/env bash
# Builds everything and runs every test, in parallel, headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VOK_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
