#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, the web build's too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Tests render with SDL's offscreen driver and play no sound.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j"$jobs"
# The sync service's cases again on a real PostgreSQL: pg_virtualenv starts a throwaway cluster
# and sets PGHOST, PGPORT and the rest for the server's "postgresql://".
if command -v pg_virtualenv >/dev/null; then
  pg_virtualenv /usr/bin/python3 tests/server/server_test.py --server build/server/bowlful-server --store postgresql
  pg_virtualenv /usr/bin/python3 tests/server/results_test.py --server build/server/bowlful-server \
    --solves build/tests/daily_solves --store postgresql
else
  echo "server on PostgreSQL: SKIPPED, pg_virtualenv is missing (tools/setup.sh installs postgresql-common)"
fi
# The sync server's threads under ThreadSanitizer: a race between one connection's handlers
# (or anything the threads share) stops the server, and the case that met it fails.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOWLFUL_SANITIZE_THREAD=ON -DBOWLFUL_WINDOW=OFF \
  -DBOWLFUL_WERROR=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target bowlful-server
TSAN_OPTIONS=halt_on_error=1 /usr/bin/python3 tests/server/server_test.py --server build-tsan/server/bowlful-server --store sqlite
# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in its own
# folder: any memory fault, leak or undefined behaviour fails the test that meets it.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOWLFUL_SANITIZE=ON -DBOWLFUL_WERROR=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tools/sanitizers.supp":print_suppressions=0 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
# The same game for the browser: the runner under node against the native one, and the page in
# Debian's headless Chromium (tests/web/web_test.py). Libraries stay cached outside the tree.
bash tools/web.sh --build-only
/usr/bin/python3 tests/web/web_test.py
/usr/bin/python3 tests/web/devices_web_test.py  # two pages and a desktop as three devices of one player
# The folder a web host gets, served by Debian's nginx with docs/nginx.conf over HTTPS.
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
bash tools/web.sh --dist "$dist/bowlful" >/dev/null
/usr/bin/python3 tests/web/nginx_test.py "$dist/bowlful"
# Two builds of one commit give the same package and web folder, byte for byte (relinks only).
bash tests/repro_test.sh
