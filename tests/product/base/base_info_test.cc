// Base information on the real server: loading BaseInf, document numbers
// under the record lock (two processes at once), giving numbers back, the
// one-byte counters, and the image of a new installation.
#include "product/setup/base_info.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/settings/settings.h"
#include "product/setup/base_exports.h"
#include "tests/product/base/base_work.h"
#include "tests/product/base/product_database.h"
#include "tests/support/scripted_boxes.h"

namespace {

using basetest::BaseWork;
using basetest::ProductDatabase;

// Exercises the base-information functions against a real f010 table in a database made anew for
// each test. Most tests insert one row through insert_base, call the function under test on the
// fixture's work area, then read the row back through stored, so a result is judged by what the
// server holds as well as by the return value. Where locking matters, a second work area or two
// forked processes join on the same database. Message boxes are answered and recorded by
// ScriptedBoxes, so a test can also demand silence.
std::string blanks(size_t n) { return std::string(n, ' '); }

template <size_t N>
void put(char (&field)[N], const std::string& text) {
  // Zeroing first and copying at most N - 1 bytes keeps the field zero-terminated; longer text is
  // cut by bytes.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class BaseInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    m_db = std::make_unique<ProductDatabase>("base");
    m_work = std::make_unique<BaseWork>(m_db->name());
    ASSERT_EQ(m_work->connect(), 0);
  }
  // The reverse of SetUp: the work area ends its open connection before its database is dropped.
  // Overrides go last, or a port or seed list set here would reach the next test.
  void TearDown() override {
    m_work.reset();
    m_db.reset();
    platform::settings::clear_overrides();
  }

  // The record of a new installation with a few values, inserted.
  void insert_base(uint8_t counter1 = 41) {
    // F010Set fills the whole record, so it must come before the single values or it would
    // overwrite them.
    F010Set(m_work->pcc(), 0);
    F010Record& r = m_work->record();
    r.f01002 = 20240304;
    r.f01010 = counter1;
    r.f01011 = 7;
    r.f01012 = 0;
    put(r.f010id[0], "abc" + blanks(16));
    put(r.f010pw[0], "pw1" + blanks(16));
    put(r.f010id[1], "全角ＩＤ" + blanks(11));
    ASSERT_EQ(m_work->dbms(rec::B_INSERT, 1, 1), 0);
  }

  // Only the first value comes back, as text, so tests that check several columns join them with
  // || into one string such as "8,1". The query does not run on the work area's connection.
  std::string stored(const std::string& column) const { return m_db->exec("SELECT " + column + " FROM f010"); }

  std::unique_ptr<ProductDatabase> m_db;
  std::unique_ptr<BaseWork> m_work;
};

TEST_F(BaseInfo, NewInstallationImage) {
  platform::settings::set_override("SeedAccounts", "admin,secret,12345;guest,,7");
  F010Record& r = m_work->record();
  // The 0x55 pattern makes bytes that F010Set does not write recognisable afterwards.
  std::memset(&r, 0x55, sizeof r);
  F010Set(m_work->pcc(), 0);
  EXPECT_EQ(r.f01001, 1);
  EXPECT_EQ(r.f01002, 0u);
  EXPECT_EQ(r.f01010 + r.f01011 + r.f01012, 0);
  EXPECT_EQ(std::string(r.f010id[0]), "admin" + blanks(14));
  EXPECT_EQ(std::string(r.f010pw[0]), "secret" + blanks(13));
  EXPECT_EQ(r.f010sn[0], 12345u);
  EXPECT_EQ(std::string(r.f010id[1]), "guest" + blanks(14));
  // The guest entry has an empty password field, which becomes a full 19 blanks rather than an
  // empty string.
  EXPECT_EQ(std::string(r.f010pw[1]), blanks(19));
  EXPECT_EQ(r.f010sn[1], 7u);
  EXPECT_EQ(r.f010lv[0][0] + r.f010lv[0][1] + r.f010lv[1][0] + r.f010lv[1][1], 0);
  for (int i = 2; i < 30; ++i) {
    EXPECT_EQ(std::string(r.f010id[i]), blanks(19));
    EXPECT_EQ(std::string(r.f010pw[i]), blanks(19));
    EXPECT_EQ(r.f010sn[i], 0u);
  }
  EXPECT_EQ(r.f010lv[2][0], 0x55) << "levels of slots 3 to 30 are left alone";
  EXPECT_EQ(std::string(r.Filler, sizeof r.Filler), blanks(463));
  EXPECT_EQ(r.EndByte, 0);
}

TEST_F(BaseInfo, LoadTrimsIdsAndPasswordsAndLeavesAnOpenConnectionOpen) {
  insert_base();
  EXPECT_TRUE(BaseInfGet(m_work->pcc(), 0));
  const F010Record& inf = m_work->base_inf();
  EXPECT_EQ(inf.f01001, 1);
  EXPECT_EQ(inf.f01002, 20240304u);
  EXPECT_STREQ(inf.f010id[0], "abc");
  EXPECT_STREQ(inf.f010pw[0], "pw1");
  EXPECT_STREQ(inf.f010id[1], "全角ＩＤ");
  // F010Set stored this unused slot as 19 blanks, so trimming leaves nothing.
  EXPECT_STREQ(inf.f010id[2], "");
  EXPECT_EQ((*m_work)->Dbms1.ConnStatus, 0);
}

TEST_F(BaseInfo, LoadOpensAClosedConnectionAndClosesItAgain) {
  insert_base();
  m_work->dbms(rec::B_CLOSE, 0, 0);
  ASSERT_EQ((*m_work)->Dbms1.ConnStatus, 1);
  EXPECT_TRUE(BaseInfGet(m_work->pcc(), 0));
  EXPECT_EQ(m_work->base_inf().f01002, 20240304u);
  // The load has to connect to read the row, then restores the closed state it found; 1 is closed,
  // 0 is open.
  EXPECT_EQ((*m_work)->Dbms1.ConnStatus, 1);
}

TEST_F(BaseInfo, LoadWithoutRecordIsFalseAndMarksNothingLoaded) {
  // Plants the mark of an earlier successful load; a failed load must reset it to 0 rather than
  // leave old data looking valid.
  m_work->base_inf().f01001 = 1;
  EXPECT_FALSE(BaseInfGet(m_work->pcc(), 0));
  EXPECT_EQ(m_work->base_inf().f01001, 0);
}

TEST_F(BaseInfo, NumbersAreTakenAndTheLastOneGivenBack) {
  insert_base(41);
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 42u);
  EXPECT_EQ(stored("f01010"), "42");
  EXPECT_EQ(stored("exflag"), "0") << "the lock is released";
  // 42 equals the stored counter, so it steps back to 41 and the next taker would get 42 again.
  EXPECT_TRUE(BaseDnoCheck(m_work->pcc(), 0, 1, 42));
  EXPECT_EQ(stored("f01010"), "41");
  EXPECT_TRUE(BaseDnoCheck(m_work->pcc(), 0, 1, 40)) << "not the last number: nothing to give back";
  EXPECT_EQ(stored("f01010"), "41");
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 2), 8u);
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 4), 1u);
  EXPECT_EQ(stored("f01011 || ',' || f01012"), "8,1");
  EXPECT_EQ(stored("exflag"), "0");
}

TEST_F(BaseInfo, AKindThatNamesNoCounterTakesNothing) {
  insert_base(41);
  // Kinds are matched as whole values, not as bits: 3 is not taken as 1 and 2 together, nor 5 as 1
  // and 4.
  for (uint32_t kind : {0u, 3u, 5u, 0x103u}) {
    EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, kind), 0u) << kind;
    EXPECT_FALSE(BaseDnoCheck(m_work->pcc(), 0, kind, 41)) << kind;
  }
  EXPECT_EQ(stored("f01010 || ',' || f01011 || ',' || exflag"), "41,7,0");
}

TEST_F(BaseInfo, NumberZeroIsNeverGivenBack) {
  insert_base(41);
  // The counter is also 0, so the number matches it; stepping back would go below the range of a
  // byte. The call still succeeds.
  EXPECT_TRUE(BaseDnoCheck(m_work->pcc(), 0, 4, 0));
  EXPECT_EQ(stored("f01012"), "0");
}

TEST_F(BaseInfo, ARecordHeldByAnotherWorkAreaGivesNothingSilently) {
  insert_base(41);
  BaseWork other(m_db->name());
  ASSERT_EQ(other.connect(), 0);
  // The key is set first because the locking read finds the record by it. The lock then stays with
  // this work area until the unlock further down.
  other->RecordArea1.File01.Key.f01001 = 1;
  ASSERT_EQ(other.dbms(205, 1, 1), 0);
  testsupport::ScriptedBoxes boxes;
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 0u);
  EXPECT_FALSE(BaseDnoCheck(m_work->pcc(), 0, 1, 41));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(stored("f01010"), "41");
  ASSERT_EQ(other.dbms(rec::DB_UNLOCK_RECORD, 1, 1), 0);
  // Still 42: the refused calls used up no number.
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 42u);
}

TEST_F(BaseInfo, NoRecordIsReportedAndGivesNothing) {
  // One answer for each of the two calls. Unlike a held record, a missing one is shown to the
  // user.
  testsupport::ScriptedBoxes boxes({1, 1});
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 0u);
  EXPECT_FALSE(BaseDnoCheck(m_work->pcc(), 0, 1, 1));
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "基本情報が、有りません。");
  EXPECT_EQ(boxes.shown()[0].caption, "R7714070");
}

// The counters are one byte in the image: a counter at 255 takes no more
// numbers (no wrap to 0, no sticking silently), and a stored value the
// byte cannot hold is never written back narrowed.
TEST_F(BaseInfo, OneByteCounterRefusesBeyondItsRange) {
  insert_base(254);
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 255u);
  testsupport::ScriptedBoxes boxes({1, 1, 1});
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 1), 0u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "伝票番号(255)が、上限の255に達しています。");
  EXPECT_EQ(stored("f01010 || ',' || exflag"), "255,0");

  // Plain SQL can store what the image cannot: 300 narrowed to a byte would be 44.
  m_db->exec("UPDATE f010 SET f01011 = 300");
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 2), 0u);
  EXPECT_EQ(BaseDnoUpdate(m_work->pcc(), 0, 4), 0u) << "writing any counter back would narrow f01011";
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[1].text, "基本情報の伝票番号が、範囲(0～255)を超えています。");
  // The refusals changed no counter and left exflag at 0, so the record is free again.
  EXPECT_EQ(stored("f01010 || ',' || f01011 || ',' || f01012 || ',' || exflag"), "255,300,0,0");
}

TEST_F(BaseInfo, GivingBackIsRefusedWhenTheStoredCounterIsOutOfRange) {
  insert_base(41);
  m_db->exec("UPDATE f010 SET f01010 = 297");  // reads as 255 in the image
  testsupport::ScriptedBoxes boxes({1});
  // The image value 255 equals the number given back, so comparing those two alone would accept
  // it; the stored 297 must decide.
  EXPECT_FALSE(BaseDnoCheck(m_work->pcc(), 0, 1, 255));
  EXPECT_EQ(stored("f01010"), "297");
}

// Two processes, each with its own work area and SessionId, take numbers
// at the same time; a number refused because the other holds the record
// is asked for again.
TEST_F(BaseInfo, TwoProcessesTakeDistinctNumbersWithoutGaps) {
  // Starting at 0, two times 60 numbers end at 120, well below the limit of 255.
  insert_base(0);
  constexpr int kPerProcess = 60;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      int code = 0;
      {
        // Each child builds its own work area after the fork, so it never uses the connection
        // inherited from the parent. The inner block runs its destructor before _exit, which skips
        // destructors.
        BaseWork work(m_db->name());
        if (work.connect() != 0) _exit(2);
        for (int taken = 0, tries = 0; taken < kPerProcess; ++tries) {
          if (tries > 100000) {
            code = 3;
            break;
          }
          uint32_t number = BaseDnoUpdate(work.pcc(), 0, 1);
          // Zero means the other process holds the record. The loop step still counts the try, so
          // a lock that is never released ends with code 3 instead of hanging.
          if (number == 0) continue;
          // Four bytes are far below the pipe's atomic limit, so numbers from the two children
          // cannot mix.
          if (write(fds[1], &number, sizeof number) != sizeof number) code = 4;
          ++taken;
        }
      }
      // _exit keeps the child out of the fixture's TearDown, which would drop the database the
      // others still use.
      _exit(code);
    }
    children.push_back(pid);
  }
  // Without this the read loop would never see the end of the pipe, since the parent itself would
  // hold a write end.
  close(fds[1]);
  std::vector<uint32_t> numbers;
  uint32_t n;
  while (read(fds[0], &n, sizeof n) == sizeof n) numbers.push_back(n);
  close(fds[0]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), 2u * kPerProcess);
  // After sorting, position i must hold i + 1; a repeated number falls below that and a skipped
  // one rises above it.
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i + 1) << "duplicate or gap";
  EXPECT_EQ(stored("f01010 || ',' || exflag"), std::to_string(2 * kPerProcess) + ",0");
}

}  // namespace
