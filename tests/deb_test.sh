#!/usr/bin/env bash
# CPack makes a Debian package whose dependencies come from the shared libraries, that Debian's
# checker passes, and the game unpacked from it (dpkg -x, nothing installed on the machine)
# runs from usr/games.
# usage: deb_test.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/bowlful_*.deb)
[ "$(basename "$deb")" = "bowlful_${version}-1_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = bowlful ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libbox2d2 libpng16-16 libfontconfig1 fonts-dejavu-core; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/games/bowlful ./usr/share/applications/com.bowlful.game.desktop \
         ./usr/share/doc/bowlful/copyright ./usr/share/doc/bowlful/changelog.Debian.gz \
         ./usr/share/icons/hicolor/512x512/apps/com.bowlful.game.png \
         ./usr/share/metainfo/com.bowlful.game.metainfo.xml ./usr/share/man/man6/bowlful.6.gz; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
! grep -qE '_test$|_bench$|make_icons' <<<"$contents" || fail "the package carries build tools or tests"

# Errors, warnings and informational notes fail: a note that is no fault is overridden, with
# the reason beside it (desktop/lintian-overrides).
command -v lintian >/dev/null || fail "no lintian (bash tools/setup.sh installs it)"
lint=$(lintian -I --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)
! grep -qE '^[EWI]: ' <<<"$lint" || fail "lintian: $lint"

dpkg -x "$deb" "$work/root"
grep -qxF 'Exec=/usr/games/bowlful %u' "$work/root/usr/share/applications/com.bowlful.game.desktop" \
  || fail "the menu entry does not start /usr/games/bowlful"
game="$work/root/usr/games/bowlful"
[ "$("$game" --version)" = "bowlful $version" ] || fail "--version says $("$game" --version)"
out=$(printf 'load Level2\nplay-solution\nexpect isCompleted true\nscreenshot %s 270x480\n' "$work/shot.png" \
      | "$game" --script -) || fail "the unpacked game's script: $out"
grep -q '^played [0-9]* moves$' <<<"$out" || fail "the script said: $out"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG screenshot"
echo "debian package: 1 passed, 0 failed"
