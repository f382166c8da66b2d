#!/usr/bin/env bash
# Sets everything up and runs the whole test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${GLIMRA_BUILD_DIR:-build}"

bash scripts/setup.sh
# Every source file as .clang-format writes it; warnings in the project's own code fail the build.
bash scripts/format.sh --check
GLIMRA_BUILD_DIR="$build" bash scripts/build.sh

# The PostgreSQL backend's tests run against a throwaway cluster, stopped and removed whatever
# happens. The cluster lives in a folder of its own under the system's temporary folder, owned by
# the server's user; $build/pgtest only records where it is.
pgdir="$build/pgtest"
stop_pg() { bash scripts/pgcluster.sh stop "$pgdir" || true; }
trap stop_pg EXIT
GLIMRA_PG_URL="$(bash scripts/pgcluster.sh start "$pgdir")"
export GLIMRA_PG_URL
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900
