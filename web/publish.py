#!/usr/bin/env python3
"""The page's files as a web host serves them.

    python3 web/publish.py stage APP_DIR   after each build: the manifest, the service worker
                                           and a .gz beside each file, in build-web/app itself
    python3 web/publish.py dist APP_DIR OUT   a folder for any static web host: the same, with
                                           a content hash in the names of the script, the wasm
                                           and the data, a .br too where Debian's brotli is
                                           installed, and a README on serving it
"""

import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = "bowlful.html"
LARGE = ["bowlful.wasm", "bowlful.data", "bowlful.js"]  # in this order: the script names the other two
LICENCES = "LICENSES.txt"
HASH_CHARS = 12  # of the SHA-256, in names and the build's cache name

SERVING = """Bowlful for the web: this folder is the whole game. Put it on any static web host.

- Serve it over HTTPS (or from http://localhost): browsers run the service worker, which
  keeps the game playable offline, only on a secure page. The page is index.html.
- Content types: .wasm application/wasm (the browser compiles it as it arrives only then),
  .webmanifest application/manifest+json, .js text/javascript, .data application/octet-stream.
- Every file has a precompressed copy beside it: NAME.gz (and NAME.br where made). A host that
  can serve those for a request whose Accept-Encoding allows it sends a fraction of the bytes;
  it must then send Content-Encoding: gzip (or br) and the type of NAME, not of the .gz. A host
  that cannot may leave them unused (or delete them) and compress on the fly.
- The script, wasm and data carry a hash of their contents in their names: they never change
  under a name, so a host may let browsers keep them for a year (Cache-Control: max-age=
  31536000, immutable). index.html, sw.js and the manifest should be revalidated
  (Cache-Control: no-cache), so players get a new build when one is published.
"""


def digest(data):
    return hashlib.sha256(data).hexdigest()[:HASH_CHARS]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def icons(app_dir):
    root = os.path.join(app_dir, "icons")
    return sorted(os.path.relpath(os.path.join(d, n), app_dir).replace(os.sep, "/")
                  for d, _, names in os.walk(root) for n in names if n.endswith(".png"))


def compress(out_dir, names):
    """A .gz beside each file (and a .br with Debian's brotli); rewritten only when stale."""
    brotli = shutil.which("brotli")
    for name in names:
        path = os.path.join(out_dir, name)
        data = read(path)
        gz = path + ".gz"
        if not os.path.exists(gz) or os.path.getmtime(gz) < os.path.getmtime(path):
            write(gz, gzip.compress(data, compresslevel=9, mtime=0))
        if brotli and (not os.path.exists(path + ".br") or os.path.getmtime(path + ".br") < os.path.getmtime(path)):
            subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)


def finish(app_dir, out_dir, files, page_url):
    """The manifest and the service worker for these files, then the compressed copies."""
    manifest = read(os.path.join(HERE, "manifest.webmanifest")).replace(b"@START@", page_url.encode())
    write(os.path.join(out_dir, "manifest.webmanifest"), manifest)
    cached = files + ["manifest.webmanifest"] + ([page_url] if page_url not in files else [])
    build = digest(b"".join(read(os.path.join(out_dir, f)) for f in files + ["manifest.webmanifest"]))
    worker = read(os.path.join(HERE, "sw.js")).replace(b"@BUILD@", build.encode()) \
        .replace(b"@FILES@", json.dumps(cached).encode())
    write(os.path.join(out_dir, "sw.js"), worker)
    compress(out_dir, files + ["manifest.webmanifest", "sw.js"])
    return build


def licences(out_dir):
    """The licence notices every copy must carry (tools/licences.py), linked from the page; not
    in the service worker's cache: a player reads them online, and they would add to a first
    visit's download."""
    write(os.path.join(out_dir, LICENCES), read(os.path.join(HERE, LICENCES)))
    compress(out_dir, [LICENCES])


def stage(app_dir):
    files = [PAGE] + LARGE + icons(app_dir)
    licences(app_dir)
    return finish(app_dir, app_dir, files, PAGE)


def dist(app_dir, out_dir):
    if os.path.exists(out_dir) and os.listdir(out_dir):
        if not os.path.exists(os.path.join(out_dir, "sw.js")):
            sys.exit(f"web/publish.py: \"{out_dir}\" holds other files; give an empty or new folder")
        shutil.rmtree(out_dir)  # an earlier build's folder: made again whole
    os.makedirs(out_dir, exist_ok=True)
    renamed = {}
    for name in LARGE:
        data = read(os.path.join(app_dir, name))
        for old, new in renamed.items():
            data = data.replace(old.encode(), new.encode())
        stem, ext = os.path.splitext(name)
        renamed[name] = f"{stem}.{digest(data)}{ext}"
        write(os.path.join(out_dir, renamed[name]), data)
    page = read(os.path.join(app_dir, PAGE)).replace(b'"bowlful.js"', f'"{renamed["bowlful.js"]}"'.encode())
    write(os.path.join(out_dir, "index.html"), page)
    for icon in icons(app_dir):
        write(os.path.join(out_dir, icon), read(os.path.join(app_dir, icon)))
    write(os.path.join(out_dir, "README.txt"), SERVING.encode())
    licences(out_dir)
    files = ["index.html"] + list(renamed.values()) + icons(app_dir)
    return finish(app_dir, out_dir, files, "./")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "stage":
        print(f"build {stage(sys.argv[2])}")
    elif len(sys.argv) == 4 and sys.argv[1] == "dist":
        print(f"build {dist(sys.argv[2], sys.argv[3])}")
    else:
        sys.exit(__doc__)
