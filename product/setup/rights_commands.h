// The command file of the database rights: the REVOKE and GRANT statements
// that give the group of a database all rights on one product table (and on
// the serial-number sequences of tables 5 and 7).
#pragma once
#include <string>
#include <string_view>

namespace setup {

// A name as a quoted identifier: between double quotes, an inner double
// quote doubled.
std::string quoted_identifier(std::string_view name);

// The group name "<database>-group" as a quoted identifier.
std::string quoted_group(std::string_view database);

// The statement that makes the product's schema (named after the login
// role the connection uses, as the server's default path "$user" finds it)
// the first place the table names are looked up.
std::string schema_path_command(std::string_view schema);

// The statements for table `table_no` (1-14), each line ending in CR LF:
//   REVOKE ALL ON TABLE f030 FROM GROUP "r77140-group";
//   GRANT  ALL ON TABLE f030 TO   GROUP "r77140-group";
// and for tables 5 and 7 the same two lines on f050_f05000_seq /
// f070_f07000_seq (without TABLE).
std::string rights_commands(unsigned table_no, std::string_view database);

}  // namespace setup
