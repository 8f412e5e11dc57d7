"""Replies scripted by the tests.

A rule matches a request by path (and optionally method, query, listener
kind) and says how to answer. Rules are tried in the order they were added;
a rule with "times" is used up after that many matches.

Reply fields (all optional):
  status      int, default 200 (302 when "redirect" is given)
  reason      reason phrase; default the standard one
  headers     [[name, value], ...] sent in this order
  body        text (sent as UTF-8)
  body_b64    bytes as base64
  body_file   path of a file on this machine whose bytes are sent
  encoding    "gzip", "deflate" (zlib format) or "deflate-raw": the body is
              compressed and Content-Encoding is set
  redirect    Location to send
  chunked     true: Transfer-Encoding chunked instead of Content-Length
  no_length   true: neither Content-Length nor chunked; the body ends when
              the connection closes
  stall_ms    wait this long before sending anything
  partial     {"send": n, "stall_ms": m}: announce the whole body, send only
              its first n bytes, wait m ms, then close the connection
  close       true: close the connection after the reply
  drop        true: read the request, send nothing, close the connection
              (after stall_ms): a server that stops answering mid-request
  drip        {"every_ms": m, "for_ms": t}: announce the whole body, then
              send it one byte every m ms (at least MIN_DRIP_STEP_MS), for t
              ms (default and at most MAX_DRIP_MS), then close the connection
              with the rest unsent: a host slow enough to hold a client that
              has no total limit, never quite stalled. It ends sooner when the
              service stops, the client goes, or the whole body has gone out.
"""

import base64
import gzip
import threading
import time
import zlib

import httpwire

MAX_STALL_MS = 120000
# A drip outlasts the patience of any test (the service's default lifetime).
MAX_DRIP_MS = 600000
MIN_DRIP_STEP_MS = 10


def stall(stop_event, ms):
    """Waits up to ms (bounded), returning early when the service stops."""
    stop_event.wait(min(max(int(ms), 0), MAX_STALL_MS) / 1000.0)


def drip(sock, body, fields, stop_event, sent):
    """Sends body a byte at a time as the drip fields say, telling sent of
    each. True when all of it went out, False when the drip ended first (the
    connection must close)."""
    step = max(int(fields.get("every_ms", 500)), MIN_DRIP_STEP_MS) / 1000.0
    length = min(max(int(fields.get("for_ms", MAX_DRIP_MS)), 0), MAX_DRIP_MS) / 1000.0
    end = time.monotonic() + length
    for i in range(len(body)):
        if stop_event.wait(step) or time.monotonic() >= end:
            return False
        sock.sendall(body[i:i + 1])
        sent(1)
    return True


class Rule:
    def __init__(self, fields, rule_id):
        self.id = rule_id
        self.fields = fields
        self.path = fields.get("path")
        self.prefix = bool(fields.get("prefix", False))
        self.method = fields.get("method")
        self.query = fields.get("query")
        self.kind = fields.get("kind")
        self.times = fields.get("times")
        if self.path is None:
            raise ValueError("a rule needs a path")

    def matches(self, req):
        if self.times is not None and self.times <= 0:
            return False
        if self.method is not None and self.method != req.method:
            return False
        if self.kind is not None and self.kind != req.kind:
            return False
        if self.query is not None and self.query != req.query:
            return False
        if self.prefix:
            return req.path.startswith(self.path)
        return req.path == self.path


class ReplyScripts:
    def __init__(self):
        self._lock = threading.Lock()
        self._rules = []
        self._next_id = 1

    def add(self, fields):
        with self._lock:
            rule = Rule(fields, self._next_id)
            self._next_id += 1
            self._rules.append(rule)
            return rule.id

    def clear(self):
        with self._lock:
            self._rules = []

    def take(self, req):
        with self._lock:
            for rule in self._rules:
                if rule.matches(req):
                    if rule.times is not None:
                        rule.times -= 1
                    return rule.fields
        return None

    # A request handler for the service's dispatch chain.
    def handle(self, req):
        fields = self.take(req)
        return Reply(fields) if fields is not None else None


def encode_body(body, encoding):
    if encoding in (None, ""):
        return body
    if encoding == "gzip":
        return gzip.compress(body)
    if encoding == "deflate":
        return zlib.compress(body)
    if encoding == "deflate-raw":
        c = zlib.compressobj(wbits=-15)
        return c.compress(body) + c.flush()
    raise ValueError("unknown encoding %r" % encoding)


class Reply:
    """One answer; also used by other handlers of the service."""

    def __init__(self, fields):
        self.fields = fields

    @staticmethod
    def text(status, body, content_type="text/plain; charset=utf-8"):
        return Reply({"status": status, "body": body,
                      "headers": [["Content-Type", content_type]]})

    def body_bytes(self):
        s = self.fields
        if "body_b64" in s:
            return base64.b64decode(s["body_b64"])
        if "body_file" in s:
            with open(s["body_file"], "rb") as f:
                return f.read()
        return s.get("body", "").encode("utf-8")

    def send(self, sock, req, stop_event, sent=lambda count: None):
        """Writes the reply, telling sent how many body bytes went out as they
        go. Returns True when the connection may be reused."""
        s = self.fields
        if s.get("stall_ms"):
            stall(stop_event, s["stall_ms"])
        if s.get("drop"):
            return False
        status = int(s.get("status", 302 if "redirect" in s else 200))
        headers = [tuple(h) for h in s.get("headers", [])]
        if "redirect" in s:
            headers.append(("Location", s["redirect"]))
        encoding = s.get("encoding")
        body = encode_body(self.body_bytes(), encoding)
        if encoding:
            headers.append(("Content-Encoding", "deflate" if encoding.startswith("deflate") else encoding))
        no_body = req.method == "HEAD" or status in (204, 304) or 100 <= status < 200
        close = bool(s.get("close")) or bool(s.get("no_length"))
        if s.get("chunked"):
            headers.append(("Transfer-Encoding", "chunked"))
        elif not s.get("no_length") and status not in (204, 304):
            headers.append(("Content-Length", str(len(body))))
        if close:
            headers.append(("Connection", "close"))
        sock.sendall(httpwire.build_head(status, s.get("reason"), headers))
        if no_body:
            return not close
        if s.get("drip") is not None:
            return drip(sock, body, s["drip"], stop_event, sent) and not close
        partial = s.get("partial")
        if partial is not None:
            piece = body[:int(partial.get("send", 0))]
            sock.sendall(piece)
            sent(len(piece))
            stall(stop_event, partial.get("stall_ms", 0))
            return False
        if s.get("chunked"):
            step = 4096
            for i in range(0, len(body), step):
                piece = body[i:i + step]
                sock.sendall(b"%x\r\n%s\r\n" % (len(piece), piece))
                sent(len(piece))
            sock.sendall(b"0\r\n\r\n")
        else:
            sock.sendall(body)
            sent(len(body))
        return not close
