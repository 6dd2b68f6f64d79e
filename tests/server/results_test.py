#!/usr/bin/env python3
"""Daily results against the real bowlful-server: a thousand solves from many devices, honest
and cheating, each proven by the server's replay, and how everyone did on each day.

usage: results_test.py --server build/server/bowlful-server --solves build/tests/daily_solves
                       --store sqlite|postgresql

The solves (the solver's ways, detours of extra legal moves, solves with the extra bowl, and
cheats) come from daily_solves, a small program on the game's core. The test keeps its own
count of what the server should take (the first proven solve of each player and date) and of
the distribution that count gives, and compares every day's answer, for every player, with it.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_test as st  # noqa: E402  (the server process, calls and checks)
from server_test import check, expect, save  # noqa: E402

TODAY = "2027-01-06"  # a Wednesday: the window plays Monday's to Thursday's boards (8 to 11)
WINDOW = ["2027-01-04", "2027-01-05", "2027-01-06", "2027-01-07"]
OUTSIDE = ["2027-01-03", "2027-01-08"]
SUBMISSIONS = 1000


def sync(s, device, results):
    return s.call("POST", "/api/sync", {"save": save(), "results": results}, secret=device["secret"])


def reference(counted, par, player):
    """The answer the server owes `player` for a day whose counted results are `counted`
    (player -> (moves, hints, extra bowl)): the rules of the answer written out again."""
    ranked = sorted(m for m, h, x in counted.values() if not h and not x)
    want = {"players": len(counted), "ranked": len(ranked), "helped": len(counted) - len(ranked)}
    if counted:
        want["par"] = par
    if ranked:
        in_par = sum(1 for m in ranked if m <= par)
        want["inPar"], want["inParShare"] = in_par, in_par * 100 // len(ranked)
        bars = [(min(ranked[0], par), par)]
        if ranked[-1] > par:
            span = -(-(ranked[-1] - par) // 6)
            bars += [(f, min(f + span - 1, ranked[-1])) for f in range(par + 1, ranked[-1] + 1, span)]
        want["bars"] = [{"from": a, "to": b, "players": sum(1 for m in ranked if a <= m <= b)} for a, b in bars]
    if player in counted:
        m, h, x = counted[player]
        you = {"moves": m, "hints": h, "extraBowl": x, "ranked": not h and not x}
        if you["ranked"]:
            you["inPar"] = m <= par
            if len(ranked) > 1:
                you["beat"] = sum(1 for o in ranked if o > m) * 100 // (len(ranked) - 1)
        want["you"] = you
    return want


def cheats_of(days, rng):
    """(what, result, the words its refusal must have)."""
    mon, tue = days[WINDOW[0]], days[WINDOW[1]]
    honest = mon["solves"][0]["moves"]
    return [
        ("a drop onto another colour", {"date": WINDOW[0], "moves": mon["cheats"]["colour"]["moves"], "hints": False},
         f"step {mon['cheats']['colour']['step']}: the move {mon['cheats']['colour']['move']} breaks the rules"),
        ("a drop onto a full bowl", {"date": WINDOW[1], "moves": tue["cheats"]["full"]["moves"], "hints": False},
         f"step {tue['cheats']['full']['step']}: the move {tue['cheats']['full']['move']} breaks the rules"),
        ("too few moves", {"date": WINDOW[0], "moves": mon["cheats"]["short"], "hints": False}, "not sorted at the end"),
        ("no moves at all", {"date": WINDOW[2], "moves": "", "hints": False}, "not sorted at the end"),
        ("another date's board", {"date": WINDOW[2], "moves": honest, "hints": False}, ""),
        ("a date before the window", {"date": OUTSIDE[0], "moves": honest, "hints": False}, "not a day being played"),
        ("a date after the window", {"date": OUTSIDE[1], "moves": honest, "hints": False}, "not a day being played"),
        ("no date", {"date": "2027-02-30", "moves": honest, "hints": False}, "is not a date"),
        ("a forged par", {"date": WINDOW[0], "moves": honest, "hints": False, "par": 1}, "not \"par\""),
        ("a forged score", {"date": WINDOW[0], "moves": honest, "hints": False, "score": 999999999}, "not \"score\""),
        ("a list past the size limit", {"date": WINDOW[0], "moves": ".".join(["1-2"] * 2001), "hints": False},
         "more than 2000 steps"),
        ("malformed text", {"date": WINDOW[0], "moves": rng.choice(["3-1..2-1", "a-b", "3-1.", "3_1", "100-1"]),
                            "hints": False}, "does not read"),
        ("hints not said", {"date": WINDOW[0], "moves": honest}, "\"hints\" as true or false"),
        ("the extra bowl used before it was granted", {"date": WINDOW[0], "moves": "1-0." + honest, "hints": False},
         "step 1"),
    ]


def case_thousand_solves(s, days, rng):
    # Players with one to three devices (linked by a pairing code), all on one server.
    players = []
    for p in range(220):
        first = expect(s.call("POST", "/api/sync", {"save": save()}), 200, "first sync")
        devices = [first]
        for _ in range(rng.choice([0, 0, 0, 1, 1, 2])):
            code = expect(s.call("POST", "/api/link", {}, secret=first["secret"]), 200, "link")["code"]
            devices.append(expect(st.join(s, code, save()), 200, "join"))
        players.append({"id": p, "devices": devices})
    cheats = cheats_of(days, rng)
    # The submissions, in each player's order: honest solves (some with hints, some a second
    # device's other solve of a day already won) and cheats.
    plan = {p["id"]: [] for p in players}
    for _ in range(SUBMISSIONS):
        p = rng.choice(players)
        device = rng.randrange(len(p["devices"]))
        if rng.random() < 0.2:
            what, item, words = rng.choice(cheats)
            plan[p["id"]].append((device, item, ("refused", words, what)))
        else:
            date = rng.choice(WINDOW)
            solve = rng.choice(days[date]["solves"])
            item = {"date": date, "moves": solve["moves"], "hints": rng.random() < 0.15}
            plan[p["id"]].append((device, item, ("honest", solve, None)))
    counted = {d: {} for d in WINDOW}  # date -> player -> (moves, hints, extra bowl)
    verdicts = {"accepted": 0, "already": 0, "refused": 0}
    lock = threading.Lock()

    def play(p):
        for device, item, (kind, extra, what) in plan[p["id"]]:
            got = expect(sync(s, p["devices"][device], [item]), 200, "a sync with a result")["results"]
            check(len(got) == 1 and got[0]["date"] == item["date"], f"one verdict for one result: {got}")
            v = got[0]
            with lock:
                verdicts[v["result"]] += 1
                if kind == "refused":
                    check(v["result"] == "refused" and extra in v["error"], f"{what} is refused saying \"{extra}\": {v}")
                    continue
                day = counted[item["date"]]
                if p["id"] in day:
                    check(v["result"] == "already", f"a second solve of {item['date']} counts not: {v}")
                else:
                    check(v["result"] == "accepted" and v["moves"] == extra["count"], f"an honest solve is taken: {v}")
                    day[p["id"]] = (extra["count"], item["hints"], extra["extraBowl"])

    started = time.monotonic()
    with ThreadPoolExecutor(8) as pool:
        list(pool.map(play, players))
    took = time.monotonic() - started
    honest = sum(len(d) for d in counted.values())
    check(verdicts["accepted"] == honest, f"accepted {verdicts['accepted']}, counted {honest}")
    # Every player's view of every day, and of a day nobody played, equals the reference.
    for date in WINDOW + ["2026-12-01"]:
        par = days[date]["par"] if date in days else 0
        for p in players:
            got = expect(s.call("GET", "/api/daily/" + date, secret=p["devices"][-1]["secret"]), 200, "everyone")
            want = dict(reference(counted.get(date, {}), par, p["id"]), date=date)
            check(got == want, f"{date} for player {p['id']}: {json.dumps(got)} != {json.dumps(want)}")
    # A replay of every accepted solve ended sorted: the server logs the board it ended on.
    time.sleep(0.2)
    ends = [e for line in s.log for e in [seg.split(", ending ", 1)[1] for seg in line.split("; result ")[1:]
                                            if ", ending " in seg]]
    check(len(ends) == honest, f"{len(ends)} accepted replays logged, {honest} counted")
    for e in ends:
        bowls = [b.strip().lstrip("+").split() for b in e.strip().split("/")]
        check(all(b == ["-"] or (len(b) == 4 and len(set(b)) == 1) for b in bowls), f"a replay that ended unsorted: {e}")
    print(f"     {SUBMISSIONS} solves from {sum(len(p['devices']) for p in players)} devices of {len(players)} players "
          f"in {took:.1f} s: {verdicts['accepted']} accepted, {verdicts['already']} a second of a day, "
          f"{verdicts['refused']} refused")
    for date in WINDOW:
        a = reference(counted[date], days[date]["par"], None)
        bars = " ".join(f"{b['from']}-{b['to']}:{b['players']}" for b in a.get("bars", []))
        print(f"     {date}: par {days[date]['par']}, {a['players']} players, {a['ranked']} ranked, "
              f"{a.get('inParShare', 0)}% in par; moves {bars}")


def case_first_sync_and_merge(s, days):
    # A new device's first sync carries its win; joining another player takes its results
    # along, but for a day the other has.
    mon, tue = days[WINDOW[0]]["solves"], days[WINDOW[1]]["solves"]
    a = expect(s.call("POST", "/api/sync", {"save": save(), "results": [
        {"date": WINDOW[0], "moves": mon[0]["moves"], "hints": False},
        {"date": WINDOW[0], "moves": mon[1]["moves"], "hints": False}]}), 200, "first sync")
    check([r["result"] for r in a["results"]] == ["accepted", "already"], f"a first sync's results: {a['results']}")
    b = expect(s.call("POST", "/api/sync", {"save": save(), "results": [
        {"date": WINDOW[0], "moves": mon[2]["moves"], "hints": True},
        {"date": WINDOW[1], "moves": tue[0]["moves"], "hints": False}]}), 200, "b's first sync")
    code = expect(s.call("POST", "/api/link", {}, secret=a["secret"]), 200, "link")["code"]
    expect(st.join(s, code, save(), secret=b["secret"]), 200, "b joins a")
    got = expect(s.call("GET", "/api/daily/" + WINDOW[0], secret=b["secret"]), 200, "everyone")
    check(got["you"]["moves"] == mon[0]["count"] and not got["you"]["hints"], f"a's own result stays: {got}")
    got = expect(s.call("GET", "/api/daily/" + WINDOW[1], secret=a["secret"]), 200, "everyone")
    check(got["you"]["moves"] == tue[0]["count"], f"b's result of another day came along: {got}")
    # More than a sync carries, a bad list, and the API's refusals.
    many = [{"date": WINDOW[2], "moves": "", "hints": False}] * 9
    got = expect(sync(s, a, many), 200, "nine results")["results"]
    check("more than 8 results" in got[8]["error"], f"the ninth: {got[8]}")
    expect(sync(s, a, {"date": WINDOW[0]}), 400, "results not a list")
    expect(s.call("GET", "/api/daily/" + WINDOW[0]), 401, "everyone without a secret")
    expect(s.call("GET", "/api/daily/2027-13-01", secret=a["secret"]), 400, "not a date")
    expect(s.call("GET", "/api/daily/2027-01-08", secret=a["secret"]), 400, "a day not played yet")
    expect(s.call("POST", "/api/daily/2027-01-04", {}, secret=a["secret"]), 405, "a wrong method")


def game(prefs, server, lines):
    """Runs the desktop runner's commands on `prefs`, syncing with `server`; the last dump."""
    out = subprocess.run([st.ARGS.game, "--script", "-", "--prefs", prefs, "--sync-server", server], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, timeout=60)
    check(out.returncode == 0, f"the runner failed: {out.stdout[-500:]} {out.stderr[-500:]}")
    dumps = [line for line in out.stdout.splitlines() if line.startswith("{")]
    return out.stdout, json.loads(dumps[-1]) if dumps else None


def kept_solve(prefs, date):
    import sqlite3
    db = sqlite3.connect(prefs)
    try:
        row = db.execute("SELECT value FROM prefs WHERE key = ?", ("dailySolve" + date,)).fetchone()
        return row[0] if row else None
    finally:
        db.close()


def case_game_sends_its_win(s, days, folder):
    # The game plays Monday's puzzle by the solver's way with the server away: the win keeps its
    # moves unsent; back online, the sync sends it, marks it sent, and the dump says how
    # everyone did. A second win of the day keeps the first.
    mon = days[WINDOW[0]]
    prefs = os.path.join(folder, "game.sqlite")
    taps = [f"tap Bowl{b}" for m in mon["solves"][0]["moves"].split(".") for b in m.split("-")]
    play = ["today " + WINDOW[0], "daily", "wait 1", *taps, "wait 0.5"]
    away = "http://127.0.0.1:9"  # nothing listens there
    game(prefs, away, play + ["sync now"])
    check(kept_solve(prefs, WINDOW[0]) == "0 0 " + mon["solves"][0]["moves"], f"kept unsent: {kept_solve(prefs, WINDOW[0])}")
    out, dump = game(prefs, f"http://127.0.0.1:{s.port}", ["today " + WINDOW[0], "sync now", "wait 0.2", "dump"])
    check(kept_solve(prefs, WINDOW[0]) == "0 1 " + mon["solves"][0]["moves"], f"marked sent: {kept_solve(prefs, WINDOW[0])}")
    want = {"date": WINDOW[0], "players": 1, "ranked": 1, "inPar": 100, "place": None, "moves": mon["par"]}
    check(dump["daily"]["everyone"] == want, f"the dump's everyone: {dump['daily']['everyone']}")
    time.sleep(0.2)
    check(sum(", ending " in line for line in s.log) == 1, "the win was proven once")
    # Played again with hints: the first win's moves stay.
    game(prefs, f"http://127.0.0.1:{s.port}", play + ["sync now"])
    check(kept_solve(prefs, WINDOW[0]).startswith("0 1 "), "a second win keeps the first's solve")


def case_linked_devices_and_another_player_see_one_day(s, days, folder):
    # Today's puzzle won on four desktop runners: A by the solver's way, B by a detour (counted
    # as a player of its own, until it joins A by a code), C with a hint, D by another detour. After a sync each, every device's card and calendar tell the same day: three
    # players (B is A), two ranked, half of them in par; A and B beat all the other ranked,
    # D none, C is not ranked.
    day = days[TODAY]
    par = day["par"]
    detours = sorted({x["count"]: x for x in day["solves"] if not x["extraBowl"] and x["count"] > par}.values(),
                     key=lambda x: x["count"])
    check(len(detours) >= 2, f"two detours of different lengths on {TODAY}: {day['solves']}")
    url = f"http://127.0.0.1:{s.port}"
    prefs = {d: os.path.join(folder, d + ".sqlite") for d in "ABCD"}
    taps = lambda solve: [f"tap Bowl{b}" for m in solve["moves"].split(".") for b in m.split("-")]
    daily = ["today " + TODAY, "daily", "wait 1"]
    out, _ = game(prefs["A"], url, daily + ["play-solution", "wait 0.5", "sync now", "sync link"])
    code = out.splitlines()[-1].removeprefix("sync: ")
    game(prefs["B"], url, daily + taps(detours[0]) + ["wait 0.5", "sync now"])
    out, _ = game(prefs["B"], url, ["today " + TODAY, f"sync join {code}", "sync now"])
    check("sync: joined" in out, f"B did not join A: {out}")
    game(prefs["C"], url, ["set Coins int 500"] + daily + ["click Canvas/BottomBar/Hint", "wait 1", "play-solution",
                                                           "wait 0.5", "sync now"])
    game(prefs["D"], url, daily + taps(detours[1]) + ["wait 0.5", "sync now"])
    time.sleep(0.2)
    accepted = sum(line.count(f"result {TODAY} accepted") for line in s.log)
    check(accepted == 4, f"each device's win proven as its player's first ({accepted}): {s.log}")
    seen = {}
    for d in "ABCD":
        _, dump = game(prefs[d], url, ["today " + TODAY, "sync now", "click Canvas/TopBar/Daily", "wait 1", "sync wait",
                                       "dump"])
        seen[d] = dump["daily"]["everyone"]
    same = {"date": TODAY, "players": 3, "ranked": 2, "inPar": 50}
    places = {"A": (100, par), "B": (100, par), "D": (0, detours[1]["count"])}
    for d in "ABCD":
        got = seen[d]
        check(got is not None and {k: got[k] for k in same} == same, f"device {d}'s everyone: {got}, all of {seen}")
        if d in places:
            check((got["place"], got["moves"]) == places[d], f"device {d}'s place and moves: {got}")
        else:
            check(got["place"] is None and got["moves"] == par, f"C, helped, has no place: {got}")
    if st.ARGS.pictures:
        pictures_of_everyone(days, url, prefs, detours[0], folder)
    print(f"     {TODAY}, par {par}: " + "; ".join(f"{d} {seen[d]['moves']} moves, place {seen[d]['place']}" for d in "ABCD")
          + f"; on each {same['players']} players, {same['ranked']} ranked, {same['inPar']}% in par")


def pictures_of_everyone(days, url, prefs, detour, folder):
    """The pictures of docs/ that need a server, made on the devices of the case above: a fifth
    player's card after today's win, A's calendar on yesterday (won by A and D) chosen, and A's
    Sync section with a pairing code."""
    shot = lambda name: f"screenshot {os.path.join(st.ARGS.pictures, name)} 540x960"
    taps = lambda solve: [f"tap Bowl{b}" for m in solve["moves"].split(".") for b in m.split("-")]
    answered = ["sync now", "wait 1", "sync wait", "wait 1"]
    yesterday = WINDOW[1]
    game(prefs["D"], url, ["today " + TODAY, "daily " + yesterday, "wait 1",
                           *taps([x for x in days[yesterday]["solves"] if not x["extraBowl"]][1]), "wait 0.5", "sync now"])
    game(os.path.join(folder, "E.sqlite"), url, ["today " + TODAY, "daily", "wait 1", *taps(detour), *answered,
                                                  shot("daily-everyone.png")])
    game(prefs["A"], url, ["today " + TODAY, "daily " + yesterday, "wait 1", "play-solution", "wait 0.5", "sync now",
                           "load Level1", "click Canvas/TopBar/Daily", "click Canvas/PanelDaily/Card/Days/Day9",
                           *answered, shot("daily-past-day.png")])
    game(prefs["A"], url, ["load Level1", "click Canvas/TopBar/Settings", "click Canvas/PanelSettings/Card/SyncRow",
                           "frames 1", "click Canvas/PanelSync/Card/LinkRow", "sync wait", "wait 0.5",
                           shot("sync-code.png")])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--solves", required=True)
    p.add_argument("--game", help="the desktop game (build/app/bowlful), for the case of its own sync")
    p.add_argument("--store", choices=["sqlite", "postgresql"], required=True)
    p.add_argument("--only", help="runs only the cases whose names have these words")
    p.add_argument("--pictures", help="a folder (docs) for the pictures of how everyone did, made on the runners")
    st.ARGS = p.parse_args()
    rng = random.Random(2027)
    out = subprocess.run([st.ARGS.solves, "2027", "24", *WINDOW], check=True, capture_output=True, text=True).stdout
    days = {d["date"]: d for d in map(json.loads, out.splitlines())}
    failed = 0
    cases = [("a thousand solves, honest and cheating, from many devices", lambda s: case_thousand_solves(s, days, rng)),
                      ("a first sync's results, a second of a day, results that follow a join",
                       lambda s: case_first_sync_and_merge(s, days))]
    if st.ARGS.game:
        cases.append(("the game keeps its win offline and sends it once back", lambda s: case_game_sends_its_win(s, days, folder.name)))
        cases.append(("two linked devices and two other players see one distribution of today",
                      lambda s: case_linked_devices_and_another_player_see_one_day(s, days, folder.name)))
    cases = [c for c in cases if not st.ARGS.only or st.ARGS.only in c[0]]
    for name, run in cases:
        folder = tempfile.TemporaryDirectory()
        st.STORE = "sqlite:" + os.path.join(folder.name, "sync.sqlite") if st.ARGS.store == "sqlite" else "postgresql://"
        s = st.Server("--today", TODAY, "--device-rate", "0", "--address-rate", "0")
        try:
            run(s)
            print(f"ok   {st.ARGS.store}: {name}")
        except Exception as e:
            failed += 1
            print(f"FAIL {st.ARGS.store}: {name}: {type(e).__name__}: {e}")
        finally:
            s.stop()
            if st.ARGS.store == "postgresql":
                subprocess.run(["psql", "-q", "-c", "DROP TABLE results, devices, pairing_codes, address_failures, players"],
                               check=False, capture_output=True)
    print(f"daily results ({st.ARGS.store}): {len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
