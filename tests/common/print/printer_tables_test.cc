// The printer tables of the text calls, case by case: the bit-image heads
// and column windows of every printer type and character mode, the
// characters printer types 1 and 4 lack, the exchanged JIS X 0208:1983
// kanji pairs and the NEC special characters.
#include "common/print/bit_image.h"

#include <cstring>

#include "common/print/mode_aware_calls.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

struct Window {
  int type, mode;
  const char* head;
  int first, last;  // columns of the 36 sent, left to right
};

TEST_F(PrintTest, EveryBitImageHeadAndColumnWindow) {
  for (Window w : {Window{1, 1, "1B 25 31 00 24", 0, 35}, Window{1, 2, "1B 25 31 00 1E", 3, 32},
                   Window{1, 3, "1B 25 31 00 1B", 4, 30}, Window{1, 4, "1B 25 31 00 18", 6, 29},
                   Window{2, 1, "1B 2A 27 24 00", 0, 35}, Window{2, 2, "1B 2A 27 1E 00", 3, 32},
                   Window{2, 3, "1B 2A 27 1B 00", 4, 30}, Window{2, 4, "1B 2A 27 18 00", 6, 29},
                   Window{4, 1, "1B 4A 30 30 33 32", 2, 33}, Window{4, 2, "1B 4A 30 30 32 36", 5, 30},
                   Window{4, 3, "1B 4A 30 30 32 34", 6, 29}, Window{4, 4, "1B 4A 30 30 32 31", 7, 27}}) {
    use_type(w.type, w.mode);
    pc.KanjiSw = 0;
    spool();
    char text[] = "\xF0\x68";
    PasThrStr(&pc, text);
    yorb::print::BitCell cell;
    ASSERT_TRUE(yorb::print::render_bit_cell(pc.cDC1.hDC, 0xF068, w.type == 4, pc, cell));
    std::string_view columns(reinterpret_cast<const char*>(cell.data()) + 3 * w.first, 3 * (w.last - w.first + 1));
    EXPECT_EQ(spool_records(spool_bytes()), std::vector<std::string>{std::string(w.head) + " " + hex(columns)})
        << "type " << w.type << " mode " << w.mode;
  }
}

struct Lack {
  int type;
  uint16_t code;
  bool image;
};

// Characters the printer's own set lacks go as bit images; their
// neighbours go as codes.
TEST_F(PrintTest, MissingCharacterRangesOfTypesOneAndFour) {
  const Lack cases[] = {
      {1, 0x875F, true},  {1, 0x8760, true},  {1, 0x8775, true},  {1, 0x8782, true},  {1, 0x8798, true},
      {1, 0x81CA, true},  {1, 0x81E6, true},  {1, 0x875E, false}, {1, 0x8776, false}, {1, 0x8781, false},
      {1, 0x8783, false}, {1, 0x8797, false}, {1, 0x8799, false}, {1, 0x81C9, false}, {1, 0x81CB, false},
      {1, 0x81E5, false}, {1, 0x81E7, false}, {4, 0xFB96, true},  {4, 0xFBFC, true},  {4, 0xFBF1, true},
      {4, 0x81B8, true},  {4, 0x81BF, true},  {4, 0x81C8, true},  {4, 0x81CE, true},  {4, 0x81DA, true},
      {4, 0x81E8, true},  {4, 0x81F0, true},  {4, 0x81F6, true},  {4, 0x81FC, true},  {4, 0x81B7, false},
      {4, 0x81C0, false}, {4, 0x81C7, false}, {4, 0x81CF, false}, {4, 0x81D9, false}, {4, 0x81E9, false},
      {4, 0x81EF, false}, {4, 0x81F7, false}, {4, 0x81FB, false}, {4, 0xFB95, false}, {4, 0xFB97, false},
      {4, 0xFBF0, false}, {4, 0xFBF2, false}, {4, 0xFBFB, false}, {2, 0x875F, false}, {2, 0x81B8, false}};
  for (Lack c : cases) {
    use_type(c.type, 1);
    spool();
    char text[] = {static_cast<char>(c.code >> 8), static_cast<char>(c.code & 0xFF), 0};
    PasThrStr(&pc, text);
    auto recs = spool_records(spool_bytes());
    ASSERT_EQ(recs.size(), 1u) << std::hex << c.code;
    const char* image_head = c.type == 1 ? "1B 25 31 00" : c.type == 2 ? "1B 2A 27" : "1B 4A 30 30";
    EXPECT_EQ(recs[0].compare(0, std::strlen(image_head), image_head) == 0, c.image)
        << "type " << c.type << " " << std::hex << c.code << ": " << recs[0].substr(0, 20);
  }
}

// The 22 kanji pairs that JIS X 0208:1983 exchanged between its levels
// and the four joined to row 84: printer types 1 and 4 take each member
// as the other; the caller's text holds the exchanged code afterwards.
TEST_F(PrintTest, Jis83PairsAreExchangedBothWays) {
  const char* pairs[] = {"鯵鰺", "鴬鶯", "蛎蠣", "撹攪", "竃竈", "潅灌", "諌諫", "頚頸", "砿礦", "蕊蘂", "靭靱", "賎賤", "壷壺",
                         "砺礪", "梼檮", "涛濤", "迩邇", "蝿蠅", "桧檜", "侭儘", "薮藪", "篭籠", "尭堯", "槙槇", "遥遙", "瑶瑤"};
  for (const char* pair : pairs) {
    std::string a(pair, 2), b(pair + 2, 2);
    for (int type : {1, 2}) {
      use_type(type, 1);
      spool();
      std::string text = a;
      PasThrStr(&pc, text.data());
      EXPECT_EQ(hex(text), hex(type == 1 ? b : a)) << pair << " type " << type;
      text = b;
      PasThrStr(&pc, text.data());
      EXPECT_EQ(hex(text), hex(type == 1 ? a : b)) << pair << " type " << type;
    }
  }
}

// NEC special characters: circled numbers 1-20, Roman numerals 1-10 and
// two signs are remapped on printer type 1; their neighbours stay.
TEST_F(PrintTest, NecSpecialCharactersAreRemappedOnTypeOne) {
  struct Remap {
    uint16_t from, to;
  };
  std::vector<Remap> cases;
  for (int i = 0; i < 20; ++i) cases.push_back({static_cast<uint16_t>(0x8740 + i), static_cast<uint16_t>(0xF068 + i)});
  for (int i = 0; i < 10; ++i) cases.push_back({static_cast<uint16_t>(0x8754 + i), static_cast<uint16_t>(0xFA4A + i)});
  cases.push_back({0x878A, 0xFA58});
  cases.push_back({0x878B, 0xF058});
  for (uint16_t same : {0x875E, 0x8789, 0x878C}) cases.push_back({same, same});
  for (Remap c : cases) {
    for (int type : {1, 2}) {
      use_type(type, 1);
      spool();
      char text[] = {static_cast<char>(c.from >> 8), static_cast<char>(c.from & 0xFF), 0};
      PasThrStr(&pc, text);
      uint16_t want = type == 1 ? c.to : c.from;
      EXPECT_EQ(hex(text), hex(std::string{static_cast<char>(want >> 8), static_cast<char>(want & 0xFF)}))
          << std::hex << c.from << " type " << type;
    }
  }
}

}  // namespace
}  // namespace printtest
