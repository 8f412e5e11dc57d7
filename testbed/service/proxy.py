"""An HTTP proxy that answers CONNECT, as the tunnel program's local proxy does.

Modes (set over the control channel):
  accept  answer 200 and relay the tunnel to a loopback port (by default the
          service's own HTTPS port), whatever host the client asked for:
          nothing ever leaves loopback
  refuse  answer with a status (default 503) and close
  stall   read the request and answer nothing for stall_ms (bounded), then close
"""

import select
import socket
import socketserver
import sys
import threading

import httpwire
import replies


class ProxyMode:
    def __init__(self, upstream_port):
        self._lock = threading.Lock()
        self.default_upstream = upstream_port
        self.reset()

    def reset(self):
        with self._lock:
            self.mode = "accept"
            self.status = 503
            self.stall_ms = 60000
            self.upstream = self.default_upstream

    def set(self, settings):
        with self._lock:
            mode = settings.get("mode", "accept")
            if mode not in ("accept", "refuse", "stall"):
                raise ValueError("unknown proxy mode %r" % mode)
            self.mode = mode
            self.status = int(settings.get("status", 503))
            self.stall_ms = int(settings.get("stall_ms", 60000))
            self.upstream = int(settings.get("upstream", self.default_upstream))

    def snapshot(self):
        with self._lock:
            return self.mode, self.status, self.stall_ms, self.upstream


def relay(a, b, stop_event):
    socks = [a, b]
    while not stop_event.is_set():
        ready, _, _ = select.select(socks, [], [], 0.5)
        for s in ready:
            data = s.recv(65536)
            if not data:
                return
            (b if s is a else a).sendall(data)


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        service = self.server.service
        sock = self.request
        sock.settimeout(30)
        rfile = sock.makefile("rb")
        try:
            req = httpwire.read_request(rfile, "proxy")
            if req is None:
                return
            service.journal.add(req)
            if req.method != "CONNECT":
                sock.sendall(httpwire.build_head(501, None, [("Content-Length", "0"), ("Connection", "close")]))
                return
            mode, status, stall_ms, upstream = service.proxy_mode.snapshot()
            if mode == "refuse":
                sock.sendall(httpwire.build_head(status, None, [("Content-Length", "0"), ("Connection", "close")]))
            elif mode == "stall":
                replies.stall(service.stopping, stall_ms)
            else:
                with socket.create_connection(("127.0.0.1", upstream), timeout=10) as up:
                    sock.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                    sock.settimeout(None)
                    up.settimeout(None)
                    relay(sock, up, service.stopping)
        except (httpwire.WireError, ValueError) as e:
            print("test service: proxy: %s" % e, file=sys.stderr)
        except OSError:
            pass
        finally:
            try:
                rfile.close()
                sock.close()
            except OSError:
                pass
