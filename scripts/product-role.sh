#!/usr/bin/env bash
# The product's own login role and the schema it owns in its database, made
# where missing, and the database's rights group "<database>-group" (no
# login) with use of that schema; the role's password (read from standard
# input) is set again each time. The server gets only the password's SCRAM verifier (as
# psql's \password sends it): the password itself never stands in SQL text,
# which a statement log or an error report could show.
#
#   printf '%s' "$password" | product-role.sh [ROLE [DATABASE]]
#
# Connects as the superuser "postgres" through PGHOST, PGPORT and PGPASSFILE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
role=${1:-r77140}
database=${2:-r77140}
verifier=$(/usr/bin/python3 -E -s "$here/scripts/scram_verifier.py")
# The verifier goes to psql on its standard input, ahead of the script,
# never on its argument list (which any account can read). It is all
# base64 and punctuation, so it sits safely between single quotes.
case $verifier in
  *"'"* | *'\'* | *$'\n'*) echo "product-role: unexpected verifier form" >&2; exit 1 ;;
esac
{
  printf "\\set verifier '%s'\n" "$verifier"
  cat <<'SQL'
SET client_min_messages = warning;
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') AS missing \gset
\if :missing
CREATE ROLE :"role";
\endif
ALTER ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'verifier';
\unset verifier
CREATE SCHEMA IF NOT EXISTS :"role" AUTHORIZATION :"role";
SELECT current_database() AS db \gset
ALTER ROLE :"role" IN DATABASE :"db" SET search_path TO :"role";
-- The group the database rights are granted to ("<database>-group"):
-- made where missing, without login, and let into the role's schema.
SELECT current_database() || '-group' AS grp \gset
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'grp') AS missing_group \gset
\if :missing_group
CREATE ROLE :"grp" NOLOGIN;
\endif
GRANT USAGE ON SCHEMA :"role" TO :"grp";
SQL
} | psql -X -q -v ON_ERROR_STOP=1 -v role="$role" -U postgres -d "$database" >/dev/null
