#!/usr/bin/env python3
"""Checks the translation catalogues (po/*.po) against the texts the code shows.

The code writes every text a player reads in English through platform::tr, Text::say,
ButtonNote::say, the scene builder's ui::text, or keeps it in a constant marked
platform::english(...); the menu entry and the AppStream metainfo (desktop/) are translated
from the same catalogues at build time (msgfmt), their texts found by xgettext. po/LINGUAS,
which msgfmt reads, must list every catalogue. This tool finds those texts and lists, for each catalogue, the ones
it lacks (no entry, an empty or fuzzy translation) and the ones it holds that the code no
longer shows. With --add it appends every missing text to each catalogue with an empty
translation, ready for a translator. Exit status 1 when a catalogue lacks a text or holds one
the code no longer shows.

    tools/po-check.py [--root DIR] [--add]
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

SOURCE_DIRS = ["ads", "app", "board", "common", "menus", "platform", "profile", "scenes", "shops", "web"]
# Calls whose string literals are English texts: every literal among their arguments, from
# the given argument on (ui::text's first three are the scene, the parent and a name).
CALLS = {"tr": 0, "say": 0, "english": 0, "text": 3}
CALL_RE = re.compile(r"(?<![\w.>:])(?:platform::|ui::)?(tr|say|english|text)\s*\(|(?<=[.>])(say)\s*\(")
LITERAL_RE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape_c(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = s[i + 1]
        if e == "u":
            out.append(chr(int(s[i + 2:i + 6], 16)))
            i += 6
            continue
        out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(e, e))
        i += 2
    return "".join(out)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at text[start - 1]."""
    depth, args, cur, i = 0, [], [], start
    while i < len(text):
        c = text[i]
        if c == '"':
            m = LITERAL_RE.match(text, i)
            if m:
                cur.append(m.group(0))
                i = m.end()
                continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append("".join(cur))
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append("".join(cur))
            cur = []
            i += 1
            continue
        cur.append(c)
        i += 1
    return args


def has_letter(s):
    return any(c.isalpha() for c in s)


def code_texts(root):
    found = {}
    for folder in SOURCE_DIRS:
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8")
            # Comments say things about texts; they show none.
            text = re.sub(r"//[^\n]*", lambda m: " " * len(m.group(0)), text)
            for m in CALL_RE.finditer(text):
                name = m.group(1) or m.group(2)
                args = arguments(text, m.end())
                for arg in args[CALLS[name]:]:
                    # Adjacent literals are one text, as the compiler reads them.
                    parts = LITERAL_RE.findall(arg)
                    if not parts or not has_letter("".join(parts)):
                        continue
                    for alt in re.split(r"\s:\s", arg) if "?" in arg else [arg]:
                        pieces = LITERAL_RE.findall(alt)
                        if pieces:
                            msgid = unescape_c("".join(pieces))
                            if has_letter(msgid):
                                line = text.count("\n", 0, m.start()) + 1
                                found.setdefault(msgid, f"{path.relative_to(root)}:{line}")
    return found


# The files under desktop/ that msgfmt translates, and what xgettext reads them as.
DESKTOP_FILES = [("desktop/com.bowlful.game.desktop", ["--language=Desktop", "-k", "-kGenericName", "-kComment", "-kKeywords"]),
                 ("desktop/com.bowlful.game.metainfo.xml.in", ["--its=/usr/share/gettext/its/metainfo.its"])]


def desktop_texts(root):
    """The menu entry's and the metainfo's texts, as msgfmt will look them up."""
    found = {}
    for name, how in DESKTOP_FILES:
        with tempfile.TemporaryDirectory() as tmp:
            pot = pathlib.Path(tmp) / "desktop.pot"
            subprocess.run(["xgettext", "--no-wrap", *how, "-o", str(pot), str(root / name)], check=True)
            entries, _ = read_po(pot)
        for msgid in entries:
            found.setdefault(msgid, name)
    return found


def read_po(path):
    """msgid -> (msgstr, fuzzy) of one catalogue, read the way the game reads it."""
    entries, problems = {}, []
    cur = {"id": None, "str": None, "field": None, "fuzzy": False}

    def finish():
        if cur["id"] is not None and cur["str"] is not None and cur["id"] != "":
            entries[cur["id"]] = (cur["str"], cur["fuzzy"])
        cur.update(id=None, str=None, field=None, fuzzy=False)

    for n, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line:
            finish()
        elif line.startswith("#"):
            if cur["str"] is not None:
                finish()
            if line.startswith("#,") and "fuzzy" in line:
                cur["fuzzy"] = True
        elif line.startswith("msgid "):
            if cur["id"] is not None:
                finish()
            cur["id"], cur["field"] = "", "id"
            cur["id"] += unescape_c(line[6:].strip()[1:-1])
        elif line.startswith("msgstr "):
            cur["str"], cur["field"] = unescape_c(line[7:].strip()[1:-1]), "str"
        elif line.startswith('"') and cur["field"]:
            cur[cur["field"]] += unescape_c(line[1:-1])
        else:
            problems.append(f"{path.name}:{n}: not a line of a .po file: {line[:40]}")
    finish()
    return entries, problems


def po_quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    ap.add_argument("--add", action="store_true", help="append the missing texts to each catalogue, untranslated")
    args = ap.parse_args()
    texts = code_texts(args.root)
    for msgid, where in desktop_texts(args.root).items():
        texts.setdefault(msgid, where)
    catalogues = sorted((args.root / "po").glob("*.po"))
    if not catalogues:
        print("po-check: no catalogues in po/", file=sys.stderr)
        return 1
    lacking = False
    linguas = (args.root / "po" / "LINGUAS").read_text(encoding="utf-8").split() \
        if (args.root / "po" / "LINGUAS").exists() else []
    if sorted(linguas) != sorted(po.stem for po in catalogues):
        print(f"po-check: po/LINGUAS lists {' '.join(linguas) or 'nothing'}, not the catalogues "
              f"{' '.join(po.stem for po in catalogues)}")
        lacking = True
    for po in catalogues:
        entries, problems = read_po(po)
        for p in problems:
            print(f"po-check: {p}")
            lacking = True
        missing = [t for t in texts if t not in entries or not entries[t][0] or entries[t][1]]
        for t in missing:
            print(f"po-check: {po.name} lacks {po_quote(t)} (shown at {texts[t]})")
        # A text the code no longer shows is a dead translation, or a constant that lost its
        # platform::english mark (and with it this check): either way the catalogue is wrong.
        for t in entries:
            if t not in texts:
                print(f"po-check: {po.name} holds {po_quote(t)}, which the code no longer shows")
                lacking = True
        if missing:
            lacking = True
        if args.add:
            absent = [t for t in missing if t not in entries]
            if absent:
                with po.open("a", encoding="utf-8") as f:
                    for t in absent:
                        f.write(f"\n#: {texts[t]}\nmsgid {po_quote(t)}\nmsgstr \"\"\n")
                print(f"po-check: {po.name}: {len(absent)} texts added for translating")
    if not lacking:
        print(f"po-check: {len(catalogues)} catalogues hold every one of {len(texts)} texts")
    return 1 if lacking else 0


if __name__ == "__main__":
    sys.exit(main())
