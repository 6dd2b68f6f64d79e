#!/usr/bin/env bash
# Installs what the game needs from Debian's packages (only what is missing), then
# configures and builds into ./build. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config libbox2d-dev libsqlite3-dev libsdl2-dev libsdl2-ttf-dev libpng-dev libcurl4-openssl-dev
          libfontconfig-dev fonts-dejavu-core libgtest-dev libgmock-dev googletest xvfb xdotool
          openbox  # a window manager that frames the window in its tests
          # the package and its checks: cpack's dependency list, the validators, the man page, lintian
          dpkg-dev file desktop-file-utils appstream groff-base lintian
          gettext  # msgfmt: the menu entry and the metainfo in every language
          nginx openssl  # the page served as a web host would (tests/web/nginx_test.py)
          # the sync server and its tests: Beast, libpq, libsodium, a PostgreSQL for pg_virtualenv
          libboost1.81-dev libpq-dev libsodium-dev postgresql-15 postgresql-common)
source tools/debian-packages.sh
install_missing "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
