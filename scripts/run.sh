#!/usr/bin/env bash
# Builds everything and starts the launcher with the freshly built plug-ins.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VOK_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
exec "$build/bin/VokLauncher" "$@"
