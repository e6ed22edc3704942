#!/usr/bin/env python3
"""Prints the SCRAM-SHA-256 verifier of the password read from standard
input, in the form PostgreSQL stores (and psql's \\password sends):
SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>, all base64."""
import base64
import hashlib
import hmac
import os
import sys

ITERATIONS = 4096


def verifier(password: bytes, salt: bytes, iterations: int = ITERATIONS) -> str:
    salted = hashlib.pbkdf2_hmac("sha256", password, salt, iterations)
    client_key = hmac.new(salted, b"Client Key", hashlib.sha256).digest()
    stored_key = hashlib.sha256(client_key).digest()
    server_key = hmac.new(salted, b"Server Key", hashlib.sha256).digest()
    b64 = lambda b: base64.b64encode(b).decode("ascii")
    return f"SCRAM-SHA-256${iterations}:{b64(salt)}${b64(stored_key)}:{b64(server_key)}"


if __name__ == "__main__":
    print(verifier(sys.stdin.buffer.read(), os.urandom(16)))
