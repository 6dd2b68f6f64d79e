#!/usr/bin/env python3
"""Figures for the game in the browser, beside the desktop's (not a test: it prints, it does not judge).

  - the board bench (Level14) built for WebAssembly under node against the native one, in the
    same run: a settling frame, the scene build, a tap, and their ratios;
  - page load to the first drawn frame in headless Chromium (from the navigation's start);
  - what the page downloads, gzip-compressed, as a server would send it.

    bash tools/web.sh --build-only && bash tools/setup.sh
    /usr/bin/python3 bench/web_bench.py [repetitions]     (Debian's Python, which has selenium)
"""

import gzip
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from web_test import PAGE_DIR, Browser, Page, serve  # noqa: E402  (one copy of the browser set-up)

FIGURES = {"build": "scene build + deal", "settling": "frame, balls settling", "tap": "tap + frame"}


def board_bench(command, reps):
    out = subprocess.run(command + [str(reps)], capture_output=True, text=True, check=True).stdout
    found = {}
    for key, label in FIGURES.items():
        m = re.search(re.escape(label) + r"\s+([0-9.]+) us", out)
        found[key] = float(m.group(1)) if m else float("nan")
    return found


def main():
    reps = sys.argv[1] if len(sys.argv) > 1 else "200"
    native = board_bench([os.path.join(ROOT, "build", "bench", "board_bench")], reps)
    wasm = board_bench(["node", os.path.join(ROOT, "build-web", "bench", "board_bench.js")], reps)
    print(f"board bench, Level14, {reps} repetitions (medians): native | wasm under node | wasm/native")
    goals = {"build": 2.0, "settling": 1.2, "tap": None}
    for key, label in FIGURES.items():
        ratio = wasm[key] / native[key]
        goal = f"   (goal <= {goals[key]})" if goals[key] else ""
        print(f"  {label:24s} {native[key]:9.1f} us | {wasm[key]:9.1f} us | {ratio:5.2f}{goal}")

    server = serve(PAGE_DIR)
    url = f"http://127.0.0.1:{server.server_address[1]}/bowlful.html"
    loads = []
    browser = Browser()
    try:
        page = Page(browser.driver, url)
        for n in range(6):
            # The first load fills the browser's cache; the others load from it, as a return visit does.
            page.open() if n == 0 else browser.driver.refresh()
            page.wait("the first drawn frame", lambda: page.js("return Module.bowlfulFirstFrame"))
            loads.append(page.js("return Module.bowlfulFirstFrame"))
            time.sleep(0.3)
    finally:
        browser.close()
        server.shutdown()
    print("page load to the first drawn frame, headless Chromium, from 127.0.0.1:")
    print(f"  first visit {loads[0]:7.0f} ms; return visits, median of {len(loads) - 1}: "
          f"{statistics.median(loads[1:]):7.0f} ms   (goal <= 1000)")

    total_raw = total_gz = 0
    print("what the page downloads (gzip -9):")
    for name in ("bowlful.html", "bowlful.js", "bowlful.wasm", "bowlful.data"):
        with open(os.path.join(PAGE_DIR, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gz += packed
        print(f"  {name:14s} {len(data) / 1e6:6.2f} MB -> {packed / 1e6:6.2f} MB")
    print(f"  {'all':14s} {total_raw / 1e6:6.2f} MB -> {total_gz / 1e6:6.2f} MB   (goal <= 2.5)")


if __name__ == "__main__":
    main()
