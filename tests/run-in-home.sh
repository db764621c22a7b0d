#!/bin/sh
# Runs one test in its own home: a fresh per-user store, runtime and temp folder.
set -e
mkdir -p "$XDG_CONFIG_HOME" "$VOK_TEST_TMP"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
exec "$@"
