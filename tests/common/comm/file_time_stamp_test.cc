/*
 * Checks that the modification time of a local or a remote file comes back as local time in a
 * TmRecord. Each case creates files directly in the drive or server folder, gives them a known
 * universal time, calls FileTimeStamp or FileTimeStampFTP and compares the fields. The expected
 * values are nine hours ahead, as in Tokyo. The two calls differ on failure: the local one
 * overwrites six fields with a fill value, while the remote one leaves the record alone and may
 * show a box.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/comm/ftp.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pw = platform::win;
using commtest::utc;
using commtest::write_all;

class FileTimeStampTest : public commtest::CommTest {};

// The year is the full one and months count from 1, unlike the C library's struct tm. The checks
// do not stop at the first mismatch, so a failure shows all wrong fields.
void expect_six(const TmRecord& t, int y, int mo, int d, int h, int mi, int s) {
  EXPECT_EQ(t.tm_year, y);
  EXPECT_EQ(t.tm_mon, mo);
  EXPECT_EQ(t.tm_mday, d);
  EXPECT_EQ(t.tm_hour, h);
  EXPECT_EQ(t.tm_min, mi);
  EXPECT_EQ(t.tm_sec, s);
}

TEST_F(FileTimeStampTest, LocalFileTimeIsLocalWithFullYearAndMonthFromOne) {
  write_all(local("stamp.txt"), "x");
  // 31 December 23:59:59 in Tokyo.
  commtest::set_mtime(local("stamp.txt"), utc(2024, 12, 31, 14, 59, 59));
  TmRecord t{};
  EXPECT_TRUE(FileTimeStamp(m_owner, "cap", "C:\\stamp.txt", &t));
  expect_six(t, 2024, 12, 31, 23, 59, 59);
  // Weekdays count from Sunday as 0, so Tuesday is 2. Days of the year count from 0, so the last
  // day of the leap year 2024 is 365.
  EXPECT_EQ(t.tm_wday, 2);
  EXPECT_EQ(t.tm_yday, 365);
}

TEST_F(FileTimeStampTest, LookupErrorsFillSixFieldsAndKeepTheRest) {
  // A link that points at itself cannot be looked up for another reason
  // than absence.
  fs::create_symlink(local("loop"), local("loop"));
  struct Case {
    const char* path;
    int32_t fill;
  } cases[] = {{"C:\\absent.txt", 0}, {"C:\\loop", 32767}};
  // The fill tells the failures apart: 0 for a file that is not there, 32767 for another lookup
  // error. The preset 5, 77 and 9 differ from both, so a write to the other fields would show.
  for (const auto& c : cases) {
    TmRecord t{};
    t.tm_wday = 5;
    t.tm_yday = 77;
    t.tm_isdst = 9;
    EXPECT_FALSE(FileTimeStamp(m_owner, "cap", c.path, &t)) << c.path;
    expect_six(t, c.fill, c.fill, c.fill, c.fill, c.fill, c.fill);
    EXPECT_EQ(t.tm_wday, 5);
    EXPECT_EQ(t.tm_yday, 77);
    EXPECT_EQ(t.tm_isdst, 9);
  }
}

class FileTimeStampFtpTest : public commtest::CommTest {
 protected:
  // A null password stands for the valid one of the test environment; a case passes its own to
  // make the login fail.
  BOOL stamp(const char* server, const std::string& folder, const char* name, TmRecord* t,
             const char* password = nullptr) {
    const auto& env = testsupport::net_env();
    return FileTimeStampFTP(m_owner, "cap", server, folder.c_str(), name, env.ftp_user.c_str(),
                            password ? password : env.ftp_password.c_str(), t);
  }
};

TEST_F(FileTimeStampFtpTest, RemoteTimeIsTheServersUniversalTimeInLocalTime) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "leap.txt", "x");
  // 23:30 on 29 February universal time is 08:30 on 1 March in Tokyo.
  commtest::set_mtime(folder / "leap.txt", utc(2024, 2, 29, 23, 30, 0));
  TmRecord t{};
  ASSERT_TRUE(stamp(commtest::host(1), "/" + m_name, "leap.txt", &t));
  expect_six(t, 2024, 3, 1, 8, 30, 0);
  // The local and the remote stamp of the same moment agree.
  write_all(local("same.txt"), "x");
  commtest::set_mtime(local("same.txt"), utc(2024, 2, 29, 23, 30, 0));
  TmRecord l{};
  ASSERT_TRUE(FileTimeStamp(m_owner, "cap", "C:\\same.txt", &l));
  // Compares the whole record, with weekday, day of year and the daylight flag. Both records must
  // start zeroed, or bytes that the calls leave alone could differ.
  EXPECT_EQ(std::memcmp(&l, &t, sizeof t), 0);
}

TEST_F(FileTimeStampFtpTest, EmptyFolderLooksInTheLoginFolderAndPatternsTakeTheFirst) {
  auto home = commtest::kHomePeer.login_path();
  const std::string base = m_name;
  write_all(home / (base + "-b.txt"), "x");
  // The file ending in -a is written second and has the earlier time, yet the pattern must yield
  // it: 03:04:05 plus nine hours is 12:04:05.
  write_all(home / (base + "-a.txt"), "x");
  commtest::set_mtime(home / (base + "-a.txt"), utc(2023, 1, 2, 3, 4, 5));
  commtest::set_mtime(home / (base + "-b.txt"), utc(2023, 6, 7, 8, 9, 10));
  TmRecord t{};
  ASSERT_TRUE(stamp(commtest::host(2), "", (base + "-b.txt").c_str(), &t));
  expect_six(t, 2023, 6, 7, 17, 9, 10);
  ASSERT_TRUE(stamp(commtest::with_host("ftp://", 2, ""), "", (base + "-?.txt").c_str(), &t));
  expect_six(t, 2023, 1, 2, 12, 4, 5);
}

// A null box means that none may appear. The owned flag tells whether the box belongs to the
// caller's window or to none, which differs even between the two "INVALID URL" cases.
TEST_F(FileTimeStampFtpTest, FailuresLeaveTheRecordAndSayWhatTheyShould) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "here.txt", "x");
  struct Case {
    const char* what;
    const char* server;
    std::string folder;
    const char* name;
    const char* password;
    const char* box;
    bool owned;
  } cases[] = {
      {"missing file", commtest::host(1), "/" + m_name, "absent.txt", nullptr, nullptr, false},
      {"no match", commtest::host(1), "/" + m_name, "zz*.txt", nullptr, nullptr, false},
      {"wrong password", commtest::host(1), "/" + m_name, "here.txt", "wrong", nullptr, false},
      {"missing folder", commtest::host(1), "/" + m_name + "/none", "here.txt", nullptr, "SetCurrentDirectory fault 1", true},
      {"another service", commtest::with_host("http://", 1, ""), "", "here.txt", nullptr, "INVALID URL", false},
      {"no address", commtest::with_host("", 1, ":abc"), "", "here.txt", nullptr, "INVALID URL", true},
  };
  for (const auto& c : cases) {
    testsupport::ScriptedBoxes boxes(c.box ? std::deque<int>{pw::IDOK} : std::deque<int>{});
    TmRecord t{};
    // A value no case would produce, so any write to the year is noticed.
    t.tm_year = 1234;
    EXPECT_FALSE(stamp(c.server, c.folder, c.name, &t, c.password)) << c.what;
    EXPECT_EQ(t.tm_year, 1234) << c.what;
    // Has to stop the case on a mismatch, because the lines below index the first box.
    ASSERT_EQ(boxes.shown().size(), c.box ? 1u : 0u) << c.what;
    if (c.box) {
      EXPECT_EQ(boxes.shown()[0].text, c.box) << c.what;
      EXPECT_EQ(boxes.shown()[0].owner, c.owned ? m_owner : 0) << c.what;
    }
  }
}

}  // namespace
