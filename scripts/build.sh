#!/usr/bin/env bash
# Configures and builds Glimra into ./build (or $GLIMRA_BUILD_DIR).
#   GLIMRA_WERROR=OFF     let warnings in the project's own code pass (they fail the build by default)
#   GLIMRA_CMAKE_ARGS     further configure arguments (e.g. -DGLIMRA_SANITIZE=ON)
#   GLIMRA_BUILD_TARGETS  build only these targets (space-separated); everything by default
set -euo pipefail
cd "$(dirname "$0")/.."
build="${GLIMRA_BUILD_DIR:-build}"
# Compiler-cache entries are keyed on paths relative to the checkout, so another clone or
# worktree of the project reuses them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Nor on the build folder's own path (it is only written into the debug information), so the
# build folders of several worktrees share entries too.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLIMRA_WERROR="${GLIMRA_WERROR:-ON}" ${GLIMRA_CMAKE_ARGS:-} > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
targets=()
for t in ${GLIMRA_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
