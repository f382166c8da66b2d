#!/usr/bin/env bash
# Sets everything up, builds, and starts Vorp from the program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${GLIMRA_BUILD_DIR:-build}"
bash scripts/setup.sh
GLIMRA_BUILD_DIR="$build" bash scripts/build.sh
cd "$build/program"
exec ./Vorp "$@"
