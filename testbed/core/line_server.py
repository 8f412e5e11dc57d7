#!/usr/bin/python3
"""The line's server for a connect through the real v2ray mode of core.exe.

A v2ray plays the server that the test's share link names (trojan on
127.0.0.1:10711, TLS for vexa.test), and its freedom outbound redirects
every connection to a local TLS server, which greets and counts each
handshake. The certificates, the TLS server and the server document come
from testbed/v2ray/tunnel_e2e.py.

Usage: line_server.py --dir RUNDIR [--lifetime 120]
When ready it writes RUNDIR/line.json {"ca", "no_certs", "lease_port"}; the
client-side v2ray must trust "ca" only (SSL_CERT_FILE, SSL_CERT_DIR). Each
completed handshake appends a line to RUNDIR/handshakes.log. It stops
(everything it started, and RUNDIR) when the test's connection to
lease_port closes, when none arrives within 30 s (times how slow the machine
is), or after the lifetime, or the test's deadline when that is later
(testbed/service/testdeadline.py).
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "v2ray"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "service"))
import testdeadline  # noqa: E402
import tunnel_e2e  # noqa: E402

V2RAY = "/usr/bin/v2ray"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    run_dir = os.path.abspath(args.dir)
    os.makedirs(run_dir, exist_ok=True)
    lifetime = testdeadline.Lifetime(args.lifetime)
    # Waits for what must happen (v2ray's start, the test's lease) grow with
    # the machine's slowness.
    slowness = testdeadline.slowness()

    server, tls_server, lease = None, None, None
    try:
        paths = tunnel_e2e.make_certificates(run_dir)
        tls_server = tunnel_e2e.TlsServer(paths)
        config = os.path.join(run_dir, "server.json")
        with open(config, "w") as f:
            json.dump(tunnel_e2e.server_config("trojan", paths, tls_server.port), f)
        log = open(os.path.join(run_dir, "server.log"), "w")
        server = subprocess.Popen([V2RAY, "-config", config], cwd=run_dir, stdout=log,
                                  stderr=subprocess.STDOUT)
        tunnel_e2e.wait_listening(tunnel_e2e.SERVERS["trojan"]["port"], server, 10 * slowness)

        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(30 * slowness)
        no_certs = os.path.join(run_dir, "no-certs")
        os.mkdir(no_certs)
        state = {"ca": paths["ca"], "no_certs": no_certs, "lease_port": listener.getsockname()[1]}
        with open(os.path.join(run_dir, "line.json.part"), "w") as f:
            json.dump(state, f)
        os.rename(os.path.join(run_dir, "line.json.part"), os.path.join(run_dir, "line.json"))
        lease, _ = listener.accept()
        listener.close()

        lease.settimeout(0.2)
        counted = 0
        while not lifetime.over() and server.poll() is None:
            if tls_server.handshakes > counted:
                with open(os.path.join(run_dir, "handshakes.log"), "a") as f:
                    f.write("handshake\n" * (tls_server.handshakes - counted))
                counted = tls_server.handshakes
            try:
                if not lease.recv(64):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
    finally:
        if lease:
            lease.close()
        if server:
            server.terminate()
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
        if tls_server:
            tls_server.stop()
        shutil.rmtree(run_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
