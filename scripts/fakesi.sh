#!/usr/bin/env bash
# Starts the local stand-in for the insurer's (SÍ) service on https://127.0.0.1:18443/tlk and points
# the program folder's Vorp.ini (the demo practice) at it: the test environment, its certificate
# authority for this machine, and its sender id and password. Start it before Vorp; Ctrl+C ends it.
#   Further arguments go to fakesi (--port N, --user U, --password P).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${GLIMRA_BUILD_DIR:-build}"
cd "$build/program"
exec ./fakesi --ini Vorp.ini "$@"
