"""Plain HTTP and HTTPS listeners on loopback.

Each connection runs on its own thread and may carry several requests
(keep-alive). Every request is journalled before it is answered.
"""

import socket
import socketserver
import ssl
import sys

import httpwire

IDLE_SECONDS = 30


class LoopbackServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    block_on_close = False

    def __init__(self, handler, service, kind, port=0):
        self.service = service
        self.kind = kind
        super().__init__(("127.0.0.1", port), handler)

    @property
    def port(self):
        return self.server_address[1]


class HttpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        server = self.server
        service = server.service
        sock = self.request
        sock.settimeout(IDLE_SECONDS)
        if server.kind == "https":
            try:
                sock = service.tls_context.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                return  # a probe that only shakes hands, or a client that gave up
        rfile = sock.makefile("rb")
        try:
            while not service.stopping.is_set():
                req = httpwire.read_request(rfile, server.kind)
                if req is None:
                    return
                entry = service.journal.add(req)
                reply = service.dispatch(req)
                sent = lambda count, entry=entry: service.journal.count_sent(entry, count)
                if not reply.send(sock, req, service.stopping, sent):
                    return
        except (httpwire.WireError, ValueError) as e:
            print("test service: %s: %s" % (server.kind, e), file=sys.stderr)
        except (OSError, socket.timeout):
            pass
        finally:
            try:
                rfile.close()
                sock.close()
            except OSError:
                pass
