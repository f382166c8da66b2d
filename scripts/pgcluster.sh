#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on 127.0.0.1 for the tests.
#   pgcluster.sh start DIR   -> starts a new cluster on a free port and prints its postgresql://
#                               address (the address of the running one when DIR has one)
#   pgcluster.sh stop DIR    -> stops the cluster and removes it
# DIR holds only the record of the cluster (its folder and port). The cluster itself lives in a
# folder of its own, made with mktemp under the system's temporary folder and owned by the user
# the server runs as (postgres when started as root), so that the server reaches it wherever DIR
# is: a checkout under /root, inside a folder made with mktemp -d, ...
set -euo pipefail
cmd="${1:-}"
[ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
dir="$(realpath -m "$2")"
bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[ -x "$bindir/initdb" ] || { echo "PostgreSQL is not installed" >&2; exit 1; }

root=0
[ "$(id -u)" -eq 0 ] && root=1
# The server's programs run as postgres when we are root, from a folder it may enter.
as_pg() {
  if [ "$root" -eq 1 ]; then (cd / && runuser -u postgres -- "$@"); else (cd / && "$@"); fi
}

# The recorded cluster folder, only if it is one this script made (it is removed on stop).
recorded_cluster() {
  local c
  c="$(cat "$dir/cluster" 2>/dev/null || true)"
  case "$c" in
    */glimra-pg.*) [ -d "$c" ] && echo "$c" ;;
  esac
  return 0
}

remove_cluster() {
  local c="$1"
  if [ -f "$c/data/postmaster.pid" ]; then
    as_pg "$bindir/pg_ctl" -D "$c/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$c"
}

case "$cmd" in
start)
  mkdir -p "$dir"
  old="$(recorded_cluster)"
  if [ -n "$old" ] && as_pg "$bindir/pg_ctl" -D "$old/data" status >/dev/null 2>&1; then
    echo "postgresql://postgres@127.0.0.1:$(cat "$dir/port")/postgres"
    exit 0
  fi
  [ -n "$old" ] && remove_cluster "$old"
  # The system's temporary folder; a TMPDIR the server cannot enter is passed over.
  base="${TMPDIR:-/tmp}"
  if [ "$root" -eq 1 ] && ! runuser -u postgres -- test -x "$base"; then base=/tmp; fi
  cluster="$(mktemp -d "$base/glimra-pg.XXXXXXXX")"
  [ "$root" -eq 1 ] && chown postgres:postgres "$cluster"
  echo "$cluster" > "$dir/cluster"
  fail() { cat "$1" >&2 2>/dev/null || true; remove_cluster "$cluster"; rm -f "$dir/cluster" "$dir/port"; exit 1; }
  as_pg "$bindir/initdb" -D "$cluster/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
    >"$cluster/initdb.log" 2>&1 || fail "$cluster/initdb.log"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  as_pg "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $port -k $cluster -c fsync=off -c full_page_writes=off -c max_connections=100" start >/dev/null \
    || fail "$cluster/server.log"
  echo "$port" > "$dir/port"
  echo "postgresql://postgres@127.0.0.1:$port/postgres"
  ;;
stop)
  c="$(recorded_cluster)"
  [ -n "$c" ] && remove_cluster "$c"
  rm -f "$dir/cluster" "$dir/port"
  # A cluster of the earlier layout, inside DIR itself.
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_pg "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
