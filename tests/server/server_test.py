#!/usr/bin/env python3
"""Plays the sync service as its clients and as hostile ones, against the real bowlful-server.

usage: server_test.py --server build/server/bowlful-server --store sqlite|postgresql

sqlite: a file in a fresh folder. postgresql: the database the PG* environment names (run
under pg_virtualenv, which starts a throwaway cluster and sets PGHOST, PGPORT, PGUSER, ...).
Each case starts the server processes it needs on free ports and prints one line.
"""
import argparse
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ARGS = None
STORE = None


class Server:
    def __init__(self, *extra):
        self.proc = subprocess.Popen([ARGS.server, "--port", "0", "--store", STORE, "--threads", "4", *extra],
                                     stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        m = re.search(r"listening on [0-9.]+:(\d+)", line)
        if not m:
            raise SystemExit(f"the server did not start: {line}{self.proc.stderr.read()}")
        self.port = int(m.group(1))
        self.log = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.proc.stderr:
            self.log.append(line)

    def stop(self):
        """Stops it as systemd does; it ends cleanly (under the sanitizers: no fault, no leak)."""
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)
        time.sleep(0.1)  # the last log lines
        check(self.proc.returncode == 0, f"the server ended with {self.proc.returncode}: {''.join(self.log[-20:])}")

    def call(self, method, path, body=None, secret=None, raw=None, headers=None, source="127.0.0.1"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10, source_address=(source, 0))
        h = dict(headers or {})
        if secret:
            h["Authorization"] = "Bearer " + secret
        data = raw if raw is not None else (json.dumps(body) if body is not None else None)
        c.request(method, path, body=data, headers=h)
        r = c.getresponse()
        text = r.read().decode()
        c.close()
        try:
            return r.status, json.loads(text) if text or r.status != 204 else None, r
        except ValueError:
            raise AssertionError(f"{method} {path}: {r.status} answered no JSON: {text[:200]!r}")


def save(wallets=None, highest=1, balls=()):
    lines = ["bowlful-replica 1", f"highest {highest}", "milestones 0", "older 0 0"]
    lines += [f"wallet {d} {e} {s}" for d, (e, s) in sorted((wallets or {}).items())]
    lines += [f"ball {b}" for b in sorted(balls)]
    return "\n".join(lines + ["end", ""])


def read(text):
    """The parts of a save these cases use: wallets, the highest level, the balls owned."""
    v = {"wallets": {}, "highest": 1, "balls": set()}
    for line in text.splitlines():
        t = line.split()
        if t[0] == "wallet":
            v["wallets"][t[1]] = (int(t[2]), int(t[3]))
        elif t[0] == "highest":
            v["highest"] = int(t[1])
        elif t[0] == "ball":
            v["balls"].add(int(t[1]))
    return v


def merged(*texts):
    """What the game's merge makes of these parts: each count's max, the max level, the union."""
    out = {"wallets": {}, "highest": 1, "balls": set()}
    for t in texts:
        v = read(t)
        for d, (e, s) in v["wallets"].items():
            oe, os_ = out["wallets"].get(d, (0, 0))
            out["wallets"][d] = (max(e, oe), max(s, os_))
        out["highest"] = max(out["highest"], v["highest"])
        out["balls"] |= v["balls"]
    return out


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def expect(reply, status, what):
    check(reply[0] == status and "error" in reply[1] if status >= 400 else reply[0] == status, f"{what}: {reply[0]} {reply[1]}")
    return reply[1]


def first_sync(s, text):
    return expect(s.call("POST", "/api/sync", {"save": text}), 200, "first sync")


def join(s, code, text, secret=None, source="127.0.0.1"):
    return s.call("POST", "/api/join", {"code": code, "save": text}, secret=secret, source=source)


# --- The cases -------------------------------------------------------------------------------

def case_players_link_recover_unlink(s):
    a_text = save({"devA": (100, 20)}, highest=7, balls={1, 2})
    a = first_sync(s, a_text)
    check(len(a["secret"]) == 64 and read(a["save"]) == read(a_text), "the first sync makes a player and keeps its save")
    # A device with its own player joins A's by a code: both progresses merge, nothing lost.
    b_text = save({"devB": (50, 0)}, highest=3, balls={5})
    b = first_sync(s, b_text)
    code = expect(s.call("POST", "/api/link", {}, secret=a["secret"]), 200, "link")["code"]
    check(re.fullmatch(r"[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}", code), f"a pairing code: {code}")
    later = save({"devB": (60, 5)}, highest=4)
    joined = expect(join(s, code.lower(), later, secret=b["secret"]), 200, "join")
    check(read(joined["save"]) == merged(a_text, b_text, later), f"the join merges both players: {joined['save']}")
    expect(join(s, code, later), 410, "a used code again")
    # A's next sync sees B's progress: both devices on one player.
    got = expect(s.call("POST", "/api/sync", {"save": a_text}, secret=a["secret"]), 200, "sync")
    check(read(got["save"]) == merged(a_text, b_text, later), "A's sync sees what B brought")
    devices = expect(s.call("GET", "/api/devices", secret=a["secret"]), 200, "devices")["devices"]
    check(len(devices) == 2, f"two devices: {devices}")
    # A recovery code brings a new device back; a device unlinks another.
    rc = expect(s.call("POST", "/api/recovery-code", {}, secret=a["secret"]), 200, "recovery code")["recoveryCode"]
    c = expect(s.call("POST", "/api/recover", {"recoveryCode": rc, "save": save({"devC": (1, 0)})}), 200, "recover")
    check(read(c["save"])["wallets"].keys() == {"devA", "devB", "devC"}, "the recovered device has the player's progress")
    expect(s.call("POST", "/api/unlink", {"device": b["device"]}, secret=c["secret"]), 200, "unlink")
    expect(s.call("POST", "/api/sync", {"save": later}, secret=b["secret"]), 401, "an unlinked device's sync")
    time.sleep(0.1)
    for secret in (a["secret"], b["secret"], c["secret"], code, code.replace("-", ""), rc, rc.replace("-", "")):
        check(not any(secret in line for line in s.log), "no secret or code is ever logged")
    return a, c


def case_hostile(s, victim):
    before = expect(s.call("POST", "/api/sync", {"save": save()}, secret=victim["secret"]), 200, "victim")["save"]
    m = first_sync(s, save({"mallory": (5, 0)}))
    cases = [
        ("no secret", ("GET", "/api/devices", None, None, None, None), 401),
        ("a wrong secret", ("POST", "/api/sync", {"save": save()}, "0" * 64, None, None), 401),
        ("not a bearer", ("GET", "/api/devices", None, None, None, {"Authorization": "Basic abc"}), 401),
        ("another player's device", ("POST", "/api/unlink", {"device": victim["device"]}, m["secret"], None, None), 404),
        ("malformed JSON", ("POST", "/api/sync", None, m["secret"], '{"save": "x",}', None), 400),
        ("not an object", ("POST", "/api/sync", None, m["secret"], '["save"]', None), 400),
        ("a bad save", ("POST", "/api/sync", {"save": "bowlful-replica 1\nwallet x -5 0\nend\n"}, m["secret"], None, None), 400),
        ("a save with no end", ("POST", "/api/sync", {"save": "bowlful-replica 1\nhighest 900\n"}, m["secret"], None, None), 400),
        ("a body over 64 KiB", ("POST", "/api/sync", None, m["secret"], "x" * (64 * 1024 + 1), None), 413),
        ("headers over 8 KiB", ("GET", "/api/devices", None, m["secret"], None, {"X-Pad": "y" * 9000}), 431),
        ("a code of look-alikes", ("POST", "/api/join", {"code": "UUUU-UUUU", "save": save()}, None, None, None), 400),
        ("an unknown address", ("GET", "/api/players", None, m["secret"], None, None), 404),
        ("a wrong method", ("GET", "/api/sync", None, m["secret"], None, None), 405),
    ]
    for what, (method, path, body, secret, raw, headers), status in cases:
        expect(s.call(method, path, body, secret=secret, raw=raw, headers=headers), status, what)
    after = expect(s.call("POST", "/api/sync", {"save": save()}, secret=victim["secret"]), 200, "victim")["save"]
    check(after == before, "nothing a hostile client sent changed another player's save")


def case_codes(s):
    a = first_sync(s, save({"codeA": (1, 0)}))
    # Guessing: wrong endings of one code lock it after 5, even for the right one.
    code = expect(s.call("POST", "/api/link", {}, secret=a["secret"]), 200, "link")["code"]
    for i in range(5):
        wrong = code[:5] + ("0000" if code[5:] != "0000" else "1111")
        expect(join(s, wrong, save(), source="127.0.0.3"), 403, f"wrong try {i + 1}")
    expect(join(s, code, save(), source="127.0.0.3"), 410, "the right code after 5 wrong tries")
    # Expired: a second server on the same store gives codes that last no time at all.
    quick = Server("--code-ttl", "0")
    try:
        code = expect(quick.call("POST", "/api/link", {}, secret=a["secret"]), 200, "link")["code"]
        expect(join(s, code, save()), 410, "an expired code")
    finally:
        quick.stop()
    # A limit per address: 20 wrong codes, then 429 with Retry-After, the right code too.
    code = expect(s.call("POST", "/api/link", {}, secret=a["secret"]), 200, "link")["code"]
    for i in range(20):
        expect(join(s, "ZZZZZZZ" + "0123456789"[i % 10], save(), source="127.0.0.4"), 403 if i < 20 else 429, "guess")
    st, body, r = join(s, code, save(), source="127.0.0.4")
    check(st == 429 and int(r.getheader("Retry-After")) > 0, f"the address is slowed down: {st} {body}")
    expect(join(s, code, save(), source="127.0.0.5"), 200, "another address with the right code")


def case_rate_limit(s):
    a = first_sync(s, save())
    statuses = [s.call("GET", "/api/devices", secret=a["secret"], source="127.0.0.6") for _ in range(25)]
    limited = [r for r in statuses if r[0] == 429]
    check(limited and int(limited[0][2].getheader("Retry-After")) >= 1, "a device past its bucket gets 429 with Retry-After")


def case_slow_clients(s):
    idle = [socket.create_connection(("127.0.0.1", s.port)) for _ in range(20)]
    half = socket.create_connection(("127.0.0.1", s.port))
    half.sendall(b"POST /api/sync HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"sa")
    expect(s.call("POST", "/api/sync", {"save": save()}), 200, "served while slow clients hold connections")
    time.sleep(1.5)  # the server's --timeout is 1 second here
    for conn in idle + [half]:
        conn.settimeout(5)
        check(conn.recv(1) == b"", "a connection that sends nothing whole is closed after the timeout")
        conn.close()


def case_page_and_origins(folder):
    page = os.path.join(folder, "page")
    os.makedirs(os.path.join(page, "icons"), exist_ok=True)
    with open(os.path.join(page, "index.html"), "w") as f:
        f.write("<title>Bowlful</title>")
    with open(os.path.join(folder, "secret.txt"), "w") as f:
        f.write("not the page's")
    s = Server("--static", page, "--allow-origin", "https://play.example", "--trust-proxy")
    try:
        c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=5)
        for path, status in [("/", 200), ("/index.html?v=2", 200), ("/../secret.txt", 404), ("/%2e%2e/secret.txt", 404),
                             ("/icons/", 404), ("/nothing.js", 404)]:
            c.request("GET", path)
            r = c.getresponse()
            body = r.read()
            check(r.status == status, f"GET {path}: {r.status}")
            check(status != 200 or b"Bowlful" in body and r.getheader("Content-Type").startswith("text/html"), f"GET {path}")
        c.close()
        # CORS only for the origin the server was told to allow.
        for origin, allowed in [("https://play.example", True), ("https://evil.example", False)]:
            st, _, r = s.call("OPTIONS", "/api/sync", headers={"Origin": origin, "Access-Control-Request-Method": "POST"})
            check((st == 204) == allowed and (r.getheader("Access-Control-Allow-Origin") == origin) == allowed, f"preflight {origin}")
            st, _, r = s.call("POST", "/api/sync", {"save": save()}, headers={"Origin": origin})
            check(st == 200 and (r.getheader("Access-Control-Allow-Origin") == origin) == allowed, f"CORS for {origin}")
        # Behind the proxy the wrong codes count against the client's address, not the proxy's.
        for _ in range(20):
            s.call("POST", "/api/join", {"code": "ZZZZZZZZ", "save": save()}, headers={"X-Real-IP": "198.51.100.7"})
        st, _, _ = s.call("POST", "/api/join", {"code": "ZZZZZZZZ", "save": save()}, headers={"X-Real-IP": "198.51.100.7"})
        st2, _, _ = s.call("POST", "/api/join", {"code": "ZZZZZZZZ", "save": save()}, headers={"X-Real-IP": "198.51.100.8"})
        check(st == 429 and st2 == 403, f"per client address behind a proxy: {st} {st2}")
    finally:
        s.stop()


def sync_all(servers, devices, rounds):
    """Each device syncs `rounds` times, earning a coin each time, from threads, on the servers
    in turn; returns the texts each device sent and the errors met."""
    sent, errors = {}, []

    def play(i, d):
        texts = sent[d["name"]] = []
        for n in range(rounds):
            t = save({d["name"]: (n + 1, 0)}, highest=n + 1)
            texts.append(t)
            try:
                st, body, _ = servers[(i + n) % len(servers)].call("POST", "/api/sync", {"save": t}, secret=d["secret"])
                if st != 200:
                    errors.append((st, body))
            except (OSError, http.client.HTTPException, AssertionError) as e:  # a server killed mid-answer
                errors.append(("down", str(e)))

    threads = [threading.Thread(target=play, args=(i, d)) for i, d in enumerate(devices)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return sent, errors


def linked_devices(s, n, prefix):
    first = first_sync(s, save({prefix + "0": (0, 0)}))
    devices = [{"name": prefix + "0", "secret": first["secret"]}]
    for i in range(1, n):
        code = expect(s.call("POST", "/api/link", {}, secret=first["secret"]), 200, "link")["code"]
        d = expect(join(s, code, save({prefix + str(i): (0, 0)})), 200, "join")
        devices.append({"name": prefix + str(i), "secret": d["secret"]})
    return devices


def case_two_processes(s):
    other = Server("--timeout", "5", "--device-rate", "0", "--address-rate", "0")
    try:
        devices = linked_devices(other, 8, "conc")
        sent, errors = sync_all([s, other], devices, 30)
        check(not errors, f"every sync answered: {errors[:3]}")
        final = expect(other.call("POST", "/api/sync", {"save": save()}, secret=devices[0]["secret"]), 200, "sync")
        want = merged(*[t for ts in sent.values() for t in ts])
        check(read(final["save"]) == want, f"two processes, concurrent syncs of one player: nothing lost\n"
                                             f"got  {read(final['save'])}\nwant {want}")
    finally:
        other.stop()


def case_killed(s_args):
    s = Server(*s_args)
    devices = linked_devices(s, 6, "kill")
    def kill_midway():  # once a few hundred syncs went through, whatever the machine's speed
        while sum("synced" in line for line in list(s.log)) < 300:
            time.sleep(0.005)
        s.proc.send_signal(signal.SIGKILL)

    threading.Thread(target=kill_midway, daemon=True).start()
    sent, errors = sync_all([s], devices, 200)
    s.proc.wait(timeout=10)
    check(errors, "the server was killed while the clients were syncing")
    again = Server(*s_args)
    try:
        # The clients retry what they sent: a coin sent twice counts once.
        for d in devices:
            for t in sent[d["name"]]:
                expect(again.call("POST", "/api/sync", {"save": t}, secret=d["secret"]), 200, "retry")
        final = expect(again.call("POST", "/api/sync", {"save": save()}, secret=devices[0]["secret"]), 200, "sync")
        want = merged(*[t for ts in sent.values() for t in ts])
        check(read(final["save"]) == want, f"after SIGKILL and retries: {read(final['save'])} != {want}")
    finally:
        again.stop()


def main():
    global ARGS, STORE
    p = argparse.ArgumentParser()
    p.add_argument("--server", required=True)
    p.add_argument("--store", choices=["sqlite", "postgresql"], required=True)
    ARGS = p.parse_args()
    folder = tempfile.TemporaryDirectory()
    STORE = "sqlite:" + os.path.join(folder.name, "sync.sqlite") if ARGS.store == "sqlite" else "postgresql://"
    main_args = ("--timeout", "1", "--device-burst", "20", "--device-rate", "2", "--address-rate", "0")
    s = Server(*main_args)
    passed = failed = 0
    state = {}
    cases = [
        ("first sync, link by code, recovery, unlink", lambda: state.update(players=case_players_link_recover_unlink(s))),
        ("hostile clients change and read nothing", lambda: case_hostile(s, state["players"][0])),
        ("pairing codes: replayed, guessed, expired, per address", lambda: case_codes(s)),
        ("a device past its bucket", lambda: case_rate_limit(s)),
        ("slow clients are closed, others served", lambda: case_slow_clients(s)),
        ("the page's folder beside the API, CORS for allowed origins only", lambda: case_page_and_origins(folder.name)),
        ("two processes on one store, concurrent syncs of one player", lambda: case_two_processes(s)),
        ("killed with SIGKILL mid-syncs, retries count nothing twice",
         lambda: case_killed(("--device-rate", "0", "--address-rate", "0"))),
    ]
    for name, run in cases:
        try:
            run()
            passed += 1
            print(f"ok   {ARGS.store}: {name}")
        except Exception as e:  # one failing case reports and the others still run
            failed += 1
            print(f"FAIL {ARGS.store}: {name}: {type(e).__name__}: {e}")
    try:
        s.stop()
    except AssertionError as e:
        failed += 1
        print(f"FAIL {ARGS.store}: the server stops cleanly: {e}")
    print(f"server ({ARGS.store}): {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
