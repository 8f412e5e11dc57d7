#!/usr/bin/python3
"""Runs v2ray for the stand-in core.exe and stops it when core.exe ends.

Wine hands a Linux program neither a process handle nor the pipes of its
standard handles, so the tie is a loopback connection: core.exe listens on
the given port and keeps the one connection this script makes. When
core.exe ends, however it ends, the connection closes, the read below
returns, and v2ray is stopped. v2ray also dies with this script
(parent-death signal), so nothing outlives core.exe.

core.exe holds the document's proxy port (10709) itself from its start and
relays it to v2ray, so v2ray runs a copy of the document (v2ray.json beside
it) whose inbound on that port listens on the given proxy port instead.

Usage: v2ray_lifeline.py <port> <v2ray> <config file> <log file> <proxy port>
The environment (V2RAY_LOCATION_ASSET, SSL_CERT_FILE ...) passes through.
"""
import ctypes
import json
import os
import signal
import socket
import subprocess
import sys

PR_SET_PDEATHSIG = 1
TUNNEL_PORT = 10709


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def moved_document(config, proxy_port):
    with open(config, encoding="utf-8") as f:
        document = json.load(f)
    for inbound in document.get("inbounds", []):
        if inbound.get("port") == TUNNEL_PORT:
            inbound["port"] = proxy_port
    moved = os.path.join(os.path.dirname(config), "v2ray.json")
    with open(moved, "w", encoding="utf-8") as f:
        json.dump(document, f, ensure_ascii=False, indent=1)
    return moved


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    port, v2ray, config, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    tie = socket.create_connection(("127.0.0.1", port), timeout=10)
    tie.settimeout(None)
    document = moved_document(config, int(sys.argv[5]))
    with open(log_path, "wb") as log:
        child = subprocess.Popen([v2ray, "-config", document], stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    try:
        while tie.recv(4096):
            pass
    except OSError:
        pass
    finally:
        child.terminate()
        try:
            child.wait(5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


if __name__ == "__main__":
    main()
