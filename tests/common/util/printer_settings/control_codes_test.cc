/*
 * Has the control strings for a PrinterType filled into a PrintContext and compares them with one
 * expected table per type. The slots are reduced to the bytes that would be sent, keyed by name,
 * and looked up in tables that combine a type's own strings with a common set. Each type runs on a
 * context full of garbage and on one already filled for type 1, so leftovers of either kind would
 * show. Separate tests look at bytes behind the count and at the layout of the context.
 */
#include "common/util/printer_settings/control_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace {

using namespace std::string_literals;
using testsupport::ScriptedBoxes;

// The bytes of a slot that are sent (count, then that many bytes).
template <size_t N>
std::string sent(const ControlString<N>& s) {
  // The explicit length keeps zero bytes, which are a real part of many codes. The cap at N - 1
  // bounds the copy when the count byte still holds garbage such as 0xA5.
  return std::string(reinterpret_cast<const char*>(s.bytes), std::min<size_t>(s.count, N - 1));
}

// Every slot of a context by name.
std::map<std::string, std::string> slots(const PrintContext& pc) {
  // CodeInit lies in the context itself, the other slots in Codes. The type test loops over this
  // map, so a slot left out here would go unchecked, and a key must be spelled as in the expected
  // tables.
  const PrinterCodes& c = pc.Codes;
  return {{"CodeInit", sent(pc.CodeInit)},
          {"CodeFormFeed", sent(c.CodeFormFeed)},
          {"CodeNewLine", sent(c.CodeNewLine)},
          {"CodeReturn", sent(c.CodeReturn)},
          {"CodeLineFeed", sent(c.CodeLineFeed)},
          {"CodeCharMode1", sent(c.CodeCharMode1)},
          {"CodeCharMode2", sent(c.CodeCharMode2)},
          {"CodeCharMode3", sent(c.CodeCharMode3)},
          {"CodeCharMode4", sent(c.CodeCharMode4)},
          {"CodeLineSpacing1", sent(c.CodeLineSpacing1)},
          {"CodeLineSpacing2", sent(c.CodeLineSpacing2)},
          {"CodeLineSpacing3", sent(c.CodeLineSpacing3)},
          {"CodeLineSpacing4", sent(c.CodeLineSpacing4)},
          {"CodeLineSpacing5", sent(c.CodeLineSpacing5)},
          {"CodeLineSpacing6", sent(c.CodeLineSpacing6)},
          {"CodeLineSpacing7", sent(c.CodeLineSpacing7)},
          {"CodePageLength", sent(c.CodePageLength)},
          {"CodePaperFeed", sent(c.CodePaperFeed)},
          {"CodeAux1", sent(c.CodeAux1)},
          {"CodeBackSpace", sent(c.CodeBackSpace)},
          {"CodeBoldOn", sent(c.CodeBoldOn)},
          {"CodeBoldOff", sent(c.CodeBoldOff)},
          {"CodeUnderlineOn", sent(c.CodeUnderlineOn)},
          {"CodeUnderlineOff", sent(c.CodeUnderlineOff)},
          {"CodeAux2", sent(c.CodeAux2)},
          {"CodeAux3", sent(c.CodeAux3)},
          {"CodeAux4", sent(c.CodeAux4)},
          {"CodeAux5", sent(c.CodeAux5)},
          {"CodeAux6", sent(c.CodeAux6)},
          {"CodeAux7", sent(c.CodeAux7)}};
}

// These strings are expected for every type, even for those that are refused. It must stay above
// the tables built from it, because objects at namespace scope are initialized in order of
// definition. Strings with a zero byte need the s suffix; as plain literals they would end at the
// first zero.
const std::map<std::string, std::string> kCommon = {{"CodeFormFeed", "\x0C"},    {"CodeNewLine", "\r\n"},
                                                    {"CodeReturn", "\r"},        {"CodeAux1", "\x1B\x25\x38\x00"s},
                                                    {"CodeBackSpace", "\x08"},   {"CodeAux2", "\x1B\x25\x55"},
                                                    {"CodeAux3", "\x1B\x25\x42"}};

std::map<std::string, std::string> with_common(std::map<std::string, std::string> own) {
  // insert skips keys that are already there, so a type's own string would win over a common one.
  own.insert(kCommon.begin(), kCommon.end());
  return own;
}

// Together with the common strings this table covers all 30 slots, which makes type 1 a demanding
// earlier content: anything a later fill fails to clear stays visible.
const std::map<std::string, std::string> kType1 = with_common({
    {"CodeInit", "\x1B\x7E\x01\x00\x00"s},
    {"CodeLineFeed", "\x0A"},
    {"CodeCharMode1", "\x1B\x7E\x02\x00\x01\x32"s},
    {"CodeCharMode2", "\x1B\x7E\x02\x00\x01\x3C"s},
    {"CodeCharMode3", "\x1B\x7E\x02\x00\x01\x43"s},
    {"CodeCharMode4", "\x1B\x7E\x02\x00\x01\x4B"s},
    {"CodeLineSpacing1", "\x1B\x7E\x03\x00\x01\x14"s},
    {"CodeLineSpacing2", "\x1B\x7E\x03\x00\x01\x1E"s},
    {"CodeLineSpacing3", "\x1B\x7E\x03\x00\x01\x28"s},
    {"CodeLineSpacing4", "\x1B\x7E\x03\x00\x01\x32"s},
    {"CodeLineSpacing5", "\x1B\x7E\x03\x00\x01\x3C"s},
    {"CodeLineSpacing6", "\x1B\x7E\x03\x00\x01\x4B"s},
    {"CodeLineSpacing7", "\x1B\x7E\x03\x00\x01\x50"s},
    {"CodePageLength", "\x1B\x7E\x04\x00\x02\x01"s},
    {"CodePaperFeed", "\x1B\x25\x35\x00"s},
    {"CodeBoldOn", "\x1B\x7E\x0E\x00\x01\x17"s},
    {"CodeBoldOff", "\x1B\x7E\x0E\x00\x01\x18"s},
    {"CodeUnderlineOn", "\x1B\x7E\x11\x00\x01\x01"s},
    {"CodeUnderlineOff", "\x1B\x7E\x11\x00\x01\x00"s},
    {"CodeAux4", "\x1B\x7E\x0E\x00\x01\x0B"s},
    {"CodeAux5", "\x1B\x7E\x0E\x00\x01\x0C"s},
    {"CodeAux6", "\x1B\x7E\x20\x00\x03\x20\x20\x02"s},
    {"CodeAux7", "\x1B\x7E\x0E\x00\x01\x0A"s},
});

// CodeLineFeed and the two underline slots expect one zero byte with a count of 1, which differs
// from an empty slot. CodeAux4 to CodeAux7 are absent and so must come out empty.
const std::map<std::string, std::string> kType2 = with_common({
    {"CodeInit", "\x1B\x40"},
    {"CodeLineFeed", "\x00"s},
    {"CodeCharMode1", "\x1B\x50\x1C\x53\x07\x05\x1C\x56\x1B\x74\x03"},
    {"CodeCharMode2", "\x1B\x4D\x1C\x53\x03\x03\x1C\x56\x1B\x74\x03"},
    {"CodeCharMode3", "\x1B\x67\x1C\x54\x01\x01\x1C\x53\x01\x02\x1C\x55\x1B\x74\x03"},
    {"CodeCharMode4", "\x1B\x67\x1C\x54\x00\x01\x1C\x53\x00\x00\x1C\x56\x1B\x74\x03"s},
    {"CodeLineSpacing1", "\x1B\x33\x5A"},
    {"CodeLineSpacing2", "\x1B\x33\x3C"},
    {"CodeLineSpacing3", "\x1B\x33\x2D"},
    {"CodeLineSpacing4", "\x1B\x33\x24"},
    {"CodeLineSpacing5", "\x1B\x33\x1E"},
    {"CodeLineSpacing6", "\x1B\x33\x18"},
    {"CodeLineSpacing7", "\x1B\x33\x16"},
    {"CodePageLength", "\x1B\x43"},
    {"CodePaperFeed", "\x1B\x4A"},
    {"CodeBoldOn", "\x1B\x45"},
    {"CodeBoldOff", "\x1B\x46"},
    {"CodeUnderlineOn", "\x00"s},
    {"CodeUnderlineOff", "\x00"s},
});

// CodeCharMode3, CodePaperFeed, the bold and underline slots and CodeAux4 to CodeAux7 are absent
// on purpose of the comparison: a missing name means an empty slot.
const std::map<std::string, std::string> kType4 = with_common({
    {"CodeInit", "\x1B\x63\x31"},
    {"CodeLineFeed", "\x0A"},
    {"CodeCharMode1", "\x1C\x42"},
    {"CodeCharMode2", "\x1C\x43"},
    {"CodeCharMode4", "\x1C\x44"},
    {"CodeLineSpacing1", "\x1B\x54\x36\x30"},
    {"CodeLineSpacing2", "\x1B\x54\x34\x30"},
    {"CodeLineSpacing3", "\x1B\x54\x33\x30"},
    {"CodeLineSpacing4", "\x1B\x54\x32\x34"},
    {"CodeLineSpacing5", "\x1B\x54\x32\x30"},
    {"CodeLineSpacing6", "\x1B\x54\x31\x36"},
    {"CodeLineSpacing7", "\x1B\x54\x31\x35"},
    {"CodePageLength", "\x1B\x76"},
});

struct TypeCase {
  const char* name;
  uint8_t type;
  BOOL result;
  // Points to a table at namespace scope, which outlives the parameter copies that the test
  // framework keeps.
  const std::map<std::string, std::string>* expected;
  const char* message;  // null: no box
};

// Failure output names the case.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PrinterTypes : public ::testing::TestWithParam<TypeCase> {};

// Slots a type does not define come out empty, whatever the work area
// held before: a context full of garbage and one that held another type's
// strings give the same result.
TEST_P(PrinterTypes, FillEverySlotOfTheType) {
  const auto& c = GetParam();
  // 0xFF leaves the garbage from memset in place; 1 fills the context for type 1 first.
  for (uint8_t before : {uint8_t{0xFF}, uint8_t{1}}) {
    PrintContext pc;
    std::memset(&pc, 0xA5, sizeof pc);
    if (before == 1) {
      pc.PrinterType = 1;
      yorb::printer::fill_control_codes(pc);
    }
    pc.PrinterType = c.type;
    // One answer is queued when a message box is expected and none otherwise. It has to be in
    // place before the call, which brings up the box.
    ScriptedBoxes boxes(c.message ? std::deque<int>{1} : std::deque<int>{});
    EXPECT_EQ(GetPrinterControlCode(0, "cap", &pc), c.result);
    auto got = slots(pc);
    for (const auto& [name, bytes] : got) {
      auto want = c.expected->find(name);
      EXPECT_EQ(bytes, want == c.expected->end() ? "" : want->second) << name;
    }
    // Behind the count, an empty slot holds zeros only.
    EXPECT_EQ(pc.Codes.CodeAux6.bytes[7], c.type == 1 ? 0x02 : 0);
    // The rest of the context must keep its garbage. GaijiCell holds 32-bit values, hence four
    // 0xA5 bytes.
    EXPECT_EQ(pc.KanjiSw, 0xA5);
    EXPECT_EQ(pc.KanjiCode.count, 0xA5);
    EXPECT_EQ(pc.CharMode, 0xA5);
    EXPECT_EQ(pc.GaijiCell[0], static_cast<int32_t>(0xA5A5A5A5));
    if (c.message) {
      // ASSERT ends the test here if no box came up, before element 0 is read.
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.message);
      EXPECT_EQ(boxes.shown()[0].caption, "cap");
    } else {
      EXPECT_TRUE(boxes.shown().empty());
    }
  }
}

// A refused type returns FALSE and shows a box, yet its context still receives the common strings.
const std::map<std::string, std::string> kNone = kCommon;

// 0 and 5 lie just outside the range 1 to 4. Type 3 lies inside it but is refused with a message
// of its own. The names become part of the test names, so they must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Types, PrinterTypes,
                         ::testing::Values(TypeCase{"t5577", 1, TRUE, &kType1, nullptr},
                                           TypeCase{"escp", 2, TRUE, &kType2, nullptr},
                                           TypeCase{"fm", 3, FALSE, &kNone, "FMは当面、未設定"},
                                           TypeCase{"t201pl", 4, TRUE, &kType4, nullptr},
                                           TypeCase{"zero", 0, FALSE, &kNone, "印刷装置タイプが異常です。"},
                                           TypeCase{"five", 5, FALSE, &kNone, "印刷装置タイプが異常です。"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ESC/P's underline slots keep bytes behind their single NUL that are
// never sent.
TEST(PrinterCodes, EscpUnderlineSlotsHoldTheirUnsentTail) {
  PrintContext pc{};
  pc.PrinterType = 2;
  ASSERT_TRUE(yorb::printer::fill_control_codes(pc));
  const auto& on = pc.Codes.CodeUnderlineOn;
  const auto& off = pc.Codes.CodeUnderlineOff;
  // Read as raw memory, the slot is count 1, the one zero that is sent, then five unsent bytes. On
  // and off send the same zero and differ only in that tail, so the comparison through sent()
  // could not tell them apart.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&on), sizeof on), "\x01\x00\x2D\x01\x1C\x2D\x01"s);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&off), sizeof off), "\x01\x00\x2D\x00\x1C\x2D\x00"s);
}

TEST(PrinterCodes, SettingsPartEndsWithPrintMode) {
  // The settings part is 752 bytes plus 4 for its one native pointer.
  EXPECT_EQ(offsetof(PrintContext, PrintMode) + 1, kPrintSettingsSize);
  // PrintMode is the last byte of the settings part, so its offset is 755. Moving a field in front
  // of it or changing its size breaks this sum.
  EXPECT_EQ(kPrintSettingsSize, 756u);
  EXPECT_EQ(GetPrinterControlCode(0, "cap", nullptr), FALSE);
}

}  // namespace
