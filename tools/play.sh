#!/usr/bin/env bash
# Sets up, builds and opens the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec ./build/app/bowlful "$@"
