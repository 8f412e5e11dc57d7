"""Broken API replies, made from the reply the state model would send.

Each mangling damages one thing a client must not trust: the outer JSON,
the types and sizes of the envelope's members, the bytes of its texts, or
the encrypted "Data" (its base64, its length, its padding, its plaintext).
The body is built here by hand, so it can hold what a JSON writer never
would (raw non-UTF-8 bytes, a cut, nesting deeper than any parser allows).

  body(name, ret, message, data, encrypt, encrypt_raw) -> bytes

"encrypt" is the API's AES (text -> base64 with PKCS#7), "encrypt_raw" the
same cipher without padding (bytes whose length is a multiple of 16 ->
base64).
"""

import base64
import json

# Envelope manglings: no client may read a success out of these.
ENVELOPE = ("truncated", "not_json", "root_array", "ret_text", "ret_huge", "ret_object",
            "message_array", "message_huge", "message_non_utf8", "message_escapes", "message_controls",
            "deep_nesting")
# "Ret" stays as the state model answered; only "Data" is damaged.
DATA = ("data_number", "data_huge", "data_not_base64", "cipher_truncated", "cipher_padding",
        "data_garbage", "data_non_utf8", "data_escapes", "data_deep")
NAMES = ENVELOPE + DATA

DEPTH = 100000


def _compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False) + "\n"


def _dump(value):
    return json.dumps(value, ensure_ascii=False).encode("utf-8")


def _envelope(ret, message, data_json_bytes):
    """An envelope whose "Data" member is the given raw JSON bytes."""
    head = _dump({"Ret": ret, "Message": message})
    return head[:-1] + b',"Data":' + data_json_bytes + b"}"


def body(name, ret, message, data, encrypt, encrypt_raw):
    plain = _compact(data).encode("utf-8") if data is not None else b""
    good_data = encrypt(plain)
    good = {"Ret": ret, "Message": message, "Data": good_data}

    if name == "truncated":
        whole = _dump(good)
        return whole[:len(whole) // 2]
    if name == "not_json":
        return b"<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>"
    if name == "root_array":
        return _dump([ret, message, good_data])
    if name == "ret_text":
        return _dump(dict(good, Ret=str(ret)))
    if name == "ret_huge":
        return _dump(dict(good, Ret=10 ** 30))
    if name == "ret_object":
        return _dump(dict(good, Ret={"code": ret}))
    if name == "message_array":
        return _dump(dict(good, Ret=300, Message=["请求失败", 1]))
    if name == "message_huge":
        return _dump(dict(good, Ret=300, Message="服务繁忙，请稍后再试" * 30000))
    if name == "message_non_utf8":
        # Raw bytes inside the JSON text: Latin-1, a cut sequence, a stray
        # continuation byte and an over-long form.
        head = _dump({"Ret": ret})[:-1]
        return head + b',"Message":"\xe6\x9c\x8d\xb0 \xff\xfe \xc0\xaf caf\xe9","Data":"' + \
            good_data.encode("ascii") + b'"}'
    if name == "message_escapes":
        # Valid JSON text whose escapes decode to what UTF-8 cannot hold: a
        # lone low surrogate and a NUL.
        head = _dump({"Ret": ret})[:-1]
        return head + b',"Message":"\\udc00 \\u0000 end","Data":"' + good_data.encode("ascii") + b'"}'
    if name == "message_controls":
        return _dump(dict(good, Ret=300, Message="服务\u0007繁忙\r\n请\u001b稍后\u007f"))
    if name == "deep_nesting":
        return _envelope(ret, message, b"[" * DEPTH + b"]" * DEPTH)

    if name == "data_number":
        return _envelope(ret, message, b"123456789012345678901234567890")
    if name == "data_huge":
        return _dump(dict(good, Data="@" * 1000000))
    if name == "data_not_base64":
        return _dump(dict(good, Data="%%% not base64 %%%"))
    if name == "cipher_truncated":
        raw = base64.b64decode(good_data) if good_data else b"\x00" * 32
        return _dump(dict(good, Data=base64.b64encode(raw[:-5]).decode("ascii")))
    if name == "cipher_padding":
        # Zero-filled instead of PKCS#7: the last byte is never a valid pad.
        padded = plain + b"\x00" * (16 - len(plain) % 16)
        return _dump(dict(good, Data=encrypt_raw(padded)))
    if name == "data_garbage":
        noise = bytes((i * 151 + 17) % 256 for i in range(300))
        return _dump(dict(good, Data=encrypt(noise)))
    if name == "data_non_utf8":
        if b'":"' in plain:
            broken = plain.replace(b'":"', b'":"\xff\xfe\xc3', 1)
        else:
            broken = b'{"text":"\xff\xfe\xc3"}\n'
        return _dump(dict(good, Data=encrypt(broken)))
    if name == "data_escapes":
        if b'":"' in plain:
            broken = plain.replace(b'":"', b'":"\\udc00\\u0000', 1)
        else:
            broken = b'{"text":"\\udc00\\u0000"}\n'
        return _dump(dict(good, Data=encrypt(broken)))
    if name == "data_deep":
        return _dump(dict(good, Data=encrypt(b"[" * DEPTH + b"]" * DEPTH)))
    raise ValueError("unknown mangling %r" % name)
