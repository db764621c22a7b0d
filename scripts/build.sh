#!/usr/bin/env bash
# Configures and builds everything into ./build (or $VOK_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="${VOK_BUILD_DIR:-$root/build}"
# The Check build unless VOK_BUILD_TYPE asks for another (RelWithDebInfo, Debug);
# VOK_UNITY_BUILD=OFF compiles file by file.
options=(-DCMAKE_BUILD_TYPE="${VOK_BUILD_TYPE:-Check}")
[ -z "${VOK_UNITY_BUILD:-}" ] || options+=(-DVOK_UNITY_BUILD="$VOK_UNITY_BUILD")
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
