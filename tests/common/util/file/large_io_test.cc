/*
 * Checks reads and writes at a given offset, with sizes on both sides of 32 KB, by comparing the
 * returned byte count with what is really in the buffer or on disk. A count below the request is
 * how the end of the file, a size limit or a failed call shows up, so the tests look at that
 * number.
 */
#include "common/util/file/large_io.h"

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace {

using filetest::pattern_bytes;

class LargeIoTest : public filetest::DriveTest {};

struct ReadCase {
  LONG offset;
  DWORD count;
  DWORD expected;
};

TEST_F(LargeIoTest, LargeReadReadsTheRegionUpToTheEnd) {
  std::string data = pattern_bytes(50000);
  write("C:\\R.BIN", data);
  HFILE f = yorb::file::open_for_read("C:\\R.BIN");
  ASSERT_NE(f, HFILE_ERROR);
  const ReadCase cases[] = {
      {0, 70000, 50000}, {0, 50000, 50000}, {0, 32768, 32768}, {100, 32769, 32769},
      {49990, 100, 10},  {50000, 10, 0},    {60000, 10, 0},    {0, 0, 0},
  };
  for (const auto& c : cases) {
    // The spare byte leaves room for the 0x55 guard even when count is 0.
    std::string buf(c.count + 1, '\x55');
    EXPECT_EQ(LargeRead(0, nullptr, f, c.offset, buf.data(), c.count), c.expected) << c.offset << "+" << c.count;
    // substr throws when its start lies past the end, so offset 60000 is replaced by 0; the
    // expected length is 0 there anyway.
    EXPECT_EQ(buf.substr(0, c.expected), data.substr(c.offset < 50000 ? c.offset : 0, c.expected));
    EXPECT_EQ(buf[c.expected], '\x55') << "nothing beyond what was read";
  }
  EXPECT_EQ(LargeRead(0, nullptr, f, -1, nullptr, 10), 0u);
  yorb::file::close_file(f);
}

TEST_F(LargeIoTest, LargeWriteWritesAtTheOffset) {
  HFILE f = yorb::file::create_file("C:\\W.BIN");
  ASSERT_NE(f, HFILE_ERROR);
  std::string head = pattern_bytes(70000, 1), tail = pattern_bytes(40000, 2);
  EXPECT_EQ(LargeWrite(0, nullptr, f, 0, head.data(), 70000), 70000u);
  // Overwrites the last 20000 bytes of the head and extends the file to 90000.
  EXPECT_EQ(LargeWrite(0, nullptr, f, 50000, tail.data(), 40000), 40000u);
  yorb::file::close_file(f);
  EXPECT_EQ(read("C:\\W.BIN"), head.substr(0, 50000) + tail);
}

TEST_F(LargeIoTest, FailedCallsCountAsNothing) {
  char buf[16];
  EXPECT_EQ(LargeRead(0, nullptr, HFILE_ERROR, 0, buf, sizeof buf), 0u);
  EXPECT_EQ(LargeWrite(0, nullptr, HFILE_ERROR, 0, buf, sizeof buf), 0u);
  write("C:\\RO.BIN", "read only");
  HFILE f = yorb::file::open_for_read("C:\\RO.BIN");
  EXPECT_EQ(LargeWrite(0, nullptr, f, 0, buf, sizeof buf), 0u);
  yorb::file::close_file(f);
}

TEST_F(LargeIoTest, AWriteThatStopsShortReportsWhatWentOut) {
  HFILE f = yorb::file::create_file("C:\\FULL.BIN");
  std::string data = pattern_bytes(100000);
  filetest::FileSizeLimit limit(40000);
  EXPECT_EQ(LargeWrite(0, nullptr, f, 0, data.data(), 100000), 40000u);
  yorb::file::close_file(f);
}

}  // namespace
