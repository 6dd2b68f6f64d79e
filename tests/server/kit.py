"""What the scripts that play the sync server share: a check that ends the run with its reason,
and a free port to start a server on."""
import random
import socket


def check(cond, what):
    if not cond:
        raise SystemExit("FAIL: " + what)


def free_port():
    """A port free now, below the kernel's ephemeral range (32768 and up), so that the sockets
    other tests open meanwhile (each takes an ephemeral port) cannot take it before the server
    binds it, possibly many seconds later."""
    for _ in range(100):
        port = random.randint(20000, 32767)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise SystemExit("FAIL: no free port between 20000 and 32767")
