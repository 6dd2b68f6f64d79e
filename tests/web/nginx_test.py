#!/usr/bin/env python3
"""The --dist folder served by Debian's nginx with docs/nginx.conf, as a web host would.

nginx runs as the current user on a free port with a temporary prefix and a self-signed
certificate made by openssl for the run; headless Chromium, told to trust that certificate
alone, loads the page, which must start (its service worker too). The headers are checked on
the wire: gzip from the .gz files, the types, and the caching each kind of file asks for.

    /usr/bin/python3 tests/web/nginx_test.py DIST   (DIST from bash tools/web.sh --dist DIST)
"""

import base64
import gzip
import hashlib
import http.client
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_test import Browser, Page  # noqa: E402  the same Chromium set-up as the page's tests

NGINX = "/usr/sbin/nginx"
DIST = None  # set from the command line
YEAR = "public, max-age=31536000, immutable"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Served:
    """nginx on docs/nginx.conf's two servers, moved to free ports, a temp prefix and DIST."""

    def __init__(self, dist):
        self.tmp = tempfile.TemporaryDirectory(prefix="bowlful-nginx-")
        d = self.tmp.name
        self.cert, self.key = os.path.join(d, "cert.pem"), os.path.join(d, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", self.key,
                        "-out", self.cert], check=True, capture_output=True)
        der = subprocess.run(["openssl", "x509", "-in", self.cert, "-pubkey", "-noout"], check=True,
                             capture_output=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=der, check=True,
                             capture_output=True).stdout
        self.spki = base64.b64encode(hashlib.sha256(der).digest()).decode()
        self.https, self.http = free_port(), free_port()
        with open(os.path.join(ROOT, "docs", "nginx.conf")) as f:
            site = f.read()
        for old, new in [("listen 443 ssl", f"listen 127.0.0.1:{self.https} ssl"),
                         ("listen 80;", f"listen 127.0.0.1:{self.http};"),
                         ("/etc/ssl/certs/bowlful.example.pem", self.cert),
                         ("/etc/ssl/private/bowlful.example.key", self.key),
                         ("root /srv/bowlful;", f"root {os.path.abspath(dist)};")]:
            assert old in site, old
            site = site.replace(old, new)
        site = re.sub(r"^\s*listen \[::\].*\n", "", site, flags=re.M)  # no IPv6 on every machine
        # The main part a Debian host's /etc/nginx/nginx.conf gives, in the temp prefix; as root,
        # the workers stay root (not www-data, who could not read a test's folders).
        user = "user root root;\n" if os.geteuid() == 0 else ""
        main = (f"{user}worker_processes 1;\npid {d}/nginx.pid;\nerror_log {d}/error.log;\n"
                f"events {{ worker_connections 64; }}\n"
                f"http {{\n access_log {d}/access.log;\n client_body_temp_path {d}/body;\n"
                f" proxy_temp_path {d}/proxy;\n fastcgi_temp_path {d}/fastcgi;\n uwsgi_temp_path {d}/uwsgi;\n"
                f" scgi_temp_path {d}/scgi;\n default_type application/octet-stream;\n{site}\n}}\n")
        self.conf = os.path.join(d, "nginx.conf")
        with open(self.conf, "w") as f:
            f.write(main)
        subprocess.run([NGINX, "-t", "-p", d, "-c", self.conf], check=True, capture_output=True)
        self.process = subprocess.Popen([NGINX, "-p", d, "-c", self.conf, "-g", "daemon off;"],
                                        stderr=subprocess.PIPE)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.https), timeout=0.2).close()
                break
            except OSError:
                time.sleep(0.05)
        self.url = f"https://127.0.0.1:{self.https}/"

    def get(self, path, gzip_ok=True):
        context = ssl.create_default_context(cafile=self.cert)
        conn = http.client.HTTPSConnection("127.0.0.1", self.https, context=context, timeout=10)
        conn.request("GET", path, headers={"Accept-Encoding": "gzip, br"} if gzip_ok else {})
        response = conn.getresponse()
        body = response.read()
        conn.close()
        return response, body

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.tmp.cleanup()


class NginxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.served = Served(DIST)
        cls.large = {os.path.splitext(n)[1]: n for n in os.listdir(DIST)
                     if re.fullmatch(r"bowlful\.[0-9a-f]{12}\.(js|wasm|data)", n)}

    @classmethod
    def tearDownClass(cls):
        cls.served.close()

    def test_files_go_compressed_with_their_own_type_and_cache(self):
        cases = [  # path, type, cache
            ("/", "text/html", "no-cache"),
            ("/index.html", "text/html", "no-cache"),
            ("/sw.js", "text/javascript", "no-cache"),
            ("/manifest.webmanifest", "application/manifest+json", "no-cache"),
            ("/" + self.large[".wasm"], "application/wasm", YEAR),
            ("/" + self.large[".js"], "text/javascript", YEAR),
            ("/" + self.large[".data"], "application/octet-stream", YEAR),
            ("/LICENSES.txt", "text/plain", "no-cache"),
        ]
        for path, kind, cache in cases:
            with self.subTest(path):
                response, body = self.served.get(path)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), "gzip")
                self.assertEqual(response.getheader("Content-Type").split(";")[0], kind)
                self.assertEqual(response.getheader("Cache-Control"), cache)
                self.assertIn("Accept-Encoding", response.getheader("Vary") or "")
                if path in ("/", "/index.html"):  # the page syncs with the /api/ beside it
                    self.assertEqual(response.getheader("X-Bowlful-Sync"), "/api/")
                name = "index.html" if path == "/" else path[1:]
                with open(os.path.join(DIST, name), "rb") as f:
                    self.assertEqual(gzip.decompress(body), f.read(), "the .gz holds the file itself")
        # A client that takes no gzip gets the file itself, and plain http goes to https.
        response, body = self.served.get("/index.html", gzip_ok=False)
        self.assertIsNone(response.getheader("Content-Encoding"))
        self.assertIn(b"<canvas", body)
        conn = http.client.HTTPConnection("127.0.0.1", self.served.http, timeout=10)
        conn.request("GET", "/index.html")
        response = conn.getresponse()
        self.assertEqual((response.status, response.getheader("Location")),
                         (301, f"https://127.0.0.1/index.html"))
        conn.close()

    def test_the_licences_travel_with_the_folder(self):
        _, body = self.served.get("/LICENSES.txt", gzip_ok=False)
        text = body.decode("utf-8")
        for notice in ["Permission is hereby granted, free of charge",  # the game's MIT licence
                       "Portions of this software are copyright \u00a9 2022 The FreeType Project",
                       "src/bdf/bdf.c", "src/libm/*", "src/stdlib/SDL_qsort.c", "src/render/SDL_yuv_sw.c",
                       "Jean-loup Gailly", "libpng", "public domain", "Erin Catto",
                       "Bitstream Vera", "system/lib/libc/musl/*", "The Emscripten Authors"]:
            self.assertIn(notice, text)
        # And it is what Debian's copyright files on this machine say now, not an older copy.
        with tempfile.TemporaryDirectory() as tmp:
            fresh = os.path.join(tmp, "LICENSES.txt")
            made = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "licences.py"), fresh],
                                  capture_output=True, text=True)
            if made.returncode != 0:
                self.skipTest(f"a copyright file is missing here: {made.stderr.strip()[-200:]}")
            with open(fresh, encoding="utf-8") as f:
                self.assertEqual(text, f.read(), "web/LICENSES.txt is stale: run python3 tools/licences.py")

    def test_the_page_starts_over_https(self):
        browser = Browser(extra_args=[f"--ignore-certificate-errors-spki-list={self.served.spki}"])
        try:
            page = Page(browser.driver, self.served.url).open()
            page.wait_started()
            self.assertTrue(page.dump()["scene"])
            page.wait("the service worker", lambda: page.js(
                "return navigator.serviceWorker.getRegistration().then(r => !!(r && r.active))"))
            self.assertIn("LICENSES.txt", page.js(
                "return document.querySelector('link[rel=license]').href"))
        finally:
            browser.close()


if __name__ == "__main__":
    if len(sys.argv) < 2 or not os.path.isdir(sys.argv[1]):
        sys.exit(__doc__)
    DIST = sys.argv.pop(1)
    unittest.main()
