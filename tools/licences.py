#!/usr/bin/env python3
"""Writes web/LICENSES.txt: every licence notice the page's folder must carry.

The page's wasm holds compiled Box2D, FreeType, SDL2, SDL2_ttf, libpng, zlib and SQLite, the
C and C++ runtime emscripten links in (its own, musl, libc++, compiler-rt), and its data the
DejaVu font. Each notice is taken whole from the Debian package's copyright file
(/usr/share/doc/PACKAGE/copyright, the same text as the source package's debian/copyright);
from emscripten's, only the parts for what it puts into a program (its runtime and the system
libraries) and the licences they name. Run it again when a Debian version changes:

    python3 tools/licences.py [OUT]        (default: web/LICENSES.txt)
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOC = pathlib.Path("/usr/share/doc")
# The binary package whose copyright file covers each piece, in the page's order of use.
PIECES = [
    ("Box2D, the physics of the balls", "libbox2d2"),
    ("FreeType, which draws the font", "libfreetype6"),
    ("SDL2, the window, input and sound", "libsdl2-2.0-0"),
    ("SDL2_ttf, the text", "libsdl2-ttf-2.0-0"),
    ("libpng, the pictures", "libpng16-16"),
    ("zlib, compression for libpng and FreeType", "zlib1g"),
    ("SQLite, the save", "libsqlite3-0"),
    ("The DejaVu fonts (from the Bitstream Vera fonts)", "fonts-dejavu-core"),
]
FREETYPE_CREDIT = ("Portions of this software are copyright \u00a9 2022 The FreeType Project "
                   "(www.freetype.org). All rights reserved.")
RULE = "=" * 78


def paragraphs(text):
    return [p for p in re.split(r"\n\s*\n", text.strip("\n")) if p.strip()]


def field(paragraph, name):
    m = re.search(rf"^{name}:(.*(?:\n[ \t].*)*)", paragraph, re.M)
    return m.group(1) if m else None


def emscripten_parts():
    """emscripten's header, the stanzas of what it compiles into a program, their licences."""
    text = (DOC / "emscripten" / "copyright").read_text(encoding="utf-8")
    paras = paragraphs(text)
    kept, names = [paras[0]], set()
    for p in paras[1:]:
        files = field(p, "Files")
        if files is None:
            continue
        patterns = files.split()
        if any(f == "*" or f.startswith("system/lib/") for f in patterns):
            kept.append(p)
            names.update(re.split(r"\s+(?:or|and|with)\s+|[,()]", field(p, "License").splitlines()[0].strip()))
    for p in paras[1:]:
        licence = field(p, "License")
        if field(p, "Files") is None and licence is not None and licence.splitlines()[0].strip() in names:
            kept.append(p)
    return "\n\n".join(kept)


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "web" / "LICENSES.txt"
    parts = [
        "Bowlful for the web: the licences of everything in this folder",
        RULE,
        "",
        "The game is under the MIT licence (the first part below). The program (bowlful.*.wasm and",
        "bowlful.*.js) also holds the libraries listed here, compiled in, and the data file holds",
        "the DejaVu Sans font; each comes with the notice its licence asks to travel with every",
        "copy, as Debian ships it, in the parts that follow.",
        "",
        *[f"  - {what}: Debian's {pkg}" for what, pkg in PIECES],
        "  - The emscripten runtime and the C and C++ libraries it links in (its own, musl,",
        "    libc++, libc++abi, compiler-rt): Debian's emscripten",
        "",
        "FreeType: " + FREETYPE_CREDIT,
        "",
    ]
    parts += [RULE, "Bowlful", RULE, (ROOT / "LICENSE").read_text(encoding="utf-8").rstrip(), ""]
    for what, pkg in PIECES:
        parts += [RULE, f"{what} ({pkg})", RULE, (DOC / pkg / "copyright").read_text(encoding="utf-8").rstrip(), ""]
    parts += [RULE, "emscripten: its runtime and system libraries (emscripten)", RULE, emscripten_parts(), ""]
    out.write_text("\n".join(parts) + "\n", encoding="utf-8")
    print(f"tools/licences.py: wrote {out}")


if __name__ == "__main__":
    main()
