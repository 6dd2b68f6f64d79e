#!/usr/bin/env bash
# Two builds of one commit ship the same bytes: the Debian package and the web folder, each made
# twice with the README's own commands, are compared byte for byte (dates and modes too), and
# no file in them names a folder of this machine (the tree, the build, the library cache).
# The second build reuses the object files but links, draws the icons and packages again, a
# second or more later, so whatever a build stamps with the time, a random id or a path shows.
# usage: repro_test.sh   (after bash tools/setup.sh and bash tools/web.sh --build-only)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export TZ=UTC  # dpkg-deb lists dates in local time
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# Names, modes and dates of a folder's files, then their bytes, as one comparable listing.
listing() { (cd "$1" && find . -printf '%p %M %T@ %s\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }

# What a file must not hold: this checkout's folder and the WebAssembly library cache.
machine_paths=("$PWD" "${XDG_CACHE_HOME:-$HOME/.cache}/bowlful-web")
no_machine_paths() {  # <folder> <what it is>
  local p hits
  for p in "${machine_paths[@]}"; do
    hits=$(grep -rlaF "$p" "$1" || true)
    [ -z "$hits" ] || fail "$2 names \"$p\" in: $hits"
  done
}

deb_once() {  # <n>: the package as the README makes it, kept as $work/deb<n>
  rm -f build/app/bowlful build/bowlful_*.deb build/desktop/*.gz
  cmake --build build -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "native build"; }
  (cd build && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
  mkdir "$work/deb$1"
  mv build/bowlful_*.deb "$work/deb$1/"
}
deb_once 1
sleep 1.1  # a second apart: an undated file would differ
deb_once 2
deb=$(cd "$work/deb1" && ls)
cmp "$work/deb1/$deb" "$work/deb2/$deb" || {
  diff <(dpkg-deb -c "$work/deb1/$deb") <(dpkg-deb -c "$work/deb2/$deb") | head -20 >&2
  fail "two builds of the same commit gave different packages"
}
# Every file in the package dated from the last commit.
epoch=$(git log -1 --format=%ct)
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M')
dated=$(dpkg-deb -c "$work/deb1/$deb" | awk '{print $4 " " $5}' | sort -u)
[ "$dated" = "$stamp" ] || fail "the package's files are dated $dated, not from the last commit ($stamp)"
dpkg -x "$work/deb1/$deb" "$work/root"
no_machine_paths "$work/root" "the package"

web_once() {  # <n>: the web folder as the README makes it, in $work/web<n>
  rm -f build-web/app/bowlful.html build-web/app/bowlful.js build-web/app/bowlful.wasm build-web/app/bowlful.data \
        build-web/app/icons/512x512/apps/bowlful.png
  bash tools/web.sh --dist "$work/web$1" >"$work/web.log" 2>&1 || { tail -30 "$work/web.log"; fail "tools/web.sh --dist"; }
}
web_once 1
sleep 1.1
web_once 2
diff <(listing "$work/web1") <(listing "$work/web2") >&2 || fail "two builds of the same commit gave different web folders"
dated=$(find "$work/web1" -mindepth 1 -printf '%Ts\n' | sort -u | tr '\n' ' ')
[ "$dated" = "$epoch " ] || fail "the web folder's files are dated $dated, not from the last commit ($epoch)"
no_machine_paths "$work/web1" "the web folder"

echo "repro_test: the package and the web folder each built twice, the same to the byte, in $((SECONDS - started)) s"
