#!/usr/bin/python3
"""Misbehaving loopback peers for the transfer tests, started by the test.

Usage: slow_peers.py
Prints one JSON line with the ports, then serves until its standard input
closes. Every slow peer gives up after 20 s, so a client without limits ends
late instead of never.

- http_silent:   accepts and never answers.
- http_trickle:  "200 OK" and a body of one byte every 0.3 s.
- ftp_trickle:   an FTP server whose listings come at 2.5 bytes a second.
- ftp_dropped:   an FTP server that drops the data connection of a listing
                 after its first line and answers "426".
- ftp_deep:      an FTP server that lists a folder "x" in every folder.
- ftp_big:       an FTP server whose listing is 64 MB of lines naming nothing.
- ftp_endless:   a greeting of "220-" lines, one every 0.1 s, that never ends.
- ftp_short_size, ftp_true_size, ftp_cut_data: FTP servers holding
                 /d/big.bin (300,000 bytes, byte i = i * 7 mod 251), all
                 sent by RETR with "(300000 bytes)" in the 150 reply.
                 ftp_short_size answers SIZE 100 bytes short, ftp_true_size
                 truly; ftp_cut_data knows no SIZE and closes the data
                 connection after 200,000 bytes, answering 226.
- ftp_half_upload, ftp_upload_no_size: FTP servers that keep the first half
                 of every STOR and answer 226; the first tells the size it
                 kept to SIZE, the second knows no SIZE.
"""
import asyncio
import json
import sys
import threading

SLOW_FOR = 20


async def http_silent(reader, writer):
    try:
        await asyncio.wait_for(reader.read(), SLOW_FOR)
    except (asyncio.TimeoutError, ConnectionError):
        pass
    writer.close()


async def http_trickle(reader, writer):
    try:
        await reader.readuntil(b"\r\n\r\n")
        writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n")
        for _ in range(int(SLOW_FOR / 0.3)):
            writer.write(b"a")
            await writer.drain()
            await asyncio.sleep(0.3)
    except (ConnectionError, asyncio.IncompleteReadError):
        pass
    writer.close()


def http_cut(head, body):
    # The head of a reply and part of its body, then the end.
    async def serve(reader, writer):
        try:
            await reader.readuntil(b"\r\n\r\n")
            writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + head + b"\r\n" + body)
            await writer.drain()
        except (ConnectionError, asyncio.IncompleteReadError):
            pass
        writer.close()

    return serve


# 70,000 of the 200,000 bytes its length declares; chunks of 70,000 bytes
# in all and no last chunk.
http_cut_length = http_cut(b"Content-Length: 200000\r\n", b"a" * 70000)
http_cut_chunked = http_cut(b"Transfer-Encoding: chunked\r\n", (b"2710\r\n" + b"a" * 10000 + b"\r\n") * 7)


async def big_file_listing(writer):
    writer.write(b"-rw-r--r-- 1 u g 300000 Jan 01 00:00 big.bin\r\n")
    await writer.drain()


async def trickle_listing(writer):
    line = b"-rw-r--r-- 1 u g 10 Jan 01 00:00 slow.txt\r\n"
    for i in range(int(SLOW_FOR / 0.4)):
        writer.write(line[i % len(line):i % len(line) + 1])
        await writer.drain()
        await asyncio.sleep(0.4)


async def dropped_listing(writer):
    writer.write(b"-rw-r--r-- 1 u g 10 Jan 01 00:00 early.txt\r\n")
    await writer.drain()
    writer.transport.abort()
    return "426 Connection closed; transfer aborted"


async def deep_listing(writer):
    writer.write(b"drwxr-xr-x 1 u g 0 Jan 01 00:00 x\r\n")


async def big_listing(writer):
    chunk = b"total 0\r\n" * 8192
    for _ in range(64 * 1024 * 1024 // len(chunk)):
        writer.write(chunk)
        await writer.drain()


async def ftp_endless(reader, writer):
    try:
        for _ in range(int(SLOW_FOR / 0.1)):
            writer.write(b"220-still greeting\r\n")
            await writer.drain()
            await asyncio.sleep(0.1)
    except ConnectionError:
        pass
    writer.close()


BIG = bytes(i * 7 % 251 for i in range(300000))


def ftp_server(listing, size_offset=None, cut_at=None, keep_half=False):
    """size_offset: what SIZE adds to the true size (None: no SIZE)."""
    files = {"/d/big.bin": BIG}

    async def serve(reader, writer):
        data = {}

        async def reply(text):
            writer.write(text.encode() + b"\r\n")
            await writer.drain()

        async def on_data(r, w):
            data["reader"] = r
            data["writer"] = w
            data["ready"].set()

        def path_of(line):
            name = line.split(b" ", 1)[1].strip().decode("latin-1")
            return name if name.startswith("/") else "/d/" + name

        await reply("220 slow peer")
        try:
            while True:
                line = await asyncio.wait_for(reader.readline(), SLOW_FOR)
                if not line:
                    break
                verb = line.split(b" ")[0].strip().upper()
                if verb == b"USER":
                    await reply("331 password")
                elif verb == b"PASS":
                    await reply("230 in")
                elif verb == b"PWD":
                    await reply('257 "/"')
                elif verb in (b"CWD", b"TYPE"):
                    await reply("250 ok" if verb == b"CWD" else "200 ok")
                elif verb in (b"EPSV", b"PASV"):
                    data["ready"] = asyncio.Event()
                    server = await asyncio.start_server(on_data, "127.0.0.1", 0)
                    data["server"] = server
                    port = server.sockets[0].getsockname()[1]
                    if verb == b"EPSV":
                        await reply("229 Entering Extended Passive Mode (|||%d|)" % port)
                    else:
                        await reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port >> 8, port & 255))
                elif verb in (b"LIST", b"NLST"):
                    await reply("150 listing")
                    await asyncio.wait_for(data["ready"].wait(), SLOW_FOR)
                    end = None
                    try:
                        end = await listing(data["writer"])
                    except ConnectionError:
                        pass
                    data["writer"].close()
                    data["server"].close()
                    await reply(end or "226 done")
                elif verb == b"SIZE" and size_offset is not None and path_of(line) in files:
                    await reply("213 %d" % (len(files[path_of(line)]) + size_offset))
                elif verb == b"RETR" and path_of(line) in files:
                    body = files[path_of(line)]
                    await reply("150 Opening BINARY mode data connection (%d bytes)" % len(body))
                    await asyncio.wait_for(data["ready"].wait(), SLOW_FOR)
                    data["writer"].write(body[:cut_at] if cut_at else body)
                    await data["writer"].drain()
                    data["writer"].close()
                    data["server"].close()
                    await reply("226 done")
                elif verb == b"STOR":
                    await reply("150 go ahead")
                    await asyncio.wait_for(data["ready"].wait(), SLOW_FOR)
                    body = await data["reader"].read()
                    data["writer"].close()
                    data["server"].close()
                    files[path_of(line)] = body[:len(body) // 2] if keep_half else body
                    await reply("226 stored")
                elif verb == b"QUIT":
                    await reply("221 bye")
                    break
                else:
                    await reply("502 not here" if verb == b"SIZE" else "550 not here")
        except (asyncio.TimeoutError, ConnectionError):
            pass
        writer.close()

    return serve


def main():
    ports = {}
    ready = threading.Event()

    def run():
        loop = asyncio.new_event_loop()

        async def start():
            for name, handler in (("http_silent", http_silent), ("http_trickle", http_trickle),
                                  ("ftp_trickle", ftp_server(trickle_listing)),
                                  ("ftp_dropped", ftp_server(dropped_listing)),
                                  ("ftp_deep", ftp_server(deep_listing)), ("ftp_big", ftp_server(big_listing)),
                                  ("ftp_endless", ftp_endless),
                                  ("ftp_short_size", ftp_server(big_file_listing, size_offset=-100)),
                                  ("ftp_true_size", ftp_server(big_file_listing, size_offset=0)),
                                  ("ftp_cut_data", ftp_server(big_file_listing, cut_at=200000)),
                                  ("ftp_half_upload", ftp_server(big_file_listing, size_offset=0, keep_half=True)),
                                  ("ftp_upload_no_size", ftp_server(big_file_listing, keep_half=True)),
                                  ("http_cut_length", http_cut_length), ("http_cut_chunked", http_cut_chunked)):
                server = await asyncio.start_server(handler, "127.0.0.1", 0)
                ports[name] = server.sockets[0].getsockname()[1]
            ready.set()
            await asyncio.Event().wait()

        loop.run_until_complete(start())

    threading.Thread(target=run, daemon=True).start()
    ready.wait(10)
    print(json.dumps(ports), flush=True)
    sys.stdin.read()


main()
