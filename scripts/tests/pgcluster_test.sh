#!/usr/bin/env bash
# The throwaway cluster starts, answers and is removed again when the checkout sits in a folder
# the server's user cannot enter (a clone in /root, a folder made with mktemp -d: mode 700).
# Exit 77 (skipped) without PostgreSQL.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="${PGCLUSTER:-$here/../pgcluster.sh}"
ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1 || { echo "PostgreSQL is not installed"; exit 77; }

parent="$(mktemp -d)" # mode 700, owned by whoever runs the tests
record="$parent/checkout/build/pgtest"
cleanup() { bash "$script" stop "$record" >/dev/null 2>&1 || true; rm -rf "$parent"; }
trap cleanup EXIT
failed() { echo "FAILED: $*" >&2; exit 1; }

url="$(bash "$script" start "$record")" || failed "the cluster did not start"
case "$url" in postgresql://postgres@127.0.0.1:*/postgres) ;; *) failed "unexpected address: $url" ;; esac
port="${url##*:}"; port="${port%%/*}"
[ "$(psql -h 127.0.0.1 -p "$port" -U postgres -d postgres -tAc 'SELECT 1')" = 1 ] || failed "the server does not answer"

cluster="$(cat "$record/cluster")"
case "$cluster" in "$parent"/*) failed "the cluster is inside the checkout's folder: $cluster" ;; esac
if [ "$(id -u)" -eq 0 ]; then
  [ "$(stat -c %U "$cluster")" = postgres ] || failed "the cluster folder is not the server's: $cluster"
fi
# Asked again while it runs: the same cluster.
[ "$(bash "$script" start "$record")" = "$url" ] || failed "a second start made another cluster"

bash "$script" stop "$record"
[ ! -e "$cluster" ] || failed "the cluster folder was left behind: $cluster"
[ ! -e "$record/cluster" ] || failed "the record was left behind"
! pg_isready -q -h 127.0.0.1 -p "$port" || failed "the server still runs"
echo "ok"
