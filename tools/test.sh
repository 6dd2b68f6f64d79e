#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, the web build's too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Tests render with SDL's offscreen driver and play no sound.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j"$jobs"
# The same game for the browser: the runner under node against the native one, and the page in
# Debian's headless Chromium (tests/web/web_test.py). Libraries stay cached outside the tree.
bash tools/web.sh --build-only
/usr/bin/python3 tests/web/web_test.py
