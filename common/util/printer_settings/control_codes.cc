// GetPrinterControlCode: the control-string table by printer type.
#include "common/util/printer_settings/control_codes.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/util/message_box.h"

namespace yorb::printer {
namespace {

using namespace std::string_view_literals;

// What one type stores in a slot: the bytes sent (their number is the
// count) and, for two ESC/P slots, bytes kept behind them that are never
// sent.
struct Code {
  std::string_view sent;
  std::string_view unsent = {};
  // Goes by length and not by content, so a code of a single NUL still counts as defined; the sv
  // literals keep such bytes.
  constexpr bool defined() const { return !sent.empty(); }
  // Unsent bytes take up room in the slot too, so the fit check has to count both parts.
  constexpr size_t size() const { return sent.size() + unsent.size(); }
};

// One table row. Either `all` is filled and the codes by type stay empty, or `all` is empty and
// the types differ; code_for looks at `all` first.
struct Slot {
  size_t offset;  // in PrintContext, at the count byte
  size_t width;   // count byte and room
  Code all;       // the same for every type
  Code type1, type2, type4;
};

// Expands to the first two fields of a Slot, so offset and width follow the declaration of
// PrintContext and need no upkeep here.
#define SLOT(member) offsetof(PrintContext, member), sizeof(PrintContext::member)
// The offset still counts from the start of PrintContext, because store adds it to that address.
#define CODE_SLOT(member) offsetof(PrintContext, Codes.member), sizeof(PrinterCodes::member)

// ESC = 1B, FS = 1C.
constexpr Slot kSlots[] = {
    {SLOT(CodeInit), {}, {"\x1B\x7E\x01\x00\x00"sv}, {"\x1B\x40"sv}, {"\x1B\x63\x31"sv}},
    {CODE_SLOT(CodeFormFeed), {"\x0C"sv}, {}, {}, {}},
    {CODE_SLOT(CodeNewLine), {"\x0D\x0A"sv}, {}, {}, {}},
    {CODE_SLOT(CodeReturn), {"\x0D"sv}, {}, {}, {}},
    {CODE_SLOT(CodeLineFeed), {}, {"\x0A"sv}, {"\x00"sv}, {"\x0A"sv}},
    {CODE_SLOT(CodeCharMode1),
     {},
     {"\x1B\x7E\x02\x00\x01\x32"sv},
     {"\x1B\x50\x1C\x53\x07\x05\x1C\x56\x1B\x74\x03"sv},
     {"\x1C\x42"sv}},
    {CODE_SLOT(CodeCharMode2),
     {},
     {"\x1B\x7E\x02\x00\x01\x3C"sv},
     {"\x1B\x4D\x1C\x53\x03\x03\x1C\x56\x1B\x74\x03"sv},
     {"\x1C\x43"sv}},
    {CODE_SLOT(CodeCharMode3),
     {},
     {"\x1B\x7E\x02\x00\x01\x43"sv},
     {"\x1B\x67\x1C\x54\x01\x01\x1C\x53\x01\x02\x1C\x55\x1B\x74\x03"sv},
     {}},
    {CODE_SLOT(CodeCharMode4),
     {},
     {"\x1B\x7E\x02\x00\x01\x4B"sv},
     {"\x1B\x67\x1C\x54\x00\x01\x1C\x53\x00\x00\x1C\x56\x1B\x74\x03"sv},
     {"\x1C\x44"sv}},
    // 2, 3, 4, 5, 6, 7.5 and 8 lines per inch.
    {CODE_SLOT(CodeLineSpacing1), {}, {"\x1B\x7E\x03\x00\x01\x14"sv}, {"\x1B\x33\x5A"sv}, {"\x1B\x54\x36\x30"sv}},
    {CODE_SLOT(CodeLineSpacing2), {}, {"\x1B\x7E\x03\x00\x01\x1E"sv}, {"\x1B\x33\x3C"sv}, {"\x1B\x54\x34\x30"sv}},
    {CODE_SLOT(CodeLineSpacing3), {}, {"\x1B\x7E\x03\x00\x01\x28"sv}, {"\x1B\x33\x2D"sv}, {"\x1B\x54\x33\x30"sv}},
    {CODE_SLOT(CodeLineSpacing4), {}, {"\x1B\x7E\x03\x00\x01\x32"sv}, {"\x1B\x33\x24"sv}, {"\x1B\x54\x32\x34"sv}},
    {CODE_SLOT(CodeLineSpacing5), {}, {"\x1B\x7E\x03\x00\x01\x3C"sv}, {"\x1B\x33\x1E"sv}, {"\x1B\x54\x32\x30"sv}},
    {CODE_SLOT(CodeLineSpacing6), {}, {"\x1B\x7E\x03\x00\x01\x4B"sv}, {"\x1B\x33\x18"sv}, {"\x1B\x54\x31\x36"sv}},
    {CODE_SLOT(CodeLineSpacing7), {}, {"\x1B\x7E\x03\x00\x01\x50"sv}, {"\x1B\x33\x16"sv}, {"\x1B\x54\x31\x35"sv}},
    // Command heads: the caller sends the parameter byte after them.
    {CODE_SLOT(CodePageLength), {}, {"\x1B\x7E\x04\x00\x02\x01"sv}, {"\x1B\x43"sv}, {"\x1B\x76"sv}},
    {CODE_SLOT(CodePaperFeed), {}, {"\x1B\x25\x35\x00"sv}, {"\x1B\x4A"sv}, {}},
    {CODE_SLOT(CodeAux1), {"\x1B\x25\x38\x00"sv}, {}, {}, {}},
    {CODE_SLOT(CodeBackSpace), {"\x08"sv}, {}, {}, {}},
    {CODE_SLOT(CodeBoldOn), {}, {"\x1B\x7E\x0E\x00\x01\x17"sv}, {"\x1B\x45"sv}, {}},
    {CODE_SLOT(CodeBoldOff), {}, {"\x1B\x7E\x0E\x00\x01\x18"sv}, {"\x1B\x46"sv}, {}},
    // ESC/P sends a NUL for underlining.
    {CODE_SLOT(CodeUnderlineOn), {}, {"\x1B\x7E\x11\x00\x01\x01"sv}, {"\x00"sv, "\x2D\x01\x1C\x2D\x01"sv}, {}},
    {CODE_SLOT(CodeUnderlineOff), {}, {"\x1B\x7E\x11\x00\x01\x00"sv}, {"\x00"sv, "\x2D\x00\x1C\x2D\x00"sv}, {}},
    {CODE_SLOT(CodeAux2), {"\x1B\x25\x55"sv}, {}, {}, {}},
    {CODE_SLOT(CodeAux3), {"\x1B\x25\x42"sv}, {}, {}, {}},
    {CODE_SLOT(CodeAux4), {}, {"\x1B\x7E\x0E\x00\x01\x0B"sv}, {}, {}},
    {CODE_SLOT(CodeAux5), {}, {"\x1B\x7E\x0E\x00\x01\x0C"sv}, {}, {}},
    {CODE_SLOT(CodeAux6), {}, {"\x1B\x7E\x20\x00\x03\x20\x20\x02"sv}, {}, {}},
    {CODE_SLOT(CodeAux7), {}, {"\x1B\x7E\x0E\x00\x01\x0A"sv}, {}, {}},
};

#undef SLOT
#undef CODE_SLOT

constexpr size_t kSlotCount = sizeof kSlots / sizeof kSlots[0];
static_assert(kSlotCount == 30, "CodeInit and the 29 slots of PrinterCodes");

// Runs at compile time, because store copies without a bounds check of its own.
constexpr bool every_code_fits() {
  for (const Slot& s : kSlots) {
    for (const Code* c : {&s.all, &s.type1, &s.type2, &s.type4}) {
      // One byte of the width holds the count. CodeUnderlineOn for type 2 has 1 sent and 5 unsent
      // bytes, so its slot must be at least 7 wide.
      if (c->size() > s.width - 1) return false;
    }
  }
  return true;
}
static_assert(every_code_fits(), "a control string is wider than its slot");

const Code& code_for(const Slot& slot, uint8_t type) {
  if (slot.all.defined()) return slot.all;
  switch (type) {
    case 1:
      return slot.type1;
    case 2:
      return slot.type2;
    case 4:
      return slot.type4;
    default:
      // Reached by type 3 and by unknown types. `all` is known to be undefined here, so the caller
      // gets an empty code and store just clears the slot.
      return slot.all;  // nothing
  }
}

void store(PrintContext& pc, const Slot& slot, const Code& code) {
  auto* field = reinterpret_cast<unsigned char*>(&pc) + slot.offset;
  // Clearing comes first so that a shorter code leaves nothing of a longer one behind:
  // CodeCharMode1 takes 11 bytes for type 2 but 2 for type 4.
  std::memset(field, 0, slot.width);
  // The count covers the sent bytes alone. CodeUnderlineOn for type 2 becomes 01, 00, and then the
  // five unsent bytes that the count leaves out.
  field[0] = static_cast<unsigned char>(code.sent.size());
  std::memcpy(field + 1, code.sent.data(), code.sent.size());
  std::memcpy(field + 1 + code.sent.size(), code.unsent.data(), code.unsent.size());
}

}  // namespace

// Needs PrinterType set beforehand. Each slot is rewritten even for an unsupported type, so no
// codes of an earlier type survive; the result only tells whether the type has codes of its own.
bool fill_control_codes(PrintContext& pc) {
  for (const Slot& slot : kSlots) store(pc, slot, code_for(slot, pc.PrinterType));
  return pc.PrinterType == 1 || pc.PrinterType == 2 || pc.PrinterType == 4;
}

}  // namespace yorb::printer

YORB_EXPORT BOOL GetPrinterControlCode(HWND owner, const char* caption, PrintContext* context) {
  if (!context) return FALSE;
  if (yorb::printer::fill_control_codes(*context)) return TRUE;
  // The context has already been changed by now: it holds the common codes, with the
  // type-dependent slots empty.
  OkMessageBox(owner, caption, context->PrinterType == 3 ? "FMは当面、未設定" : "印刷装置タイプが異常です。");
  return FALSE;
}
