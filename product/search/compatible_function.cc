// The PL/pgSQL text of p771_pg_compatiblesearchtovx and its creation.
#include "product/search/compatible_function.h"

#include <string>

#include "common/dbms/dbms_exports.h"
#include "common/util/text/stored_cells.h"
#include "common/util/text/stored_text.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace search {
namespace {

// The search runs in two passes, as the compatible search does: side A
// (f05014, f05001, f05002) searched and side B collected, then the other
// way round; each pass in the order of its searched number. A number found
// again (same kind, code, and a stored text and width map that read back
// alike) keeps its first finding: a map reads back by where it holds "1",
// so "AB" (map "11", padded by the column) and "AB　" ("1100") are one
// number, as the compatible search lists them. The findings come in their
// order and the function passes over a number it has listed; its key is
// the map as it reads back (only "1" and blanks), kind, code and the text
// (its trailing blanks aside, as the column's comparison has them),
// between separators that neither a map nor digits hold. Each pass is one
// plain query with one sort: a fresh session, which every answer has,
// plans that for less than one query of both passes with a DISTINCT ON.
// Texts move in their stored form with their a-columns: f050 and f080 give
// them the same widths. The number searched is taken as the compatible
// search takes it: its trailing blanks dropped first, then ended at its
// first byte without a full-width form, so "04465 " + a control byte
// searches "04465 ", not "04465". The stored text keeps such a byte in a
// cell of row 0x85; the width map tells the cell (one byte, "1") from a
// character of that row typed as one ("00"), which widening keeps. The
// pattern is a parameter, so no request text is ever read as SQL, and its
// wildcards are escaped, so every character of the number stands for
// itself.
constexpr const char* kFunctionText = R"SQL(CREATE OR REPLACE FUNCTION p771_pg_compatiblesearchtovx(
    p_mode integer, p_request integer, p_word3 integer, p_word4 integer,
    p_word5 integer, p_word6 integer, p_word7 integer)
RETURNS integer
LANGUAGE plpgsql AS $p771$
DECLARE
  v_request record;
  v_hit record;
  v_first record;
  v_rows integer;
  v_pass integer;
  v_seen text[] := '{}';
  v_pattern text;
  v_map text;
  v_at integer;
  v_char integer;
  v_byte boolean;
  v_listed integer := 0;
  v_more integer := 0;
BEGIN
  IF p_mode IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'p771_pg_compatiblesearchtovx: unknown mode %', p_mode;
  END IF;
  -- The stored number without the (scrambled) blanks that end it, the
  -- padding among them, as a pattern of itself.
  SELECT f08003, f08004, f08005, a08005, rtrim(f08005::text, '@BLANK@') AS number,
         replace(replace(replace(rtrim(f08005::text, '@BLANK@'), E'\\', E'\\\\'), '%', E'\\%'), '_', E'\\_')
           || '%' AS pattern,
         rtrim(f08005::text, '@BLANK@') ~ '[@CELLS@]' AS has_cell
    INTO v_request FROM f080
   WHERE f08001 = p_request AND f08002 = 0 AND tempry = 0 LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'p771_pg_compatiblesearchtovx: request % has no request row', p_request;
  END IF;

  -- A number with a cell of row 0x85 ends at its first cell that stands
  -- for a byte. Each character is one entry of the map ("1" a byte, "00" a
  -- double-byte character); without a map every cell is taken for a byte.
  -- Most numbers have no cell: the walk, and what a fresh session pays to
  -- prepare its steps, is for those that do.
  IF v_request.has_cell THEN
    v_pattern := v_request.number;
    v_map := coalesce(rtrim(v_request.a08005::text), '');
    v_at := 1;
    FOR v_char IN 1 .. length(v_pattern) LOOP
      v_byte := v_map = '' OR substr(v_map, v_at, 1) = '@ONE@';
      IF v_byte AND substr(v_pattern, v_char, 1) ~ '^[@CELLS@]$' THEN
        v_pattern := left(v_pattern, v_char - 1);
        EXIT;
      END IF;
      v_at := v_at + CASE WHEN v_byte THEN 1 ELSE 2 END;
    END LOOP;
    v_pattern := replace(replace(replace(v_pattern, E'\\', E'\\\\'), '%', E'\\%'), '_', E'\\_') || '%';
  ELSE
    v_pattern := v_request.pattern;
  END IF;

  -- Side A searched, then side B, each in the order of its number; the
  -- second is never planned when the first fills the list.
  FOR v_pass IN 1 .. 2 LOOP
  FOR v_hit IN EXECUTE CASE v_pass WHEN 1 THEN
    'SELECT f05004 AS kind, f05005 AS code, f05006 AS num, a05006 AS anum, f05008 AS n11,'
    '       f05009 AS t12, a05009 AS a12, f05010 AS t13, a05010 AS a13, f05011 AS t14, a05011 AS a14,'
    '       f05012 AS t15, a05012 AS a15,'
    '       rtrim(regexp_replace(a05006::text, ''[^@ONE@]'', '' '', ''g'')) || ''@SEP@'' || f05004::text'
    '       || ''@SEP@'' || f05005::text || ''@SEP@'' || f05006::text AS number_key'
    '  FROM f050 WHERE tempry = 0 AND f05002 LIKE $1 AND f05014 = $2 AND f05001 = $3'
    ' ORDER BY f05002, f05000'
  ELSE
    'SELECT f05014 AS kind, f05001 AS code, f05002 AS num, a05002 AS anum, f05008 AS n11,'
    '       f05009 AS t12, a05009 AS a12, f05010 AS t13, a05010 AS a13, f05011 AS t14, a05011 AS a14,'
    '       f05013 AS t15, a05013 AS a15,'
    '       rtrim(regexp_replace(a05002::text, ''[^@ONE@]'', '' '', ''g'')) || ''@SEP@'' || f05014::text'
    '       || ''@SEP@'' || f05001::text || ''@SEP@'' || f05002::text AS number_key'
    '  FROM f050 WHERE tempry = 0 AND f05006 LIKE $1 AND f05004 = $2 AND f05005 = $3'
    ' ORDER BY f05006, f05000'
  END
    USING v_pattern, v_request.f08003::integer, v_request.f08004::integer
  LOOP
    CONTINUE WHEN v_hit.number_key = ANY (v_seen);
    v_seen := v_seen || v_hit.number_key;
    IF v_listed >= 500 THEN
      v_more := 1;
      EXIT;
    END IF;
    IF v_listed = 0 THEN
      v_first := v_hit;
    ELSE
      -- An answer row of an earlier answer takes the new row in place.
      UPDATE f080
         SET f08003 = v_request.f08003, f08004 = v_request.f08004, f08005 = v_request.f08005,
             a08005 = v_request.a08005, f08006 = 0, f08007 = 0, f08008 = v_hit.kind,
             f08009 = v_hit.code, f08010 = v_hit.num, a08010 = v_hit.anum, f08011 = v_hit.n11,
             f08012 = v_hit.t12, a08012 = v_hit.a12, f08013 = v_hit.t13, a08013 = v_hit.a13,
             f08014 = v_hit.t14, a08014 = v_hit.a14, f08015 = v_hit.t15, a08015 = v_hit.a15,
             tempry = 0, exflag = 0
       WHERE f08001 = p_request AND f08002 = v_listed;
      GET DIAGNOSTICS v_rows = ROW_COUNT;
      IF v_rows = 0 THEN
        INSERT INTO f080 (f08001, f08002, f08003, f08004, f08005, a08005, f08006, f08007,
                          f08008, f08009, f08010, a08010, f08011, f08012, a08012, f08013, a08013,
                          f08014, a08014, f08015, a08015, tempry, exflag)
        VALUES (p_request, v_listed, v_request.f08003, v_request.f08004, v_request.f08005,
                v_request.a08005, 0, 0, v_hit.kind, v_hit.code, v_hit.num, v_hit.anum, v_hit.n11,
                v_hit.t12, v_hit.a12, v_hit.t13, v_hit.a13, v_hit.t14, v_hit.a14, v_hit.t15,
                v_hit.a15, 0, 0);
      ELSIF v_rows > 1 THEN
        -- Rows of one number, now alike: one stays.
        DELETE FROM f080 WHERE ctid IN (SELECT ctid FROM f080
                                         WHERE f08001 = p_request AND f08002 = v_listed OFFSET 1);
      END IF;
    END IF;
    v_listed := v_listed + 1;
  END LOOP;
  EXIT WHEN v_more = 1;
  END LOOP;

  -- Rows of an earlier answer that this one does not reach go.
  DELETE FROM f080 WHERE f08001 = p_request AND f08002 <> 0 AND f08002 NOT BETWEEN 1 AND v_listed - 1;
  IF v_listed = 0 THEN
    UPDATE f080 SET f08006 = v_more, f08007 = v_listed
     WHERE f08001 = p_request AND f08002 = 0;
  ELSE
    UPDATE f080
       SET f08008 = v_first.kind, f08009 = v_first.code, f08010 = v_first.num, a08010 = v_first.anum,
           f08011 = v_first.n11, f08012 = v_first.t12, a08012 = v_first.a12, f08013 = v_first.t13,
           a08013 = v_first.a13, f08014 = v_first.t14, a08014 = v_first.a14, f08015 = v_first.t15,
           a08015 = v_first.a15, f08006 = v_more, f08007 = v_listed
     WHERE f08001 = p_request AND f08002 = 0;
  END IF;
  RETURN v_listed;
END;
$p771$;)SQL";

// A text as the stored texts hold it: scrambled.
std::string scrambled(const std::string& text) {
  std::string out(text.size() + 1, '\0');
  Codeing(text.c_str(), out.data());
  out.resize(text.size());
  return out;
}

std::string code_text(uint16_t code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

// The cells of row 0x85 as a range of a bracket expression: the first and
// the last cell, scrambled (their trail bytes stay in order).
std::string stored_cells() {
  const std::string first = scrambled(code_text(yorb::text::stored_cell(0x01)));
  const std::string last = scrambled(code_text(yorb::text::stored_cell(0xFF)));
  return first + "-" + last;
}

void replace_marker(std::string& text, const std::string& marker, const std::string& with) {
  text.replace(text.find(marker), marker.size(), with);
}

}  // namespace

std::string compatible_function_text() {
  std::string text = kFunctionText;
  for (int i = 0; i < 3; ++i) replace_marker(text, "@BLANK@", scrambled("\x81\x40"));
  // The width map's "1", which a bracket expression takes as it is.
  const std::string one = scrambled("1");
  for (int i = 0; i < 3; ++i) replace_marker(text, "@ONE@", one);
  // The number key's separator: any byte but the map's "1", a blank, a
  // digit or a minus sign.
  const std::string separator = one == "/" ? "|" : "/";
  for (int i = 0; i < 6; ++i) replace_marker(text, "@SEP@", separator);
  for (int i = 0; i < 2; ++i) replace_marker(text, "@CELLS@", stored_cells());
  return text;
}

int32_t create_compatible_function(HWND owner, const char* caption, char* message, DbmsBlock& block) {
  if (!tables::sql_assign(block, compatible_function_text())) return rec::B_DATA_BUFFER_ERROR;
  return DBMS_ANY_QUERY_COMMAND(owner, caption, message, &block, rec::B_CREATE, 0, 0);
}

}  // namespace search
