// Extended gets: filters, reject counts, the filter limit, extractors and
// positions; the descriptor the table conversion sends.
#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Seg;

// Drives the extended gets and steps with descriptors packed byte by byte, and checks status,
// records and positions. A test first sets the position with a plain get or step; descriptor()
// then builds the request, next_extended() copies it into f.buf and makes the call, and reply_of()
// unpacks the answer from that same buffer. Since an answer overwrites the request, the descriptor
// is copied in again for each batch. The position carries over from one batch to the next.
struct Term {
  uint8_t type;
  uint16_t length;
  uint16_t offset;
  uint8_t comparison;
  uint8_t connector;
  std::string value;
};

// Appends the value's bytes in host order without padding. Callers name the type because it fixes
// the width in the descriptor.
template <typename T>
void put(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string descriptor(const char* sig, uint16_t max_reject, const std::vector<Term>& terms, uint16_t records,
                       std::vector<std::pair<uint16_t, uint16_t>> fields) {
  std::string d;
  // Holds the place of the total length, which is filled in at the end when the size is known.
  put<uint16_t>(d, 0);
  d += sig;
  put<uint16_t>(d, max_reject);
  put<uint16_t>(d, static_cast<uint16_t>(terms.size()));
  for (const Term& t : terms) {
    put<uint8_t>(d, t.type);
    put<uint16_t>(d, t.length);
    put<uint16_t>(d, t.offset);
    put<uint8_t>(d, t.comparison);
    put<uint8_t>(d, t.connector);
    // The value has no length of its own in the bytes, so it must be exactly t.length long, as
    // "k05" is with 3.
    d += t.value;
  }
  put<uint16_t>(d, records);
  put<uint16_t>(d, static_cast<uint16_t>(fields.size()));
  for (auto [len, off] : fields) {
    put<uint16_t>(d, len);
    put<uint16_t>(d, off);
  }
  uint16_t n = static_cast<uint16_t>(d.size());
  std::memcpy(d.data(), &n, 2);
  return d;
}

struct Reply {
  std::vector<std::string> records;
  std::vector<uint32_t> positions;
};

// Unpacks a two-byte count, then for each record a two-byte length, a four-byte position and the
// data.
Reply reply_of(const BtrFile& f) {
  Reply r;
  uint16_t n;
  std::memcpy(&n, f.buf.data(), 2);
  size_t at = 2;
  for (uint16_t i = 0; i < n; ++i) {
    uint16_t len;
    uint32_t pos;
    std::memcpy(&len, f.buf.data() + at, 2);
    std::memcpy(&pos, f.buf.data() + at + 2, 4);
    r.records.emplace_back(reinterpret_cast<const char*>(f.buf.data() + at + 6), len);
    r.positions.push_back(pos);
    at += 6 + len;
  }
  // The entries must fill the returned length exactly: one 6-byte record makes 2 + 6 + 6 = 14, an
  // empty reply 2.
  EXPECT_EQ(at, f.len);
  return r;
}

// Ten records "k00" .. "k09" with a kind byte: even numbers 'E', odd 'O'.
class Extended : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("EXT.DBX");
    // Key 0 is the unique code in bytes 1 to 3, key 1 the kind in byte 4, with duplicates. Key
    // positions count from 1 but descriptor offsets from 0, so the kind is at offset 3 in the
    // terms below.
    ASSERT_EQ(f.create(path, btrtest::create_buffer(6, 1024, 0, {{Seg{1, 3, 0}}, {Seg{4, 1, kKeyDuplicates}}})), 0);
    ASSERT_EQ(f.open(path), 0);
    for (int i = 0; i < 10; ++i) {
      std::string r = "k0" + std::to_string(i) + (i % 2 ? "O" : "E") + "..";
      ASSERT_EQ(f.insert(r), 0);
    }
  }
  void TearDown() override { f.close(); }
  // The data length is the buffer's (a page), as the record layer passes it.
  int16_t next_extended(const std::string& d, int op = kGetNextExtended, int8_t key = 0) {
    std::memcpy(f.buf.data(), d.data(), d.size());
    return f.call(op, key, 1024);
  }

  // Declared before f and so destroyed after it: the handle is gone before the folder is deleted.
  btrtest::TempDir dir;
  std::string path;
  BtrFile f;
};

TEST_F(Extended, WholeRecordsInBatchesAsTheTableConversionAsks) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  // "EG" starts behind the current record, so k00 is not in the first batch; "UC" examines the
  // current record first.
  std::string d = descriptor("EG", 65535, {}, 4, {{6, 0}});
  // 2 length + 2 signature + 2 reject maximum + 2 term count + 2 record count + 2 field count + 4
  // for the one field.
  ASSERT_EQ(d.size(), 16u);
  ASSERT_EQ(next_extended(d), 0);
  Reply r = reply_of(f);
  EXPECT_EQ(r.records, (std::vector<std::string>{"k01O..", "k02E..", "k03O..", "k04E.."}));
  ASSERT_EQ(next_extended(d), 0);
  EXPECT_EQ(reply_of(f).records.front(), "k05O..");
  // The last batch ends the file: its records come with status 9.
  ASSERT_EQ(next_extended(d), kEndOfFile);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k09O.."}));
  ASSERT_EQ(next_extended(d), kEndOfFile);
  // At the end of the file a reply is still written, with a count of 0.
  EXPECT_EQ(reply_of(f).records.size(), 0u);
}

TEST_F(Extended, FilterAndRejectCount) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);  // k00
  Term even{kTypeString, 1, 3, kCompareEqual, kTermLast, "E"};
  // k01, k03 and k05 are the three rejects; the third ends the scan, with k00, k02 and k04 already
  // collected.
  ASSERT_EQ(next_extended(descriptor("UC", 3, {even}, 10, {{3, 0}})), kRejectCountReached);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k00", "k02", "k04"}));
  // The position is the last record examined (k05): the scan goes on.
  ASSERT_EQ(next_extended(descriptor("EG", 3, {even}, 10, {{3, 0}})), kEndOfFile);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k06", "k08"}));
}

TEST_F(Extended, AnyRejectBeyondTheMaximumEndsWithNoRecords) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  std::string d = descriptor("EG", 1, {{kTypeString, 1, 3, kCompareEqual, kTermLast, "X"}}, 10, {{3, 0}});
  ASSERT_EQ(next_extended(d), kRejectCountReached);
  EXPECT_EQ(reply_of(f).records.size(), 0u);
  // The single reject allowed was k01, and the position stayed on it, so the next record is k02.
  ASSERT_EQ(f.get(kGetNext, 0), 0);
  EXPECT_EQ(f.record().substr(0, 3), "k02");
}

TEST_F(Extended, AndBindsBeforeOr) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  // (kind = E and code >= k05) or code = k01
  std::string d = descriptor("UC", 0,
                             {{kTypeString, 1, 3, kCompareEqual, kTermAnd, "E"},
                              {kTypeString, 3, 0, kCompareGreaterOrEqual, kTermOr, "k05"},
                              {kTypeString, 3, 0, kCompareEqual, kTermLast, "k01"}},
                             10, {{3, 0}});
  // k01 is of kind O and passes by the last term alone; were OR to bind first, it would fail on
  // the kind. The seven rejects do not stop the scan, as the maximum is 0.
  ASSERT_EQ(next_extended(d), kEndOfFile);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k01", "k06", "k08"}));
}

TEST_F(Extended, FilterLimitOnTheKeyEndsEarly) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  std::string d = descriptor("UC", 0, {{kTypeString, 3, 0, kCompareLess, kTermLast, "k03"}}, 10, {{3, 0}});
  // The scan runs upwards on key 0, so once k03 fails the bound no later record can pass. It ends
  // there, although ten records were asked for.
  ASSERT_EQ(next_extended(d), kFilterLimitReached);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k00", "k01", "k02"}));
  // Backwards the same bound is no limit.
  ASSERT_EQ(f.get(kGetLast, 0), 0);
  // Downwards, k09 to k03 fail but smaller keys are still to come, so the scan has to run on to
  // the start of the file.
  ASSERT_EQ(next_extended(d, kGetPreviousExtended), kEndOfFile);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k02", "k01", "k00"}));
}

TEST_F(Extended, ExtractorPicksFieldsAndPositions) {
  ASSERT_EQ(f.get(kGetEqual, 0, "k07"), 0);
  uint32_t p7 = f.position();
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  // Fields are joined in the order listed, not in record order: from "k07O..", one byte at offset
  // 3 gives "O" and two at offset 1 give "07".
  std::string d = descriptor("EG", 0, {{kTypeString, 3, 0, kCompareEqual, kTermLast, "k07"}}, 5, {{1, 3}, {2, 1}});
  // Past k07 no record can match on this key: the scan stops there.
  ASSERT_EQ(next_extended(d), kFilterLimitReached);
  Reply r = reply_of(f);
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0], "O07");
  EXPECT_EQ(r.positions[0], p7);
}

TEST_F(Extended, StepsRunInPhysicalOrderAndKeyedOnesOnTheKey) {
  ASSERT_EQ(f.step(kStepLast), 0);
  std::string d = descriptor("UC", 0, {}, 3, {{3, 0}});
  ASSERT_EQ(next_extended(d, kStepPreviousExtended), 0);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k09", "k08", "k07"}));
  ASSERT_EQ(f.get(kGetFirst, 1), 0);  // kind E: k00, examined first with "UC"
  ASSERT_EQ(next_extended(d, kGetNextExtended, 1), 0);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k00", "k02", "k04"}));
  // The position was set on key 1, and an extended get must name that same key.
  EXPECT_EQ(next_extended(d, kGetNextExtended, 0), kDifferentKeyNumber);
}

TEST_F(Extended, LockBiasLocksEveryRecordHandedOut) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  ASSERT_EQ(next_extended(descriptor("EG", 0, {}, 2, {{3, 0}}), kGetNextExtended + kMultiNoWaitLock), 0);
  EXPECT_EQ(reply_of(f).records, (std::vector<std::string>{"k01", "k02"}));
  BtrFile g;
  ASSERT_EQ(g.open(path), 0);
  EXPECT_EQ(g.get(kGetEqual + kSingleNoWaitLock, 0, "k02"), kRecordInUse);
  // This lock matters below: it stands on the record with which f's next batch begins.
  EXPECT_EQ(g.get(kGetEqual + kSingleNoWaitLock, 0, "k03"), 0);
  // The other handle's lock stops the next batch at k03; with nothing
  // handed out the buffer still holds the descriptor, to be sent again.
  std::string d = descriptor("EG", 0, {}, 2, {{3, 0}});
  EXPECT_EQ(next_extended(d, kGetNextExtended + kMultiNoWaitLock), kRecordInUse);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.buf.data()), d.size()), d);
  // Key number -2 releases f's multiple-record locks, so g now gets k02, which it was refused
  // above.
  ASSERT_EQ(f.call(kUnlock, -2, 0), 0);
  EXPECT_EQ(g.get(kGetEqual + kSingleNoWaitLock, 0, "k02"), 0);
}

TEST_F(Extended, MalformedDescriptorsAreRefused) {
  ASSERT_EQ(f.get(kGetFirst, 0), 0);
  std::string bad_sig = descriptor("XX", 0, {}, 3, {{3, 0}});
  EXPECT_EQ(next_extended(bad_sig), kIncorrectDescriptor);
  std::string short_len = descriptor("EG", 0, {}, 3, {{3, 0}});
  // The true size is 16. A length of 10 cuts the descriptor off just before its field count.
  short_len[0] = 10;
  EXPECT_EQ(next_extended(short_len), kIncorrectDescriptor);
  // Three bytes from offset 5 would end at 8, beyond the 6-byte record.
  std::string beyond = descriptor("EG", 0, {}, 3, {{3, 5}});
  EXPECT_EQ(next_extended(beyond), kIncorrectFieldOffset);
  // 2000 entries of 6 + 6 bytes need about 24000 bytes against the 1024 passed. The request is
  // refused, though the file holds only ten records.
  std::string too_many = descriptor("EG", 0, {}, 2000, {{6, 0}});
  EXPECT_EQ(next_extended(too_many), kDataMessageTooSmall);
}

}  // namespace
