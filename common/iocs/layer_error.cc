// The error report of the keyed-file layer: the full report ends the
// program; for the two stop operations a short one in an OK box.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/iocs/layer.h"
#include "common/util/message_box.h"
#include "shared/record_codes.h"
#include "shared/record_names.h"

namespace iocs {
namespace {

constexpr size_t kReportRoom = 1024;  // the longest report with a full path

const char* operation_name(int32_t base) {
  constexpr int32_t count = sizeof rec::IocsFunctionNames / sizeof rec::IocsFunctionNames[0];
  return base >= 0 && base < count ? rec::IocsFunctionNames[base] : "UNKNOWN FUNCTION";
}

}  // namespace

void report(const Call& c) {
  IocsBlock& b = *c.b;
  int16_t status = b.Status;
  const char* status_name = rec::iocs_status_name(status);
  if (c.fn == rec::B_STOP || c.fn == rec::A_WBTRVSTOP) {
    std::snprintf(c.msg, kReportRoom, "IOCS Error\nStatus=[%04d:%s]\nFunctionNo=[%03d:%s]", status, status_name,
                  static_cast<int>(c.fn), operation_name(c.fn));
    OkMessageBox(c.owner, c.caption, c.msg);
    return;
  }
  if (c.file >= 1 && c.file <= kIocsFileSlots) {
    std::strncpy(b.PathText, b.FilePath[iocs_slot(c.file)], sizeof b.PathText - 1);
    b.PathText[sizeof b.PathText - 1] = '\0';
  } else {
    b.PathText[0] = '\0';
  }
  std::string operation;
  char suffixes[160] = "";
  if (c.fn >= 0) {
    operation = operation_name(rec::base_operation(c.fn));
    rec::bias_suffixes(c.fn, suffixes, sizeof suffixes);
  } else {
    operation = operation_name(c.fn);
  }
  operation += suffixes;
  std::snprintf(c.msg, kReportRoom, "IOCS Error\nFile=[%02d:%s]\nStatus=[%04d:%s]\nFunctionNo=[%03d:%s]\nKeyNo=%01d",
                static_cast<int>(c.file), b.PathText, status, status_name, static_cast<int>(c.fn), operation.c_str(),
                static_cast<int>(c.key));
  AbnormalEndMessageBox(c.owner, c.caption, c.msg);
}

}  // namespace iocs
