#!/usr/bin/env bash
# Prints the product role's password: the one given when it is 1 to 21
# letters and digits, else a new random one of 21. The program keeps it in
# a member of 22 bytes (LoginPW), so a longer one would be cut there and no
# login made from that state could succeed.
#
#   role-password.sh [KEPT]
set -euo pipefail
kept=${1:-}
if [[ $kept =~ ^[A-Za-z0-9]{1,21}$ ]]; then
  printf '%s\n' "$kept"
  exit 0
fi
# 64 random bytes give some 85 letters and digits; 21 of them are about
# 125 bits.
fresh=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9' | cut -c1-21)
[ ${#fresh} -eq 21 ] || { echo "role-password: /dev/urandom gave too little" >&2; exit 1; }
printf '%s\n' "$fresh"
