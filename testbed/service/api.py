"""The service's REST API for the client's tests.

Everything the client's API calls reach: the encrypted envelope (each
request's "Data" is decrypted with this module's own AES, each reply's
"Data" encrypted), a state model good enough for whole sign-in, line and
connect journeys, replies scripted per test at the envelope level, the
host-list page with its hidden paragraph, extra listeners, a port that
refuses, and a journal of every request with its decrypted payload.

Operations (see README.md for the protocol):
  api_journal    {"clear"} -> {"requests": [...]}: every request on every
                 listener, with "port", "headers" in order, raw "body",
                 "data_text" (decrypted "Data") and "data" (parsed, or null)
  api_script     {"rule"} or {"rules"} -> {"ids"}: envelope-level replies;
                 a rule with "pass": true only delays the request by its
                 "stall_ms" and lets the state model answer; a rule with
                 "mangle": <name> lets the state model answer and breaks
                 its reply (mangle.py); "user": <userNumber> matches only
                 requests whose token belongs to that user; "hold": <name>
                 keeps a matching request waiting until api_release of that
                 name (at most 120 s), then answers as the rule says
  api_release    {"hold"}: lets the requests held under that name go on,
                 and any that arrive later
  api_release_all -> {"waiting"}: lets every held request go on (waiting:
                 how many were held), and any that a hold would keep later,
                 until api_reset: what a test asks once a check has failed
                 (it runs no later row then: no hold would be in force)
  api_holds      -> {"holds": {name: {"arrived", "waiting", "released"}}}
  api_manglings  -> {"envelope": [...], "data": [...]}: the names mangle.py
                 knows
  api_setup      {"users", "lines", "status", "ad", "revoke_tokens",
                 "token_suffix" (appended to every token issued from then
                 on), "clear"}; a user may bring "lines" of its own (what
                 /v1/node gives that user instead of the service's) and
                 "devices" already signed in ([{"client", "deviceOs",
                 "deviceDetail"}])
  api_state      -> {"users", "connections", "forgot", "tokens"}
  api_listen     {"kind": "https"|"http", "count"} -> {"ports"}
  api_closed_port -> {"port"}: a loopback port with nothing listening
  api_hostpage   {"path", "hosts", "variant"}: serve the host-list page
  api_encrypt    {"text"} -> {"base64"}
  api_decrypt    {"base64"} -> {"ok", "text"}
  api_write_config {"path", "hostget", "hostlist", "plain"}: a config.dat
  api_read_config  {"path"} -> {"raw", "ok", "text", "json"}
"""

import base64
import itertools
import json
import socket
import threading
import time

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

import listeners
import mangle
import replies

KEY = b"Hs3pL9eWc0TbuY7x"
IV = b"q7rdn42vk8zt0mwa"

# Which listener port the current connection thread serves.
_local = threading.local()


def encrypt(plain):
    """base64 of AES-128-CBC/PKCS#7 with the API key and IV; "" for b""."""
    if isinstance(plain, str):
        plain = plain.encode("utf-8")
    if not plain:
        return ""
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    enc = Cipher(algorithms.AES(KEY), modes.CBC(IV)).encryptor()
    return base64.b64encode(enc.update(padded) + enc.finalize()).decode("ascii")


def encrypt_raw(block_bytes):
    """base64 of AES-128-CBC without padding (length a multiple of 16)."""
    enc = Cipher(algorithms.AES(KEY), modes.CBC(IV)).encryptor()
    return base64.b64encode(enc.update(block_bytes) + enc.finalize()).decode("ascii")


def decrypt(text):
    """The plaintext bytes, or None when text is not a valid ciphertext."""
    try:
        raw = base64.b64decode(text, validate=True)
    except (ValueError, TypeError):
        return None
    if not raw or len(raw) % 16:
        return None
    dec = Cipher(algorithms.AES(KEY), modes.CBC(IV)).decryptor()
    padded = dec.update(raw) + dec.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    try:
        return unpadder.update(padded) + unpadder.finalize()
    except ValueError:
        return None


def compact(value):
    """JSON the way the client's compact writer lays it out: no spaces, one
    final line feed."""
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False) + "\n"


class ApiListenerHandler(listeners.HttpHandler):
    def handle(self):
        _local.port = self.server.port
        super().handle()


def trojan_link(password, host, port, sni, remark):
    return "trojan://%s@%s:%d?security=tls&type=tcp&headerType=none&sni=%s#%s" % (
        password, host, port, sni, remark)


def vmess_link(uid, host, port, sni, remark):
    doc = {"v": "2", "ps": remark, "add": host, "port": str(port), "id": uid, "aid": "0",
           "scy": "auto", "net": "ws", "type": "none", "host": sni, "path": "/ws", "tls": "tls"}
    return "vmess://" + base64.b64encode(json.dumps(doc).encode("utf-8")).decode("ascii")


def default_lines():
    return [
        {"country_id": 3, "country_cn_name": "日本", "country_en_name": "Japan", "test_ip": "127.0.0.3",
         "country_icon": "", "country_sort": 7, "longitude": "139.69", "latitude": "35.68",
         "protocol": "trojan", "node_ip": "127.0.0.1",
         "link": trojan_link("line3-secret", "127.0.0.1", 8443, "jp.vexa.test", "JP")},
        {"country_id": 5, "country_cn_name": "美国", "country_en_name": "United States",
         "test_ip": "127.0.0.5", "country_icon": "", "country_sort": 5, "longitude": "-77.03",
         "latitude": "38.90", "protocol": "vmess", "node_ip": "127.0.0.1",
         "link": vmess_link("0b5a2f4e-6c1d-4e8a-9f3b-2d7c1e0a5b64", "127.0.0.1", 8444,
                            "us.vexa.test", "US")},
    ]


class ApiState:
    """Users, tokens, devices, lines and connections of one service run."""

    def __init__(self, https_port):
        self.lock = threading.RLock()
        self.ids = itertools.count(1)
        self.users = []
        self.tokens = {}          # token -> (user, client device id)
        self.connections = {}     # connectid (int) -> record
        self.forgot = []
        self.lines = default_lines()
        self.status = {
            "domains": "https://127.0.0.1:%d" % https_port,
            "userCancel": "0",
            "payUrl": "https://pay.vexa.test/pay", "serviceUrl": "https://vexa.test/service",
            "lossUrl": "https://vexa.test/lost", "termsUrl": "https://vexa.test/terms",
            "privacyUrl": "https://vexa.test/privacy", "notice": "欢迎使用",
            "noticeUrl": "https://vexa.test/notice", "winVersion": "1.0.5",
            "winVersionDesc": "", "winVersionUrl": "https://vexa.test/VexaSetup.exe",
            "winVersionMd5": "", "mainUrl": "https://vexa.test/",
        }
        self.ad = {}              # {"adImg", "adimgUrl"} sent with every sign-in when set
        self.token_suffix = ""    # lets a test give tokens characters a URL must escape

    # --- set-up from the tests ---
    def new_user(self, fields):
        n = next(self.ids)
        user = {"userNumber": fields.get("userNumber", str(100000 + n)),
                "userName": fields.get("userName", ""), "password": fields.get("password", ""),
                "email": fields.get("email", ""), "userType": fields.get("userType", "free"),
                "expire": str(fields.get("expire", "30")),
                "dueTime": fields.get("dueTime", "2099-12-31 23:59:59"),
                "createdAt": fields.get("createdAt", "2024-01-01 00:00:00"),
                "inviteCode": fields.get("inviteCode", "INV%d" % n),
                "guestDevice": fields.get("guestDevice", ""),
                "cancelled": False, "devices": []}
        user["passwordSet"] = bool(user["password"])
        if "lines" in fields:
            user["lines"] = list(fields["lines"])
        for d in fields.get("devices", []):
            user["devices"].append({"deviceId": next(self.ids), "client": d.get("client", ""),
                                    "deviceOs": d.get("deviceOs", ""),
                                    "deviceDetail": d.get("deviceDetail", ""),
                                    "time": time.strftime("%Y-%m-%d %H:%M:%S")})
        self.users.append(user)
        return user

    def setup(self, msg):
        with self.lock:
            if msg.get("clear"):
                self.users, self.tokens, self.connections, self.forgot = [], {}, {}, []
            for u in msg.get("users", []):
                self.new_user(u)
            if "lines" in msg:
                self.lines = list(msg["lines"])
            if "status" in msg:
                self.status.update(msg["status"])
            if "ad" in msg:
                self.ad = dict(msg["ad"])
            if "token_suffix" in msg:
                self.token_suffix = str(msg["token_suffix"])
            if msg.get("revoke_tokens"):
                self.tokens = {}
            return {}

    def user_number_of(self, token):
        """The userNumber whose sign-in issued token, or None."""
        with self.lock:
            session = self.tokens.get(token)
            return session[0]["userNumber"] if session else None

    def dump(self):
        with self.lock:
            users = []
            for u in self.users:
                users.append({k: v for k, v in u.items()})
            conns = [dict(c, connectid=cid) for cid, c in sorted(self.connections.items())]
            return {"users": users, "connections": conns, "forgot": list(self.forgot),
                    "tokens": sorted(self.tokens)}

    # --- the endpoints ---
    def find_user(self, name):
        for u in self.users:
            if not u["cancelled"] and name and name in (u["userName"], u["email"], u["userNumber"]):
                return u
        return None

    def add_device(self, user, client_id, data):
        for d in user["devices"]:
            if d["client"] == client_id:
                d["time"] = time.strftime("%Y-%m-%d %H:%M:%S")
                return d
        d = {"deviceId": next(self.ids), "client": client_id,
             "deviceOs": "%s %s" % (data.get("osName", ""), data.get("osVersion", "")),
             "deviceDetail": data.get("phoneModel", ""),
             "time": time.strftime("%Y-%m-%d %H:%M:%S")}
        user["devices"].append(d)
        return d

    def user_data(self, user, token):
        out = {"userNumber": user["userNumber"], "userType": user["userType"],
               "email": user["email"], "passwordSet": user["passwordSet"],
               "deviceNum": len(user["devices"]), "defaultLang": "zh-CN",
               "inviteCode": user["inviteCode"],
               "invitationLink": "https://vexa.test/i/" + user["inviteCode"],
               "createdAt": user["createdAt"], "dueTime": user["dueTime"],
               "accessToken": token, "expire": user["expire"]}
        out.update(self.ad)
        return out

    def sign_in(self, data, client_id):
        kind = data.get("type")
        if kind == 1:
            device = data.get("deviceId") or client_id
            user = next((u for u in self.users if not u["cancelled"] and u["guestDevice"] == device), None)
            if user is None:
                user = self.new_user({"guestDevice": device})
        elif kind == 2:
            user = self.find_user(data.get("userName", ""))
            if user is None or not user["passwordSet"] or user["password"] != data.get("password"):
                return 300, "账号或密码错误", None
        else:
            return 300, "参数错误", None
        token = "tok-%d-%s%s" % (next(self.ids), user["userNumber"], self.token_suffix)
        self.tokens[token] = (user, client_id)
        self.add_device(user, client_id, data)
        return 200, "登录成功", self.user_data(user, token)

    def handle(self, method, path, data, token, client_id):
        """(Ret, Message, Data or None) for an API request."""
        with self.lock:
            if path == "/v1/status" and method == "GET":
                return 200, "", dict(self.status)
            if path == "/v1/user" and method == "POST":
                return self.sign_in(data, client_id)
            if path == "/v1/user/forgot" and method == "POST":
                email = data.get("email", "")
                self.forgot.append(email)
                if self.find_user(email) is None:
                    return 300, "账号不存在", None
                return 200, "重置密码邮件已发送，请查收", None
            session = self.tokens.get(token)
            if session is None:
                return 404, "登录已失效，请重新登录", None
            user = session[0]
            if path == "/v1/user/password" and method == "POST":
                if user["passwordSet"] and data.get("oldPassword") != user["password"]:
                    return 300, "原密码错误", None
                if not data.get("newPassword"):
                    return 300, "密码不能为空", None
                user["password"], user["passwordSet"] = data["newPassword"], True
                return 200, "设置成功", None
            if path == "/v1/user/email" and method == "POST":
                email = data.get("email", "")
                if "@" not in email:
                    return 300, "邮箱格式错误", None
                user["email"] = email
                return 200, "设置成功", None
            if path == "/v1/user/cancel" and method == "POST":
                if data.get("action") != "cancel":
                    return 300, "参数错误", None
                user["cancelled"] = True
                self.tokens = {t: s for t, s in self.tokens.items() if s[0] is not user}
                return 200, "注销成功", None
            if path == "/v1/device" and method == "GET":
                rows = [{"deviceId": d["deviceId"], "deviceOs": d["deviceOs"],
                         "deviceDetail": d["deviceDetail"], "time": d["time"],
                         "current": 1 if d["client"] == session[1] else 0} for d in user["devices"]]
                return 200, "", {"device_list": rows}
            if path == "/v1/device" and method == "POST":
                try:
                    target = int(data.get("offline", ""))
                except ValueError:
                    return 300, "参数错误", None
                dev = next((d for d in user["devices"] if d["deviceId"] == target), None)
                if dev is None:
                    return 300, "设备不存在", None
                user["devices"].remove(dev)
                self.tokens = {t: s for t, s in self.tokens.items()
                               if not (s[0] is user and s[1] == dev["client"])}
                return 200, "删除成功", None
            if path == "/v1/node" and method == "GET":
                keys = ("country_id", "country_cn_name", "country_en_name", "test_ip", "country_icon",
                        "country_sort", "longitude", "latitude")
                lines = user.get("lines", self.lines)
                return 200, "", {"vip": [{k: ln[k] for k in keys if k in ln} for ln in lines]}
            if path == "/v1/node/connect" and method == "POST":
                return self.connect(data, user, client_id)
            return 300, "未知接口", None

    def connect(self, data, user, client_id):
        if data.get("type") == 2:
            cid = data.get("connectid")
            conn = self.connections.get(cid) if isinstance(cid, int) else None
            if conn is None:
                return 300, "连接不存在", None
            conn["open"] = False
            conn["closedAt"] = time.time()
            return 200, "", None
        if data.get("type") != 1:
            return 300, "参数错误", None
        wanted = data.get("country_id")
        line = next((ln for ln in self.lines if ln.get("country_id") == wanted), None)
        if line is None and wanted == 0 and self.lines:
            line = self.lines[0]  # the automatic line picks the first
        if line is None:
            return 300, "线路不存在", None
        if user["expire"] in ("", "0"):
            return 300, "服务已到期", None
        cid = next(self.ids)
        self.connections[cid] = {"open": True, "nodeid": line["country_id"], "device": client_id,
                                 "group": data.get("group", ""), "userNumber": user["userNumber"]}
        return 200, "", {"connectid": str(cid), "nodeid": line["country_id"],
                         "name": line.get("country_cn_name", ""), "type": data.get("group", ""),
                         "country": line.get("country_cn_name", ""),
                         "node_ip": line.get("node_ip", ""), "protocol": line.get("protocol", ""),
                         "linkURL": line.get("link", "")}


class ApiRule:
    """An envelope-level reply: match fields path, method, port, times."""

    def __init__(self, fields):
        self.fields = fields
        self.times = fields.get("times")

    def matches(self, req, port, user):
        f = self.fields
        if self.times is not None and self.times <= 0:
            return False
        if "user" in f and f["user"] != user:
            return False
        if "path" in f and f["path"] != req.path:
            return False
        if "method" in f and f["method"] != req.method:
            return False
        if "port" in f and f["port"] != port:
            return False
        return True


def envelope_reply(f, ret=200, message="", data=None):
    """Builds a Reply from rule fields f (or from the state model's answer).

    status (HTTP, default 200), stall_ms, close, drop, partial; then the body: "empty": true,
    "body" (raw text), "envelope" (any JSON value, sent as is), or the
    envelope from "ret", "message" and one of "data" (JSON, encrypted),
    "data_text" (text, encrypted), "data_raw" (JSON, unencrypted); "omit"
    lists envelope members to leave out.
    """
    if f.get("empty"):
        body = ""
    elif "body" in f:
        body = f["body"]
    elif "envelope" in f:
        body = json.dumps(f["envelope"], ensure_ascii=False)
    else:
        env = {"Ret": f.get("ret", ret), "Message": f.get("message", message)}
        if "data_raw" in f:
            env["Data"] = f["data_raw"]
        elif "data_text" in f:
            env["Data"] = encrypt(f["data_text"])
        elif "data" in f:
            env["Data"] = encrypt(compact(f["data"]))
        elif data is not None:
            env["Data"] = encrypt(compact(data))
        else:
            env["Data"] = ""
        for name in f.get("omit", []):
            env.pop(name, None)
        body = json.dumps(env, ensure_ascii=False)
    out = {"status": int(f.get("status", 200)), "body": body,
           "headers": [["Content-Type", "application/json; charset=utf-8"]]}
    for k in ("stall_ms", "close", "drop", "partial"):
        if k in f:
            out[k] = f[k]
    return replies.Reply(out)


class Api:
    def __init__(self, service):
        self.service = service
        self.state = ApiState(service.https.port)
        self.lock = threading.Lock()
        self.rules = []
        self.journal = []
        self.seq = 0
        self.hostpage = None
        self.extra = []
        self.holds = {}   # name -> {"event", "arrived", "waiting"}
        self.released_all = False  # api_release_all: no hold keeps a request

    def port_of(self, req):
        port = getattr(_local, "port", None)
        if port is not None:
            return port
        return self.service.https.port if req.kind == "https" else self.service.http.port

    # First in the chain: journals, answers nothing.
    def record(self, req):
        if req.kind == "proxy":
            return None
        text, data = None, None
        try:
            env = json.loads(req.body.decode("utf-8")) if req.body else None
            if isinstance(env, dict) and isinstance(env.get("Data"), str):
                plain = decrypt(env["Data"])
                if plain is not None:
                    text = plain.decode("utf-8", errors="replace")
                    data = json.loads(text)
        except ValueError:
            pass
        with self.lock:
            self.seq += 1
            self.journal.append({
                "seq": self.seq, "port": self.port_of(req), "kind": req.kind, "method": req.method,
                "target": req.target, "path": req.path, "query": req.query,
                "headers": [[n, v] for n, v in req.headers],
                "body": req.body.decode("utf-8", errors="replace"),
                "data_text": text, "data": data})
        return None

    def hold(self, name):
        """The hold of that name (made unreleased on first use). Under self.lock."""
        if name not in self.holds:
            self.holds[name] = {"event": threading.Event(), "arrived": 0, "waiting": 0}
            if self.released_all:
                self.holds[name]["event"].set()
        return self.holds[name]

    def wait_hold(self, name):
        with self.lock:
            h = self.hold(name)
            h["arrived"] += 1
            h["waiting"] += 1
        deadline = time.monotonic() + replies.MAX_STALL_MS / 1000.0
        try:
            while not h["event"].wait(0.05):
                if self.service.stopping.is_set() or time.monotonic() >= deadline:
                    break
        finally:
            with self.lock:
                h["waiting"] -= 1

    # After the generic scripts: API rules, the host-list page, the state model.
    def answer(self, req):
        port = self.port_of(req)
        user = self.state.user_number_of(req.header("accessToken", ""))
        with self.lock:
            rule = next((r for r in self.rules if r.matches(req, port, user)), None)
            if rule is not None and rule.times is not None:
                rule.times -= 1
            page = self.hostpage
        if rule is not None and rule.fields.get("hold"):
            self.wait_hold(str(rule.fields["hold"]))
        broken = None
        if rule is not None and rule.fields.get("mangle"):
            # The state model answers (and keeps its effects); the reply breaks.
            broken = rule.fields["mangle"]
            rule = None
        if rule is not None and rule.fields.get("pass"):
            # Only a delay: the state model answers once it has passed.
            replies.stall(self.service.stopping, rule.fields.get("stall_ms", 0))
            rule = None
        if rule is not None:
            return envelope_reply(rule.fields)
        if page is not None and req.path == page["path"] and req.method == "GET":
            return self.page_reply(page)
        if not req.path.startswith("/v1/"):
            return None
        data = {}
        if req.method == "POST":
            try:
                env = json.loads(req.body.decode("utf-8"))
                plain = decrypt(env["Data"])
                data = json.loads(plain.decode("utf-8"))
                if not isinstance(data, dict):
                    raise ValueError("not an object")
            except (ValueError, KeyError, TypeError, AttributeError):
                return envelope_reply({}, 300, "数据解析错误")
        ret, message, out = self.state.handle(req.method, req.path, data,
                                              req.header("accessToken", ""), req.header("deviceId", ""))
        if broken is not None:
            raw = mangle.body(broken, ret, message, out, encrypt, encrypt_raw)
            return replies.Reply({"status": 200, "body_b64": base64.b64encode(raw).decode("ascii"),
                                  "headers": [["Content-Type", "application/json; charset=utf-8"]]})
        return envelope_reply({}, ret, message, out)

    def page_reply(self, page):
        hidden = encrypt("|".join(page.get("hosts", [])))
        variant = page.get("variant", "ok")
        if variant == "no_marker":
            inner = "<p>%s</p>" % hidden
        elif variant == "no_end":
            inner = '<p style="display:none;">%s' % hidden
        elif variant == "bad_cipher":
            inner = '<p style="display:none;">%s</p>' % base64.b64encode(b"not a ciphertext!").decode()
        else:
            inner = '<p style="display:none;">%s</p>' % hidden
        html = ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Vexa VPN</title></head>"
                "<body><h1>最新地址</h1><p>请下载最新版</p>%s<div>footer</div></body></html>" % inner)
        return replies.Reply({"status": 200, "body": html,
                              "headers": [["Content-Type", "text/html; charset=utf-8"]]})

    # --- operations ---
    def op_journal(self, msg):
        with self.lock:
            out = list(self.journal)
            if msg.get("clear"):
                self.journal = []
        return {"requests": out}

    def op_script(self, msg):
        rules = msg["rules"] if "rules" in msg else [msg["rule"]]
        with self.lock:
            self.rules.extend(ApiRule(dict(r)) for r in rules)
            return {"count": len(self.rules)}

    def op_release(self, msg):
        with self.lock:
            self.hold(str(msg["hold"]))["event"].set()
        return {}

    def op_release_all(self, msg):
        with self.lock:
            self.released_all = True
            waiting = 0
            for h in self.holds.values():
                waiting += h["waiting"]
                h["event"].set()
        return {"waiting": waiting}

    def op_holds(self, msg):
        with self.lock:
            return {"holds": {name: {"arrived": h["arrived"], "waiting": h["waiting"],
                                     "released": h["event"].is_set()}
                              for name, h in self.holds.items()}}

    def op_listen(self, msg):
        kind = msg.get("kind", "https")
        ports = []
        for _ in range(int(msg.get("count", 1))):
            server = listeners.LoopbackServer(ApiListenerHandler, self.service, kind)
            threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                             daemon=True).start()
            self.extra.append(server)
            ports.append(server.port)
        return {"ports": ports}

    def op_closed_port(self, msg):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        return {"port": port}

    def op_hostpage(self, msg):
        with self.lock:
            self.hostpage = {"path": msg.get("path", "/hosts.html"), "hosts": list(msg.get("hosts", [])),
                             "variant": msg.get("variant", "ok")}
        return {}

    def op_write_config(self, msg):
        doc = {"hostget": msg.get("hostget", "")}
        if msg.get("hostlist"):
            doc["hostlist"] = list(msg["hostlist"])
        text = compact(doc)
        content = text if msg.get("plain") else encrypt(text)
        with open(msg["path"], "wb") as f:
            f.write(content.encode("utf-8"))
        return {"text": text}

    def op_read_config(self, msg):
        with open(msg["path"], "rb") as f:
            raw = f.read().decode("latin-1")
        plain = decrypt(raw)
        out = {"raw": raw, "ok": plain is not None, "text": None, "json": None}
        if plain is not None:
            out["text"] = plain.decode("utf-8", errors="replace")
            try:
                out["json"] = json.loads(out["text"])
            except ValueError:
                pass
        return out

    def op_decrypt(self, msg):
        plain = decrypt(msg.get("base64", ""))
        return {"ok": plain is not None,
                "text": plain.decode("utf-8", errors="replace") if plain is not None else None}

    def op_reset(self, msg):
        with self.lock:
            self.rules = []
            self.journal = []
            self.hostpage = None
            # Requests still held go on; later ones are not held by old rules.
            for h in self.holds.values():
                h["event"].set()
            self.holds = {}
            self.released_all = False
        return {}


def install(service):
    """Hooks the API into the service's dispatch chain and control operations."""
    api = Api(service)
    service.api = api
    service.handlers.insert(0, api.record)
    service.handlers.append(api.answer)
    service.ops.update({
        "api_journal": api.op_journal,
        "api_script": api.op_script,
        "api_setup": lambda msg: api.state.setup(msg),
        "api_state": lambda msg: api.state.dump(),
        "api_listen": api.op_listen,
        "api_closed_port": api.op_closed_port,
        "api_hostpage": api.op_hostpage,
        "api_encrypt": lambda msg: {"base64": encrypt(msg.get("text", ""))},
        "api_decrypt": api.op_decrypt,
        "api_write_config": api.op_write_config,
        "api_read_config": api.op_read_config,
        "api_reset": api.op_reset,
        "api_release": api.op_release,
        "api_release_all": api.op_release_all,
        "api_holds": api.op_holds,
        "api_manglings": lambda msg: {"envelope": list(mangle.ENVELOPE), "data": list(mangle.DATA)},
    })
    return api
