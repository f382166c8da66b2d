#!/usr/bin/env bash
# Formats the project's own C++ sources with .clang-format (Debian 12's clang-format 14).
#   bash scripts/format.sh          rewrite every file in place
#   bash scripts/format.sh --check  list the files that differ and exit non-zero if any does
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --style=file "$f" | cmp -s - "$f"; then
      echo "not formatted: $f (run: bash scripts/format.sh)"
      bad=1
    fi
  done
  exit $bad
fi
printf '%s\0' "${files[@]}" | xargs -0 -r clang-format -i --style=file
