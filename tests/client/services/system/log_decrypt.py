#!/usr/bin/python3
"""Decrypts a client log file independently of the client's code.

Usage: log_decrypt.py <log file> <byte offset> <result file>

Reads the log from the offset on; every line must be
"[YYYY-MM-DD hh:mm:ss]<base64>\r\n" with nothing else in between, the base64
an AES-128-CBC ciphertext (API key and IV) with valid PKCS#7 padding.
The result file (written atomically) starts with "OK" or "ERR <reason>",
followed by one line per log line: "<timestamp>\t<hex of the plaintext>".
"""
import base64
import binascii
import datetime
import os
import re
import sys

KEY = b"Hs3pL9eWc0TbuY7x"
IV = b"q7rdn42vk8zt0mwa"
LINE = re.compile(rb"\[(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\]([A-Za-z0-9+/=]*)\r\n")


def decrypt(b64):
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

    if not b64:
        return b""
    data = base64.b64decode(b64, validate=True)
    if len(data) == 0 or len(data) % 16:
        raise ValueError("ciphertext length %d" % len(data))
    dec = Cipher(algorithms.AES(KEY), modes.CBC(IV)).decryptor()
    plain = dec.update(data) + dec.finalize()
    pad = plain[-1]
    if not 1 <= pad <= 16 or plain[-pad:] != bytes([pad]) * pad:
        raise ValueError("bad padding")
    return plain[:-pad]


def check(path, offset):
    with open(path, "rb") as f:
        data = f.read()[offset:]
    out = []
    pos = 0
    while pos < len(data):
        m = LINE.match(data, pos)
        if not m:
            raise ValueError("malformed line at byte %d: %r" % (offset + pos, data[pos:pos + 60]))
        y, mo, d, h, mi, s = (int(g) for g in m.groups()[:6])
        datetime.datetime(y, mo, d, h, mi, s)  # a real date and time
        stamp = data[m.start() + 1:m.start() + 20].decode()
        out.append("%s\t%s" % (stamp, binascii.hexlify(decrypt(m.group(7))).decode()))
        pos = m.end()
    return out


def main():
    path, offset, result = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    try:
        lines = ["OK"] + check(path, offset)
    except Exception as e:  # reported to the test, which fails on it
        lines = ["ERR %s: %s" % (type(e).__name__, e)]
    tmp = result + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, result)


if __name__ == "__main__":
    main()
