"""HTTP/1.1 message reading and writing on a socket, kept byte-exact.

Header lines are kept as received (name case and order) because the tests
check exactly what the client sent.
"""

MAX_LINE = 65536
MAX_HEADERS = 200


class WireError(Exception):
    pass


class Request:
    def __init__(self, method, target, version, headers, body, kind):
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers          # [(name, value)] as received
        self.body = body                # bytes
        self.kind = kind                # listener kind: "https", "http", "proxy"
        path, _, query = target.partition("?")
        self.path = path
        self.query = query

    def header(self, name, default=None):
        low = name.lower()
        for n, v in self.headers:
            if n.lower() == low:
                return v
        return default


def read_line(rfile):
    line = rfile.readline(MAX_LINE + 1)
    if len(line) > MAX_LINE:
        raise WireError("line too long")
    return line


def read_head(rfile):
    """Returns (request line, [(name, value)]) or None at a clean end of stream."""
    line = read_line(rfile)
    while line in (b"\r\n", b"\n"):  # tolerate blank lines between requests
        line = read_line(rfile)
    if not line:
        return None
    request_line = line.rstrip(b"\r\n").decode("latin-1")
    headers = []
    while True:
        line = read_line(rfile)
        if not line:
            raise WireError("end of stream inside the header")
        if line in (b"\r\n", b"\n"):
            break
        if len(headers) >= MAX_HEADERS:
            raise WireError("too many header lines")
        text = line.rstrip(b"\r\n").decode("latin-1")
        name, sep, value = text.partition(":")
        if not sep:
            raise WireError("header line without a colon: %r" % text)
        headers.append((name, value.strip(" \t")))
    return request_line, headers


def read_request(rfile, kind):
    head = read_head(rfile)
    if head is None:
        return None
    request_line, headers = head
    parts = request_line.split(" ")
    if len(parts) != 3:
        raise WireError("bad request line: %r" % request_line)
    method, target, version = parts
    req = Request(method, target, version, headers, b"", kind)
    if method == "CONNECT":
        return req
    te = (req.header("Transfer-Encoding") or "").lower()
    if "chunked" in te:
        req.body = read_chunked(rfile)
    else:
        length = req.header("Content-Length")
        if length is not None:
            n = int(length)
            req.body = rfile.read(n)
            if len(req.body) != n:
                raise WireError("body shorter than Content-Length")
    return req


def read_chunked(rfile):
    body = bytearray()
    while True:
        size_line = read_line(rfile)
        if not size_line:
            raise WireError("end of stream inside a chunked body")
        size = int(size_line.split(b";")[0].strip(), 16)
        if size == 0:
            while read_line(rfile) not in (b"\r\n", b"\n", b""):
                pass
            return bytes(body)
        body += rfile.read(size)
        read_line(rfile)


def reason_for(status):
    try:
        from http import HTTPStatus
        return HTTPStatus(status).phrase
    except ValueError:
        return "Status"


def build_head(status, reason, headers):
    lines = ["HTTP/1.1 %d %s" % (status, reason if reason is not None else reason_for(status))]
    lines += ["%s: %s" % (n, v) for n, v in headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
