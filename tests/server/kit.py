"""What the scripts that play the sync server share: a check that ends the run with its reason,
and a free port to start a server on."""
import socket


def check(cond, what):
    if not cond:
        raise SystemExit("FAIL: " + what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
