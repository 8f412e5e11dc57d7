#!/usr/bin/python3
"""Runs v2ray for the stand-in core.exe and stops it when core.exe ends.

Wine hands a Linux program neither a process handle nor the pipes of its
standard handles, so the tie is a loopback connection: core.exe listens on
the given port and keeps the one connection this script makes. When
core.exe ends, however it ends, the connection closes, the read below
returns, and v2ray is stopped. v2ray also dies with this script
(parent-death signal), so nothing outlives core.exe.

Usage: v2ray_lifeline.py <port> <v2ray> <config file> <log file>
The environment (V2RAY_LOCATION_ASSET, SSL_CERT_FILE ...) passes through.
"""
import ctypes
import signal
import socket
import subprocess
import sys

PR_SET_PDEATHSIG = 1


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    port, v2ray, config, log_path = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    tie = socket.create_connection(("127.0.0.1", port), timeout=10)
    tie.settimeout(None)
    with open(log_path, "wb") as log:
        child = subprocess.Popen([v2ray, "-config", config], stdin=subprocess.DEVNULL, stdout=log,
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
