// Statements of the database rights; the group name goes in as a quoted
// identifier, so no database name can end the statement early.
#include "product/setup/rights_commands.h"

#include <cstdio>

namespace setup {

std::string quoted_identifier(std::string_view name) {
  std::string out = "\"";
  // A double quote is never the trail byte of a Shift-JIS character, so
  // doubling every 0x22 byte keeps the name's characters whole.
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string quoted_group(std::string_view database) { return quoted_identifier(std::string(database) + "-group"); }

std::string schema_path_command(std::string_view schema) {
  return "SET search_path TO " + quoted_identifier(schema) + ", public";
}

std::string rights_commands(unsigned table_no, std::string_view database) {
  std::string group = quoted_group(database);
  char object[32];
  std::string out;
  std::snprintf(object, sizeof object, "f%02u0", table_no);
  out += "REVOKE ALL ON TABLE " + std::string(object) + " FROM GROUP " + group + ";\r\n";
  out += "GRANT  ALL ON TABLE " + std::string(object) + " TO   GROUP " + group + ";\r\n";
  if (table_no == 5 || table_no == 7) {
    std::snprintf(object, sizeof object, "f%02u0_f%02u000_seq", table_no, table_no);
    out += "REVOKE ALL ON " + std::string(object) + " FROM GROUP " + group + ";\r\n";
    out += "GRANT  ALL ON " + std::string(object) + " TO   GROUP " + group + ";\r\n";
  }
  return out;
}

}  // namespace setup
