#!/usr/bin/env python3
"""Two desktop runners (two saves) as two devices of one player, against the real bowlful-server.

usage: devices_test.py --server build/server/bowlful-server --game build/app/bowlful

Each plays offline first (no server yet), then both sync and link by a code: both end with the
coins, the highest level and the days won that the game's own merge of the two saves predicts.
Then the server stops in the middle: a device says it is offline and plays on, and catches up
once the server is back.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from kit import check, free_port  # the script's own folder is on the path

ARGS = None


class Server:
    def __init__(self, port, store):
        self.proc = subprocess.Popen([ARGS.server, "--port", str(port), "--store", "sqlite:" + store],
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        check("listening on" in line, f"the server did not start: {line}")

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


def play(save, url, *lines, fails=False):
    """Runs a script on `save` as a device; its printed lines (with stderr when it `fails`) and its last dump."""
    script = "\n".join(lines + ("dump",)) + "\n"
    r = subprocess.run([ARGS.game, "--script", "-", "--prefs", save, "--sync-server", url], input=script,
                       capture_output=True, text=True, timeout=120)
    check((r.returncode != 0) == fails, f"the runner on {save} ended with {r.returncode}: {r.stderr}")
    out = r.stdout.splitlines() + (r.stderr.splitlines() if fails else [])
    if fails:
        return out, None
    return [l for l in out if not l.startswith("{")], json.loads([l for l in out if l.startswith("{")][-1])


# One level played to the end and paid, then on to the next.
WIN = ("play-solution", "click Canvas/PanelLevelCompleted/Card/NextButton", "frames 30")
# The day's puzzle won and paid (on both devices: it pays once).
DAILY = ("today 2027-01-04", "daily", "frames 5", "play-solution", "click Canvas/PanelLevelCompleted/Card/NextButton",
         "frames 30")


def progress(dump):
    return {"coins": dump["coins"], "level": dump["prefs"]["level"], "dailyWon": dump["stats"]["dailyWon"],
            "levelsWon": dump["stats"]["levelsWon"]}


def predicted(a, b, folder):
    """What the game's own merge makes of the two saves (--merge-save on copies)."""
    into, other = os.path.join(folder, "predict-a.sqlite"), os.path.join(folder, "predict-b.sqlite")
    shutil.copy(a, into)
    shutil.copy(b, other)
    r = subprocess.run([ARGS.game, "--merge-save", other, "--prefs", into], capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, f"--merge-save failed: {r.stderr}")
    _, dump = play(into, "off")
    return progress(dump)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--game", required=True)
    ARGS = p.parse_args()
    folder = tempfile.mkdtemp(prefix="bowlful-devices-")
    try:
        port = free_port()
        url = f"http://127.0.0.1:{port}"
        store = os.path.join(folder, "sync.sqlite")
        a, b = os.path.join(folder, "a.sqlite"), os.path.join(folder, "b.sqlite")

        # Offline, no server yet: each plays, and is told it is offline.
        out, da = play(a, url, "load Level1", *WIN, *DAILY, "sync now")
        check(any(l.startswith("sync: offline: ") for l in out), f"device A was not told it is offline: {out}")
        check(da["sync"]["lastResult"].startswith("offline"), f"A's last result: {da['sync']}")
        out, db = play(b, url, "load Level1", *WIN, *WIN, *DAILY, "sync now")
        check(any(l.startswith("sync: offline: ") for l in out), f"device B was not told it is offline: {out}")
        want = predicted(a, b, folder)
        check(want["level"] == 3 and want["dailyWon"] == 1 and want["levelsWon"] == 3,
              f"the merge of A (1 level) and B (2 levels), the same day won on both: {want}")
        check(want["coins"] < progress(da)["coins"] + progress(db)["coins"],
              f"the day's puzzle won on both devices pays once: {want} from {progress(da)} and {progress(db)}")

        # Both reach the server, link by a code, and sync again.
        server = Server(port, store)
        out, _ = play(a, url, "sync now", "sync link")
        code = out[-1].removeprefix("sync: ")
        check(re.fullmatch(r"[0-9A-Z]{4}-[0-9A-Z]{4}", code), f"sync link printed no code: {out}")
        out, db = play(b, url, f"sync join {code}")
        check(out[-1] == "sync: joined", f"B did not join: {out}")
        _, da = play(a, url, "sync now")
        check(progress(da) == want, f"A after linking: {progress(da)}, the merge predicts {want}")
        check(progress(db) == want, f"B after linking: {progress(db)}, the merge predicts {want}")
        check(len(da["sync"]["devices"]) == 2 and da["sync"]["linked"], f"A's linked devices: {da['sync']}")
        with open(a + ".sync") as f:
            secret = json.load(f)["secret"]
        for name in ("a.sqlite", "b.sqlite"):
            check(secret not in open(os.path.join(folder, name), "rb").read().decode("latin-1"),
                  f"the secret is inside the save {name}")

        # The server stops mid-way: A plays on offline, then catches up; B sees A's progress.
        server.stop()
        out, da = play(a, url, *WIN, "sync now")
        check(any(l.startswith("sync: offline: ") for l in out), f"A was not told it is offline: {out}")
        check(da["prefs"]["level"] == 4, f"A played on offline: {progress(da)}")
        server = Server(port, store)
        _, da = play(a, url, "sync now")
        _, db = play(b, url, "sync now")
        check(progress(db) == progress(da) and progress(db)["level"] == 4 and progress(db)["levelsWon"] == 4,
              f"B caught up with A: {progress(db)} and {progress(da)}")
        check(progress(da)["coins"] > want["coins"], f"A's offline level paid: {progress(da)} after {want}")

        # B unlinks A: A's secret works no more; it is told so, keeps its progress, and its
        # next sync makes it a player of its own again.
        b_device = db["sync"]["device"]
        a_device = [d["device"] for d in db["sync"]["devices"] if not d["thisDevice"]][0]
        out, db = play(b, url, f"sync unlink {a_device}")
        check(out[-1] == f"sync: unlinked {a_device}" and [d["device"] for d in db["sync"]["devices"]] == [b_device],
              f"B unlinking A: {out} {db['sync']}")
        out, _ = play(a, url, "sync now", fails=True)
        check(any("will sync as a new one" in l for l in out), f"A was not told it was unlinked: {out}")
        _, again = play(a, url, "sync now")
        check(progress(again) == progress(da) and again["sync"]["linked"] and len(again["sync"]["devices"]) == 1
              and again["sync"]["device"] != a_device, f"A after being unlinked: {progress(again)} {again['sync']}")
        server.stop()
        print("two devices: offline play merged as predicted, linked by a code, caught up after the server came back")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
