#!/bin/sh
# Runs one test in its own home: a fresh per-user store, runtime and temp
# folder on every run (a repeated run starts from nothing left by the one
# before).
set -e
case "$HOME" in
*/tests/home/?*) rm -rf "$HOME" ;;
*) echo "run-in-home.sh: HOME ($HOME) is not a test home" >&2; exit 2 ;;
esac
mkdir -p "$XDG_CONFIG_HOME" "$VOK_TEST_TMP"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
exec "$@"
