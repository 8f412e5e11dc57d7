#!/usr/bin/python3
"""End-to-end check of one tunnel document on loopback.

  client v2ray (the document, HTTP inbound 127.0.0.1:10709)
    -> server v2ray playing the line's server (trojan on 10711, or vmess over
       WebSocket and TLS on 10712), whose freedom outbound redirects to
    -> a local TLS server.

A CONNECT to probe.vexa.test:443 through 127.0.0.1:10709 must reach the TLS
server and complete a verified handshake. The target name resolves nowhere,
so only the tunnel can reach it. The server side is written from the share
links of tests/client/services/tunnel/TunnelLinks.h, not from the document.

Usage: tunnel_e2e.py <document> <trojan|vmess> <folder with geoip.dat and geosite.dat>
Everything started here is stopped again, also on failure.
"""
import datetime
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

V2RAY = "/usr/bin/v2ray"
PROXY_PORT = 10709
TARGET = "probe.vexa.test"
SERVERS = {
    # The lines' servers as the share links name them.
    "trojan": {"port": 10711, "password": "Vx-7pass"},
    "vmess": {"port": 10712, "id": "b831381d-6324-4d53-ad4f-8cda48b30811", "alterId": 2,
              "path": "/tunnel"},
}
GREETING = b"vexa-tls-ok\n"


def make_certificates(folder):
    """A CA and one server certificate for the line's server name and the target."""
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Vexa test CA")])
    ca = (x509.CertificateBuilder().subject_name(ca_name).issuer_name(ca_name)
          .public_key(ca_key.public_key()).serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(hours=1))
          .not_valid_after(now + datetime.timedelta(days=1))
          .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
          .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                       content_commitment=False, key_encipherment=False,
                                       data_encipherment=False, key_agreement=False,
                                       encipher_only=False, decipher_only=False), critical=True)
          .sign(ca_key, hashes.SHA256()))
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "vexa.test")]))
            .issuer_name(ca_name).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(hours=1))
            .not_valid_after(now + datetime.timedelta(days=1))
            .add_extension(x509.SubjectAlternativeName(
                [x509.DNSName("vexa.test"), x509.DNSName(TARGET)]), critical=False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .sign(ca_key, hashes.SHA256()))
    paths = {name: os.path.join(folder, name + ".pem") for name in ("ca", "cert", "key")}
    with open(paths["ca"], "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(paths["cert"], "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(paths["key"], "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM,
                                  serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return paths


class TlsServer:
    """Accepts TLS connections on a free loopback port and greets each one."""

    def __init__(self, paths):
        self.context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self.context.load_cert_chain(paths["cert"], paths["key"])
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.handshakes = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping:
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            try:
                conn.settimeout(10)
                with self.context.wrap_socket(conn, server_side=True) as tls:
                    self.handshakes += 1
                    tls.sendall(GREETING)
            except (OSError, ssl.SSLError) as error:
                print("tls server:", error)

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        self.sock.close()


def server_config(protocol, paths, redirect_port):
    s = SERVERS[protocol]
    tls = {"certificates": [{"certificateFile": paths["cert"], "keyFile": paths["key"]}]}
    if protocol == "trojan":
        inbound = {"protocol": "trojan", "settings": {"clients": [{"password": s["password"]}]},
                   "streamSettings": {"network": "tcp", "security": "tls", "tlsSettings": tls}}
    else:
        inbound = {"protocol": "vmess",
                   "settings": {"clients": [{"id": s["id"], "alterId": s["alterId"]}]},
                   "streamSettings": {"network": "ws", "security": "tls", "tlsSettings": tls,
                                      "wsSettings": {"path": s["path"]}}}
    inbound.update({"listen": "127.0.0.1", "port": s["port"]})
    return {"log": {"loglevel": "warning"}, "inbounds": [inbound],
            "outbounds": [{"protocol": "freedom",
                           "settings": {"redirect": "127.0.0.1:%d" % redirect_port}}]}


def port_free(port):
    """True when nothing listens on the port (connections in TIME_WAIT do not count)."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def wait_listening(port, process, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if process.poll() is not None:
            raise RuntimeError("v2ray ended early with %d" % process.returncode)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nothing listens on 127.0.0.1:%d" % port)


def connect_through_proxy(ca_path):
    with socket.create_connection(("127.0.0.1", PROXY_PORT), timeout=10) as raw:
        raw.sendall(("CONNECT %s:443 HTTP/1.1\r\nHost: %s:443\r\n\r\n" % (TARGET, TARGET)).encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = raw.recv(1024)
            if not chunk:
                break
            reply += chunk
        status = reply.split(b"\r\n", 1)[0]
        if b" 200" not in status:
            raise RuntimeError("proxy answered %r" % status)
        context = ssl.create_default_context(cafile=ca_path)
        with context.wrap_socket(raw, server_hostname=TARGET) as tls:
            data = b""
            while not data.endswith(b"\n"):
                chunk = tls.recv(64)
                if not chunk:
                    break
                data += chunk
            return data


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in SERVERS:
        sys.exit(__doc__)
    document, protocol, assets = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    for port in (PROXY_PORT, SERVERS[protocol]["port"]):
        if not port_free(port):
            sys.exit("port %d is taken" % port)

    work = tempfile.mkdtemp(prefix="vexa-tunnel-")
    processes = []
    tls_server = None
    try:
        paths = make_certificates(work)
        tls_server = TlsServer(paths)
        server_file = os.path.join(work, "server.json")
        with open(server_file, "w") as f:
            json.dump(server_config(protocol, paths, tls_server.port), f)

        # The client v2ray verifies the line's certificate against the test CA only.
        no_dir = os.path.join(work, "no-certs")
        os.mkdir(no_dir)
        env = dict(os.environ, V2RAY_LOCATION_ASSET=assets, SSL_CERT_FILE=paths["ca"],
                   SSL_CERT_DIR=no_dir)
        logs = {}
        for name, config in (("server", server_file), ("client", document)):
            logs[name] = open(os.path.join(work, name + ".log"), "w+")
            processes.append(subprocess.Popen([V2RAY, "-config", config], env=env, cwd=work,
                                              stdout=logs[name], stderr=subprocess.STDOUT))
        wait_listening(SERVERS[protocol]["port"], processes[0])
        wait_listening(PROXY_PORT, processes[1])

        try:
            greeting = connect_through_proxy(paths["ca"])
        except Exception:
            for name, log in logs.items():
                log.seek(0)
                print("--- %s v2ray log\n%s" % (name, log.read()))
            raise
        if greeting != GREETING or tls_server.handshakes != 1:
            raise RuntimeError("greeting %r, %d handshakes" % (greeting, tls_server.handshakes))
        print("%s tunnel: CONNECT %s:443 reached the TLS server, handshake complete"
              % (protocol, TARGET))
    finally:
        for p in processes:
            p.terminate()
        for p in processes:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if tls_server:
            tls_server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
