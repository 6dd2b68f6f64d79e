#!/usr/bin/env bash
# `cmake --install` into a temporary prefix lays out the game as a desktop expects it, and the
# desktop entry, the AppStream metainfo and the man page pass their validators.
# usage: install_test.sh <build folder>
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$root" >/dev/null
id=com.bowlful.game
for f in games/bowlful share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/bowlful.6.gz; do
  [ -f "$root/$f" ] || fail "no $f in the installed tree"
done
[ -x "$root/games/bowlful" ] || fail "games/bowlful is not executable"

# Every hicolor size from 16 to 512, each a PNG of its own size (width and height from IHDR).
for side in 16 22 24 32 48 64 128 256 512; do
  icon="$root/share/icons/hicolor/${side}x${side}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${side}x${side} icon"
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w $h" = "$side $side" ] || fail "the ${side}x${side} icon is ${w}x${h}"
done

# Hints too: an entry without a main category ends up in a catch-all corner of the menu.
said=$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
appstreamcli validate --no-net --pedantic --strict "$root/share/metainfo/$id.metainfo.xml" >/dev/null \
  || { appstreamcli validate --no-net --pedantic "$root/share/metainfo/$id.metainfo.xml"; fail "appstreamcli validate"; }

# The menu entry and the metainfo speak every language the game has (merged by msgfmt).
for po in "$(dirname "$0")"/../po/*.po; do
  lang=$(basename "$po" .po)
  for key in GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$root/share/applications/$id.desktop" || fail "the menu entry has no $key[$lang]"
  done
  grep -q "<summary xml:lang=\"$lang\">" "$root/share/metainfo/$id.metainfo.xml" || fail "the metainfo has no $lang summary"
  [ "$(grep -c "xml:lang=\"$lang\"" "$root/share/metainfo/$id.metainfo.xml")" -ge 9 ] \
    || fail "the metainfo's description lacks $lang paragraphs or list items"
done

# The metainfo names no web address (the game has none of its own) and rates the simulated
# ads and the lucky draw.
metainfo="$root/share/metainfo/$id.metainfo.xml"
! grep -qE 'https?://|@' "$metainfo" || fail "the metainfo names an address: $(grep -E 'https?://|@' "$metainfo")"
for key in money-advertising money-gambling; do
  grep -qE "<content_attribute id=\"$key\">mild<" "$metainfo" || fail "the content rating lacks $key"
done

# The man page formats without warnings and names every option that --help names.
man_text=$(zcat "$root/share/man/man6/bowlful.6.gz")
warnings=$(printf '%s\n' "$man_text" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 || true)
[ -z "$warnings" ] || fail "the man page: $warnings"
man_words=$(printf '%s\n' "$man_text" | sed 's/\\-/-/g')
options=$("$root/games/bowlful" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[ -n "$options" ] || fail "--help names no options"
for option in $options; do
  grep -qF -- "$option" <<<"$man_words" || fail "the man page does not mention $option"
done
# The exit codes, 0 to 5, are told alike by the man page, --help and the README.
readme="$(dirname "$0")/../README.md"
man_codes=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' <<<"$man_text")
help_codes=$("$root/games/bowlful" --help | sed -n '/^Exit codes:/,$p')
readme_codes=$(sed -n '/^\*\*Exit codes\*\*/,/^$/p' "$readme")
for code in 0 1 2 3 4 5; do
  grep -qx "\.B $code" <<<"$man_codes" || fail "the man page's exit status lacks $code"
  grep -qE "(^|[:,;] )$code " <<<"$help_codes" || fail "--help's exit codes lack $code"
  grep -qE "(^|[:,;] )$code " <<<"$readme_codes" || fail "the README's exit codes lack $code"
done
echo "install layout, validators and man page: 1 passed, 0 failed"
