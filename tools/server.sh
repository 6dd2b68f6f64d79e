#!/usr/bin/env bash
# Self-hosts Bowlful's sync: installs what the server needs from Debian, builds bowlful-server
# and the page (tools/web.sh --dist), then serves both on one port, the page at / and the sync
# API at /api/, its store an embedded SQLite file. Safe to run again.
#
#   bash tools/server.sh                          # http://127.0.0.1:8080/
#   bash tools/server.sh --port 9000 --bind 0.0.0.0
#   bash tools/server.sh --store postgresql://bowlful@db.example/bowlful
#   bash tools/server.sh --api-only               # the API alone, no page built
# Any other option goes to bowlful-server as it is (bowlful-server --help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

page=1
port=8080
bind=127.0.0.1
store="sqlite:${XDG_DATA_HOME:-$HOME/.local/share}/bowlful-server/sync.sqlite"
rest=()
while (($#)); do
  case "$1" in
    --api-only) page=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --bind) bind="${2:?--bind needs an address}"; shift ;;
    --store) store="${2:?--store needs sqlite:PATH or postgresql://…}"; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) rest+=("$1") ;;
  esac
  shift
done

# The native build with every package it needs (the server's among them): tools/setup.sh.
bash tools/setup.sh

static=()
if ((page)); then
  bash tools/web.sh --dist build/server-page
  static=(--static build/server-page)
fi
[[ "$store" != sqlite:* ]] || mkdir -p "$(dirname "${store#sqlite:}")"
if ((port)); then
  echo "Bowlful is served at http://$bind:$port/ (Ctrl+C stops), store $store"
else
  echo "Bowlful is served on the port bowlful-server names below (Ctrl+C stops), store $store"
fi
exec build/server/bowlful-server --port "$port" --bind "$bind" --store "$store" "${static[@]}" "${rest[@]}"
