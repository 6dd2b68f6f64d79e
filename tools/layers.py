#!/usr/bin/env python3
"""Checks that every #include runs down the code's floors, never up.

The floors, lowest first: core/ (the rules, standard library only), platform/ (the engine),
the game code (the scene scripts and the scenes' content), runner/ (the automation runner),
then the front ends app/ and web/. The sync server sits on core/ alone. A file may include its
own floor and the floors below it; tests/, bench/ and tools/ may include anything.
"""
import argparse
import pathlib
import re
import sys

FLOORS = {
    "core": 0,
    "platform": 1,
    "common": 2, "profile": 2, "board": 2, "ads": 2, "menus": 2, "shops": 2, "scenes": 2,
    "runner": 3,
    "app": 4, "web": 4,
}
# The server shares nothing with the engine or the scenes: it may include core/ and itself.
SERVER_MAY = {"core", "server"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def problems(root):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        room = path.relative_to(root).parts[0]
        if room not in FLOORS and room != "server":
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m or m.group(1) not in FLOORS and m.group(1) != "server":
                continue
            to = m.group(1)
            where = f"{path.relative_to(root)}:{number}"
            if room == "server" or to == "server":
                if room == "server" and to in SERVER_MAY or room == to:
                    continue
                yield f"{where}: {room}/ includes {to}/ (the server shares only core/)"
            elif FLOORS[to] > FLOORS[room]:
                yield f"{where}: {room}/ includes {to}/, a higher floor"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    found = list(problems(parser.parse_args().root))
    for p in found:
        print(p)
    print(f"layers: {len(found)} includes run up a floor")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
