#!/usr/bin/env bash
# The sync server's figures: syncs per second and p50/p99 latency with 1 to 64 clients on
# SQLite and on PostgreSQL (a throwaway cluster from pg_virtualenv), pgbench's TPS on that same
# PostgreSQL beside them (its TPC-B-like write transaction: the ratio to beat), and the
# server's memory per open connection. Build first (tools/setup.sh).
#
#   bash bench/server_bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3}"
server=build/server/bowlful-server
bench=build/bench/server_bench
clients=(1 4 16 64)

# Starts the server on $1, sets $pid and $port.
start() {
  local log
  log=$(mktemp)
  "$server" --port 0 --store "$1" --threads 4 --timeout 60 --device-rate 0 --address-rate 0 2>"$log" &
  pid=$!
  for _ in $(seq 50); do
    port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$log")
    [[ -z "$port" ]] || break
    sleep 0.1
  done
}

memory_per_connection() {
  python3 - "$pid" "$port" <<'PY'
import socket, sys, time
pid, port = sys.argv[1], int(sys.argv[2])
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
before = rss()
conns = []
for _ in range(1000):
    c = socket.create_connection(("127.0.0.1", port))
    c.sendall(b"POST /api/sync HTTP/1.1\r\nHost: x\r\n")  # half a request: a parser each
    conns.append(c)
time.sleep(0.5)
print(f"memory per open connection: {(rss() - before) / 1000:.1f} KiB (1000 connections, VmRSS {before} -> {rss()} KiB)")
PY
}

if [[ "${1:-}" != "--postgresql" ]]; then
  dir=$(mktemp -d)
  trap 'kill $pid 2>/dev/null || true; rm -rf "$dir"' EXIT
  start "sqlite:$dir/sync.sqlite"
  echo "== SQLite (WAL, one file), ${seconds}s a row"
  "$bench" "$port" "$seconds" "${clients[@]}"
  memory_per_connection
  kill "$pid"; wait "$pid" 2>/dev/null || true
  if command -v pg_virtualenv >/dev/null; then
    pg_virtualenv bash "$0" --postgresql "$seconds"
  else
    echo "PostgreSQL: skipped, pg_virtualenv is missing (postgresql-common)"
  fi
  exit 0
fi

# Under pg_virtualenv: PG* name the throwaway cluster.
seconds="${2:-3}"
trap 'kill $pid 2>/dev/null || true' EXIT
start "postgresql://"
echo "== PostgreSQL 15 on this machine (pg_virtualenv, port $PGPORT), ${seconds}s a row"
"$bench" "$port" "$seconds" "${clients[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "== pgbench on the same PostgreSQL (TPC-B-like, scale 1)"
pgbench -i -q -s 1 >/dev/null 2>&1
printf "%8s %12s\n" clients tps
for c in "${clients[@]}"; do
  tps=$(pgbench -n -c "$c" -j 2 -T "$seconds" 2>/dev/null | sed -n 's/^tps = \([0-9.]*\).*/\1/p')
  printf "%8s %12.0f\n" "$c" "$tps"
done
