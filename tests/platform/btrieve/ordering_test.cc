// Key order: byte order for string keys, numeric order for binary and the
// typed keys, reversed for descending segments, null keys left out.
#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// Reads along key 0 until the first nonzero status, whatever it is, and keeps the first n bytes of
// each record, which is the key when it starts at position 1.
std::vector<std::string> walk(BtrFile& f, size_t n) {
  std::vector<std::string> out;
  for (int16_t s = f.get(kGetFirst, 0); s == 0; s = f.get(kGetNext, 0)) out.push_back(f.record().substr(0, n));
  return out;
}

// Builds values that contain zero bytes, which a plain string literal would cut short when
// converted.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Both lists hold values for the start of the record. A value shorter than the key is listed with
// its padding in expected, as "ab" and "ab." in the zstring case.
struct OrderCase {
  const char* name;
  Seg seg;
  std::vector<std::string> inserted;
  std::vector<std::string> expected;
};

// Failure output names the case.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class KeyOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(KeyOrder, WalksInKeyOrder) {
  const OrderCase& c = GetParam();
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("ORD.DBX");
  ASSERT_EQ(f.create(path, btrtest::create_buffer(8, 512, 0, {{c.seg}})), 0);
  ASSERT_EQ(f.open(path), 0);
  // Dots fill each value up to the 8-byte record, so no inserted value may be longer than that.
  for (const auto& v : c.inserted) ASSERT_EQ(f.insert(v + std::string(8 - v.size(), '.')), 0);
  EXPECT_EQ(walk(f, c.seg.length), c.expected);
  f.close();
}

// Each list is inserted out of key order. As integers, 00 80 is -32,768 and FF FF is -1, so they
// come before 1 and 256; as unsigned binary FF FF is 65,535 and comes last. Case-insensitive A and
// a are equal and keep their insertion order. The zstring a 00 z ends at its zero, so it compares
// as a and precedes "ab.".
INSTANTIATE_TEST_SUITE_P(
    Types, KeyOrder,
    ::testing::Values(
        // A binary key is an unsigned number, low byte first: 1, 255, 256,
        // 32,896, 65,280.
        OrderCase{"binary",
                  Seg{1, 2, kKeyBinary},
                  {bytes({1, 0}), bytes({0, 1}), bytes({0xFF, 0}), bytes({0, 0xFF}), bytes({0x80, 0x80})},
                  {bytes({1, 0}), bytes({0xFF, 0}), bytes({0, 1}), bytes({0x80, 0x80}), bytes({0, 0xFF})}},
        // Four bytes, as the serial numbers of the product's files: 1, 2,
        // 256, 257, 65,536, 16,777,216.
        OrderCase{"binary of four bytes",
                  Seg{1, 4, kKeyBinary},
                  {bytes({0, 1, 0, 0}), bytes({1, 0, 0, 0}), bytes({0, 0, 0, 1}), bytes({0, 0, 1, 0}),
                   bytes({2, 0, 0, 0}), bytes({1, 1, 0, 0})},
                  {bytes({1, 0, 0, 0}), bytes({2, 0, 0, 0}), bytes({0, 1, 0, 0}), bytes({1, 1, 0, 0}),
                   bytes({0, 0, 1, 0}), bytes({0, 0, 0, 1})}},
        OrderCase{"string with Shift-JIS",
                  Seg{1, 2, 0},
                  {"\x83\x5C", "AB", "\x82\xA0", "\xB1\x20"},
                  {"AB", "\x82\xA0", "\x83\x5C", "\xB1\x20"}},
        OrderCase{"integer",
                  Seg{1, 2, kKeyExtendedType, kTypeInteger},
                  {bytes({1, 0}), bytes({0xFF, 0xFF}), bytes({0, 1}), bytes({0, 0x80})},
                  {bytes({0, 0x80}), bytes({0xFF, 0xFF}), bytes({1, 0}), bytes({0, 1})}},
        OrderCase{"unsigned binary",
                  Seg{1, 2, kKeyExtendedType, kTypeUnsignedBinary},
                  {bytes({1, 0}), bytes({0xFF, 0xFF}), bytes({0, 1})},
                  {bytes({1, 0}), bytes({0, 1}), bytes({0xFF, 0xFF})}},
        OrderCase{"descending", Seg{1, 1, kKeyDescending}, {"b", "a", "c"}, {"c", "b", "a"}},
        OrderCase{"case-insensitive", Seg{1, 1, kKeyCaseInsensitive | kKeyDuplicates}, {"b", "A", "a", "B"},
                  {"A", "a", "b", "B"}},
        OrderCase{"zstring", Seg{1, 3, kKeyExtendedType, kTypeZString}, {bytes({'a', 0, 'z'}), "ab"},
                  {bytes({'a', 0, 'z'}), "ab."}}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names may hold only letters, digits and underscores: "string with Shift-JIS" becomes
      // string_with_Shift_JIS. The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(KeyOrderNull, NullKeysStayOutOfTheIndex) {
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("NUL.DBX");
  // The space in the segment is its null value, so a key made up wholly of spaces is null and gets
  // no index entry.
  ASSERT_EQ(f.create(path, btrtest::create_buffer(4, 512, 0, {{Seg{1, 2, kKeyNullAll | kKeyDuplicates, 0, ' '}}})),
            0);
  ASSERT_EQ(f.open(path), 0);
  ASSERT_EQ(f.insert("  x1"), 0);
  ASSERT_EQ(f.insert("ab x"), 0);
  ASSERT_EQ(f.insert("  x2"), 0);
  EXPECT_EQ(walk(f, 2), (std::vector<std::string>{"ab"}));
  // Two records do start with two spaces, yet a keyed read can't reach them.
  EXPECT_EQ(f.get(kGetEqual, 0, "  "), kKeyNotFound);
  int physical = 0;
  // Steps don't go through the index, so they meet all three records, the two with null keys
  // included.
  for (int16_t s = f.step(kStepFirst); s == 0; s = f.step(kStepNext)) ++physical;
  EXPECT_EQ(physical, 3);
  f.close();
}

TEST(KeyOrderSegments, SegmentsSortInTheirOrder) {
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("SEG.DBX");
  // Second byte first, then the first byte descending.
  ASSERT_EQ(f.create(path, btrtest::create_buffer(4, 512, 0, {{Seg{2, 1, 0}, Seg{1, 1, kKeyDescending}}})), 0);
  ASSERT_EQ(f.open(path), 0);
  for (auto r : {"a1..", "b1..", "a0..", "c0.."}) ASSERT_EQ(f.insert(r), 0);
  std::vector<std::string> seen;
  for (int16_t s = f.get(kGetFirst, 0); s == 0; s = f.get(kGetNext, 0)) seen.push_back(f.record().substr(0, 2));
  // The second byte decides first, so both 0 records precede the 1 records; within each pair the
  // first byte runs downwards, c before a and b before a.
  EXPECT_EQ(seen, (std::vector<std::string>{"c0", "a0", "b1", "a1"}));
  // The key value is laid out in segment order, not record order: "1b" finds the record that
  // starts with b1.
  ASSERT_EQ(f.get(kGetEqual, 0, "1b"), 0);
  EXPECT_EQ(f.key_value(2), "1b");
  f.close();
}

TEST(KeyOrderAutoIncrement, ZeroTakesTheNextNumber) {
  btrtest::TempDir dir;
  BtrFile f;
  std::string path = dir.file("AUT.DBX");
  ASSERT_EQ(f.create(path, btrtest::create_buffer(6, 512, 0, {{Seg{1, 4, kKeyExtendedType, kTypeAutoIncrement}}})), 0);
  ASSERT_EQ(f.open(path), 0);
  std::string zero(4, '\0');
  ASSERT_EQ(f.insert(zero + "aa"), 0);
  // A nonzero number is stored as given and raises the count: the next zero takes 11, one above
  // this 10.
  ASSERT_EQ(f.insert(bytes({10, 0, 0, 0}) + "bb"), 0);
  ASSERT_EQ(f.insert(zero + "cc"), 0);
  EXPECT_EQ(f.record().substr(0, 4), bytes({11, 0, 0, 0}));  // handed back in the data buffer
  EXPECT_EQ(f.key_value(4), bytes({11, 0, 0, 0}));
  f.close();
}

}  // namespace
