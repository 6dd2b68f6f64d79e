#!/usr/bin/env bash
# Builds the game's libraries for WebAssembly from Debian's own source packages: SDL2, SDL2_ttf,
# FreeType, libpng, zlib, Box2D and SQLite. Debian's emscripten cannot fetch its ports (no network, a
# frozen cache), so each library is built here once and kept in a cache outside the tree,
# keyed by the emscripten version, its source version and its recipe below: clones and CI
# reuse it, and a change to any of them builds that library afresh. Prints the prefix on its
# last line.
#
#   bash web/deps.sh            # builds what is missing; quiet when the cache is warm
#
# One build at a time: a lock on the cache (flock) makes a second one wait for the first and
# then find its libraries. Each library's stamp is written last, once it is installed, so a
# build killed halfway leaves that library to be built again by the next one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/bowlful-web"
jobs=$(nproc 2>/dev/null || echo 2)
# Debian's node does not look where Debian installs node modules (emscripten needs acorn).
case ":${NODE_PATH:-}:" in
  *:/usr/share/nodejs:*) ;;
  *) export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" ;;
esac
mkdir -p "$cache_root"
# Held until this script exits, however it exits: the kernel lets go with the process.
exec {cache_lock}>"$cache_root/lock"
if ! flock -n "$cache_lock"; then
  echo "web/deps.sh: another build is making the WebAssembly libraries in $cache_root; waiting for it" >&2
  flock "$cache_lock"
fi

# The source packages: Debian's names, in build order (zlib before libpng,
# FreeType and SDL2 before SDL2_ttf).
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf box2d sqlite3)

# A private apt set-up that adds deb-src lines for the machine's own Debian archive; nothing
# in the machine's apt configuration changes.
apt_dir="$cache_root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.d"
: > "$apt_dir/empty.list"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  grep -qi 'debian' "$f" || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -E '^deb ' "$f" | grep -i debian | sed -E 's/^deb /deb-src /' > "$apt_dir/sources.d/$(basename "$f").list" || true
done
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/empty.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.d"
          -o "Dir::State::Lists=$apt_dir/lists")
# As root, apt would fetch as its own user, who cannot write into this cache.
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o "APT::Sandbox::User=root")
# The lists are refreshed once a day at most.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
  apt-get "${apt_opts[@]}" update -qq >/dev/null
fi

# Every version the lists offer, newest first: a mirror may list an update whose sources it
# does not serve, and the next one down is used then.
versions_of() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vru | tr '\n' ' '
}
declare -A version
for s in "${sources[@]}"; do
  version[$s]="$(versions_of "$s")"
  [ -n "${version[$s]}" ] || { echo "web/deps.sh: Debian has no source package $s" >&2; exit 1; }
done

# One prefix per emscripten version; in it, one stamp per library that names its source
# versions and its recipe, so a new version or a changed recipe rebuilds that library alone.
# sed reads the whole banner: head would close the pipe early and emcc die of it (pipefail)
emcc_version="$(emcc --version | sed -n 1p)"
prefix="$cache_root/deps-$(printf '%s' "$emcc_version" | sha256sum | cut -c1-12)"
mkdir -p "$prefix/stamps"
work="$cache_root/work"
log="$work/build.log"

# The libraries' compiled-in source paths (assert messages) name the source tree, not this
# machine's cache, so no builder's path ships in the page.
export CFLAGS="-O2 -ffile-prefix-map=$work=." CXXFLAGS="-O2 -ffile-prefix-map=$work=."
stamp_of() {
  printf '%s\n%s\n%s\n%s' "$emcc_version" "${version[$1]}" "${CFLAGS//$work/}" "$(declare -f "build_$1")" |
    sha256sum | cut -c1-16
}

fetch() {  # unpacks a source package's upstream tree into $work/<name>
  local s="$1" v dsc
  for v in ${version[$s]}; do
    if (cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only "$s=$v" >>"$log" 2>&1); then
      dsc="$(ls "$work"/"${s}"_*.dsc | head -1)"
      (cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" "$s" >>"$log" 2>&1)
      echo "  $s $v" >&2
      return 0
    fi
  done
  echo "web/deps.sh: cannot download the sources of $s (${version[$s]})" >&2
  exit 1
}

run() { "$@" >>"$log" 2>&1 || { echo "web/deps.sh: failed: $* (see $log)" >&2; tail -30 "$log" >&2; exit 1; }; }

cmake_common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
              -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=node)

build_zlib() {
  # The library's fifteen files, compiled directly (Debian's tree lacks what its CMake wants).
  mkdir -p "$src/b"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
           uncompr zutil; do
    run emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$src/$c.c" -o "$src/b/$c.o"
  done
  install -d "$prefix/lib" "$prefix/include"
  run emar rcs "$prefix/lib/libz.a" "$src"/b/*.o
  install -m644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng1.6() {
  run emcmake cmake -S "$src" -B "$src/b" "${cmake_common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  run cmake --build "$src/b" -j"$jobs"
  run cmake --install "$src/b"
}

build_freetype() {
  # Only the modules the game's one font needs (a TrueType file, drawn anti-aliased): TrueType,
  # sfnt, smooth, autofit and psnames, in the module list and in the sources compiled. No
  # compressed fonts (gzip, LZW, bzip2, WOFF), so no zlib either.
  cat > "$src/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  sed -i -E 's|^#define (FT_CONFIG_OPTION_USE_(ZLIB\|LZW))$|/* #undef \1 */|' "$src/include/freetype/config/ftoption.h"
  sed -i -E '\#^  src/(bdf|bzip2|cache|cff|cid|gzip|lzw|pcf|pfr|psaux|pshinter|raster|sdf|svg|type1|type42|winfonts)/#d;
             \#^  src/base/ft(bdf|cid|gxval|otval|pfr|type1|winfnt|patent)\.c#d' "$src/CMakeLists.txt"
  run emcmake cmake -S "$src" -B "$src/b" "${cmake_common[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  run cmake --build "$src/b" -j"$jobs"
  run cmake --install "$src/b"
}

build_libsdl2() {
  run emcmake cmake -S "$src" -B "$src/b" "${cmake_common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  run cmake --build "$src/b" -j"$jobs"
  run cmake --install "$src/b"
}

build_libsdl2-ttf() {
  run emcmake cmake -S "$src" -B "$src/b" "${cmake_common[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
  run cmake --build "$src/b" -j"$jobs"
  run cmake --install "$src/b"
}

build_box2d() {
  run emcmake cmake -S "$src" -B "$src/b" "${cmake_common[@]}" -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  run cmake --build "$src/b" -j"$jobs"
  run cmake --install "$src/b"
}

build_sqlite3() {
  # Debian ships the full tree; its own tools (built with the host compiler, run by tclsh)
  # make the one-file amalgamation, which emcc then compiles. Without threads or shared
  # memory in the page: no mutexes, no WAL (the store falls back to a rollback journal).
  mkdir -p "$src/b"
  (cd "$src/b" && run ../configure --disable-tcl --disable-readline --disable-load-extension)
  run make -C "$src/b" -j"$jobs" sqlite3.c
  run emcc -O2 -c "$src/b/sqlite3.c" -o "$src/b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_OMIT_WAL -DSQLITE_DQS=0
  install -d "$prefix/lib" "$prefix/include"
  run emar rcs "$prefix/lib/libsqlite3.a" "$src/b/sqlite3.o"
  install -m644 "$src/b/sqlite3.h" "$prefix/include/"
}

for s in "${sources[@]}"; do
  stamp="$(stamp_of "$s")"
  [ -f "$prefix/stamps/$s-$stamp" ] && continue
  if [ -z "${announced:-}" ]; then
    echo "Building the WebAssembly libraries into $prefix (once per version)" >&2
    announced=1
  fi
  # No stamp while the library is half installed: a killed build is never taken for a whole one.
  rm -f "$prefix/stamps/$s"-*
  rm -rf "$work"
  mkdir -p "$work"
  fetch "$s"
  src="$work/$s"
  "build_$s"
  touch "$prefix/stamps/$s-$stamp"
done
rm -rf "$work"
echo "$prefix"
