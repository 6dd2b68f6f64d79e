#!/usr/bin/env bash
# Lighthouse's phone profile (a mid-range phone: 4x slower CPU, a slow 4G network, simulated) on
# the page as a web host serves it (web/serve.py: the precompressed files, application/wasm), in
# Debian's Chromium. Prints the four scores, the timings behind the performance one, and every
# audit that did not pass. A figure, not a test: it prints, it does not judge.
#
#   bash tools/web.sh --build-only && bash bench/lighthouse.sh [PAGE_DIR] [--desktop] [--runs N]
#
# PAGE_DIR is build-web/app unless given (or a tools/web.sh --dist folder). Lighthouse comes
# from npm, installed once into ~/.cache/bowlful-lighthouse ($XDG_CACHE_HOME if set), outside
# the tree; its reports stay there too (report-*.json).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-web/app
preset=()
runs=1
while (($#)); do
  case "$1" in
    --desktop) preset=(--preset=desktop) ;;
    --runs) runs="${2:?--runs needs a number}"; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "bench/lighthouse.sh: unknown argument \"$1\" (try --help)" >&2; exit 2 ;;
    *) dir="$1" ;;
  esac
  shift
done
page=bowlful.html
[ -f "$dir/$page" ] || page=index.html
[ -f "$dir/$page" ] || { echo "bench/lighthouse.sh: no page in $dir (build it: bash tools/web.sh --build-only)" >&2; exit 1; }

cache="${XDG_CACHE_HOME:-$HOME/.cache}/bowlful-lighthouse"
lighthouse="$cache/node_modules/.bin/lighthouse"
if [ ! -x "$lighthouse" ]; then
  echo "Installing Lighthouse from npm into $cache (once)" >&2
  mkdir -p "$cache"
  (cd "$cache" && npm install --no-audit --no-fund --loglevel=error lighthouse@12 >&2)
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 web/serve.py "$dir" "$port" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/$page')" 2>/dev/null && break
  sleep 0.1
done

flags="--headless=new --disable-gpu --no-first-run"
[ "$(id -u)" -ne 0 ] || flags="$flags --no-sandbox"  # Chromium refuses to run as root with its sandbox
for run in $(seq "$runs"); do
  report="$cache/report-$run.json"
  CHROME_PATH=/usr/bin/chromium "$lighthouse" "http://127.0.0.1:$port/$page" "${preset[@]}" --quiet \
    --chrome-flags="$flags" --only-categories=performance,accessibility,best-practices,seo \
    --output=json --output-path="$report"
  python3 - "$report" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
c, a = r["categories"], r["audits"]
score = lambda k: round(100 * (c[k]["score"] or 0))
print(f"Lighthouse {r['lighthouseVersion']} ({r['configSettings']['formFactor']}): performance {score('performance')}, "
      f"accessibility {score('accessibility')}, best practices {score('best-practices')}, SEO {score('seo')}"
      "   (goals >= 90, 100, 100, 100)")
print("  " + ", ".join(f"{a[k]['title'].lower()} {a[k]['displayValue']}" for k in
      ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index",
       "cumulative-layout-shift") if a.get(k, {}).get("displayValue")))
tasks = a.get("long-tasks", {}).get("details", {}).get("items", [])
if tasks:
    print("  long tasks (ms, as simulated): " + ", ".join(f"{t['duration']:.0f}" for t in tasks[:8]))
for key in ("accessibility", "best-practices", "seo"):
    for ref in c[key]["auditRefs"]:
        audit = a[ref["id"]]
        if ref["weight"] and audit["score"] is not None and audit["score"] < 1:
            print(f"  not passed ({key}): {audit['id']}: {audit['title']}")
EOF
done
