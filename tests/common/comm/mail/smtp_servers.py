#!/usr/bin/python3
"""SMTP servers on loopback for the mail tests, started once per test process.

Usage: smtp_servers.py WORKDIR
Prints one JSON line with the ports and the test CA's file, then serves until
its standard input closes (the test process ended).

- raw:       a recording sink: canned replies, every byte received written to
             WORKDIR/raw-N.bin when the connection closes (WORKDIR/raw-N.open
             until then); RCPT TO an address holding "reject" is refused
             with 550.
- silent:    accepts connections and never answers.
- trickle:   a greeting that never ends, one byte every 0.5 s (for 20 s).
- endless:   "220-" continuation lines, one every 0.1 s (for 20 s).
- plain:     aiosmtpd without TLS.
- tls:       aiosmtpd, STARTTLS required, AUTH (user "mailer", password
             "s3cret") over TLS, certificate for localhost from the test CA.
- implicit:  aiosmtpd with TLS from the first byte, same certificate and AUTH.
- untrusted: aiosmtpd with STARTTLS and a certificate from another CA.
- drop_<tls>_<step>: a server that drops the connection (no TLS close, no
             reply) at one step: <tls> is plain, starttls or implicit;
             <step> is greeting (right after it), starttls (right after
             the handshake), data (after 64 KB of the message) or quit
             (after accepting the message). AUTH PLAIN takes any login.
aiosmtpd servers store each message as WORKDIR/<server>-N.eml and its
envelope as WORKDIR/<server>-N.json.
"""
import asyncio
import itertools
import json
import os
import socket
import ssl
import subprocess
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

WORK = sys.argv[1]
USER, PASSWORD = b"mailer", b"s3cret"
counter = itertools.count()


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(name):
    key, pem = os.path.join(WORK, name + ".key"), os.path.join(WORK, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", pem, "-days", "2", "-subj", "/CN=" + name)
    return key, pem


def make_server_cert(ca_key, ca_pem, name):
    key, csr, pem = (os.path.join(WORK, name + ext) for ext in (".key", ".csr", ".pem"))
    ext = os.path.join(WORK, name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-out", pem, "-days", "2", "-extfile", ext)
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(pem, key)
    return ctx


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Store:
    def __init__(self, name):
        self.name = name

    async def handle_DATA(self, server, session, envelope):
        n = next(counter)
        base = os.path.join(WORK, "%s-%d" % (self.name, n))
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "auth": (session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword)
                                else None)}, f)
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 OK stored"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == USER and auth_data.password == PASSWORD
    return AuthResult(success=True, auth_data=auth_data) if ok else AuthResult(success=False, handled=False)


def aiosmtpd_server(name, **kwargs):
    port = free_port()
    c = Controller(Store(name), hostname="127.0.0.1", port=port, server_hostname="localhost",
                   ready_timeout=10, **kwargs)
    c.start()
    return c, port


async def raw_client(reader, writer):
    # WORKDIR/raw-N.open marks the connection until its bytes are written:
    # a test clearing the files waits for connections still closing.
    n = next(counter)
    opened = os.path.join(WORK, "raw-%d.open" % n)
    open(opened, "w").close()
    received = bytearray()
    writer.write(b"220 sink ready\r\n")
    in_data = False
    try:
        while True:
            line = await reader.readline()
            if not line:
                break
            received += line
            if in_data:
                if line == b".\r\n":
                    in_data = False
                    writer.write(b"250 accepted\r\n")
                continue
            verb = line[:4].upper()
            if verb == b"DATA":
                in_data = True
                writer.write(b"354 go ahead\r\n")
            elif verb == b"QUIT":
                writer.write(b"221 bye\r\n")
                await writer.drain()
                break
            elif verb == b"RCPT" and b"reject" in line:
                writer.write(b"550 5.1.1 no such user\r\n")
            else:
                writer.write(b"250 ok\r\n")
            await writer.drain()
    finally:
        path = os.path.join(WORK, "raw-%d.bin" % n)
        with open(path + ".tmp", "wb") as f:
            f.write(bytes(received))
        os.rename(path + ".tmp", path)
        os.unlink(opened)
        writer.close()


async def silent_client(reader, writer):
    await reader.read()
    writer.close()


async def slow_client(writer, pieces, pause):
    # Stops after 20 s, so a client without a whole-reply limit ends late
    # instead of never.
    try:
        for _ in range(int(20 / pause)):
            writer.write(next(pieces))
            await writer.drain()
            await asyncio.sleep(pause)
    except (ConnectionError, OSError):
        pass
    writer.close()


async def trickle_client(reader, writer):
    await slow_client(writer, (bytes([c]) for c in b"220 " + b"x" * 1000), 0.5)


async def endless_client(reader, writer):
    await slow_client(writer, itertools.repeat(b"220-still greeting\r\n"), 0.1)


def drop_client(tls, step, context):
    async def serve(reader, writer):
        def drop():
            writer.transport.abort()

        async def reply(text):
            writer.write(text.encode() + b"\r\n")
            await writer.drain()

        secure = tls == "implicit"
        try:
            await reply("220 drop ready")
            if step == "greeting":
                return drop()
            while True:
                line = await reader.readline()
                if not line:
                    return drop()
                verb = line[:4].upper()
                if verb in (b"EHLO", b"HELO"):
                    offers = ["250-drop"]
                    if tls == "starttls" and not secure:
                        offers.append("250-STARTTLS")
                    if secure:
                        offers.append("250-AUTH PLAIN")
                    await reply("\r\n".join(offers + ["250 OK"]))
                elif verb == b"STAR":
                    await reply("220 go ahead")
                    await writer.start_tls(context)
                    secure = True
                    if step == "starttls":
                        return drop()
                elif verb == b"AUTH":
                    await reply("235 accepted")
                elif verb == b"DATA":
                    await reply("354 go ahead")
                    taken = 0
                    while True:
                        line = await reader.readline()
                        taken += len(line)
                        if step == "data" and taken >= 65536 or not line:
                            return drop()
                        if line == b".\r\n":
                            break
                    await reply("250 accepted")
                    if step == "quit":
                        return drop()
                elif verb == b"QUIT":
                    await reply("221 bye")
                    return drop()
                else:
                    await reply("250 ok")
        except (ConnectionError, OSError, ssl.SSLError):
            drop()

    return serve


def start_raw_servers(ports, ready, tls_context):
    loop = asyncio.new_event_loop()

    async def main():
        raw = await asyncio.start_server(raw_client, "127.0.0.1", 0)
        silent = await asyncio.start_server(silent_client, "127.0.0.1", 0)
        ports["raw"] = raw.sockets[0].getsockname()[1]
        ports["silent"] = silent.sockets[0].getsockname()[1]
        for name, handler in (("trickle", trickle_client), ("endless", endless_client)):
            server = await asyncio.start_server(handler, "127.0.0.1", 0)
            ports[name] = server.sockets[0].getsockname()[1]
        for tls in ("plain", "starttls", "implicit"):
            for step in ("greeting", "starttls", "data", "quit"):
                handler = drop_client(tls, step, tls_context)
                server = await asyncio.start_server(handler, "127.0.0.1", 0,
                                                    ssl=tls_context if tls == "implicit" else None)
                ports["drop_%s_%s" % (tls, step)] = server.sockets[0].getsockname()[1]
        ready.set()
        await asyncio.Event().wait()

    loop.run_until_complete(main())


def main():
    ca_key, ca_pem = make_ca("test-ca")
    other_key, other_pem = make_ca("other-ca")
    good = make_server_cert(ca_key, ca_pem, "server")
    bad = make_server_cert(other_key, other_pem, "stranger")
    ports = {"ca": ca_pem}
    ready = threading.Event()
    threading.Thread(target=start_raw_servers, args=(ports, ready, good), daemon=True).start()
    ready.wait(10)
    servers = []
    for name, kwargs in (
        ("plain", {}),
        ("tls", dict(tls_context=good, require_starttls=True, authenticator=authenticator)),
        # aiosmtpd does not count TLS from the first byte as TLS for AUTH.
        ("implicit", dict(ssl_context=good, authenticator=authenticator, auth_require_tls=False)),
        ("untrusted", dict(tls_context=bad, require_starttls=True, authenticator=authenticator)),
    ):
        c, port = aiosmtpd_server(name, **kwargs)
        servers.append(c)
        ports[name] = port
    print(json.dumps(ports), flush=True)
    sys.stdin.read()
    for c in servers:
        c.stop()


if __name__ == "__main__":
    main()
