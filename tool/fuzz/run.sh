#!/usr/bin/env bash
# Builds the libFuzzer target of the Paradox reader with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
#   bash tool/fuzz/run.sh [SECONDS]   (default 60; the corpus is kept in build-fuzz/corpus)
# Needs clang and libclang-rt (Debian: clang, libclang-rt-14-dev), Qt 6 and pxlib-dev.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
out="${GLIMRA_FUZZ_DIR:-build-fuzz}"
mkdir -p "$out/corpus"
flags=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
# shellcheck disable=SC2207
qt=($(pkg-config --cflags --libs Qt6Core pxlib))
clang++ "${flags[@]}" tool/fuzz/paradox_fuzz.cpp tool/paradox.cpp tool/tests/pxwriter.cpp datastore/catalogue.cpp \
  foundation/dates.cpp foundation/texthelpers.cpp foundation/seams.cpp \
  $(pkg-config --cflags --libs Qt6Network Qt6Gui) "${qt[@]}" -o "$out/paradox_fuzz"
"$out/paradox_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$out/corpus"
