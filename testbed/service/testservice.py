#!/usr/bin/python3
"""Local test service for the client's tests (loopback only).

Serves HTTPS (self-signed certificate made at start) and plain HTTP with
replies that the tests script, keeps a journal of the requests, serves files
and answers CONNECT as an HTTP proxy. Controlled over a line-JSON channel;
see README.md.

    /usr/bin/python3 testservice.py --dir RUNDIR [--lifetime S] [--lease-wait S]

Writes RUNDIR/service.json ({"pid", "https_port", "http_port", "proxy_port",
"control_port", "cert"}) when ready and removes it when it stops.
"""

import sys

sys.dont_write_bytecode = True  # keep the source tree clean

import argparse
import json
import os
import signal
import threading
import time

import api
import control
import journal
import listeners
import proxy
import replies
import testdeadline
import tlscert


class Service:
    def __init__(self, rundir):
        self.rundir = rundir
        self.stopping = threading.Event()
        self.journal = journal.Journal()
        self.scripts = replies.ReplyScripts()
        # Request handlers in order; each returns a Reply or None. Later
        # modules (the API) insert themselves here.
        self.handlers = [self.scripts.handle]
        self.ops = {
            "hello": self.op_hello,
            "script": self.op_script,
            "reset": self.op_reset,
            "journal": self.op_journal,
            "proxy": self.op_proxy,
            "stop": lambda msg: {},
        }
        self._lease_lock = threading.Lock()
        self._leased = False
        self._stop_lock = threading.Lock()
        self.state_file = os.path.join(rundir, "service.json")
        self.cert, self.key = tlscert.make_self_signed(rundir)
        self.tls_context = tlscert.server_context(self.cert, self.key)
        self.https = listeners.LoopbackServer(listeners.HttpHandler, self, "https")
        self.http = listeners.LoopbackServer(listeners.HttpHandler, self, "http")
        self.proxy_mode = proxy.ProxyMode(self.https.port)
        self.proxy = listeners.LoopbackServer(proxy.ProxyHandler, self, "proxy")
        self.control = listeners.LoopbackServer(control.ControlHandler, self, "control")
        self.servers = [self.https, self.http, self.proxy, self.control]
        api.install(self)  # the REST API (api.py)

    def state(self):
        return {"pid": os.getpid(), "https_port": self.https.port, "http_port": self.http.port,
                "proxy_port": self.proxy.port, "control_port": self.control.port,
                "cert": self.cert}

    def dispatch(self, req):
        for handler in self.handlers:
            reply = handler(req)
            if reply is not None:
                return reply
        return replies.Reply.text(404, "no reply scripted for %s %s" % (req.method, req.path))

    def take_lease(self):
        with self._lease_lock:
            if self._leased:
                return False
            self._leased = True
            return True

    def leased(self):
        with self._lease_lock:
            return self._leased

    # Control operations.
    def op_hello(self, msg):
        return self.state()

    def op_script(self, msg):
        rules = msg["rules"] if "rules" in msg else [msg["rule"]]
        return {"ids": [self.scripts.add(r) for r in rules]}

    def op_reset(self, msg):
        self.scripts.clear()
        self.journal.clear()
        self.proxy_mode.reset()
        return {}

    def op_journal(self, msg):
        return {"requests": self.journal.entries(clear=bool(msg.get("clear")))}

    def op_proxy(self, msg):
        self.proxy_mode.set(msg)
        return {}

    def serve(self):
        for s in self.servers:
            threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
        tmp = self.state_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(self.state(), f)
        os.replace(tmp, self.state_file)

    def stop(self, why):
        with self._stop_lock:
            if self.stopping.is_set():
                return
            self.stopping.set()
        print("test service %d: stopping (%s)" % (os.getpid(), why), file=sys.stderr)
        for path in (self.cert, self.key):
            try:
                os.remove(path)
            except OSError:
                pass
        try:
            os.remove(self.state_file)  # tells the test that the service is gone
            os.rmdir(self.rundir)  # only when empty: after a test that crashed
        except OSError:
            pass
        sys.stderr.flush()
        os._exit(0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dir", required=True, help="run directory (state file, certificate)")
    ap.add_argument("--lifetime", type=float, default=600,
                    help="stop after this many seconds, or after the test's deadline when that is later")
    ap.add_argument("--lease-wait", type=float, default=30,
                    help="stop when no control connection said hello within this many seconds"
                         " (times how slow the machine is)")
    args = ap.parse_args()

    service = Service(os.path.abspath(args.dir))
    signal.signal(signal.SIGTERM, lambda *a: service.stop("SIGTERM"))
    signal.signal(signal.SIGINT, lambda *a: service.stop("SIGINT"))
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    service.serve()
    started = time.monotonic()
    # The test may run as long as its stretched limit: the lease, which
    # closes with the test program, ends the service before that.
    lifetime = testdeadline.Lifetime(args.lifetime)
    lease_wait = args.lease_wait * testdeadline.slowness()
    while True:
        time.sleep(0.2)
        age = time.monotonic() - started
        if lifetime.over():
            service.stop(lifetime.why())
        if age > lease_wait and not service.leased():
            service.stop("no control connection within %gs" % lease_wait)
        if not os.path.isdir(service.rundir):
            service.stop("run directory removed")


if __name__ == "__main__":
    main()
