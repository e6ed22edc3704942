// Address labels: building the slots and printing a row.
#include "common/print/address_labels.h"

#include <cstdio>
#include <string>

#include "common/print/multi_calls.h"
#include "common/print/spool_replay.h"
#include "common/util/file/file_messages.h"
#include "common/util/message_box.h"
#include "common/util/runtime/bounded_copy.h"
#include "platform/gdi/printer.h"

namespace {

using yorb::file::text_or_empty;

struct LabelCall {
  bool paged;  // Atena1: a page per row, page failures reported
  HWND owner;
  const char* caption;
};

// Lines are cut on a character boundary so that they always end in the
// 36 bytes the caller gave, whatever the texts.
void put_line(char* line, const std::string& text) { yorb::runtime::copy_bounded(text, line, kAtenaLineSize); }

void fill_slot(char (*slot)[kAtenaLineSize], const char* postal_code, const WORD* label_no, const char* address1,
               const char* address2, const char* name, const char* after_name) {
  char number[16];
  std::snprintf(number, sizeof number, "(%04d) ", label_no ? *label_no : 0);
  const std::string twelve(12, ' ');
  put_line(slot[0], " 〒 " + std::string(text_or_empty(postal_code)) + std::string(14, ' ') + number);
  put_line(slot[1], " " + std::string(text_or_empty(address1)) + twelve);
  put_line(slot[2], " " + std::string(text_or_empty(address2)) + twelve);
  put_line(slot[3], " " + std::string(text_or_empty(name)) + "様 " + std::string(text_or_empty(after_name)) + " ");
}

void blank_slot(char (*slot)[kAtenaLineSize]) {
  for (int line = 0; line < kAtenaLines; ++line) put_line(slot[line], std::string(33, ' '));
}

void send_text(PrintContext* pc, const std::string& text) {
  std::string buffer = text;  // MultiStr converts its text in place
  MultiStr(pc, buffer.data());
}

// A line feed of the row; the grid modes (2 to 4) follow it with
// CurrentLine, so that each line of a label lands on a line of its own
// as it does on the printer.
void new_line(PrintContext* pc) {
  MultiCon(pc, &pc->Codes.CodeNewLine.count);
  if (pc->PrintMode >= 2 && pc->PrintMode <= 4) ++pc->CurrentLine;
}

// One row in a page of 11 lines at six lines per inch; false when the
// page could not be started (the row is then kept as it is).
bool print_row(const LabelCall& call, AtenaRow row, PrintContext* pc, bool full) {
  if (call.paged && platform::gdi::start_page(pc->cDC1.hDC) < 1) {
    OkMessageBox(call.owner, call.caption, "Fault StartPage()");
    return false;
  }
  const uint32_t top = pc->CurrentLine;
  MultiCon(pc, &pc->Codes.CodeCharMode1.count);
  MultiCon(pc, &pc->Codes.CodeLineSpacing5.count);
  MultiCon(pc, &pc->Codes.CodePageLength.count);
  MultiChr(pc, 11);
  new_line(pc);
  for (int line = 0; line < 3; ++line) {
    char text[2 + 3 * kAtenaLineSize + 8 + 1];
    std::snprintf(text, sizeof text, "  %s    %s    %s", row[0][line], row[1][line], row[2][line]);
    MultiStr(pc, text);
    new_line(pc);
    new_line(pc);
  }
  send_text(pc, "  ");
  send_text(pc, row[0][3]);
  send_text(pc, "    ");
  send_text(pc, row[1][3]);
  send_text(pc, "    ");
  send_text(pc, row[2][3]);
  new_line(pc);
  if (call.paged) {
    // The next row starts a page of its own, at the same line.
    pc->CurrentLine = top;
    if (yorb::print::end_page_ejecting(*pc) < 1) OkMessageBox(call.owner, call.caption, "Fault EndPage()");
  }
  if (full) {
    for (int slot = 0; slot < kAtenaSlots; ++slot)
      for (int line = 0; line < kAtenaLines; ++line) row[slot][line][0] = '\0';
  }
  return true;
}

void atena(const LabelCall& call, BYTE* count, BYTE mode, AtenaRow row, const char* postal_code,
           const WORD* label_no, const char* address1, const char* address2, const char* name,
           const char* after_name, PrintContext* pc) {
  if (mode < kAtenaBlank || mode > kAtenaPrintPartial || !count || !row || !pc) return;
  if (mode == kAtenaPrintPartial) {
    // A row held full (its page could not be started) goes out as the
    // full row it is, once.
    bool held = *count >= kAtenaSlots;
    if (*count != 0 && print_row(call, row, pc, held) && held) *count = 0;
    return;
  }
  // A row left full (its page could not be started) goes out before the
  // next label; the row holds three slots and no more.
  if (*count >= kAtenaSlots) {
    if (!print_row(call, row, pc, true)) return;
    *count = 0;
  }
  if (mode == kAtenaBlank) {
    blank_slot(row[*count]);
  } else {
    fill_slot(row[*count], postal_code, label_no, address1, address2, name, after_name);
  }
  if (++*count == kAtenaSlots && print_row(call, row, pc, true)) *count = 0;
}

}  // namespace

YORB_EXPORT void Atena1(HWND owner, const char* caption, BYTE* count, BYTE mode, AtenaRow row, const char* postal_code,
                        const WORD* label_no, const char* address1, const char* address2, const char* name,
                        const char* after_name, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    atena({true, owner, caption}, count, mode, row, postal_code, label_no, address1, address2, name, after_name,
          context);
    return 0;
  });
}

YORB_EXPORT void Atena2(HWND owner, const char* caption, BYTE* count, BYTE mode, AtenaRow row, const char* postal_code,
                        const WORD* label_no, const char* address1, const char* address2, const char* name,
                        const char* after_name, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    atena({false, owner, caption}, count, mode, row, postal_code, label_no, address1, address2, name, after_name,
          context);
    return 0;
  });
}
