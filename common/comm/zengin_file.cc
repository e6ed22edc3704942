// Kinds and names of the bank-transfer files.
#include "common/comm/zengin_file.h"

#include <cstdarg>
#include <cstdio>

#include "common/util/message_box.h"

namespace yorb::comm {

namespace {

// The position is the kind number less one, so the order must stay. Code 91 appears twice, so a
// code alone does not identify a kind.
constexpr ZenginKind kKinds[] = {
    {"KYFURI", 11, "KYFURI-R"}, {"SHFURI", 12, "SHFURI-R"}, {"SOFURI", 21, "SOFURI-R"},
    {"JIFURI", 91, "JIFURI-R"}, {"DAIKAI", 91, "DAIKAI-R"},
};

std::string name_of(std::string_view folder, const char* stem, uint32_t file_no, const char* tail) {
  char number[16];
  // Eight digits is a minimum: 123 gives "00000123", and the largest 32-bit number takes ten,
  // which still fits the buffer.
  std::snprintf(number, sizeof number, "%08lu", static_cast<unsigned long>(file_no));
  std::string name(folder);
  name += stem;
  name += number;
  name += tail;
  return name;
}

}  // namespace

const ZenginKind* zengin_kind(unsigned kind) {
  // Refusing 0 here also keeps `kind - 1` from wrapping.
  if (kind < 1 || kind > std::size(kKinds)) return nullptr;
  return &kKinds[kind - 1];
}

std::string zengin_request_name(std::string_view folder, const ZenginKind& kind, uint32_t file_no) {
  return name_of(folder, kind.stem, file_no, "");
}

std::string zengin_result_name(std::string_view folder, const ZenginKind& kind, uint32_t file_no) {
  return name_of(folder, kind.result_stem, file_no, ".txt");
}

// Text beyond 1023 bytes is cut. Control does not come back, so callers close their open file
// first.
void zengin_fatal(HWND owner, const char* caption, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  AbnormalEndMessageBox(owner, caption, text);
}

}  // namespace yorb::comm
