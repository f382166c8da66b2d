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
# The demo practice's outside services are local stand-ins on 127.0.0.1: the registry and phone
# look-ups (glimra-fakes) and SÍ's test environment (fakesi, which points Vorp.ini at itself before
# it answers). They run while Vorp runs; their output goes to the logs beside the programs.
./glimra-fakes > glimra-fakes.log 2>&1 &
fakes="$!"
./fakesi --ini Vorp.ini > fakesi.log 2>&1 &
fakes="$fakes $!"
trap 'kill $fakes 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q 'Ctrl+C' fakesi.log 2>/dev/null && break
  sleep 0.1
done
./Vorp "$@"
