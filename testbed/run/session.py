#!/usr/bin/python3
"""The services behind one run of the client by scripts/run-client.sh.

Starts the local test service (testbed/service) with a guest account for any
device and lines (with their flags, testbed/run/flags) whose trojan links
lead to the real v2ray line server of testbed/core/line_server.py on
loopback, writes the client's config.dat
pointing at the service, and small geoip/geosite files for the tunnel
program's smart mode. Holds both leases until it is told to stop (SIGTERM or
SIGINT) or its lifetime ends, then both services stop on their
own and nothing of the run is left but what the caller removes.

Usage: session.py --dir RUNDIR --config PATH [--lifetime SECONDS]
When ready it writes RUNDIR/session.json
{"https_port", "ca", "no_certs", "geo", "service_pid"}.
"""
import argparse
import json
import os
import signal
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTBED = os.path.dirname(HERE)
PYTHON = "/usr/bin/python3"
# The share link of the line server (trojan on 127.0.0.1:10711, TLS for vexa.test).
TROJAN_LINK = "trojan://Vx-7pass@127.0.0.1:10711?security=tls&type=tcp&headerType=none&host=vexa.test#HK%2001"


def wait_for_file(path, deadline, process):
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)
        if process.poll() is not None:
            raise RuntimeError("%s ended early" % process.args[1])
        time.sleep(0.1)
    raise RuntimeError("no %s" % path)


class Control:
    """The test service's line-JSON control channel; the first hello is the lease."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)
        self.file = self.sock.makefile("rwb")

    def call(self, op, **args):
        args["op"] = op
        self.file.write((json.dumps(args) + "\n").encode())
        self.file.flush()
        answer = json.loads(self.file.readline())
        if not answer.get("ok"):
            raise RuntimeError("%s: %s" % (op, answer.get("error")))
        return answer

    def close(self):
        self.file.close()
        self.sock.close()


def line(country_id, cn, en, sort, icon):
    return {"country_id": country_id, "country_cn_name": cn, "country_en_name": en,
            "test_ip": "127.0.0.1", "country_icon": icon, "country_sort": sort,
            "longitude": "0", "latitude": "0", "protocol": "trojan", "node_ip": "127.0.0.1",
            "link": TROJAN_LINK}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--config", required=True, help="the client's config.dat to write")
    parser.add_argument("--lifetime", type=float, default=3600)
    args = parser.parse_args()
    run_dir = os.path.abspath(args.dir)
    os.makedirs(run_dir, exist_ok=True)
    deadline = time.time() + 30
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    service_dir = os.path.join(run_dir, "service")
    line_dir = os.path.join(run_dir, "line")
    geo_dir = os.path.join(run_dir, "geo")
    os.makedirs(service_dir)
    service = subprocess.Popen([PYTHON, "-E", "-s", os.path.join(TESTBED, "service", "testservice.py"),
                                "--dir", service_dir, "--lifetime", str(args.lifetime)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    line_server = subprocess.Popen([PYTHON, os.path.join(TESTBED, "core", "line_server.py"),
                                    "--dir", line_dir, "--lifetime", str(args.lifetime)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    lease = None
    control = None
    try:
        state = wait_for_file(os.path.join(service_dir, "service.json"), deadline, service)
        control = Control(state["control_port"])
        control.call("hello")
        base = "https://127.0.0.1:%d" % state["https_port"]
        # The lines' flags: small SVG files the client turns into PNGs.
        for name in ("hk", "jp", "sg"):
            control.call("script", rule={"path": "/flags/%s.svg" % name,
                                         "body_file": os.path.join(HERE, "flags", name + ".svg"),
                                         "headers": [["Content-Type", "image/svg+xml"]]})
        control.call("api_setup", clear=True, status={"domains": base},
                     lines=[line(3, "香港", "Hong Kong", 9, base + "/flags/hk.svg"),
                            line(5, "日本", "Japan", 7, base + "/flags/jp.svg"),
                            line(7, "新加坡", "Singapore", 5, base + "/flags/sg.svg")])
        control.call("api_write_config", path=args.config, hostget="", hostlist=[base])

        line_state = wait_for_file(os.path.join(line_dir, "line.json"), deadline, line_server)
        lease = socket.create_connection(("127.0.0.1", line_state["lease_port"]), timeout=20)
        subprocess.run([PYTHON, os.path.join(TESTBED, "v2ray", "make_geodata.py"), geo_dir], check=True,
                       stdout=subprocess.DEVNULL)

        ready = {"https_port": state["https_port"], "ca": line_state["ca"],
                 "no_certs": line_state["no_certs"], "geo": geo_dir, "service_pid": state["pid"]}
        with open(os.path.join(run_dir, "session.json.part"), "w") as f:
            json.dump(ready, f)
        os.rename(os.path.join(run_dir, "session.json.part"), os.path.join(run_dir, "session.json"))

        stop.wait(args.lifetime)
    except Exception as e:  # reported to run-client.sh through the missing session.json
        print("session: %s" % e, file=sys.stderr)
        return 1
    finally:
        # Closing the leases stops both services, which clean up after
        # themselves (the line server stops its v2ray); signals only if not.
        for channel in (lease, control):
            if channel:
                channel.close()
        for p in (line_server, service):
            try:
                p.wait(15)
            except subprocess.TimeoutExpired:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
