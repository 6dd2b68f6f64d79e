#!/usr/bin/env python3
"""Figures for the game in the browser, beside the desktop's (not a test: it prints, it does not judge).

  - the board bench (Level14) built for WebAssembly under node against the native one, in the
    same run: a settling frame, the scene build, a tap, and their ratios;
  - page load to the first drawn frame in headless Chromium (from the navigation's start);
  - what the page downloads, gzip-compressed, as a server would send it;
  - the page's share of a core over a stretch at rest (a board loaded, nothing moving) beside
    the same stretch of play, from the renderer's own count of its busy time.

    bash tools/web.sh --build-only && bash tools/setup.sh
    /usr/bin/python3 bench/web_bench.py [repetitions]     (Debian's Python, which has selenium)
    /usr/bin/python3 bench/web_bench.py --at-rest         only the share of a core, at rest and in play
    /usr/bin/python3 bench/web_bench.py --load [--beside DIR] [--rounds N]
        only the page's load to its first drawn frame, and where its time went (the page's own
        marks); with --beside, another build's page folder (an earlier release's build-web/app)
        timed round by round beside this one, each on its own server, first visit and return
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

STRETCH_S = 20.0  # each of the two stretches, at rest and in play
TAPS_PER_S = 2  # in play: a bowl tapped this often (a ball lifted, then put back)
REST_GOAL_PERCENT = 3.0
SETTLE_LEVEL6 = "set levelCurrent int 6\nset level int 6\nload Level6\nsettle"

FIGURES = {"build": "scene build + deal", "settling": "frame, balls settling", "tap": "tap + frame"}


def board_bench(command, reps):
    out = subprocess.run(command + [str(reps)], capture_output=True, text=True, check=True).stdout
    found = {}
    for key, label in FIGURES.items():
        m = re.search(re.escape(label) + r"\s+([0-9.]+) us", out)
        found[key] = float(m.group(1)) if m else float("nan")
    return found


def busy_seconds(driver):
    """The renderer's main thread: its time in tasks (script, layout, paint, the game's frames)."""
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def renderer_seconds(root_pid):
    """CPU time (user + system) of the renderer processes the browser under root_pid started:
    all of the page's threads (its compositor and raster too), not only the main one."""
    parents, renderers = {}, []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{name}/cmdline", "rb") as f:
                command = f.read()
        except OSError:
            continue  # gone meanwhile
        parents[int(name)] = (int(fields[1]), int(fields[11]) + int(fields[12]), b"--type=renderer" in command)
    for pid, (parent, ticks, renderer) in parents.items():
        ancestor = parent
        while renderer and ancestor in parents and ancestor != root_pid:
            ancestor = parents[ancestor][0]
        if renderer and ancestor == root_pid:
            renderers.append(ticks)
    return sum(renderers) / os.sysconf("SC_CLK_TCK")


def core_share(page, tap):
    """Percent of one core over STRETCH_S of wall time: the page's main thread (its own count),
    and the renderer processes (the system's)."""
    driver = page.driver
    root = driver.service.process.pid
    busy0, cpu0, wall0 = busy_seconds(driver), renderer_seconds(root), time.monotonic()
    next_tap = wall0
    while time.monotonic() - wall0 < STRETCH_S:
        if tap and time.monotonic() >= next_tap:
            page.js("Module.runScript('tap Bowl1')")
            next_tap += 1.0 / TAPS_PER_S
        time.sleep(0.02 if tap else 0.5)
    busy, cpu, wall = busy_seconds(driver) - busy0, renderer_seconds(root) - cpu0, time.monotonic() - wall0
    return 100.0 * busy / wall, 100.0 * cpu / wall


def rest_and_play(url):
    browser = Browser()
    try:
        page = Page(browser.driver, url).open()
        page.wait_started()
        browser.driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "threadTicks"})
        page.run(SETTLE_LEVEL6)
        time.sleep(2.0)  # the board's entry and the ad banner's first show are over
        rest = core_share(page, tap=False)
        play = core_share(page, tap=True)
    finally:
        browser.close()
    print(f"page at rest {rest[1]:.1f}% of a core, in play {play[1]:.1f}%   "
          f"({STRETCH_S:.0f} s each, Level6, headless Chromium, renderer processes; goal at rest < "
          f"{REST_GOAL_PERCENT:g}%)")
    print(f"  of which the page's main thread: at rest {rest[0]:.1f}%, in play {play[0]:.1f}%")


LOAD_ROUNDS = 5   # fresh browsers per build, taken in turns with the other build
RETURNS = 4       # reloads after each first visit: the return visits


def first_frame_ms(page):
    page.wait("the first drawn frame", lambda: page.js("return Module.bowlfulFirstFrame"), timeout=30.0)
    return page.js("return Module.bowlfulFirstFrame")


def page_marks(page):
    """The page's own marks (web/page.js, web/main.cpp) and the wasm's download, in ms from
    the navigation's start."""
    marks = {m["name"]: m["startTime"] for m in page.js(
        "return performance.getEntriesByType('mark').map(m => ({name: m.name, startTime: m.startTime}))")}
    for r in page.js("return performance.getEntriesByType('resource').map(r => ({name: r.name, end: r.responseEnd}))"):
        for ext in (".wasm", ".data"):
            if r["name"].split("?")[0].endswith(ext):
                marks[f"{ext[1:]} downloaded"] = r["end"]
    return marks


def one_round(url):
    """A fresh browser (empty caches): the first visit, then RETURNS reloads."""
    browser = Browser()
    try:
        page = Page(browser.driver, url).open()
        first = first_frame_ms(page)
        marks = page_marks(page)
        time.sleep(1.0)  # the service worker has kept the build, as between a player's visits
        returns = []
        for _ in range(RETURNS):
            browser.driver.refresh()
            returns.append(first_frame_ms(page))
            time.sleep(0.3)
        return first, returns, marks
    finally:
        browser.close()


def load_figures(builds, rounds):
    """builds: {label: page folder}. Prints each one's first visit and return visit (medians)."""
    servers = {label: serve(folder) for label, folder in builds.items()}
    got = {label: ([], [], []) for label in builds}
    try:
        for _ in range(rounds):
            for label, server in servers.items():  # in turns, so a busy moment hits both
                first, returns, marks = one_round(f"http://127.0.0.1:{server.server_address[1]}/bowlful.html")
                got[label][0].append(first)
                got[label][1].extend(returns)
                got[label][2].append(marks)
    finally:
        for server in servers.values():
            server.shutdown()
    print(f"page load to the first drawn frame, headless Chromium, from 127.0.0.1, compressed "
          f"(medians of {rounds} first visits, {rounds * RETURNS} returns):")
    medians = {}
    for label, (firsts, returns, marks) in got.items():
        first, back = medians[label] = statistics.median(firsts), statistics.median(returns)
        wasm = os.path.getsize(os.path.join(builds[label], "bowlful.wasm")) / 1e6
        print(f"  {label:9s} first visit {first:5.0f} ms (range {min(firsts):.0f}-{max(firsts):.0f}), "
              f"return {back:5.0f} ms (range {min(returns):.0f}-{max(returns):.0f}), wasm {wasm:.2f} MB")
        names = sorted({n for m in marks for n in m}, key=lambda n: statistics.median(m.get(n, 0) for m in marks))
        for name in names:
            at = [m[name] for m in marks if name in m]
            print(f"      {name:28s} {statistics.median(at):6.0f} ms")
    if "beside" in medians:
        (first, back), (was_first, was_back) = medians["this"], medians["beside"]
        print(f"  this build / beside: first visit {first / was_first:.2f}x, return {back / was_back:.2f}x   "
              f"(goals: first visit <= 500 ms, return <= 250 ms)")
    else:
        print("  goals: first visit <= 500 ms, return <= 250 ms")


def main():
    if sys.argv[1:2] == ["--load"]:
        args = sys.argv[2:]
        builds = {"this": PAGE_DIR}
        rounds = LOAD_ROUNDS
        while args:
            flag = args.pop(0)
            if flag == "--beside" and args:
                builds["beside"] = os.path.abspath(args.pop(0))
            elif flag == "--rounds" and args:
                rounds = int(args.pop(0))
            else:
                sys.exit(__doc__)
        for folder in builds.values():
            if not os.path.isfile(os.path.join(folder, "bowlful.wasm.gz")):
                sys.exit(f"web_bench: no built page in {folder} (its bowlful.html, .wasm and their .gz)")
        return load_figures(builds, rounds)
    if sys.argv[1:] == ["--at-rest"]:  # only the page's share of a core, at rest and in play
        server = serve(PAGE_DIR)
        try:
            return rest_and_play(f"http://127.0.0.1:{server.server_address[1]}/bowlful.html")
        finally:
            server.shutdown()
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
    try:
        rest_and_play(url)
    finally:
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
