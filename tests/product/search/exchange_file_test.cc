// The exchange file: its fixed-width image read and written field by
// field, a well-formed file reproduced byte for byte, and every way a read
// or a write can fail leaving both the record and the file as they were.
#include "product/search/exchange_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/fs/temp_drives.h"
#include "product/search/exchange_format.h"
#include "product/search/search_exports.h"
#include "tests/product/search/exchange_image.h"
#include "tests/product/search/file_size_cut.h"
#include "tests/product/search/folder_for_other.h"
#include "tests/support/child_ended.h"
#include "tests/support/other_account.h"

namespace {

namespace fs = std::filesystem;
using namespace searchtest;

class ExchangeFile : public testing::Test {
 protected:
  platform::fs::TempDrives drives{"C:fixed"};
  const std::string path = "C:\\TOVX\\REQUEST.DAT";
  fs::path native() const { return drives.folder('C') / "TOVX" / "REQUEST.DAT"; }

  void SetUp() override { fs::create_directories(drives.folder('C') / "TOVX"); }
  void put(const std::string& bytes) const { write_bytes(native(), bytes); }
  std::string got() const { return read_bytes(native()); }
  // Reads the file into `record`, changes one number and writes it back;
  // the file's state afterwards.
  struct stat rewritten(TovxRecord& record) const {
    struct stat st {};
    EXPECT_EQ(ComRecToComMem(0, path.c_str(), &record), 0);
    record.HeaderF08007 = 12;
    EXPECT_EQ(ComMemToComRec(0, path.c_str(), &record), 0);
    EXPECT_EQ(::stat(native().c_str(), &st), 0);
    EXPECT_EQ(got().substr(54, 4), "0012");
    return st;
  }
  // Lets another account write in the folder (and reach it).
  void open_folder_to_other() const { searchtest::open_folder_to_other(native().parent_path(), drives.root()); }
  size_t files_in_folder() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(native().parent_path()), fs::directory_iterator()));
  }
};

TEST_F(ExchangeFile, AWellFormedFileComesBackByteForByte) {
  const std::string image = sample_request_image();
  ASSERT_EQ(image.size(), 148058u);
  put(image);
  auto record = std::make_unique<TovxRecord>();
  ASSERT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 0);
  EXPECT_EQ(record->HeaderNo, 7);
  EXPECT_STREQ(record->HeaderText, "HDR 012 TEXT");
  EXPECT_EQ(record->RequestId, 123456u);
  EXPECT_EQ(record->RequestKind, 3);
  EXPECT_EQ(record->RequestCode, 42);
  EXPECT_EQ(std::string(record->RequestNumber), pad("AB-1'\\%_", 26));
  EXPECT_EQ(record->Row[499].RowF08011, 49999999u);
  EXPECT_EQ(std::string(record->Row[256].RowF08014[3]), pad("r256 t3", 50));

  std::remove(native().c_str());
  ASSERT_EQ(ComMemToComRec(0, path.c_str(), record.get()), 0);
  EXPECT_EQ(got(), image);
  EXPECT_EQ(files_in_folder(), 1u) << "no temporary file stays behind";
}

// Each number is read from its own field: the digits of the field behind
// it never join it, and a comma or leading blanks change nothing.
TEST_F(ExchangeFile, NumbersAreReadInsideTheirFields) {
  std::string image = sample_request_image();
  image.replace(0, 3, " 9,");            // HeaderNo " 9," -> 9
  image.replace(3, 12, "345678901234");  // digits right behind it
  image.replace(15, 6, "000012");
  image.replace(21, 1, " ");  // no digits: 0
  put(image);
  auto record = std::make_unique<TovxRecord>();
  ASSERT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 0);
  EXPECT_EQ(record->HeaderNo, 9);
  EXPECT_EQ(record->RequestId, 12u);
  EXPECT_EQ(record->RequestKind, 0);
}

TEST_F(ExchangeFile, AReadThatFailsLeavesTheRecordAsItWas) {
  const std::string image = sample_request_image();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", image.substr(0, image.size() - 1)},
      {"empty", ""},
      {"header only", image.substr(0, 58)},
      {"negative code", std::string(image).replace(22, 4, "-001")},
      {"negative number in row 400", std::string(image).replace(58 + 296 * 400 + 31, 8, "-0000001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.bytes);
    auto record = std::make_unique<TovxRecord>();
    std::memset(record.get(), 0x5A, sizeof *record);
    auto before = std::make_unique<TovxRecord>(*record);
    EXPECT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 2);
    EXPECT_EQ(std::memcmp(record.get(), before.get(), sizeof *record), 0);
  }
  std::remove(native().c_str());
  auto record = std::make_unique<TovxRecord>();
  EXPECT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 1) << "a missing file cannot be opened";
  EXPECT_EQ(ComRecToComMem(0, "C:\\TOVX", record.get()), 1) << "a folder is no file";
}

// A number with more digits than its field is written with its first
// digits; a text without its NUL (which its field would cut) is refused
// and the file kept.
TEST_F(ExchangeFile, ANumberTooWideKeepsItsFirstDigitsATextTooWideIsRefused) {
  const std::string image = sample_request_image();
  auto record = std::make_unique<TovxRecord>();
  put(image);
  ASSERT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 0);

  struct Case {
    const char* name;
    void (*spoil)(TovxRecord&);
    size_t offset;  // in the file
    const char* written;
  } cases[] = {
      {"row 8-digit number", [](TovxRecord& r) { r.Row[300].RowF08011 = 123456789; }, 58 + 296 * 300 + 31,
       "12345678"},
      {"4-digit count", [](TovxRecord& r) { r.HeaderF08007 = 10000; }, 54, "1000"},
      {"2-digit answer", [](TovxRecord& r) { r.HeaderF08006 = 100; }, 52, "10"},
      {"1-digit kind", [](TovxRecord& r) { r.Row[0].RowKind = 27; }, 58, "2"},
      {"4-digit code", [](TovxRecord& r) { r.Row[7].RowCode = 65535; }, 58 + 296 * 7 + 1, "6553"},
      {"6-digit request id", [](TovxRecord& r) { r.RequestId = 1234567; }, 15, "123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto spoiled = std::make_unique<TovxRecord>(*record);
    c.spoil(*spoiled);
    put(image);
    EXPECT_EQ(ComMemToComRec(0, path.c_str(), spoiled.get()), 0);
    std::string expected = image;
    expected.replace(c.offset, std::strlen(c.written), c.written);
    EXPECT_EQ(got(), expected);
  }

  auto spoiled = std::make_unique<TovxRecord>(*record);
  std::memset(spoiled->Row[499].RowF08015, 'x', 29);
  put(image);
  EXPECT_EQ(ComMemToComRec(0, path.c_str(), spoiled.get()), 4);
  EXPECT_EQ(got(), image);
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(ExchangeFile, RewritingKeepsTheFilesPermissionsAndFailsWithoutAFolder) {
  put(sample_request_image());
  ASSERT_EQ(::chmod(native().c_str(), 0640), 0);
  auto record = std::make_unique<TovxRecord>();
  struct stat st = rewritten(*record);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  EXPECT_EQ(ComMemToComRec(0, "C:\\NO\\SUCH\\FOLDER\\X.DAT", record.get()), 1);
  EXPECT_EQ(ComMemToComRec(0, "Q:\\X.DAT", record.get()), 1) << "a drive the table does not know";
}

TEST_F(ExchangeFile, TextsKeepEveryByteAndArePaddedWithBlanks) {
  auto record = std::make_unique<TovxRecord>();
  // ソ (0x83 0x5C) and 表 (0x95 0x5C) end in a backslash byte.
  std::strcpy(record->RequestNumber, "\x83\x5C\x95\x5C");
  std::strcpy(record->Row[1].RowNumber, "A\x81\x40");
  ASSERT_EQ(ComMemToComRec(0, path.c_str(), record.get()), 0);
  std::string image = got();
  EXPECT_EQ(image.substr(26, 26), pad("\x83\x5C\x95\x5C", 26));
  EXPECT_EQ(image.substr(58 + 296 + 5, 26), pad("A\x81\x40", 26));
  EXPECT_EQ(image.substr(0, 3), "000");
  auto back = std::make_unique<TovxRecord>();
  ASSERT_EQ(ComRecToComMem(0, path.c_str(), back.get()), 0);
  EXPECT_EQ(std::string(back->RequestNumber), pad("\x83\x5C\x95\x5C", 26));
}

// A link planted at the path is neither followed nor replaced: the file it
// points at stays as it was, and the link stays a link.
TEST_F(ExchangeFile, ALinkAtThePathIsRefused) {
  fs::path elsewhere = drives.folder('C') / "ELSEWHERE.DAT";
  const std::string image = sample_request_image();
  write_bytes(elsewhere, image);
  fs::create_symlink(elsewhere, native());
  auto record = std::make_unique<TovxRecord>();
  EXPECT_EQ(ComRecToComMem(0, path.c_str(), record.get()), 1);
  record->HeaderF08007 = 12;
  EXPECT_EQ(ComMemToComRec(0, path.c_str(), record.get()), 1);
  EXPECT_TRUE(fs::is_symlink(native()));
  EXPECT_EQ(read_bytes(elsewhere), image);
  EXPECT_EQ(files_in_folder(), 1u);
}

// A FIFO at the path is refused at once for reading and writing: nothing
// waits for a writer or reader that never comes.
TEST_F(ExchangeFile, AFifoAtThePathIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo(native().c_str(), 0600), 0);
  // In a child, so that a call that blocks can be stopped.
  pid_t child = fork();
  if (child == 0) {
    auto record = std::make_unique<TovxRecord>();
    int read = ComRecToComMem(0, path.c_str(), record.get());
    int written = ComMemToComRec(0, path.c_str(), record.get());
    _exit(read * 10 + written);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  // Ends at once; a busy machine may make "at once" take seconds, a call
  // that blocks never ends.
  if (!testsupport::wait_child_ended(child, 30000)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the bridge blocked on a FIFO";
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 11);
  struct stat st {};
  ASSERT_EQ(::lstat(native().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Written by a caller who may write it: the file keeps its owner and its
// permission bits, read-only included.
TEST_F(ExchangeFile, ARewrittenFileKeepsItsOwner) {
  put(sample_request_image());
  ASSERT_EQ(::chown(native().c_str(), testsupport::other_uid(), testsupport::other_gid()), 0);
  ASSERT_EQ(::chmod(native().c_str(), 0444), 0);
  auto record = std::make_unique<TovxRecord>();
  struct stat st = rewritten(*record);
  EXPECT_EQ(st.st_uid, testsupport::other_uid());
  EXPECT_EQ(st.st_gid, testsupport::other_gid());
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Another account that may write the folder but not the file cannot have
// the file replaced; nor can it have a file of its own rewritten in the
// name of an owner it cannot hand the file on to.
TEST_F(ExchangeFile, AFileTheCallerMayNotWriteIsNotReplaced) {
  const std::string image = sample_request_image();
  put(image);
  ASSERT_EQ(::chmod(native().c_str(), 0644), 0);
  open_folder_to_other();
  EXPECT_EQ(testsupport::run_as_other([&] {
              auto record = std::make_unique<TovxRecord>();
              if (ComRecToComMem(0, path.c_str(), record.get()) != 0) return 2;
              record->HeaderF08007 = 12;
              return static_cast<int>(ComMemToComRec(0, path.c_str(), record.get()));
            }),
            1);
  struct stat st {};
  ASSERT_EQ(::stat(native().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(got(), image);
}

// Runs `body` in a child process, as this account or as another one; the
// body's result, or -1 when the child did not end by itself.
int in_child(bool as_other, const std::function<int()>& body) {
  if (as_other) return testsupport::run_as_other(body);
  pid_t child = fork();
  if (child == 0) _exit(body() & 0xFF);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The answer stops short (the writer's file-size limit cuts it): the
// request file stays byte for byte as it was, whether the answer went to a
// new file beside it or, for a file whose owner the writer cannot hand a
// new file on to (another account's file, mode 666), over the request
// itself; and the caller hears 2. Only where the request's bytes cannot be
// put back either does the file hold part of each, and the caller hears 5.
TEST_F(ExchangeFile, AnAnswerCutShortLeavesTheRequestAsItWas) {
  const std::string image = sample_request_image();
  // An answer that differs from the request in every row.
  auto answer_of = [](TovxRecord& record) {
    record.HeaderF08007 = 500;
    for (unsigned r = 0; r < kTovxRows; ++r) record.Row[r].RowF08011 = 77000000u + r;
  };
  std::string answer = image;
  answer.replace(54, 4, "0500");
  for (unsigned r = 0; r < kTovxRows; ++r) answer.replace(58 + 296 * r + 31, 8, num(77000000u + r, 8));
  const std::string torn = answer.substr(0, 64 * 1024) + image.substr(64 * 1024);

  struct Case {
    const char* name;
    bool in_place;
    rlim_t limit;
    bool nothing_after = false;  // not even the request's bytes go back
    int result = 2;
    const std::string* left = nullptr;  // what the file holds, else the request
  } cases[] = {
      {"beside, cut at 64 KiB", false, 64 * 1024},
      {"beside, cut in the last row", false, 148000},
      {"beside, cut and nothing more", false, 64 * 1024, true},
      {"in place, cut at 64 KiB", true, 64 * 1024},
      {"in place, cut in the last row", true, 148000},
      {"in place, nothing goes in", true, 0},
      {"in place, cut and not put back", true, 64 * 1024, true, 5, &torn},
  };
  open_folder_to_other();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(image);
    ASSERT_EQ(::chown(native().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(native().c_str(), 0666), 0);
    const int result = in_child(c.in_place, [&] {
      auto record = std::make_unique<TovxRecord>();
      if (ComRecToComMem(0, path.c_str(), record.get()) != 0) return 100;
      answer_of(*record);
      if (!cut_writes_at(c.limit, c.nothing_after)) return 101;
      return static_cast<int>(ComMemToComRec(0, path.c_str(), record.get()));
    });
    EXPECT_EQ(result, c.result);
    const std::string& want = c.left ? *c.left : image;
    const std::string now = got();
    EXPECT_TRUE(now == want) << "the file holds " << now.size() << " bytes, first difference at "
                             << std::distance(want.begin(),
                                              std::mismatch(want.begin(), want.end(), now.begin(), now.end()).first);
    struct stat st {};
    ASSERT_EQ(::stat(native().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(files_in_folder(), 1u) << "no temporary file stays behind";
  }

  // Without a limit the same writer rewrites the file in place whole.
  put(image);
  ASSERT_EQ(::chmod(native().c_str(), 0666), 0);
  EXPECT_EQ(in_child(true, [&] {
              auto record = std::make_unique<TovxRecord>();
              if (ComRecToComMem(0, path.c_str(), record.get()) != 0) return 100;
              record->Row[499].RowF08011 = 12345678;
              return static_cast<int>(ComMemToComRec(0, path.c_str(), record.get()));
            }),
            0);
  std::string expected = image;
  expected.replace(58 + 296 * 499 + 31, 8, "12345678");
  EXPECT_EQ(got(), expected);
  struct stat st {};
  ASSERT_EQ(::stat(native().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "rewritten in place, not replaced";
}

}  // namespace
