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
                "sent": 0,
            }
            self._entries.append(entry)
            return entry

    def count_sent(self, entry, count):
        """Adds count body bytes that the reply to entry's request put on the wire."""
        with self._lock:
            entry["sent"] += count

    def entries(self, clear=False):
        with self._lock:
            # Copies: a reply under way still counts its bytes into the entry.
            out = [dict(e) for e in self._entries]
            if clear:
                self._entries = []
            return out

    def clear(self):
        with self._lock:
            self._entries = []
