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

# The foundation, the data store and the patient register once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, on both engines: the code that handles stored and typed input.
# (The whole suite a second time would double the run; the Paradox reader has its own fuzzing
# under the sanitizers, tool/fuzz/run.sh.) A leak or an undefined operation fails the run.
asan="$build-asan"
GLIMRA_BUILD_DIR="$asan" GLIMRA_CMAKE_ARGS="-DGLIMRA_SANITIZE=ON -DGLIMRA_BENCH=OFF" \
  GLIMRA_BUILD_TARGETS="foundation_tests datastore_tests patients_tests" bash scripts/build.sh
for suite in foundation datastore patients; do
  echo "== $suite under the sanitizers"
  "$asan/tests/${suite}_tests" --gtest_brief=1
done
