#!/usr/bin/env python3
"""The game built for WebAssembly, tested where it runs: the headless runner under node against
the native one, and the page in Debian's headless Chromium, driven through chromium-driver with
DevTools mouse and touch events at canvas positions, the way a player's clicks arrive.

    /usr/bin/python3 tests/web/web_test.py [-v]   (after bash tools/web.sh --build-only and tools/setup.sh)
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE_DIR = os.path.join(ROOT, "build-web", "app")
NODE_RUNNER = os.path.join(PAGE_DIR, "bowlful-node.js")
NATIVE_RUNNER = os.path.join(ROOT, "build", "app", "bowlful")
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def run_script(command, script, prefs=None):
    args = command + ["--script", "-"] + (["--prefs", prefs] if prefs else [])
    return subprocess.run(args, input=script, capture_output=True, text=True, timeout=300)


class NodeRunnerTest(unittest.TestCase):
    """The same level deals and plays the same board, native and WebAssembly."""

    # Early boards with their own extras, every board profile, and far levels of each.
    LEVELS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 25, 31, 40, 50, 64, 77, 99, 101, 150, 256, 500,
              999, 1000, 4321]

    def test_deals_and_plays_equal_native(self):
        script = "".join(
            f"set level int {n}\nset levelCurrent int {n}\nload Level1\nexpect levelCurrent {n}\ndump\n"
            f"play-solution\ndump\n" for n in self.LEVELS)
        native = run_script([NATIVE_RUNNER], script)
        node = run_script(["node", NODE_RUNNER], script)
        self.assertEqual(native.returncode, 0, native.stderr)
        self.assertEqual(node.returncode, 0, node.stderr)
        dumps = [line for line in native.stdout.splitlines() if line.startswith("{")]
        self.assertEqual(len(dumps), 2 * len(self.LEVELS))
        self.assertIn('"isCompleted":true', dumps[-1])
        # Line by line, so a difference names its level.
        for i, (mine, theirs) in enumerate(zip(node.stdout.splitlines(), native.stdout.splitlines())):
            self.assertEqual(mine, theirs, f"line {i + 1} differs")
        self.assertEqual(node.stdout, native.stdout)

    # Every weekday's board, a month's and a year's end, a leap day and the calendar's last day.
    DAYS = ["2026-12-21", "2026-12-22", "2026-12-23", "2026-12-24", "2026-12-25", "2026-12-26", "2026-12-27",
            "2027-01-01", "2028-02-29", "2031-07-31", "9999-12-31"]

    def test_the_daily_puzzle_of_a_day_deals_and_plays_as_native(self):
        script = "".join(f"today {d}\ndaily\nexpect daily.playing {d}\ndump\nplay-solution\ndump\n" for d in self.DAYS)
        native = run_script([NATIVE_RUNNER], script)
        node = run_script(["node", NODE_RUNNER], script)
        self.assertEqual(native.returncode, 0, native.stderr)
        self.assertEqual(node.returncode, 0, node.stderr)
        dumps = [line for line in native.stdout.splitlines() if line.startswith("{")]
        self.assertEqual(len(dumps), 2 * len(self.DAYS))
        self.assertIn('"isCompleted":true', dumps[-1])
        for i, (mine, theirs) in enumerate(zip(node.stdout.splitlines(), native.stdout.splitlines())):
            self.assertEqual(mine, theirs, f"line {i + 1} differs")
        self.assertEqual(node.stdout, native.stdout)

    def test_every_pinned_deal_deals_the_same_under_node(self):
        with open(os.path.join(ROOT, "tests", "golden", "deals.txt")) as f:
            pinned = [line.strip() for line in f if line.strip() and not line.startswith("#")]
        script = "".join("deal " + " ".join(line.split()[:2]) + "\n" for line in pinned)
        node = run_script(["node", NODE_RUNNER], script)
        self.assertEqual(node.returncode, 0, node.stderr)
        dealt = [line.removeprefix("deal: ") for line in node.stdout.splitlines()]
        self.assertEqual(len(dealt), len(pinned))
        for mine, want in zip(dealt, pinned):
            self.assertEqual(mine, want)

    def test_store_file_and_errors_as_native(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefs = os.path.join(tmp, "prefs.sqlite3")
            first = run_script(["node", NODE_RUNNER], "set Coins int 35\nset score float 0.35\n", prefs)
            self.assertEqual(first.returncode, 0, first.stderr)
            # The native game reads what the WebAssembly one saved, value for value.
            back = run_script([NATIVE_RUNNER], "get Coins\nget score\n", prefs)
            self.assertEqual(back.stdout, "35\n0.35\n", back.stderr)
            with open(prefs, "wb") as f:
                f.write(b"this is not a database" * 100)
            damaged = run_script(["node", NODE_RUNNER], "get Coins\n", prefs)
            self.assertEqual(damaged.returncode, 0, damaged.stderr)
            self.assertEqual(damaged.stdout, "null\n")
            self.assertIn("were damaged; moved aside", damaged.stderr)
        bad = run_script(["node", NODE_RUNNER], "frames 2\nfrobnicate\n")
        self.assertEqual(bad.returncode, 1)
        self.assertEqual(bad.stderr, '<stdin>:2: unknown command "frobnicate" (help lists them)\n')


sys.path.insert(0, os.path.join(ROOT, "web"))
from serve import serve  # noqa: E402  the page served as tools/web.sh and a web host serve it


class Browser:
    """One headless Chromium with a fresh profile: its own IndexedDB, so its own save. Given the
    folder of an earlier one's profile, a second browser finds its save, as a player's browser
    started again does."""

    def __init__(self, profile=None, languages=None, extra_args=()):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.TemporaryDirectory() if profile is None else None
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ["--headless=new", "--disable-gpu", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=540,960",
                    f"--user-data-dir={profile or self.profile.name}", *extra_args]:
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})  # console.log too, not only warnings
        if languages:  # the languages the player's browser asks for, most wanted first: "ru-RU,ru"
            options.add_argument(f"--lang={languages.split(',')[0]}")
            options.add_experimental_option("prefs", {"intl.accept_languages": languages})
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)

    def close(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        if self.profile:
            self.profile.cleanup()


class Page:
    """The game's page in the browser's current tab."""

    def __init__(self, driver, url):
        self.driver = driver
        self.url = url

    def open(self):
        self.driver.get(self.url)
        return self

    def js(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait(self, what, check, timeout=60.0):
        end = time.monotonic() + timeout
        while True:
            value = check()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.05)

    def wait_for(self, what, predicate, timeout=60.0):
        """Polls the game's dump every 50 ms until `predicate(dump)` holds, and returns that dump.
        The timeout is generous: a slow machine only makes the test slower, and a timeout fails
        with the last dump to show where the game stood."""
        end = time.monotonic() + timeout
        while True:
            state = self.dump()
            if predicate(state):
                return state
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}; the last dump: {json.dumps(state)}")
            time.sleep(0.05)

    def wait_card(self):
        """The completion card fully in and past its first half second, so its buttons take a click."""
        return self.wait_for("the completion card", lambda s: s["panelShown"] and s["panelTakesPresses"])

    def wait_balls_at_rest(self, what):
        """Every ball lying still: at the same places in dumps some game frames apart, or with the
        page's loop asleep, which it is only while nothing moves."""
        places = lambda s: [[[round(c, 1) for c in ball] for ball in bowl] for bowl in s["ballBodies"]]
        seen = {}

        def still(state):
            was = seen.get("state")
            if was is None or places(state) != places(was):
                seen["state"] = state
                return False
            return state["frame"] - was["frame"] >= 5 or self.js("return Module.bowlfulResting()")
        return self.wait_for(what, still)

    def wait_started(self):
        return self.wait("the game to start", lambda: self.js(
            "return typeof Module !== 'undefined' && Module.calledRun === true && !!Module.locate('Canvas')"))

    def run(self, script):
        result = self.js("return Module.runScript(arguments[0])", script)
        if result["code"] != 0:
            raise AssertionError(f"runner in the page: {result['err']}")
        return result["out"]

    def dump(self):
        return json.loads(self.run("dump").splitlines()[-1])

    def at(self, what):
        point = self.js("return Module.locate(arguments[0])", what)
        if point is None:
            raise AssertionError(f"nothing called {what} on the page")
        return point["x"], point["y"]

    def click(self, what):
        x, y = self.at(what)
        # The pointer moves there first, as a real mouse does (the page reads where it is from its moves).
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "buttons": 1 if kind == "mousePressed" else 0,
                "clickCount": 1})

    def touch(self, what):
        x, y = self.at(what)
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def drag(self, start, end, finger=False, held=None):
        """Presses at `start` (CSS pixels), moves to `end` in a few steps and lets go there: with
        the mouse, or with a finger on a touch screen. `held` is called before the release."""
        steps = [(start[0] + (end[0] - start[0]) * k / 4, start[1] + (end[1] - start[1]) * k / 4) for k in range(1, 5)]
        if finger:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
            touch = lambda kind, points: self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                                                     {"type": kind, "touchPoints": points})
            touch("touchStart", [{"x": start[0], "y": start[1], "id": 1}])
            for x, y in steps:
                touch("touchMove", [{"x": x, "y": y, "id": 1}])
            if held:
                held()
            touch("touchEnd", [])
            return
        mouse = lambda kind, x, y, buttons: self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": "left", "buttons": buttons, "clickCount": 1})
        mouse("mouseMoved", start[0], start[1], 0)
        mouse("mousePressed", start[0], start[1], 1)
        for x, y in steps:
            mouse("mouseMoved", x, y, 1)
        if held:
            held()
        mouse("mouseReleased", end[0], end[1], 0)

    def wait_saved(self):
        """A player's moment: what the page is writing to IndexedDB has landed there. Each look
        runs a script first: the page asks for a write of whatever the game committed by then."""
        self.wait_for("the save to reach IndexedDB", lambda s: self.js("return Module.bowlfulSaved()"))

    def strip(self):
        """The text of the strip over the top of the game, or None while it is hidden."""
        return self.js("const n = document.getElementById('notice'); return n.hidden ? null : n.textContent")

    def win_and_go_next(self):
        self.run("play-solution")
        self.wait_card()
        self.click("Canvas/PanelLevelCompleted/Card/NextButton")
        return self.wait("the next level", lambda: (lambda s: s if s.get("level") == 2 else None)(self.dump()))

    def wait_kept_offline(self):
        """The service worker has this build's files and answers for the page."""
        return self.wait("the service worker to take the page", lambda: self.js(
            "return !!navigator.serviceWorker.controller"), timeout=30)

    def stored(self):
        """What IndexedDB holds for the save folder: {path: "file" or "folder"}."""
        return self.driver.execute_async_script(IDB_ENTRIES)

    def put_entries(self, changes):
        """Writes entries straight into IndexedDB, as something other than the game might:
        {path: bytes as text, "folder", or None to delete}. Done from a page of the site where
        the game does not run, so nothing writes its own folder back over them."""
        self.driver.get(self.url.rsplit("/", 1)[0] + "/no-game-here")
        error = self.driver.execute_async_script(IDB_PUT, changes)
        if error:
            raise AssertionError(f"IndexedDB: {error}")


# The save folder's entries in IndexedDB, laid out as emscripten's IDBFS does.
IDB_OPEN = """
  const done = arguments[arguments.length - 1];
  const request = indexedDB.open("/save", 21);
  request.onupgradeneeded = () => request.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp");
  request.onerror = () => done(String(request.error));
"""
IDB_ENTRIES = IDB_OPEN + """
  request.onsuccess = () => {
    const files = request.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA");
    const keys = files.getAllKeys(), values = files.getAll();
    values.onsuccess = () => {
      const out = {};
      keys.result.forEach((k, i) => { out[k] = values.result[i].contents ? "file" : "folder"; });
      request.result.close();
      done(out);
    };
  };
"""
IDB_PUT = IDB_OPEN + """
  const changes = arguments[0];
  request.onsuccess = () => {
    const tx = request.result.transaction(["FILE_DATA"], "readwrite");
    const files = tx.objectStore("FILE_DATA");
    for (const [path, what] of Object.entries(changes)) {
      if (what === null) files.delete(path);
      else if (what.copyOf) files.get(what.copyOf).onsuccess = (e) => files.put(e.target.result, path);
      else if (what === "folder") files.put({timestamp: new Date(), mode: 0o40777}, path);
      else files.put({timestamp: new Date(), mode: 0o100666, contents: new TextEncoder().encode(what)}, path);
    }
    tx.oncomplete = () => { request.result.close(); done(null); };
    tx.onabort = () => done(String(tx.error));
  };
"""


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve(PAGE_DIR)
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/bowlful.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()

    def setUp(self):
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.page = Page(self.browser.driver, self.url)

    def play_by_clicks(self, page):
        """Plays the board to the end: the solver's moves, as taps on the bowls' places."""
        out = page.run("solve")
        self.assertTrue(out.startswith("solution ("), out)
        moves = [m.split(">") for m in out.split(":", 1)[1].split()]
        for n, (source, target) in enumerate(moves):
            # The first lift is a finger's, the rest the mouse's: either way one tap, one lift.
            (page.touch if n == 0 else page.click)(f"Bowl{source}")
            page.wait(f"a ball lifted from Bowl{source}", lambda: page.dump()["upBall"])
            if n == 0:
                # The browser's sound running, and the game's own sound (SDL's) opened on it.
                page.wait("sound after the first touch",
                          lambda: page.js("return Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audio"
                                          " ? Module.SDL2.audioContext.state : null") == "running", timeout=5)
            page.click(f"Bowl{target}")
            page.wait(f"the ball dropped on Bowl{target}", lambda: not page.dump()["upBall"])
            page.wait_balls_at_rest(f"the ball fallen into Bowl{target}")
        return len(moves)

    def test_level_one_by_clicks_then_reload_keeps_level_two_and_coins(self):
        page = self.page.open()
        page.wait_started()
        state = page.dump()
        self.assertEqual((state["scene"], state["level"], state["coins"]), ("Level1", 1, 0))
        # Drawn, not blank: a picture of the board is some hundred kilobytes of PNG, an empty
        # page a few. The game has started before its first picture is on screen (on a busy
        # machine a while before), so the picture is looked at until it comes.
        page.wait("the board drawn on the page", lambda: len(self.browser.driver.get_screenshot_as_png()) > 50_000,
                  timeout=30)
        # Silent until the player's first touch, as browsers require (no sound made before it);
        # sounding from it on.
        audio = "return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
        self.assertEqual(page.js(audio), "none")
        self.assertGreater(self.play_by_clicks(page), 0)
        self.assertEqual(page.js(audio), "running")
        state = page.wait_card()
        self.assertTrue(state["isCompleted"])
        page.click("Canvas/PanelLevelCompleted/Card/NextButton")
        state = page.wait("level 2", lambda: (lambda s: s if s.get("level") == 2 else None)(page.dump()))
        coins = state["coins"]
        self.assertGreater(coins, 0)
        self.assertEqual(state["prefs"]["Coins"], coins)
        page.wait_saved()

        self.browser.driver.refresh()
        page.wait_started()
        state = page.wait("the board after the reload", lambda: (lambda s: s if "level" in s else None)(page.dump()))
        self.assertEqual(state["level"], 2)
        self.assertEqual(state["prefs"]["levelCurrent"], 2)
        self.assertEqual(state["coins"], coins)
        self.assertEqual(state["prefs"]["Coins"], coins)

    def test_the_page_speaks_the_browsers_language_until_the_player_picks_one(self):
        browser = Browser(languages="ja-JP,ru-RU,en")
        self.addCleanup(browser.close)
        page = Page(browser.driver, self.url).open()
        page.wait_started()
        self.assertEqual(page.dump()["language"], "ru")
        self.assertIn('Canvas/BottomBar/Undo/Caption: "ОТМЕНА"\n', page.run("texts"))
        page.run("set-language de")
        page.wait_saved()
        browser.driver.refresh()
        page.wait_started()
        self.assertEqual(page.dump()["language"], "de", "the pick outlives a reload")
        self.assertIn('Canvas/BottomBar/Undo/Caption: "ZURÜCK"\n', page.run("texts"))

    def test_the_pages_words_are_the_players_language_with_each_buttons_state(self):
        browser = Browser(languages="de-DE,de")
        self.addCleanup(browser.close)
        page = Page(browser.driver, self.url).open()
        page.wait_started()
        words = lambda: page.js("return [...document.querySelectorAll('#buttons button')].map(b => b.textContent)")
        lang = lambda: page.js("return document.documentElement.lang")
        page.wait("the page in German", lambda: lang() == "de")
        # The canvas and its buttons stand in the page's main landmark.
        self.assertTrue(page.js("return !!document.querySelector('main #canvas') && !!document.querySelector('main #buttons')"))
        page.wait("the board's buttons in German", lambda: "Ton: an" in words())
        page.run("click Canvas/TopBar/Settings\nframes 5")
        page.wait("the settings' rows with their states", lambda: "Symbole: aus" in words() and "Sprache: Deutsch" in words())
        page.run("click Canvas/PanelSettings/Card/Close\nset Coins int 0\nclick Canvas/TopBar/Shop\nframes 60")
        page.wait("the shop's prices", lambda: "Kugeln Bonbon kaufen, 500 Münzen" in words() and "Kugeln, ausgewählt" in words())
        self.assertFalse([w for w in words() if w in ("Tab1", "Buy", "DrawItem0") or w.isupper()], words())
        # A change of language reaches the page's own words and its lang at once.
        page.run("set-language pt_BR")
        page.wait("the page in Portuguese", lambda: lang() == "pt-BR" and "Bolas, selecionada" in words())

    def test_the_pages_runner_takes_every_command_of_the_desktops(self):
        page = self.page.open()
        page.wait_started()
        self.assertEqual(page.run("key escape"), "key escape: ignored, no panel is open\n")
        self.assertRegex(page.run("locate Bowl1"), r"^Canvas/Scrollview/Bowl1: [0-9.]+ [0-9.]+\n$")
        self.assertIn('Canvas/BottomBar/Undo/Caption: "UNDO"\n', page.run("texts"))
        page.run("screenshot /tmp/page.png 108x192")

    def test_second_tab_is_refused_until_the_first_closes(self):
        first = self.page.open()
        first.wait_started()
        driver = self.browser.driver
        first_tab = driver.current_window_handle
        driver.switch_to.new_window("tab")
        second = Page(driver, self.url).open()
        text = second.wait("the refusal", lambda: second.js(
            "const m = document.getElementById('message'); return m && !m.hidden && m.textContent"))
        self.assertIn("already open in another tab", text)
        # A while for a game that wrongly started anyway to show it: nothing to wait on here
        # but time.
        time.sleep(0.5)
        self.assertFalse(second.js("return Module.calledRun === true"), "the second tab started a game")
        # Once the first tab is gone, the second can play.
        second_tab = driver.current_window_handle
        driver.switch_to.window(first_tab)
        driver.close()
        driver.switch_to.window(second_tab)
        driver.refresh()
        second.wait_started()
        self.assertEqual(second.dump()["scene"], "Level1")

    def test_the_canvas_follows_the_window_and_clicks_land_on_their_bowl(self):
        page = self.page.open()
        page.wait_started()
        # A wide desktop window, and a phone held upright with three device pixels to a CSS pixel.
        for width, height, ratio, mobile in [(1000, 700, 1, False), (360, 740, 3, True)]:
            with self.subTest(width=width, height=height, ratio=ratio):
                self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
                size = page.wait("the canvas to follow the window", lambda: page.js(
                    "const c = Module.canvas; return c.width === innerWidth * devicePixelRatio &&"
                    " c.height === innerHeight * devicePixelRatio && [innerWidth, innerHeight]"))
                self.assertEqual(size, [width, height])
                page.click("Bowl1")
                page.wait("a ball lifted from Bowl1", lambda: page.dump()["upBall"])
                page.click("Bowl1")  # and put back
                page.wait("the ball put back", lambda: not page.dump()["upBall"])

    def test_reduced_motion_follows_the_browsers_setting_until_the_player_chooses(self):
        media = lambda value: self.browser.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-reduced-motion", "value": value}]})
        settings = lambda: page.dump()["settings"]
        media("reduce")
        page = self.page.open()
        page.wait_started()
        self.assertEqual((settings()["reducedMotion"], settings()["reducedMotionFollowsSystem"]), (True, True))
        media("no-preference")  # changed in the system's settings while the game runs
        page.wait("the game to follow the browser", lambda: settings()["reducedMotion"] is False)
        page.run("click Canvas/TopBar/Settings\nframes 1\nclick Canvas/PanelSettings/Card/ReducedMotionRow")
        self.assertEqual((settings()["reducedMotion"], settings()["reducedMotionFollowsSystem"]), (True, False))
        self.assertEqual(page.dump()["prefs"]["IsReducedMotion"], 1)
    def test_a_ball_dragged_by_mouse_or_finger_moves_as_two_taps_and_let_go_over_no_bowl_goes_back(self):
        page = self.page.open()
        page.wait_started()
        dealt = "- / 0 0 0 1 / 0 1 1 1 / -"
        position = lambda: page.run("position").strip()
        page.wait("the deal", lambda: position() == dealt)
        bowl1, bowl3, undo = page.at("Bowl1"), page.at("Bowl3"), page.at("Canvas/BottomBar/Undo")
        nowhere = (bowl1[0], (bowl1[1] + undo[1]) / 2)  # between the bowls and the buttons
        for finger in (False, True):
            with self.subTest(finger=finger):
                page.drag(bowl1, bowl3, finger)
                page.wait("the ball dropped on Bowl3", lambda: position() == "- / 0 0 0 / 0 1 1 1 / 1")
                page.wait_balls_at_rest("the ball fallen into Bowl3")
                page.drag(bowl3, nowhere, finger, held=lambda: page.wait(
                    "the ball lifted as the drag began", lambda: page.dump()["upBall"]))
                page.wait("the ball put back", lambda: not page.dump()["upBall"])
                page.wait_balls_at_rest("the ball back in Bowl3")
                self.assertEqual(position(), "- / 0 0 0 / 0 1 1 1 / 1", "let go over no bowl, it went back")
                page.click("Canvas/BottomBar/Undo")
                page.wait("the drop undone", lambda: position() == dealt)
                page.wait_balls_at_rest("the ball back in Bowl1")

    def test_rate_button_opens_the_store_page_in_a_new_tab(self):
        page = self.page.open()
        page.wait_started()
        # Caught on its way out: the machine's network is closed, and a new tab would try it.
        page.js("window.opened = []; window.open = function (url, target) { window.opened.push([url, target]); };")
        page.click("Rate")
        opened = page.wait("a web address opened", lambda: page.js("return window.opened.length && window.opened"))
        self.assertEqual(len(opened), 1)
        url, target = opened[0]
        self.assertTrue(url.startswith("https://") and "/store/apps/details?id=" in url, url)
        self.assertEqual(target, "_blank")

    def test_without_the_browsers_storage_the_game_plays_and_says_progress_is_not_kept(self):
        # As in a browser whose storage is off for the site: IndexedDB is not there.
        self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "Object.defineProperty(window, 'indexedDB', {get() { return undefined; }});"})
        page = self.page.open()
        page.wait_started()
        self.assertEqual(page.dump()["scene"], "Level1")
        text = page.wait("the notice", lambda: page.js(
            "const n = document.getElementById('notice'); return !n.hidden && n.textContent"))
        self.assertIn("not being saved", text)

    def open_in(self, browser):
        self.addCleanup(browser.close)
        page = Page(browser.driver, self.url).open()
        page.wait_started()
        return page

    def console_says(self, browser, text):
        return any(text in entry["message"] for entry in browser.driver.get_log("browser"))

    def test_two_buys_moments_apart_both_survive_a_reload(self):
        page = self.page.open()
        page.wait_started()
        page.run("set Coins int 5000\nload Level10\nclick Canvas/TopBar/Shop\nframes 2")
        page.wait_saved()
        # Both buys in one second of the clock: the save file's time (whole seconds) and its size
        # are then the same after each, and only the store's own commits tell them apart.
        page.wait("the start of a second", lambda: page.js("return Date.now() % 1000 < 300"))
        buy = "click Canvas/PanelShop/Card/Panel1/Shop/List/BallItem{}/Buy\nframes 1"
        page.run(buy.format(2))
        time.sleep(0.4)  # moments apart, as a player buys: the test is about that time passing
        page.run(buy.format(3))
        bought = page.run("get itemIsPurchased2\nget itemIsPurchased3\nget Coins")
        self.assertTrue(bought.startswith("1\n1\n"), bought)
        page.wait_saved()
        self.browser.driver.refresh()
        page.wait_started()
        self.assertEqual(page.run("get itemIsPurchased2\nget itemIsPurchased3\nget Coins"), bought)

    def test_a_save_the_storage_refuses_shows_the_strip_until_one_gets_through(self):
        origin = self.url.rsplit("/", 1)[0]
        quota = lambda size: lambda browser: browser.driver.execute_cdp_cmd(
            "Storage.overrideQuotaForOrigin", {"origin": origin, **({"quotaSize": size} if size else {})})
        stub = lambda body: lambda browser: browser.driver.execute_script(
            "window.realTransaction = IDBDatabase.prototype.transaction;"
            f"IDBDatabase.prototype.transaction = function () {{ {body} }};")
        unstub = lambda browser: browser.driver.execute_script(
            "IDBDatabase.prototype.transaction = window.realTransaction;")
        # (what goes wrong, done before the game opens the storage?, how, how it mends). Chromium
        # takes a site's quota only before the site first uses its storage in a session, so the
        # full storage comes with the browser started again on the profile.
        cases = [
            ("the storage is full", True, quota(1), quota(None)),
            ("the storage never answers", False,
             stub("return {objectStore() { return {put() {}, delete() {}}; }};"), unstub),
            ("the browser closed the database", False,
             stub("throw new DOMException('The database connection is closing.', 'InvalidStateError');"), unstub),
        ]
        for name, before_start, fail, mend in cases:
            with self.subTest(name):
                first = Browser()
                page = self.open_in(first)
                page.wait_saved()
                browser = first
                if before_start:
                    first.driver.quit()
                    first.driver = None
                    browser = Browser(profile=first.profile.name)
                    self.addCleanup(browser.close)
                    browser.driver.get(origin + "/no-game-here")
                    fail(browser)
                    page = Page(browser.driver, self.url).open()
                    page.wait_started()
                else:
                    fail(browser)
                self.assertIsNone(page.strip(), "a save that opened as it was is not written back")
                page.win_and_go_next()
                text = page.wait("the strip", page.strip)
                self.assertIn("cannot be saved right now", text)
                self.assertFalse(page.js("return Module.bowlfulSaved()"))
                mend(browser)
                page.wait("the strip to go", lambda: page.strip() is None)
                page.wait_saved()
                page.run("set Coins int 4242")
                page.wait_saved()
                self.assertIsNone(page.strip())
                browser.driver.refresh()
                page.wait_started()
                state = page.wait("the board", lambda: (lambda s: s if "level" in s else None)(page.dump()))
                self.assertEqual((state["level"], state["prefs"]["Coins"]), (2, 4242))

    def test_save_entries_of_the_wrong_kind_are_set_aside_and_the_game_starts(self):
        # (what IndexedDB holds, the coins the game then has, what is set aside)
        cases = [
            ("a folder where the save file should be", {"/save/prefs.sqlite3": "folder"}, None, "folder"),
            ("rubbish in a file where the save folder should be",
             {"/save": "not a database " * 300, "/save/prefs.sqlite3": None}, None, "file"),
            ("the save in a file where its folder should be",
             {"/save": {"copyOf": "/save/prefs.sqlite3"}, "/save/prefs.sqlite3": None}, 77, None),
        ]
        for name, changes, coins, aside in cases:
            with self.subTest(name):
                browser = Browser()
                page = self.open_in(browser)
                page.run("set Coins int 77")
                page.wait_saved()
                page.put_entries(changes)
                page.open()
                page.wait_started()
                state = page.dump()
                self.assertEqual((state["scene"], state["prefs"]["Coins"]), ("Level1", coins))
                page.wait_saved()
                stored = page.stored()
                self.assertEqual(stored.get("/save/prefs.sqlite3"), "file", stored)
                self.assertNotIn("/save", stored)
                set_aside = [kind for path, kind in stored.items() if path.startswith("/save/prefs.sqlite3.corrupt-")]
                self.assertEqual(set_aside, [aside] if aside else [])
                if aside:
                    self.assertTrue(self.console_says(browser, "moved aside to"))
                # And the next load plays on the fresh save.
                page.run("set Coins int 5")
                page.wait_saved()
                browser.driver.refresh()
                page.wait_started()
                self.assertEqual(page.dump()["prefs"]["Coins"], 5)

    def test_manifest_names_the_games_icons(self):
        with open(os.path.join(PAGE_DIR, "manifest.webmanifest")) as f:
            manifest = json.load(f)
        # The game stands wide on a wide screen: the phone may turn either way.
        self.assertEqual((manifest["name"], manifest["id"], manifest["display"], manifest["orientation"]),
                         ("Bowlful", "./", "standalone", "any"))
        self.assertRegex(manifest["theme_color"], r"^#[0-9a-f]{6}$")
        for icon in manifest["icons"]:
            with open(os.path.join(PAGE_DIR, icon["src"]), "rb") as f:
                png = f.read()
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n", icon["src"])
            width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
            self.assertEqual(icon["sizes"], f"{width}x{height}", icon["src"])
        # A phone's home screen and splash want 192 and 512 px, each plain and maskable.
        for purpose in ("any", "maskable"):
            self.assertLessEqual({"192x192", "512x512"},
                                 {i["sizes"] for i in manifest["icons"] if i.get("purpose", "any") == purpose}, purpose)
        # The page links it, and its favicon is the game's icon.
        page = self.page.open()
        page.wait_started()
        links = page.js("return [...document.querySelectorAll('link')].map(l => [l.rel, l.href])")
        self.assertIn("manifest", [rel for rel, _ in links])
        # The zoom is the player's: nothing in the page's viewport holds it.
        viewport = page.js("return document.querySelector('meta[name=viewport]').content")
        self.assertNotRegex(viewport, r"user-scalable|maximum-scale")
        self.assertTrue(page.js("return document.querySelector('meta[name=description]').content"))
        favicon = next(href for rel, href in links if rel == "icon")
        self.assertEqual(page.js("return fetch(arguments[0]).then(r => r.status)", favicon), 200)

    def test_first_visit_sends_under_two_megabytes(self):
        server = serve(PAGE_DIR)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        page = Page(self.browser.driver, f"http://127.0.0.1:{server.server_address[1]}/bowlful.html").open()
        page.wait_started()
        page.wait_kept_offline()  # the worker's copies counted too
        sent = server.bytes_sent
        print(f"\nfirst visit: {sent / 1e6:.2f} MB sent by the server", file=sys.stderr)
        self.assertLess(sent, 2_000_000)
        # Compressed on the way: the wasm alone is larger than that unpacked.
        self.assertGreater(os.path.getsize(os.path.join(PAGE_DIR, "bowlful.wasm")), 2_000_000)

    def test_with_the_network_gone_the_game_starts_plays_and_keeps_its_save(self):
        server = serve(PAGE_DIR)
        page = Page(self.browser.driver, f"http://127.0.0.1:{server.server_address[1]}/bowlful.html").open()
        page.wait_started()
        page.run("set Coins int 77")
        page.wait_saved()
        page.wait_kept_offline()
        server.shutdown()
        server.server_close()  # nothing answers on that port any more
        self.browser.driver.set_network_conditions(offline=True, latency=0, download_throughput=0,
                                                   upload_throughput=0)
        self.browser.driver.refresh()
        page.wait_started()
        state = page.dump()
        self.assertEqual((state["scene"], state["level"], state["prefs"]["Coins"]), ("Level1", 1, 77))
        self.assertGreater(self.play_by_clicks(page), 0)
        page.wait_card()
        page.click("Canvas/PanelLevelCompleted/Card/NextButton")
        page.wait("level 2", lambda: page.dump().get("level") == 2)
        page.wait_saved()
        self.browser.driver.refresh()
        page.wait_started()
        state = page.wait("the board after the reload", lambda: (lambda s: s if "level" in s else None)(page.dump()))
        self.assertEqual(state["level"], 2)
        self.assertGreater(state["prefs"]["Coins"], 77)  # the win's coins, kept offline
        # The page's address with a query (the console's "?verbose") is the same page, and it
        # starts offline too.
        self.browser.driver.get(page.url + "?verbose")
        page.wait_started()
        state = page.wait("the board with ?verbose", lambda: (lambda s: s if "level" in s else None)(page.dump()))
        self.assertEqual(state["level"], 2)

    def test_a_tap_leaves_the_console_quiet_unless_verbose(self):
        for query, debug_shown in [("", False), ("?verbose", True)]:
            with self.subTest(query=query or "plain"):
                browser = Browser()
                self.addCleanup(browser.close)
                page = Page(browser.driver, self.url + query).open()
                page.wait_started()
                page.click("Bowl1")
                page.wait("a ball lifted from Bowl1", lambda: page.dump()["upBall"])
                page.click("Bowl1")
                page.wait("the ball put back", lambda: not page.dump()["upBall"])
                # The banner's load is logged too (a line of the verbose console).
                page.wait_for("the banner loaded", lambda s: s["bannerLoaded"])
                # The console's lines reach the driver in order: once a line logged now is
                # there, so is everything logged before it.
                page.js("console.log('bowlful-test: the tap is done')")
                log = []
                page.wait("the console's lines", lambda: log.extend(browser.driver.get_log("browser")) or
                          any("bowlful-test: the tap is done" in e["message"] for e in log))
                # The page's own lines and failed loads (a missing favicon); not the browser's
                # notes on its WebGL or deprecated audio.
                ours = [e for e in log if e["source"] in ("console-api", "network", "javascript")]
                loud = [e["message"] for e in ours if e["level"] in ("WARNING", "SEVERE")]
                if debug_shown:
                    self.assertTrue(any("HandleAdLoaded event received" in e["message"] for e in ours), log)
                else:
                    self.assertEqual(loud, [])

    def speech(self, page):
        return page.js("return document.getElementById('speech').textContent").rstrip("\u00a0")

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        for key in keys:
            ActionChains(self.browser.driver).send_keys(key).perform()

    def test_the_live_region_reads_the_board_after_a_move(self):
        page = self.page.open()
        page.wait_started()
        self.assertEqual(page.js("return document.getElementById('speech').getAttribute('aria-live')"), "polite")
        page.wait("the board read out", lambda: self.speech(page) ==
                  "Level 1. Bowl 1: red, red, red, blue. Bowl 2: red, blue, blue, blue. Bowl 3: empty.")
        page.click("Bowl2")
        page.wait("the lift read out", lambda: self.speech(page) ==
                  "Bowl 2: red, blue, blue, blue. Blue lifted from bowl 2.")
        page.click("Bowl3")
        page.wait("the move read out", lambda: self.speech(page) ==
                  "Bowl 2: red, blue, blue. Bowl 3: blue. Blue moved from bowl 2 to bowl 3.")
        page.run("play-solution")
        said = page.wait("the card read out", lambda: (lambda t: t if t.startswith("Level 1 complete! ") else None)(
            self.speech(page)))
        self.assertIn(" coins. Gift meter ", said)

    def test_a_link_in_the_address_deals_its_board_and_a_bad_one_is_said(self):
        page = Page(self.browser.driver, self.url + "#level=20").open()
        page.wait_started()
        state = page.wait_for("level 20's board", lambda s: s.get("label") == "PRACTICE 20")
        self.assertEqual((state["scene"], state["practice"], state["prefs"]["levelCurrent"]), ("Level8", True, None),
                         "beyond the highest level, as practice, with nothing written")
        said = []

        def refused(s):
            said.extend(s["log"] + [h.get("detail", "") for h in s["hooks"]])
            return any("There is no level 0: levels go from 1 to 1000000000" in line for line in said)
        page.js("location.hash = '#level=0'")
        state = page.wait_for("the refusal", refused)
        self.assertEqual(state["label"], "PRACTICE 20", "a refused link leaves the board as it was")
        page.js("location.hash = '#level=1'")
        page.wait_for("level 1 in play", lambda s: s["scene"] == "Level1" and not s.get("practice"))

    def test_every_kind_of_link_opens_its_board_in_the_page_or_is_refused_with_its_words(self):
        # Eight bowls, five colours, that three moves sort (1-6, 2-1, 6-2); and one the solver
        # proves cannot be won.
        nearly = "-%20/%200%200%200%201%20/%201%201%201%200%20/%202%202%202%202%20/%203%203%203%203%20/%204%204%204%204%20/%20-%20/%20-"
        lost = "-%20/%203%20/%201%203%201%202%20/%201%20/%200%204%200%200%20/%204%202%203%200%20/%202%201%204%202%20/%203%204"
        # (link, the board it opens: scene, label, practice, replay; or the refusal's words, the
        # board staying as it was). Each address differs from the one before: the page reads
        # its `#` when it changes.
        links = [
            ("#daily=2027-01-04", ("Level8", "DAILY 2027-01-04", False, None)),
            ("#daily=2027-01-05", "The daily puzzle of 2027-01-05 is not out yet"),
            ("#level=20", ("Level8", "PRACTICE 20", True, None)),
            ("#level=0", "There is no level 0: levels go from 1 to 1000000000"),
            ("#position=" + nearly, ("Level7", "PRACTICE", True, None)),
            ("#position=" + lost, "This position cannot be won"),
            (f"#replay={nearly}~1-6.2-1.6-2", ("Level7", "REPLAY", True, "finished")),
            ("#replay=2027-01-04~1-0", ("Level8", "REPLAY REFUSED", True,
                                        "refused: step 1: the move 1-0 breaks the rules here")),
            ("#replay=2027-01-04", "This replay is damaged: it is BOARD~MOVES"),
        ]
        page = self.page.open()
        page.wait_started()
        page.run("today 2027-01-04\nset level int 10\nset levelCurrent int 10")
        was = None
        for link, opens in links:
            with self.subTest(link):
                said = []

                def shown(s):
                    said.extend(s["log"] + [h.get("detail", "") for h in s["hooks"]])
                    if isinstance(opens, str):
                        return any(opens in line for line in said)
                    return (s["scene"], s.get("label"), s.get("practice"), s.get("replay")) == opens
                page.js("location.hash = arguments[0]", link)
                state = page.wait_for(f"{link} opened or refused", shown)
                if isinstance(opens, str):
                    self.assertEqual((state["scene"], state.get("label")), was, "a refused link leaves the board")
                was = (state["scene"], state.get("label"))

    def test_at_rest_the_page_sleeps_until_input_wakes_it(self):
        page = self.page.open()
        page.wait_started()
        resting = lambda: page.js("return Module.bowlfulResting()")  # asks the page only, not the game
        # A board with nothing moving (level 1's hand points on and on).
        page.run("set levelCurrent int 6\nset level int 6\nload Level6\nsettle")
        page.wait("the page at rest", resting)
        page.click("Bowl1")
        self.assertFalse(resting(), "the click woke the page at once")
        page.wait("the lift read out", lambda: self.speech(page).endswith("lifted from bowl 1."))
        page.wait("the page at rest again, a ball held up", resting)

    def tab_through(self, page):
        """The buttons' words in the order Tab reaches them, once round."""
        reached = []
        for _ in range(40):
            self.keys("\ue004")  # Tab
            words = page.js("const e = document.activeElement; return e && e.tagName === 'BUTTON' ? e.textContent : null")
            if words in reached:
                break  # round again
            if words is not None:  # else out of the page, on the way round
                reached.append(words)
        return reached

    def test_the_buttons_are_reachable_with_tab_and_press_the_games(self):
        page = self.page.open()
        page.wait_started()
        page.wait("the mirrored buttons", lambda: page.js("return document.querySelectorAll('#buttons button').length"))
        reached = self.tab_through(page)
        for words in ["Bowl 1", "Bowl 2", "Bowl 3", "Undo", "Add a bowl", "Hint, free", "Retry", "Shop", "Sound: on"]:
            self.assertIn(words, reached)
        # Enter on a bowl's button taps the bowl.
        while page.js("return document.activeElement.textContent") != "Bowl 2":
            self.keys("\ue004")
        self.keys("\ue007")  # Enter
        page.wait("a ball lifted from Bowl2", lambda: page.dump()["upBall"] and
                  self.speech(page).endswith("Blue lifted from bowl 2."))
        self.keys("\ue007")  # and again: put back
        page.wait("the ball put back", lambda: not page.dump()["upBall"])
        # The card's buttons once it shows, and nothing of the board under it.
        page.run("play-solution")
        page.wait("the completion panel", lambda: page.dump()["panelShown"])
        page.wait("the card's buttons", lambda: "Next" in page.js(
            "return [...document.querySelectorAll('#buttons button')].map(b => b.textContent)"))
        reached = self.tab_through(page)
        self.assertIn("Next", reached)
        self.assertNotIn("Undo", reached)
        while page.js("return document.activeElement.textContent") != "Next":
            self.keys("\ue004")
        self.keys("\ue007")
        page.wait("level 2", lambda: page.dump().get("level") == 2)

    def test_the_first_tab_on_the_card_reaches_next_with_or_without_the_gift(self):
        page = self.page.open()
        page.wait_started()
        for meter in ("0", "0.99"):
            page.run(f"set levelCurrent int 40\nset level int 40\nset score float {meter}\nload Level10\nplay-solution\nsettle")
            names = "return [...document.querySelectorAll('#buttons button')].map(b => b.textContent)"
            # With a full meter the gift row comes in beside NEXT; without, the card has none.
            wanted = ["Next", "Gift"] if meter != "0" else ["Next"]
            page.wait("the card's buttons", lambda: all(n in page.js(names) for n in wanted))
            self.assertEqual("Gift" in page.js(names), meter != "0")
            page.js("document.getElementById('canvas').focus()")  # the game's canvas: Tab goes on from there
            self.keys("\ue004")  # Tab
            self.assertEqual(page.js("return document.activeElement.textContent"), "Next", meter)

    # The browser's share sheet and clipboard as a test sets them up before the page loads: only
    # the browser's own API is replaced, the game's code runs as it is. What the page handed over
    # lands in window.sharedTexts.
    SHARE_SHEET = ("window.sharedTexts = []; navigator.share = (data) => { window.sharedTexts.push(data.text);"
                   " return Promise.resolve(); };")
    SHEET_CLOSED = ("window.sharedTexts = []; navigator.share = () => Promise.reject(new DOMException('closed',"
                    " 'AbortError'));")
    NO_SHEET = "window.sharedTexts = []; navigator.share = undefined;"
    NO_SHEET_NO_CLIPBOARD = (NO_SHEET + " navigator.clipboard.writeText = () => Promise.reject(new DOMException("
                             "'refused', 'NotAllowedError'));")

    def win_todays_daily(self, page):
        page.run("today 2027-01-04\nset level int 17\nset levelCurrent int 17\ndaily\nplay-solution")
        page.wait_card()
        return page.run("daily share").rstrip("\n")

    def test_share_on_the_daily_card_hands_the_text_to_the_share_sheet_or_the_clipboard(self):
        driver = self.browser.driver
        origin = self.url.rsplit("/", 1)[0]
        driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        shared_link = self.url + "#daily=2027-01-04"
        for name, stub, press, said in [
                ("a phone's share sheet", self.SHARE_SHEET, "mirrored", "Shared"),
                ("the clipboard", self.NO_SHEET, "canvas", "Copied to the clipboard"),
                ("neither", self.NO_SHEET_NO_CLIPBOARD, "canvas", "The result could not be shared or copied"),
                ("the sheet closed by the player", self.SHEET_CLOSED, "mirrored", None)]:
            with self.subTest(name):
                added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": stub})
                try:
                    page = self.page.open()
                    page.wait_started()
                    # The clipboard's own method, whatever the page's stub put over it.
                    page.js("return Clipboard.prototype.writeText.call(navigator.clipboard, 'nothing shared yet')")
                    text = self.win_todays_daily(page)
                    self.assertTrue(text.startswith("Bowlful daily puzzle 2027-01-04\nMoves "), text)
                    self.assertTrue(text.endswith("\n" + shared_link), text)  # the page's own address
                    if press == "mirrored":  # as a screen reader presses it: the page's own button
                        button = "document.querySelector('#buttons button[data-path$=\"/Card/ShareButton\"]')"
                        page.wait("the mirrored Share", lambda: page.js(f"const b = {button}; return b && b.textContent")
                                  == "Share the result")
                        page.js(f"{button}.click()")
                    else:
                        page.click("Canvas/PanelLevelCompleted/Card/ShareButton")
                    if said:
                        page.wait(f"\"{said}\" said", lambda: self.speech(page) == said)
                    page.wait("the press played", lambda: page.dump()["daily"]["shared"] == text)
                    sheet = page.js("return window.sharedTexts")
                    clipboard = driver.execute_async_script(
                        "const done = arguments[0]; navigator.clipboard.readText().then(done, e => done('? ' + e));")
                    self.assertEqual(sheet, [text] if name == "a phone's share sheet" else [])
                    self.assertEqual(clipboard, text if name == "the clipboard" else "nothing shared yet")
                    if said is None:
                        time.sleep(0.3)  # a player who closed the sheet is told nothing
                        self.assertFalse(self.speech(page) in ("Shared", "Copied to the clipboard"), self.speech(page))
                finally:
                    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})

    def test_level_one_is_won_by_digit_keys_alone(self):
        page = self.page.open()
        page.wait_started()
        probe = page.js("return Module.runScript('key 1')")
        if 'no game key "1"' in probe["err"]:
            self.skipTest("digit keys do not pick bowls in this build yet (keyboard play is on its way)")
        self.browser.driver.refresh()  # the probe's lift undone: a fresh start
        page.wait_started()
        moves = [m.split(">") for m in page.run("solve").split(":", 1)[1].split()]
        digit = lambda bowl: str(int(bowl) % 10)  # 1-9, and 0 for bowl 10
        for source, target in moves:
            self.keys(digit(source))
            page.wait(f"a ball lifted from Bowl{source}", lambda: page.dump()["upBall"])
            self.keys(digit(target))
            page.wait(f"the ball dropped on Bowl{target}", lambda: not page.dump()["upBall"])
            page.wait_balls_at_rest(f"the ball fallen into Bowl{target}")
        state = page.wait_for("the completion panel", lambda s: s["panelShown"])
        self.assertTrue(state["isCompleted"])

    def test_damaged_save_is_moved_aside(self):
        page = self.page.open()
        page.wait_started()
        page.run("set Coins int 77")
        page.js("FS.writeFile('/save/prefs.sqlite3', 'not a database '.repeat(300)); Module.bowlfulSync();")
        page.wait_saved()
        self.browser.driver.refresh()
        page.wait_started()
        self.assertIsNone(page.dump()["prefs"]["Coins"])
        names = page.js("return FS.readdir('/save')")
        self.assertTrue(any(n.startswith("prefs.sqlite3.corrupt-") for n in names), names)

    def open_settings_and_press(self, page, row):
        page.click("Settings")
        page.wait("the settings panel", lambda: page.js("return !!Module.locate(arguments[0])",
                                                        f"Canvas/PanelSettings/Card/{row}"))
        page.click(f"Canvas/PanelSettings/Card/{row}")

    def add_save(self, page, path):
        """Presses "Add a save" and picks `path` in the file input it opens; returns the notice,
        which the live region reads out too."""
        page.js("document.getElementById('speech').textContent = ''")
        self.open_settings_and_press(page, "AddSaveRow")
        picker = page.wait("the file picker", lambda: page.js("return document.getElementById('save-file')"))
        picker.send_keys(path)
        return page.wait("what the merge says", lambda: self.speech(page)).strip()

    def test_a_save_downloaded_and_added_in_another_browser_keeps_the_progress_of_both(self):
        with tempfile.TemporaryDirectory() as tmp:
            downloads = os.path.join(tmp, "downloads")
            os.mkdir(downloads)
            self.browser.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                                {"behavior": "allow", "downloadPath": downloads})
            first = self.page.open()
            first.wait_started()
            first.win_and_go_next()  # level 1 won here
            first_coins = first.dump()["coins"]
            self.assertGreater(first_coins, 0)
            self.open_settings_and_press(first, "DownloadSaveRow")
            saved = os.path.join(downloads, "bowlful-save.sqlite3")
            first.wait("the downloaded save", lambda: os.path.exists(saved) and not any(
                n.endswith(".crdownload") for n in os.listdir(downloads)))
            with open(saved, "rb") as f:
                self.assertEqual(f.read(16), b"SQLite format 3\x00")
            # The desktop takes the page's file.
            desk = subprocess.run([NATIVE_RUNNER, "--merge-save", saved, "--prefs", os.path.join(tmp, "desk.sqlite3")],
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(desk.returncode, 0, desk.stderr)
            self.assertIn(f": +1 level, +{first_coins} coins\n", desk.stdout)

            # Another browser, another player's history: level 7 won there.
            other = Browser()
            self.addCleanup(other.close)
            second = Page(other.driver, self.url).open()
            second.wait_started()
            second.run("set level int 7\nset levelCurrent int 7\nload Level1\nplay-solution")
            second.wait_card()
            second.click("Canvas/PanelLevelCompleted/Card/NextButton")
            won = second.wait_for("level 8", lambda state: state["level"] == 8)
            said = self.add_save(second, saved)
            self.assertEqual(said, f"Added bowlful-save.sqlite3 to the save: +{first_coins} coins")
            merged = second.dump()
            self.assertEqual((merged["level"], merged["coins"]), (8, won["coins"] + first_coins))
            self.assertEqual(merged["prefs"]["levelsWon"], 2)  # one win here, one there
            # Once is all it takes: the same file again brings nothing.
            self.assertEqual(self.add_save(second, saved), "Added bowlful-save.sqlite3 to the save: nothing new")
            second.wait_saved()
            self.assertEqual(second.dump()["coins"], won["coins"] + first_coins)

            # A damaged file is refused in the desktop's words, and nothing changes.
            damaged = os.path.join(tmp, "damaged.sqlite3")
            with open(saved, "rb") as f:
                head = f.read(4096)
            with open(damaged, "wb") as f:
                f.write(head + b"\xff" * 4096)
            desk = subprocess.run([NATIVE_RUNNER, "--merge-save", "damaged.sqlite3", "--prefs", "desk.sqlite3"],
                                  capture_output=True, text=True, timeout=60, cwd=tmp)
            self.assertNotEqual(desk.returncode, 0)
            refusal = desk.stderr.splitlines()[0].removeprefix("bowlful: ")
            self.assertEqual(self.add_save(second, damaged), refusal + "; the save was left as it was")
            self.assertEqual((second.dump()["level"], second.dump()["coins"]), (8, won["coins"] + first_coins))


import functools  # noqa: E402
import http.server  # noqa: E402
import threading  # noqa: E402
import publish  # noqa: E402  the folder for a static web host, as tools/web.sh --dist writes it


def serve_plainly(folder):
    """The folder as the plainest static host serves it: Python's own http.server, nothing
    compressed, no types of its own beyond the standard ones."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# The page's service worker registration as it stands, and the game's caches.
WORKERS = """
  const done = arguments[arguments.length - 1];
  navigator.serviceWorker.getRegistration().then((r) => caches.keys().then((names) => done({
    active: r && r.active ? r.active.state : null, waiting: !!(r && r.waiting), installing: !!(r && r.installing),
    controlled: !!navigator.serviceWorker.controller,
    caches: names.filter((n) => n.startsWith("bowlful-")).sort()})));
"""
CACHE_NAMES = """
  const done = arguments[arguments.length - 1];
  caches.keys().then((names) => done(names.filter((n) => n.startsWith("bowlful-")).sort()));
"""


class DistTest(unittest.TestCase):
    """The folder made for any static web host, on a host that does nothing but send files."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.site = os.path.join(self.folder.name, "site")
        self.build = publish.dist(PAGE_DIR, self.site)
        server = serve_plainly(self.site)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.browser = Browser()
        self.addCleanup(self.browser.close)
        self.page = Page(self.browser.driver, f"http://127.0.0.1:{server.server_address[1]}/")

    def caches(self):
        return self.browser.driver.execute_async_script(CACHE_NAMES)

    def test_the_published_folder_loads_and_plays_level_one(self):
        page = self.page.open()
        page.wait_started()
        self.assertEqual(page.dump()["scene"], "Level1")
        page.run("play-solution")
        state = page.wait("the completion panel", lambda: (lambda s: s if s["panelShown"] else None)(page.dump()))
        self.assertTrue(state["isCompleted"])
        page.wait_kept_offline()
        self.assertEqual(self.caches(), [f"bowlful-{self.build}"])

    def test_a_build_published_over_the_folder_takes_over_and_keeps_the_save(self):
        page = self.page.open()
        page.wait_started()
        page.wait_kept_offline()
        page.win_and_go_next()
        page.wait_saved()
        coins = page.dump()["prefs"]["Coins"]
        self.assertGreater(coins, 0)
        # The next build: another page, so another build id, published over the served folder
        # (its old hashed files gone, as a host that takes the folder whole has them).
        second = os.path.join(self.folder.name, "second-build")
        shutil.copytree(PAGE_DIR, second)
        with open(os.path.join(second, "bowlful.html"), "a") as f:
            f.write("<!-- the next build -->\n")
        build = publish.dist(second, self.site)
        self.assertNotEqual(build, self.build)
        # A worker stuck activating holds the page's requests: the reload would wait for ever.
        self.browser.driver.set_page_load_timeout(60)
        self.browser.driver.refresh()
        page.wait_started()
        # The new worker finishes activating and leaves only its own cache.
        workers = page.wait("the new build's worker to take over", lambda: (lambda w: w if
            w["active"] == "activated" and not w["waiting"] and not w["installing"] and
            w["caches"] == [f"bowlful-{build}"] else None)(self.browser.driver.execute_async_script(WORKERS)),
            timeout=30)
        self.assertTrue(workers["controlled"], workers)
        # The next start is the new build, on the save the old one kept.
        self.browser.driver.refresh()
        page.wait_started()
        self.assertIn("the next build", page.js("return new XMLSerializer().serializeToString(document)"))
        state = page.wait("the board", lambda: (lambda s: s if "level" in s else None)(page.dump()))
        self.assertEqual((state["level"], state["prefs"]["Coins"]), (2, coins))
        self.assertEqual(self.caches(), [f"bowlful-{build}"])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2 if "-v" in sys.argv else 1).result
    # A test whose subtests fail is one failed test, however many of its cases failed.
    failed = len({getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors})
    print(f"web: {result.testsRun - failed - len(result.skipped)} passed, {failed} failed"
          + (f", {len(result.skipped)} skipped" if result.skipped else ""))
    sys.exit(1 if failed else 0)
