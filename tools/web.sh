#!/usr/bin/env bash
# The game for the browser: installs what it misses from Debian (emscripten, and for the
# browser tests chromium, chromium-driver and python3-selenium), builds the libraries for
# WebAssembly once into a cache outside the tree (web/deps.sh), builds the game into
# build-web/, and serves it on 127.0.0.1 as a web host would (the precompressed files, with
# Content-Encoding). Safe to run again.
#
#   bash tools/web.sh                 # build, then serve (Ctrl+C stops)
#   bash tools/web.sh --build-only    # build only
#   bash tools/web.sh --port 8123
#   bash tools/web.sh --dist DIR      build, then write DIR: the folder to put on any static web host
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8080
dist=""
while (($#)); do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="${2:?--port needs a number}"; shift ;;
    --dist) dist="${2:?--dist needs a folder}"; serve=0; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "tools/web.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
  esac
  shift
done

packages=(emscripten nodejs cmake make dpkg-dev tcl fonts-dejavu-core python3 python3-fonttools chromium chromium-driver python3-selenium)
source tools/debian-packages.sh
install_missing "${packages[@]}"

# Debian's node does not look where Debian installs node modules (emscripten needs acorn).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
prefix="$(bash web/deps.sh | tail -1)"

jobs=$(nproc 2>/dev/null || echo 2)
# emcmake's default test emulator passes node a flag it rejects: plain node instead.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
cmake --build build-web -j"$jobs"

if [[ -n "$dist" ]]; then
  python3 web/publish.py dist build-web/app "$dist" >/dev/null
  # Every file dated from the last commit (a SOURCE_DATE_EPOCH given by the caller is kept), so
  # two builds of one commit give the same folder, dates and all.
  epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}"
  [[ -z "$epoch" ]] || find "$dist" -exec touch -h -d "@$epoch" {} +
  echo "Bowlful for the web is in $dist ($(du -sh "$dist" | cut -f1)); $dist/README.txt says how to serve it"
fi
if ((serve)); then
  echo "Bowlful is served at http://127.0.0.1:$port/bowlful.html (Ctrl+C stops)"
  exec python3 web/serve.py build-web/app "$port"
fi
