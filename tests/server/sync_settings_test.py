#!/usr/bin/env python3
"""The settings' Sync section played through two desktop runners against the real bowlful-server.

usage: sync_settings_test.py --server build/server/bowlful-server --game build/app/bowlful

Device A shows a pairing code ("Link a device"); device B types it from the keys and joins, a
third device picks it from the on-screen grid; a wrong code is refused in words; the recovery
code brings the progress back on a fresh device; off is kept across runs and sends nothing;
with no server the section says so. Every row's words fit, readably, in every language.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile

from kit import check, free_port  # the script's own folder is on the path

ARGS = None
LANGUAGES = ["en", "de", "es", "fr", "it", "pt_BR", "ru"]
OPEN = ("load Level1", "click Canvas/TopBar/Settings", "click Canvas/PanelSettings/Card/SyncRow", "frames 1")
SYNC = "Canvas/PanelSync/Card/"
CODE = "Canvas/PanelCode/Card/"


def play(save, url, *lines):
    """Runs a script on `save`; the texts each `texts` line printed, in order, and all it printed."""
    script = "\n".join(lines) + "\n"
    args = [ARGS.game, "--script", "-", "--sync-server", url] + (["--prefs", save] if save else [])
    r = subprocess.run(args, input=script, capture_output=True, text=True, timeout=120)
    check(r.returncode == 0, f"the runner on {save} ended with {r.returncode}: {r.stderr}\n{r.stdout[-2000:]}")
    shown, now = [], None
    for line in r.stdout.splitlines():
        if line == "@texts":
            now = {}
            shown.append(now)
            continue
        m = re.match(r'^(Canvas/\S+): (".*?")(?: .*)?$', line)
        if m and now is not None:
            now[m.group(1)] = m.group(2)[1:-1]
    return shown, r.stdout


def texts(*, fit=False):
    return ("echo @texts", "texts fit" if fit else "texts")


def link_code(save, url):
    shown, _ = play(save, url, *OPEN, f"click {SYNC}LinkRow", *texts(), "sync wait", *texts())
    waiting, done = shown
    check(waiting[SYNC + "CodeNote"] == "Asking the server…", f"no word while waiting: {waiting.get(SYNC + 'CodeNote')}")
    code = done.get(SYNC + "Code", "")
    check(re.fullmatch(r"[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}", code), f"no pairing code shown: {code!r}")
    check(done[SYNC + "CodeNote"] == "Enter it on the other device within 10 min", done[SYNC + "CodeNote"])
    check(done[SYNC + "Status"] == "Synced just now", str(shown))
    return code


def coins(save, url):
    _, out = play(save, url, "sync now", "dump")
    return json.loads([l for l in out.splitlines() if l.startswith("{")][-1])["coins"]


def joins(folder, url):
    a, b, c = (os.path.join(folder, n + ".sqlite") for n in "abc")
    play(a, url, "set Coins int 100")
    play(b, url, "set Coins int 7")

    # B types the code on the keys, lower case and without the dash; Enter joins.
    code = link_code(a, url)
    shown, out = play(b, url, *OPEN, f"click {SYNC}EnterCodeRow", "frames 1", "type " + code.replace("-", "").lower(),
                      *texts(), "key enter", "sync wait", *texts())
    typed, joined = shown
    check(typed[CODE + "Typed"] == code, f"the typed code shows as {typed[CODE + 'Typed']!r}, not {code}")
    check(joined[SYNC + "CodeNote"] == "Linked: your progress from both devices is merged", joined.get(SYNC + "CodeNote", out))
    check(CODE + "Typed" not in joined, "the code entry stays open after joining")
    check(coins(a, url) == coins(b, url), "the two devices do not end with the same coins")

    # The same code again is refused, in the server's words; the entry stays open to try again.
    shown, _ = play(b, url, *OPEN, f"click {SYNC}EnterCodeRow", "frames 1", "type " + code.replace("-", ""), "key enter",
                    "sync wait", *texts())
    note = shown[-1].get(CODE + "Note", "")
    check(note.startswith("The server refused: ") and "used" in note, f"a used code: {note!r}")

    # C picks a fresh code from the grid, the way a phone with no keyboard does; A lists three.
    code = link_code(a, url)
    picks = [f"click {CODE}Key{ch}" for ch in code.replace("-", "")]
    shown, _ = play(c, url, *OPEN, f"click {SYNC}EnterCodeRow", "frames 1", *picks, f"click {CODE}Join", "sync wait",
                    "sync wait", *texts())
    check(shown[-1][SYNC + "CodeNote"] == "Linked: your progress from both devices is merged", str(shown[-1]))
    check(shown[-1][SYNC + "DevicesRow/State"] == "3", f"linked devices: {shown[-1][SYNC + 'DevicesRow/State']}")
    unlinks(a, url)
    return a


DEVICES = "Canvas/PanelDevices/Card/"


def unlinks(a, url):
    """A lists the three devices and unlinks another one: the first press asks, the second unlinks."""
    shown, _ = play(a, url, *OPEN, f"click {SYNC}DevicesRow", "sync wait", *texts())
    listed = shown[0]
    names = [listed.get(f"{DEVICES}Device{i}/Name") for i in range(1, 7)]
    check(names.count("This device") == 1 and sum(1 for n in names if n and n.startswith("Device ")) == 2, str(names))
    other = next(i for i in range(1, 7) if listed.get(f"{DEVICES}Device{i}/Unlink/Caption") == "UNLINK")
    check(listed.get(f"{DEVICES}Device{other}/When", "").startswith("Synced"), str(listed))
    press = f"click {DEVICES}Device{other}/Unlink"
    shown, _ = play(a, url, *OPEN, f"click {SYNC}DevicesRow", "sync wait", press, "frames 1", *texts(), press,
                    "sync wait", "sync wait", *texts())
    asked, done = shown
    check(asked[f"{DEVICES}Device{other}/Unlink/Caption"] == "SURE?", "the first press unlinks without asking")
    check(done[DEVICES + "Note"] == "Unlinked: that device keeps its progress and syncs on its own", str(done))
    check(done[SYNC + "DevicesRow/State"] == "2", f"still {done[SYNC + 'DevicesRow/State']} devices after the unlink")


def recovery(folder, url, a):
    shown, _ = play(a, url, *OPEN, f"click {SYNC}RecoveryCodeRow", "sync wait", *texts(), f"click {SYNC}Close",
                    "click Canvas/PanelSettings/Card/SyncRow", "frames 1", *texts())
    code = shown[0].get(SYNC + "Code", "")
    check(re.fullmatch(r"([0-9A-Z]{4}-){6}[0-9A-Z]{2}", code), f"no recovery code shown: {code!r}")
    check(shown[0][SYNC + "CodeNote"].startswith("Write this down"), shown[0][SYNC + "CodeNote"])
    check(shown[1].get(SYNC + "Code", "") == "", "the recovery code shows again after the panel closed")

    fresh = os.path.join(folder, "fresh.sqlite")
    shown, _ = play(fresh, url, *OPEN, f"click {SYNC}RecoverRow", "frames 1", "type " + code.replace("-", ""),
                    *texts(), "key enter", "sync wait", *texts())
    check(shown[0][CODE + "Title"] == "USE A RECOVERY CODE", shown[0][CODE + "Title"])
    check(shown[1][SYNC + "CodeNote"] == "Recovered: your progress is back on this device", str(shown[1]))
    check(coins(fresh, url) == coins(a, url), "the recovered device has other coins")


def off(folder, url):
    save = os.path.join(folder, "off.sqlite")
    shown, _ = play(save, url, *OPEN, f"click {SYNC}SyncSwitchRow", "frames 1", *texts())
    check(shown[0][SYNC + "SyncSwitchRow/State"] == "OFF", "the switch does not say OFF")
    check(SYNC + "LinkRow/Label" not in shown[0], "the rows that ask the server show while sync is off")
    check(shown[0][SYNC + "Status"] == "Off: nothing is sent; your progress stays on this device", shown[0][SYNC + "Status"])
    # Kept: the next run starts off, and a sync asked for sends nothing.
    shown, out = play(save, url, *OPEN, *texts(), "dump")
    check(shown[0]["Canvas/PanelSettings/Card/SyncRow/State"] == "OFF", "off is not kept across runs")
    check(json.loads(out.splitlines()[-1])["sync"]["on"] is False, "the dump does not say sync is off")
    r = subprocess.run([ARGS.game, "--script", "-", "--prefs", save, "--sync-server", url], input="sync now\n",
                       capture_output=True, text=True, timeout=60)
    check(r.returncode != 0 and "sync is off on this device" in r.stderr, f"a sync went out while off: {r.stdout} {r.stderr}")
    # On again: it syncs.
    shown, _ = play(save, url, *OPEN, f"click {SYNC}SyncSwitchRow", "sync now", "frames 1", *texts())
    check(shown[0][SYNC + "Status"] == "Synced just now", shown[0][SYNC + "Status"])


def not_set_up():
    shown, _ = play("", "off", *OPEN, *texts())
    check(shown[0]["Canvas/PanelSettings/Card/SyncRow/State"] == "NO SERVER", "the settings row does not say there is none")
    check(shown[0][SYNC + "NotSetUp/Title"] == "Sync: not set up", str(shown[0]))
    check(SYNC + "SyncSwitchRow/Label" not in shown[0], "a dead switch shows with no server")


FIT = re.compile(r'^(Canvas/\S+): ".*" (\d+)x\d+ in (\d+)x\d+ at (\d+)px, \d+ lines?(, too wide)?$')


def every_language(url, save):
    """The section with a code on show, the code entry and the list of devices (with another
    one to unlink), in every language: each text fits its box at three quarters of its English
    size or more, and each kind of row has one size."""
    sizes = {}
    for lang in LANGUAGES:
        _, out = play(save, url, f"set-language {lang}", *OPEN, f"click {SYNC}LinkRow", "sync wait", "texts fit",
                      f"click {SYNC}EnterCodeRow", "frames 1", "type 12", "texts fit", f"click {CODE}Close",
                      f"click {SYNC}DevicesRow", "sync wait", "texts fit", "set-language en")
        seen = {}
        for line in out.splitlines():
            m = FIT.match(line)
            if m and any(p in m.group(1) for p in ("/PanelSync/", "/PanelCode/", "/PanelDevices/", "/SyncRow/")):
                check(not m.group(5) and int(m.group(2)) <= int(m.group(3)), f"{lang}: too wide: {line}")
                seen[m.group(1)] = (int(m.group(4)), line)
        sizes[lang] = seen
        rows = {}
        for path, (px, line) in seen.items():
            kind = re.match(r".*/PanelSync/Card/\w+Row/(Label|State)$", path)
            if kind:
                rows.setdefault(kind.group(1), {})[px] = line
        for kind, by_size in rows.items():
            check(len(by_size) == 1, f"{lang}: the rows' {kind}s differ in size: {list(by_size.values())}")
    english = sizes["en"]
    check(any("/PanelCode/Card/KeyZ/" in p for p in english) and SYNC + "CodeNote" in english and
          any(p.endswith("/Unlink/Caption") for p in english), f"the visit misses the section: {sorted(english)}")
    for lang in LANGUAGES[1:]:
        check(set(sizes[lang]) == set(english), f"{lang} shows other texts: {set(sizes[lang]) ^ set(english)}")
        for path, (px, line) in sizes[lang].items():
            check(px >= english[path][0] * 0.75, f"{lang}: too small beside the English:\n  {line}\n  {english[path][1]}")


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--game", required=True)
    ARGS = p.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        port = free_port()
        # No token buckets: the runs here follow each other faster than a player's device asks.
        server = subprocess.Popen([ARGS.server, "--port", str(port), "--store", "sqlite:" + os.path.join(folder, "s.sqlite"),
                                   "--device-rate", "0", "--address-rate", "0"],
                                  stderr=subprocess.PIPE, text=True)
        try:
            line = server.stderr.readline()
            check("listening on" in line, f"the server did not start: {line}")
            url = f"http://127.0.0.1:{port}"
            not_set_up()
            a = joins(folder, url)
            recovery(folder, url, a)
            off(folder, url)
            every_language(url, a)
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=10)
    print("sync settings: every row works against the real server, in every language")


if __name__ == "__main__":
    main()
