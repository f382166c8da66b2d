#!/usr/bin/env bash
# README command (a): sets everything up, builds, puts a demo practice into the program folder
# (the first time only; later runs keep it and whatever was done in it), and starts Vorp on it.
#   GLIMRA_DEMO_PATIENTS  size of the demo practice (default 2000)
#   GLIMRA_DEMO_SEED      its seed (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${GLIMRA_BUILD_DIR:-build}"
bash scripts/setup.sh
GLIMRA_BUILD_DIR="$build" bash scripts/build.sh
cd "$build/program"
# DB/ and LocalDB/ beside the programs are the folders the program folder's Vorp.ini names
# ([Path] DB=\DB, LOCALDB=\LocalDB). With /keep an existing practice is never replaced.
./VorpTool /demo . /patients "${GLIMRA_DEMO_PATIENTS:-2000}" /seed "${GLIMRA_DEMO_SEED:-1}" /keep
exec ./Vorp "$@"
