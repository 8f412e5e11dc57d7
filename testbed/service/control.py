"""The control channel: one JSON object per line each way, over TCP on loopback.

The first connection that says "hello" holds the lease: when it closes (the
test program ended, even by a crash) the service stops.
"""

import json
import socketserver
import sys
import traceback


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        service = self.server.service
        owner = False
        try:
            for line in self.rfile:
                line = line.strip()
                if not line:
                    continue
                try:
                    msg = json.loads(line)
                    op = msg.get("op")
                    if op == "hello":
                        owner = service.take_lease() or owner
                    fn = service.ops.get(op)
                    if fn is None:
                        raise ValueError("unknown op %r" % op)
                    result = fn(msg) or {}
                    result["ok"] = True
                except Exception as e:  # reported to the test, the service goes on
                    traceback.print_exc(file=sys.stderr)
                    result = {"ok": False, "error": "%s: %s" % (type(e).__name__, e)}
                self.wfile.write(json.dumps(result, ensure_ascii=True).encode("ascii") + b"\n")
                self.wfile.flush()
                if op == "stop" and result.get("ok"):
                    service.stop("stop requested")
        except OSError:
            pass
        finally:
            if owner:
                service.stop("lease connection closed")
