// DBMS_ERROR: a failed operation reported in the record manager's terms.
#include <cstdio>

#include "common/dbms/layer.h"
#include "common/dbms/text_util.h"
#include "shared/record_codes.h"
#include "shared/record_names.h"

namespace dbms {
namespace {

// Name of a base operation; "NON_USE" for what the table does not name.
const char* operation_name(int32_t base) {
  return base >= 0 && base < rec::kBaseOperationCount ? rec::DbmsFunctionNames[base] : "NON_USE";
}

}  // namespace

void error_report(const Call& c) {
  DbmsBlock* b = c.block;
  const int16_t status = b->Status;
  const int32_t fn = c.function_no;
  if (fn == rec::B_STOP || fn == rec::A_WBTRVSTOP) {
    compose(c, "DBMS Error\nStatus=[%04d:%s]\nFunctionNo=[%03d:%s]", status, rec::dbms_status_name(status), fn,
            operation_name(fn));
    show_ok(c);
    return;
  }
  // A FileNo beyond the catalogue has no name.
  const uint16_t file = static_cast<uint16_t>(c.file_no);
  std::string_view table = file < kDbmsFileSlots ? slot_text(b->TableName[file], kDbmsTableNameSize) : "";
  copy_text(b->PathText, sizeof b->PathText, table);

  char operation[16384];
  int32_t base = fn >= 0 ? rec::base_operation(fn) : -1;
  char suffixes[256] = "";
  if (fn >= 0) rec::bias_suffixes(fn, suffixes, sizeof suffixes);
  std::snprintf(operation, sizeof operation, "%s%s", operation_name(base), suffixes);

  compose(c, "DBMS Error\nFile=[%02d:%s]\nStatus=[%04d:%s]\nFunctionNo=[%03d:%s]\nKeyNo=%01d", file, b->PathText, status,
          rec::dbms_status_name(status), fn, operation, static_cast<int>(c.key_no));
  end_if_shown(c);
}

int32_t owner_report(const Call& c) {
  if (c.block->Status != 0) error_report(c);
  return c.block->Status;
}

}  // namespace dbms
