#!/usr/bin/env python3
"""Three devices of one player: two headless Chromium profiles on the page and a desktop runner,
against the real bowlful-server serving the page and its API on one port.

    /usr/bin/python3 tests/web/devices_web_test.py [-v]
        (after bash tools/web.sh --build-only, and build/ with bowlful and bowlful-server)

The pages find the server on their own origin and sync at load; the three link by pairing codes;
the server stops and each plays offline (levels, a skin bought, the day's puzzle); then the
server is back, all sync, and all three show the coins, the skins owned, the highest level and
the calendar that the game's own merge of the three offline saves predicts.
"""

import base64
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_test import Browser, Page, IDB_OPEN, PAGE_DIR, ROOT  # noqa: E402
from serve import serve  # noqa: E402  (web/, on the path through web_test)

SERVER = os.path.join(ROOT, "build", "server", "bowlful-server")
GAME = os.path.join(ROOT, "build", "app", "bowlful")

# One level played to the end and paid, then on to the next.
WIN = "play-solution\nclick Canvas/PanelLevelCompleted/Card/NextButton\nframes 30\n"
# The day's puzzle won and paid: once a day, however many devices win it.
DAILY = "today 2027-01-04\ndaily\nframes 5\n" + WIN
# A ball skin bought in the shop (its price in coins set first).
BUY_SKIN = ("set Coins int 700\nload Level1\nclick Canvas/TopBar/Shop\nframes 2\n"
            "click Canvas/PanelShop/Card/Panel1/Shop/List/BallItem1/Buy\nframes 2\n")
# What each device is compared by: the skins owned, then the dump.
PROGRESS = "get itemIsPurchased1\nget itemIsPurchased2\ndump\n"


def progress(out):
    lines = out.strip().splitlines()
    dump = json.loads(lines[-1])
    prefs = dump["prefs"]
    return {"coins": dump["coins"], "skins": lines[-3:-1], "level": prefs["level"],
            "levelsWon": dump["stats"]["levelsWon"], "dailyWon": dump["stats"]["dailyWon"],
            "dailyDays": prefs["dailyDays"]}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """bowlful-server with the page's folder beside its API, as tools/server.sh runs it."""

    def __init__(self, port, store, *options):
        self.proc = subprocess.Popen([SERVER, "--port", str(port), "--store", "sqlite:" + store, "--static", PAGE_DIR,
                                      *options],
                                     stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        end = time.monotonic() + 20
        while True:  # listening once a connection is taken
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return
            except OSError:
                if self.proc.poll() is not None or time.monotonic() > end:
                    raise AssertionError("bowlful-server did not start")
                time.sleep(0.05)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


class Desktop:
    """The desktop runner on a save of its own, a device of the player."""

    def __init__(self, save, url):
        self.save, self.url = save, url

    def run(self, script):
        r = subprocess.run([GAME, "--script", "-", "--prefs", self.save, "--sync-server", self.url], input=script,
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise AssertionError(f"the desktop runner: {r.stderr}")
        return r.stdout

    def sync_line(self, what):
        return [l for l in self.run(f"sync {what}\n").splitlines() if l.startswith("sync: ")][-1][len("sync: "):]


# The kept file beside the save as IndexedDB holds it (what a reload would find), as text.
IDB_KEPT = IDB_OPEN + """
  request.onsuccess = () => {
    const get = request.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get("/save/prefs.sqlite3.sync");
    get.onsuccess = () => {
      request.result.close();
      done(get.result ? new TextDecoder().decode(get.result.contents) : null);
    };
  };
"""


class SyncedPage(Page):
    def sync_state(self):
        return self.js("return Module.syncState()")

    def ask(self, op, word=""):
        """Asks the page's client as the settings do, and waits for everything to come back."""
        code = self.js("return Module.syncAsk(arguments[0], arguments[1])", op, word)
        if code != 0:
            raise AssertionError(f"the page did not take the sync request {op}: {code}")
        return self.wait(f"the answer to {op}", lambda: (lambda s: s if s.get("idle") else None)(self.sync_state()))

    def kept_in_storage(self):
        text = self.driver.execute_async_script(IDB_KEPT)
        return json.loads(text) if text else None

    def save_files(self, folder):
        """The save folder as it is in the page's memory (the store and its WAL), into `folder`."""
        os.makedirs(folder)
        files = self.js("""
          const out = {};
          for (const name of FS.readdir('/save')) {
            const path = '/save/' + name;
            if (!FS.isFile(FS.stat(path).mode) || name.endsWith('.sync')) continue;
            const bytes = FS.readFile(path);
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            out[name] = btoa(text);
          }
          return out;""")
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(base64.b64decode(data))
        return os.path.join(folder, "prefs.sqlite3")


class ThreeDevicesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bowlful-three-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.port = free_port()
        self.origin = f"http://127.0.0.1:{self.port}"
        self.store = os.path.join(self.folder, "sync.sqlite")
        self.server = Server(self.port, self.store)
        self.addCleanup(lambda: self.server.proc.poll() is not None or self.server.stop())

    def open_page(self, url=None):
        browser = Browser()
        self.addCleanup(browser.close)
        page = SyncedPage(browser.driver, url or self.origin + "/bowlful.html").open()
        page.wait_started()
        return page

    def predicted(self, saves):
        """What the game's own merge makes of the offline saves (--merge-save into a copy)."""
        into = os.path.join(self.folder, "predicted.sqlite")
        shutil.copy(saves[0], into)
        for other in saves[1:]:
            r = subprocess.run([GAME, "--merge-save", other, "--prefs", into], capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
        r = subprocess.run([GAME, "--script", "-", "--prefs", into], input=PROGRESS, capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        return progress(r.stdout)

    def test_two_pages_and_a_desktop_play_offline_and_end_with_the_merge(self):
        p1, p2 = self.open_page(), self.open_page()
        desktop = Desktop(os.path.join(self.folder, "desktop.sqlite"), self.origin)
        # Each page found the sync server on its own origin and synced as it loaded: a player each.
        for page in (p1, p2):
            state = page.wait("the sync at load", lambda: (lambda s: s if s.get("linked") else None)(page.sync_state()))
            self.assertEqual((state["server"], state["keptServer"], state["lastResult"]), (self.origin, "", "synced"))
        # Linked, the page asked once for its storage to be kept.
        self.assertTrue(p1.js("return !!localStorage.getItem('bowlful-persist-asked')"))
        # The secret and the device reached IndexedDB with the kept file: a reload is the same device.
        p1.wait_saved()
        device = p1.sync_state()["device"]
        p1.driver.refresh()
        p1.wait_started()
        self.assertEqual(p1.wait("the sync after the reload", lambda: (lambda s: s if s.get("idle") and
                                 s.get("lastResult") == "synced" else None)(p1.sync_state()))["device"], device)

        # Linked by codes: the second page, then the desktop, join the first page's player.
        code = p1.ask("link")["lastAnswer"]
        self.assertRegex(code, r"^[0-9A-Z]{4}-[0-9A-Z]{4}$")
        self.assertEqual(p2.ask("join", code)["lastAnswer"], "joined")
        code = p1.ask("link")["lastAnswer"]
        self.assertEqual(desktop.sync_line(f"join {code}"), "joined")
        devices = p1.ask("devices")["devices"]
        self.assertEqual(len(devices), 3, devices)

        # The server away: each plays, and the pages' own syncs after the commits say offline.
        self.server.stop()
        p1.run(BUY_SKIN + "load Level1\n" + WIN)
        p2.run("load Level1\n" + WIN + WIN + DAILY)
        desktop.run("load Level1\n" + WIN + DAILY + "sync now\n")
        for page in (p1, p2):
            state = page.wait("a sync after the commits, offline", lambda: (lambda s: s if s.get("idle") and
                              s["lastResult"].startswith("offline: ") else None)(page.sync_state()), timeout=30)
            page.wait_saved()
            # The result went to IndexedDB with the kept file, though nothing in the save changed.
            self.assertEqual(page.kept_in_storage()["lastResult"], state["lastResult"])
        self.assertEqual(p1.run("get itemIsPurchased1").strip(), "1")
        want = self.predicted([desktop.save, p1.save_files(os.path.join(self.folder, "p1")),
                               p2.save_files(os.path.join(self.folder, "p2"))])
        self.assertEqual((want["level"], want["levelsWon"], want["dailyWon"], want["skins"]), (3, 4, 1, ["1", "null"]), want)

        # The second page tries again and again while the server is away: its backoff grows
        # past a minute.
        for _ in range(6):
            state = p2.ask("sync")
        self.assertTrue(state["lastResult"].startswith("offline: ") and state["nextSyncIn"] > 60, state)

        # Back: each syncs, the first two again to take in what the later ones sent. The second
        # page, in its backoff, syncs when the browser says the network is back; the first, a
        # minute from its next sync, when its tab is shown again.
        self.server = Server(self.port, self.store)
        self.assertEqual(p1.ask("sync")["lastResult"], "synced")
        for offline in (True, False):
            p2.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        p2.wait("the sync when the network is back", lambda: (lambda s: s if s.get("idle") and
                s.get("lastResult") == "synced" else None)(p2.sync_state()), timeout=30)
        self.assertEqual(desktop.sync_line("now"), "synced")
        self.assertEqual(progress(desktop.run(PROGRESS)), want, "the desktop")
        p1.js("document.dispatchEvent(new Event('visibilitychange'))")
        p1.wait("the sync when the tab is shown", lambda: progress(p1.run(PROGRESS)) == want, timeout=30)
        self.assertEqual(p2.ask("sync")["lastResult"], "synced")
        for name, page in (("the first page", p1), ("the second page", p2)):
            self.assertEqual(progress(page.run(PROGRESS)), want, name)


    def test_a_page_on_a_plain_host_syncs_only_with_a_server_the_player_sets_and_that_allows_it(self):
        host = serve(PAGE_DIR)
        self.addCleanup(host.server_close)
        self.addCleanup(host.shutdown)
        host_origin = f"http://127.0.0.1:{host.server_address[1]}"
        page = self.open_page(host_origin + "/bowlful.html")
        # No sync server where the page comes from: no client, and nothing to ask.
        page.wait("the look for a sync server", lambda: page.js("return window.bowlfulLookedForSync === true"))
        self.assertEqual(page.sync_state(), {})
        self.assertEqual(page.js("return Module.syncAsk('sync')"), 1)
        # A server not told to allow the page's origin: the browser keeps its answers from the
        # page, which counts as offline.
        self.assertEqual(page.js("return Module.syncUse(arguments[0])", self.origin), 0)
        state = page.wait("the refused origin", lambda: (lambda s: s if s.get("idle") and s.get("lastResult") else None)(
            page.sync_state()))
        self.assertTrue(state["lastResult"].startswith("offline: "), state)
        self.assertFalse(state["linked"])
        # The server allowing the page's origin: synced, and the server the player set outlives a reload.
        self.server.stop()
        # Two syncs a device's bucket holds, refilled slowly: then a 429 whose Retry-After the
        # page reads (through CORS) and waits.
        self.server = Server(self.port, self.store, "--allow-origin", host_origin, "--device-rate", "0.0001",
                             "--device-burst", "2")
        self.assertEqual(page.ask("sync")["lastResult"], "synced")
        page.wait_saved()
        page.driver.refresh()
        page.wait_started()
        state = page.wait("the sync after the reload", lambda: (lambda s: s if s.get("idle") and
                          s.get("lastResult") == "synced" else None)(page.sync_state()))
        self.assertEqual((state["server"], state["keptServer"], state["linked"]), (self.origin, self.origin, True))
        # However many syncs the page made by itself since the reload (the one at load may or may
        # not have gone yet), the bucket runs out within three more.
        for _ in range(3):
            state = page.ask("sync")
            if not state["lastResult"].startswith("synced"):
                break
        self.assertTrue(state["lastResult"].startswith("refused: too many requests"), state)
        self.assertGreater(state["nextSyncIn"], 3600 / 2, "the wait is the server's (at most an hour), not a backoff's")
        # Not an address: refused, and the server kept is left as it was.
        self.assertEqual(page.js("return Module.syncUse('ftp://example.org')"), 1)
        self.assertEqual(page.sync_state()["keptServer"], self.origin)
        # Off is the settings' off: the device keeps its secret and sends nothing until the same
        # server is named again.
        self.assertEqual(page.js("return Module.syncUse('off')"), 0)
        state = page.wait("sync off", lambda: (lambda s: s if s.get("on") is False else None)(page.sync_state()))
        self.assertTrue(state["linked"], state)
        self.assertEqual(page.ask("sync")["lastAnswer"], "off: sync is off on this device")
        self.assertEqual(page.js("return Module.syncUse(arguments[0])", self.origin), 0)
        state = page.wait("sync on again", lambda: (lambda s: s if s.get("on") is True else None)(page.sync_state()))
        self.assertTrue(state["linked"], state)
        # Another server: this device starts anew there; its secret is not sent to it.
        self.assertEqual(page.js("return Module.syncUse('http://127.0.0.1:9')"), 0)
        state = page.wait("the other server", lambda: (lambda s: s if s.get("server") == "http://127.0.0.1:9" and
                          s.get("lastResult", "").startswith("offline: ") else None)(page.sync_state()))
        self.assertFalse(state["linked"], state)


if __name__ == "__main__":
    unittest.main()
