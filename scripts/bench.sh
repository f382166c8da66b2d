#!/usr/bin/env bash
# The benchmark command: sets up, builds, makes the large demo practice once (kept under the
# build folder between runs), runs every benchmark program of bench/ (each operation beside the
# bare SQL doing the same work in the same run), prints the ratios and writes docs/performance.md.
#   GLIMRA_BENCH_PATIENTS  size of the practice (default 100000)
#   GLIMRA_BENCH_FILTER    only the benchmarks whose names match (Google Benchmark's filter)
#   GLIMRA_BENCH_NO_PG=1   skip the PostgreSQL server even when it can be started
#   GLIMRA_BENCH_REPETITIONS  runs of each benchmark, interleaved; the median run is reported (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${GLIMRA_BUILD_DIR:-build}"
patients="${GLIMRA_BENCH_PATIENTS:-100000}"

bash scripts/setup.sh
# Only what the benchmarks run: the two programs, their resources and every bench/ program.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=(VorpTool Vorp program_resources)
for src in bench/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" --target "${targets[@]}"

# The practice: made once for its size (seed 1), then kept.
practice="$root/$build/bench-practice-$patients"
if [ ! -f "$practice/DB/vorp.sqlite" ]; then
  rm -rf "$practice.new"
  mkdir -p "$practice.new"
  start=$(date +%s.%N)
  "$build/program/VorpTool" /demo "$practice.new" /patients "$patients" /seed 1
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.1f}')" > "$practice.new/generated-seconds"
  mv "$practice.new" "$practice"
fi
# Start-up reads the program folder's resources beside the settings file; the real program is
# started from a copy beside them (Vorp finds Vorp.ini, DB/ and LocalDB/ in its own folder).
rm -rf "$practice/resources"
cp -r "$build/program/resources" "$practice/resources"
cp -f "$build/program/Vorp" "$practice/Vorp"

export GLIMRA_BENCH_PRACTICE="$practice"
export GLIMRA_BENCH_PATIENTS="$patients"
export QT_QPA_PLATFORM=offscreen

# PostgreSQL, when a throwaway cluster can be started here.
pgdir="$root/$build/pgbench"
stop_pg() { bash scripts/pgcluster.sh stop "$pgdir" >/dev/null 2>&1 || true; }
if [ -z "${GLIMRA_BENCH_NO_PG:-}" ] && url="$(bash scripts/pgcluster.sh start "$pgdir" 2>/dev/null)"; then
  export GLIMRA_PG_URL="$url"
  trap stop_pg EXIT
fi

out="$root/$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
status=0
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  echo "== $name"
  # The machine is shared: the load average before and after each program goes into the report.
  cut -d' ' -f1-3 /proc/loadavg > "$out/$name.load-before" 2>/dev/null || true
  args=(--benchmark_out="$out/$name.json" --benchmark_out_format=json
        --benchmark_repetitions="${GLIMRA_BENCH_REPETITIONS:-3}" --benchmark_enable_random_interleaving=true)
  if [ -n "${GLIMRA_BENCH_FILTER:-}" ]; then args+=(--benchmark_filter="$GLIMRA_BENCH_FILTER"); fi
  if ! "$program" "${args[@]}"; then
    echo "$name failed" | tee "$out/$name.failed"
    status=1
  fi
  cut -d' ' -f1-3 /proc/loadavg > "$out/$name.load-after" 2>/dev/null || true
done

python3 scripts/bench_report.py "$out" "$practice" > docs/performance.md
echo
sed -n '/^## Figures/,$p' docs/performance.md
exit $status
