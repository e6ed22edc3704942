// Every operation on a two-key file: key 0 a unique 4-byte code that may
// not change, key 1 a 2-byte binary group with duplicates.
#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// The code fills bytes 0 to 3, the group bytes 4 and 5 with the low byte first, and the name
// starts at 6 with zeros behind it. rec("C003", 2, "gamma") is C003, 02 00, gamma and five zeros.
// The code must be four bytes and the name at most ten, or the record is no longer 16 bytes long.
std::string rec(const std::string& code, uint16_t group, const std::string& name) {
  std::string r(16, '\0');
  r.replace(0, 4, code);
  r[4] = static_cast<char>(group & 0xFF);
  r[5] = static_cast<char>(group >> 8);
  r.replace(6, name.size(), name);
  return r;
}
// The search value for key 1, in the same byte order as rec() stores it: grp(2) is 02 00.
std::string grp(uint16_t g) { return std::string{static_cast<char>(g & 0xFF), static_cast<char>(g >> 8)}; }
std::string code_of(const std::string& r) { return r.substr(0, 4); }

// Each test gets a fresh directory and file with the same five records, so a test may change or
// delete them without affecting the others.
class TwoKeyFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("F030.DBX");
    // Segment positions count from 1, so position 5 is byte 4, where rec() puts the group. Key 0
    // has neither the duplicates nor the modifiable flag, and the refusal tests rely on that.
    std::string spec = btrtest::create_buffer(
        16, 1024, 0, {{Seg{1, 4, 0}}, {Seg{5, 2, kKeyBinary | kKeyDuplicates | kKeyModifiable}}});
    ASSERT_EQ(f.create(path, spec), 0);
    ASSERT_EQ(f.open(path), 0);
    // Group 2 holds three records in the order inserted.
    for (auto r : {rec("C003", 2, "gamma"), rec("A001", 1, "alpha"), rec("D004", 2, "delta"), rec("B002", 3, "beta"),
                   rec("E005", 2, "epsilon")}) {
      // The insertion order differs from both key orders, so a walk in the wrong order can't pass
      // by chance.
      ASSERT_EQ(f.insert(r), 0);
    }
  }
  // The status is ignored because a test may have closed the handle already, and a second close
  // returns kFileNotOpen.
  void TearDown() override { f.close(); }

  // Codes read by get first then get next on a key.
  std::vector<std::string> walk(int8_t key, bool forward = true) {
    std::vector<std::string> out;
    int16_t s = f.get(forward ? kGetFirst : kGetLast, key);
    while (s == 0) {
      out.push_back(code_of(f.record()));
      s = f.get(forward ? kGetNext : kGetPrevious, key);
    }
    // The loop stops on any nonzero status; only end of file is a proper end, so another error
    // fails the test instead of passing as a short list.
    EXPECT_EQ(s, kEndOfFile);
    return out;
  }

  // Declared before f so that it is destroyed after it: the handle goes first, then the directory
  // holding its file.
  btrtest::TempDir dir;
  std::string path;
  BtrFile f;
};

TEST_F(TwoKeyFile, KeysWalkInOrderAndDuplicatesInInsertionOrder) {
  EXPECT_EQ(walk(0), (std::vector<std::string>{"A001", "B002", "C003", "D004", "E005"}));
  EXPECT_EQ(walk(1), (std::vector<std::string>{"A001", "C003", "D004", "E005", "B002"}));
  // Backwards is the exact mirror, duplicates included: within group 2 the last inserted, E005,
  // comes first.
  EXPECT_EQ(walk(1, false), (std::vector<std::string>{"B002", "E005", "D004", "C003", "A001"}));
}

TEST_F(TwoKeyFile, KeyedReadsFindTheirRecordAndReturnTheKey) {
  struct Case {
    int op;
    int8_t key;
    std::string value;
    int16_t status;
    std::string code;
  } cases[] = {
      {kGetEqual, 0, "C003", 0, "C003"},
      {kGetEqual, 0, "C004", kKeyNotFound, ""},
      {kGetEqual, 1, grp(2), 0, "C003"},  // the first duplicate
      {kGetGreater, 0, "C003", 0, "D004"},
      {kGetGreaterOrEqual, 0, "C003", 0, "C003"},
      {kGetGreaterOrEqual, 0, "C", 0, "C003"},
      {kGetLessThan, 0, "C003", 0, "B002"},
      {kGetLessThanOrEqual, 0, "C004", 0, "C003"},
      {kGetGreater, 0, "E005", kEndOfFile, ""},
      {kGetLessThan, 0, "A001", kEndOfFile, ""},
      {kGetGreater, 1, grp(2), 0, "B002"},
      {kGetLessThan, 1, grp(2), 0, "A001"},
      {kGetLessThanOrEqual, 1, grp(2), 0, "E005"},  // the last duplicate
      {kGetFirst, 1, "", 0, "A001"},
      {kGetLast, 0, "", 0, "E005"},
  };
  for (const auto& c : cases) {
    std::string v = c.value;
    // Short values are filled with zeros to four bytes. "C" becomes C 00 00 00, which sorts below
    // C003, so greater-or-equal finds C003. For key 1 only the first two bytes count.
    if (v.size() < 4) v.resize(4, '\0');
    EXPECT_EQ(f.get(c.op, c.key, v), c.status) << c.op << " " << c.value;
    if (c.status != 0) continue;
    EXPECT_EQ(code_of(f.record()), c.code) << c.op << " " << c.value;
    EXPECT_EQ(f.len, 16u);
    size_t key_len = c.key == 0 ? 4 : 2;
    // The key buffer must hold the key of the record found, not the value searched for:
    // less-or-equal on C004 hands back C003.
    EXPECT_EQ(f.key_value(key_len), c.key == 0 ? c.code : f.record().substr(4, 2));
  }
}

TEST_F(TwoKeyFile, OnlyTheKeyLengthIsWrittenToTheKeyBuffer) {
  // The filler differs from every byte of the key expected back, 01 00, so any byte written past
  // it shows.
  std::memset(f.key, 0x7E, sizeof f.key);
  ASSERT_EQ(f.get(kGetFirst, 1), 0);
  EXPECT_EQ(f.key[1], 0);      // group 1: 01 00
  EXPECT_EQ(f.key[2], 0x7E);  // untouched although the key length says 255
  EXPECT_EQ(f.key[64], 0x7E);
}

TEST_F(TwoKeyFile, GetKeyBiasPositionsWithoutData) {
  // The marker would be overwritten by the record's first byte if the read returned data.
  f.buf[0] = 'Z';
  ASSERT_EQ(f.get(kGetEqual + kGetKeyBias, 0, "B002"), 0);
  EXPECT_EQ(f.buf[0], 'Z');
  // The position was set all the same, so next goes on from B002.
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(code_of(f.record()), "C003");
  ASSERT_EQ(f.get(kGetFirst + kGetKeyBias, 0), 0);
  EXPECT_EQ(f.update(rec("A001", 1, "x")), kInvalidPositioning);  // no record was read
}

TEST_F(TwoKeyFile, UpdateMovesTheDuplicateBehindTheOthers) {
  ASSERT_EQ(f.get(kGetEqual, 0, "A001"), 0);
  // The last argument is the key number, which is why the key buffer then holds the group. A001
  // moves from group 1 to group 2 and lands behind E005, although its code is the lowest.
  ASSERT_EQ(f.update(rec("A001", 2, "alpha2"), 1), 0);
  EXPECT_EQ(f.key_value(2), grp(2));
  EXPECT_EQ(walk(1), (std::vector<std::string>{"C003", "D004", "E005", "A001", "B002"}));
  // The unchanged key keeps its place.
  ASSERT_EQ(f.get(kGetEqual, 1, grp(2)), 0);
  // Only the name changes here, so C003 stays first in group 2 instead of going to the back.
  ASSERT_EQ(f.update(rec("C003", 2, "gamma2"), 1), 0);
  EXPECT_EQ(walk(1), (std::vector<std::string>{"C003", "D004", "E005", "A001", "B002"}));
  ASSERT_EQ(f.get(kGetEqual, 0, "C003"), 0);
  EXPECT_EQ(f.record().substr(6, 6), "gamma2");
}

TEST_F(TwoKeyFile, UpdateRefusesAChangeOfAKeyThatMayNotChange) {
  ASSERT_EQ(f.get(kGetEqual, 0, "B002"), 0);
  EXPECT_EQ(f.update(rec("B009", 3, "beta")), kModifiableKeyChanged);
  // The refused update must have left the record under its old code.
  ASSERT_EQ(f.get(kGetEqual, 0, "B002"), 0);
}

TEST_F(TwoKeyFile, DuplicateOnTheUniqueKeyIsRefused) {
  EXPECT_EQ(f.insert(rec("B002", 9, "again")), kDuplicateKey);
  ASSERT_EQ(f.get(kGetEqual, 0, "B002"), 0);
  ASSERT_EQ(f.get(kGetEqual, 0, "D004"), 0);
  // A record written back with its own code doesn't count as a duplicate of itself.
  EXPECT_EQ(f.update(rec("D004", 2, "delta")), 0);
}

TEST_F(TwoKeyFile, DeleteRemovesTheRecord) {
  ASSERT_EQ(f.get(kGetEqual, 0, "C003"), 0);
  ASSERT_EQ(f.remove(), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "C003"), kKeyNotFound);
  EXPECT_EQ(walk(1), (std::vector<std::string>{"A001", "D004", "E005", "B002"}));
  EXPECT_EQ(f.remove(), kInvalidPositioning);  // the current record is gone
}

TEST_F(TwoKeyFile, StatReportsTheLayoutAndCounts) {
  ASSERT_EQ(f.call(kStat, 0, 880), 0);
  // The reply is a 16-byte head and 16 bytes for each of the two key segments, 48 in all.
  ASSERT_EQ(f.len, 16u + 2 * 16u);
  FileSpecHead head;
  std::memcpy(&head, f.buf.data(), sizeof head);
  EXPECT_EQ(head.record_length, 16);
  EXPECT_EQ(head.page_size, 1024);
  EXPECT_EQ(head.key_count, 2);
  EXPECT_EQ(uint32_t{head.record_count}, 5u);  // a copy: the member is packed
  KeySegmentSpec k0, k1;
  std::memcpy(&k0, f.buf.data() + 16, 16);
  std::memcpy(&k1, f.buf.data() + 32, 16);
  EXPECT_EQ(k0.position, 1);
  EXPECT_EQ(uint32_t{k0.unique_count}, 5u);
  EXPECT_EQ(k1.position, 5);
  EXPECT_EQ(k1.flags, kKeyBinary | kKeyDuplicates | kKeyModifiable);
  // This counts distinct values, not records: the five records hold groups 1, 2 and 3.
  EXPECT_EQ(uint32_t{k1.unique_count}, 3u);
  // 20 bytes hold the head but not the two segments.
  EXPECT_EQ(f.call(kStat, 0, 20), kDataBufferTooShort);
}

TEST_F(TwoKeyFile, PositionsAndDirectReads) {
  ASSERT_EQ(f.get(kGetEqual, 0, "D004"), 0);
  uint32_t d4 = f.position();
  ASSERT_NE(d4, 0u);
  // Move to another record first, so that only the direct read can bring D004 back.
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  std::memcpy(f.buf.data(), &d4, 4);
  ASSERT_EQ(f.call(kGetDirect, 1, 16), 0);
  EXPECT_EQ(code_of(f.record()), "D004");
  EXPECT_EQ(f.key_value(2), grp(2));
  // Direct reads set the key path: next goes on along key 1.
  ASSERT_EQ(f.get(kGetNext, 1), 0);
  EXPECT_EQ(code_of(f.record()), "E005");
  uint32_t nowhere = 999999;
  // The address goes in through the data buffer, where the reads before left a record, so it has
  // to be written again for each direct read.
  std::memcpy(f.buf.data(), &nowhere, 4);
  EXPECT_EQ(f.call(kGetDirect, 0, 16), kInvalidRecordAddress);
  // Positions stay with their records across updates.
  ASSERT_EQ(f.get(kGetEqual, 0, "D004"), 0);
  // Group 2 becomes 7, which moves the record along key 1 while its address must stay the same.
  ASSERT_EQ(f.update(rec("D004", 7, "moved"), 1), 0);
  EXPECT_EQ(f.position(), d4);
}

TEST_F(TwoKeyFile, StepsFollowPhysicalOrder) {
  std::vector<std::string> codes;
  int16_t s = f.step(kStepFirst);
  while (s == 0) {
    codes.push_back(code_of(f.record()));
    s = f.step(kStepNext);
  }
  EXPECT_EQ(s, kEndOfFile);
  // Here physical order is the order in which SetUp inserted the records.
  EXPECT_EQ(codes, (std::vector<std::string>{"C003", "A001", "D004", "B002", "E005"}));
  ASSERT_EQ(f.step(kStepLast), 0);
  EXPECT_EQ(code_of(f.record()), "E005");
  ASSERT_EQ(f.step(kStepPrevious), 0);
  EXPECT_EQ(code_of(f.record()), "B002");
  // A step keeps no key path.
  EXPECT_EQ(f.get(kGetNext, 0), kInvalidPositioning);
  // But the record it read can be changed.
  EXPECT_EQ(f.update(rec("B002", 3, "beta2")), 0);
}

TEST_F(TwoKeyFile, InsertWithoutPositionLeavesThePositionAlone) {
  ASSERT_EQ(f.get(kGetEqual, 0, "B002"), 0);
  ASSERT_EQ(f.insert(rec("B003", 5, "new"), -1), 0);
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  // With key number -1 the position stayed on B002, so next meets the new record right behind it.
  EXPECT_EQ(code_of(f.record()), "B003");
  ASSERT_EQ(f.insert(rec("A000", 5, "first"), 0), 0);
  EXPECT_EQ(f.key_value(4), "A000");
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  // With key number 0 the insert moved the position to A000. Had it stayed on B003, next would
  // give C003.
  EXPECT_EQ(code_of(f.record()), "A001");
}

TEST_F(TwoKeyFile, TransactionsCommitAndRollBack) {
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  ASSERT_EQ(f.insert(rec("F006", 1, "kept")), 0);
  ASSERT_EQ(f.call(kEndTransaction, 0, 0), 0);
  ASSERT_EQ(f.call(kBeginTransaction, 0, 0), 0);
  ASSERT_EQ(f.insert(rec("G007", 1, "gone")), 0);
  // The aborted transaction holds both an insert and a delete, so the abort has to take one record
  // away and bring another back.
  ASSERT_EQ(f.get(kGetEqual, 0, "A001"), 0);
  ASSERT_EQ(f.remove(), 0);
  ASSERT_EQ(f.call(kAbortTransaction, 0, 0), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "F006"), 0);
  EXPECT_EQ(f.get(kGetEqual, 0, "G007"), kKeyNotFound);
  EXPECT_EQ(f.get(kGetEqual, 0, "A001"), 0);
}

TEST_F(TwoKeyFile, ExtendedInsertAddsEveryRecord) {
  // The batch is a two-byte count, then a two-byte length before each record: 2 + 3 * 18 = 56
  // bytes.
  std::string batch(2, '\0');
  uint16_t n = 3;
  std::memcpy(batch.data(), &n, 2);
  for (auto r : {rec("H008", 4, "h"), rec("I009", 4, "i"), rec("J010", 4, "j")}) {
    uint16_t l = 16;
    batch.append(reinterpret_cast<const char*>(&l), 2);
    batch += r;
  }
  ASSERT_EQ(f.call_with(kInsertExtended, 0, batch), 0);
  uint16_t done;
  std::memcpy(&done, f.buf.data(), 2);
  EXPECT_EQ(done, 3);
  // The reply is the two-byte count and four bytes for each record added, 14 in all.
  EXPECT_EQ(f.len, 2u + 3 * 4u);
  EXPECT_EQ(f.key_value(4), "J010");
  EXPECT_EQ(walk(0).size(), 8u);
}

TEST_F(TwoKeyFile, OwnerNameGuardsTheFile) {
  const std::string owner = "1234";
  // Five bytes, so that the closing zero is copied too. The name is passed in the key buffer as
  // well as in the data buffer.
  std::memcpy(f.key, owner.c_str(), 5);
  ASSERT_EQ(f.call_with(kSetOwner, kOwnerAllEncrypted, std::string("1234\0", 5)), 0);
  EXPECT_EQ(f.call_with(kSetOwner, 0, std::string("1234\0", 5)), kOwnerAlreadySet);
  BtrFile other;
  EXPECT_EQ(other.open(path, 0, "9999"), kInvalidOwner);
  // A missing name is refused with the same status as a wrong one.
  EXPECT_EQ(other.open(path, 0), kInvalidOwner);
  ASSERT_EQ(other.open(path, 0, "1234"), 0);
  ASSERT_EQ(other.get(kGetEqual, 0, "A001"), 0);
  ASSERT_EQ(other.call(kClearOwner, 0, 0), 0);
  ASSERT_EQ(other.close(), 0);
  BtrFile third;
  // Opening without a name works again once the owner has been cleared through the other handle.
  EXPECT_EQ(third.open(path, 0), 0);
  third.close();
}

TEST_F(TwoKeyFile, VersionReportsAVersion) {
  ASSERT_EQ(f.call(kVersion, 0, 5), 0);
  EXPECT_EQ(f.len, 5u);
  EXPECT_EQ(f.buf[0], 6);
}

TEST_F(TwoKeyFile, CloseEndsTheHandle) {
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(f.get(kGetFirst, 0), kFileNotOpen);
  EXPECT_EQ(f.close(), kFileNotOpen);
  ASSERT_EQ(f.open(path), 0);
}

TEST_F(TwoKeyFile, CreateReplacesTheFile) {
  ASSERT_EQ(f.close(), 0);
  BtrFile g;
  std::string spec = btrtest::create_buffer(16, 1024, 0, {{Seg{1, 4, 0}}});
  // Key number -1 refuses to replace an existing file; 0, in the next call, allows it.
  EXPECT_EQ(g.create(path, spec, -1), kFileAlreadyExists);
  ASSERT_EQ(g.create(path, spec, 0), 0);
  ASSERT_EQ(g.open(path), 0);
  EXPECT_EQ(g.get(kGetFirst, 0), kEndOfFile);
  // The new layout has one key where the old had two, so this shows that the layout was replaced
  // along with the records.
  EXPECT_EQ(g.get(kGetFirst, 1), kInvalidKeyNumber);
  g.close();
  ASSERT_EQ(f.open(path), 0);
}

}  // namespace
