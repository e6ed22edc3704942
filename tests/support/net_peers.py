#!/usr/bin/python3
"""Loopback peers for the transfer tests: FTP servers (pyftpdlib) and HTTP
servers (plain and TLS) that record every request they get.

Usage: net_peers.py ROOT NETWORK
NETWORK is the first three numbers of a loopback address ("127.31.7"): the
peers listen on NETWORK.1, .2 and .3 (see main). Exits with 3 when an
address is taken, so the fixture can draw another network.
ROOT holds ftp-root/ (login folder "/"), ftp-home/ (login folder
"/home/dealer"), ftp-service/ (the service port), http/ (one file per request) and the TLS files made by
net_fixture.sh. Runs until killed.
"""
import http.server
import os
import signal
import socketserver
import ssl
import sys
import threading
import urllib.parse

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import ThreadedFTPServer

ROOT = sys.argv[1]
NET = sys.argv[2]
USER, PASSWORD = "dealer", "parts-pw"
HOME = "/home/dealer"
HOSTILE_LINES = [
    "-rw-r--r--   1 u g  4 Jan 01 00:00 ../escape.txt",
    "-rw-r--r--   1 u g  4 Jan 01 00:00 /tmp/absolute.txt",
    "-rw-r--r--   1 u g  4 Jan 01 00:00 sub/inner.txt",
    "-rw-r--r--   1 u g  4 Jan 01 00:00 back\\slash.txt",
    "drwxr-xr-x   2 u g  4 Jan 01 00:00 ..",
    "drwxr-xr-x   2 u g  4 Jan 01 00:00 ../up",
    "drwxr-xr-x   2 u g  4 Jan 01 00:00 .",
    "-rw-r--r--   1 u g  4 Jan 01 00:00 good.txt",
    "-rw-r--r--   1 u g  4 Jan 01 00:00 listed-but-gone.txt",
]


class HomeFS(AbstractedFS):
    """A server whose login folder is not the root."""

    def __init__(self, root, cmd_channel):
        super().__init__(root, cmd_channel)
        self._cwd = HOME


class HostileHandler(FTPHandler):
    """Lists made-up names that try to leave the client's target folder
    in every folder called "hostile"."""

    def found_terminator(self):
        # Every command line as it came, so a test can tell what reached
        # the server (one line each in ftp-commands.log).
        line = b"".join(self._in_buffer)
        with log_lock:
            with open(os.path.join(ROOT, "ftp-commands.log"), "ab") as f:
                f.write(line + b"\n")
        super().found_terminator()

    def push(self, s):
        # Replies that quote a name give back the client's own bytes.
        super(FTPHandler, self).push(s.encode("utf8", self.unicode_errors))

    def ftp_LIST(self, path):
        if os.path.basename(path) == "hostile":
            data = "".join(line + "\r\n" for line in HOSTILE_LINES).encode()
            self.push_dtp_data(data, isproducer=False, cmd="LIST")
            return path
        return super().ftp_LIST(path)


def ftp_handler(root, fs_class):
    auth = DummyAuthorizer()
    auth.add_user(USER, PASSWORD, root, perm="elradfmwMT")
    handler = type("Handler", (HostileHandler,), {})
    handler.authorizer = auth
    handler.abstracted_fs = fs_class
    handler.use_gmt_times = True
    # Names are the client's bytes (Shift-JIS), kept as they come.
    handler.unicode_errors = "surrogateescape"
    handler.banner = "loopback test peer"
    handler.permit_privileged_ports = False
    handler.passive_ports = None
    handler.auth_failed_timeout = 0.2
    return handler


log_lock = threading.Lock()
log_count = [0]


def record(method, path, port, headers, body):
    """One file per request: "METHOD PATH PORT", the header lines, a blank
    line, the body as it came."""
    with log_lock:
        log_count[0] += 1
        name = os.path.join(ROOT, "http", "%06d.req" % log_count[0])
    head = "%s %s %d\r\n" % (method, path, port)
    head += "".join("%s: %s\r\n" % (k, v) for k, v in headers)
    with open(name + ".tmp", "wb") as f:
        f.write(head.encode("latin-1") + b"\r\n" + body)
    os.rename(name + ".tmp", name)


EUC_MISSING = "パラメーターが不足しています。".encode("euc_jp")


class Recorder(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        record(self.command, self.path, self.server.server_address[1], self.headers.items(), body)
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query))
        p = url.path
        extra = []
        status = 200
        if p.endswith("/drop"):
            # Hangs up without a reply: the client sees a broken exchange.
            self.close_connection = True
            return
        if "/redirect" in p:
            status = 302
            extra.append(("Location", q.get("to", "")))
            data = b""
        elif p.endswith("/loop"):
            status = 302
            extra.append(("Location", "http://%s%s" % (self.headers.get("Host", "").split(":")[0], self.path)))
            data = b""
        elif p.endswith("/status404"):
            status = 404
            data = b"<html>missing</html>"
        elif p.endswith("/tabs"):
            data = b"<html>\ta\tb\tc\t</html>"
        elif p.endswith("/blocks"):
            # The first block (65,599 bytes) ends the page; more follows.
            head = b"<HTML>"
            tail = b"</HTML>"
            data = head + b"x" * (65599 - len(head) - len(tail)) + tail + b"after the end"
        elif p.endswith("/long"):
            data = b"y" * int(q.get("n", "100000")) + b"</html>"
        elif p.endswith("/setcookie"):
            extra.append(("Set-Cookie", "served=%s; Path=/" % q.get("v", "1")))
            data = b"<html>cookie set</html>"
        elif p.endswith("/wtel/tel"):
            digits = urllib.parse.parse_qs(url.query).get("indata", [""])[0]
            if digits == "0000":
                data = b"<html>" + EUC_MISSING + b"</html>"
            elif digits == "1111":
                data = b"<html><img src=\"denwa2.gif\"></html>"
            elif digits == "2222":
                data = b"<html>nothing here</html>"
            else:
                data = b"<html><a href=\"/wtel/locate?id=" + digits.encode() + b"&z=1\">map</a></html>"
        elif p.endswith("/index.aspx"):
            data = b"<html><img src=\"denwa2.gif\"></html>"
        else:
            data = ("<html>%s %s</html>" % (self.command, self.path)).encode()
        self.send_response(status)
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_HEAD = handle_any


class HttpServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def http_server(address, port, cert=None, key=None):
    server = HttpServer((address, port), Recorder)
    if cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    try:
        start()
    except OSError as err:
        print("cannot listen: %s" % err, file=sys.stderr)
        os._exit(3)
    with open(os.path.join(ROOT, "ready"), "w") as f:
        f.write(str(os.getpid()))
    signal.pause()


def start():
    os.makedirs(os.path.join(ROOT, "ftp-root"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "http"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "ftp-home", HOME.lstrip("/")), exist_ok=True)
    tls = os.path.join(ROOT, "tls")
    http_server(NET + ".1", 80)
    http_server(NET + ".1", 8026)
    http_server(NET + ".1", 443, os.path.join(tls, "server.pem"), os.path.join(tls, "server.key"))
    http_server(NET + ".3", 443, os.path.join(tls, "stranger.pem"), os.path.join(tls, "stranger.key"))
    os.makedirs(os.path.join(ROOT, "ftp-service"), exist_ok=True)
    servers = []
    # The standard port of each address, and the service port (alias 05)
    # with a tree of its own, so a test can tell which port was used.
    for address, root, fs, port in ((NET + ".1", "ftp-root", AbstractedFS, 21),
                                    (NET + ".2", "ftp-home", HomeFS, 21),
                                    (NET + ".2", "ftp-service", AbstractedFS, 50105)):
        # A thread per connection: many test processes talk to it at once.
        server = ThreadedFTPServer((address, port), ftp_handler(os.path.join(ROOT, root), fs), ioloop=IOLoop())
        threading.Thread(target=server.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
        servers.append(server)


if __name__ == "__main__":
    main()
