"""The record of every request the service received, in arrival order."""

import base64
import threading


class Journal:
    def __init__(self):
        self._lock = threading.Lock()
        self._entries = []
        self._seq = 0

    def add(self, req):
        with self._lock:
            self._seq += 1
            entry = {
                "seq": self._seq,
                "kind": req.kind,
                "method": req.method,
                "target": req.target,
                "path": req.path,
                "query": req.query,
                "version": req.version,
                "headers": [[n, v] for n, v in req.headers],
                "body": req.body.decode("utf-8", errors="replace"),
                "body_b64": base64.b64encode(req.body).decode("ascii"),
            }
            self._entries.append(entry)
            return entry

    def entries(self, clear=False):
        with self._lock:
            out = list(self._entries)
            if clear:
                self._entries = []
            return out

    def clear(self):
        with self._lock:
            self._entries = []
