#!/usr/bin/env bash
# The product's own login role and the schema it owns in its database, made
# where missing; the role's password (read from standard input) is set
# again each time. The server gets only the password's SCRAM verifier (as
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
psql -X -q -v ON_ERROR_STOP=1 -v role="$role" -v verifier="$verifier" -U postgres -d "$database" >/dev/null <<'SQL'
SET client_min_messages = warning;
SELECT NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') AS missing \gset
\if :missing
CREATE ROLE :"role";
\endif
ALTER ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD :'verifier';
CREATE SCHEMA IF NOT EXISTS :"role" AUTHORIZATION :"role";
SELECT current_database() AS db \gset
ALTER ROLE :"role" IN DATABASE :"db" SET search_path TO :"role";
SQL
