// Record locks between work areas in separate processes, as two programs
// on two machines meet them: a peer process with a work area of its own
// runs the operations this process sends it, one at a time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/product/dispatch/dispatch_fixture.h"
#include "tests/product/dispatch/lock_race.h"

namespace {

using RecordLocks = dispatchtest::ServerTest;
using productdb::WorkArea;

// An operation on f050 (key 1, serial f05000) and what came of it.
struct Command {
  int32_t function_no = 0;
  int32_t row = 0;
  int32_t counter = -1;  // >= 0: written into f05008 first
  int32_t extra = 0;
  int32_t quit = 0;
};

struct Reply {
  int32_t status = -1;
  uint32_t exflag = 0;   // RowExflag after the operation
  uint32_t counter = 0;  // f05008 of the record image
  uint32_t session = 0;  // the peer's SessionId
};

// The peer: forked before this process opens any connection, so the two
// share no socket.
class Peer {
 public:
  Peer() {
    if (pipe(m_to) != 0 || pipe(m_from) != 0) throw std::runtime_error("pipe");
    m_pid = fork();
    if (m_pid == 0) serve();
    close(m_to[0]);
    close(m_from[1]);
  }
  ~Peer() {
    Command quit;
    quit.quit = 1;
    (void)!write(m_to[1], &quit, sizeof quit);
    int status = 0;
    waitpid(m_pid, &status, 0);
    close(m_to[1]);
    close(m_from[0]);
  }

  Reply run(const Command& c) {
    Reply r;
    if (write(m_to[1], &c, sizeof c) != sizeof c || read(m_from[0], &r, sizeof r) != sizeof r) r.status = -99;
    return r;
  }

 private:
  [[noreturn]] void serve() {
    close(m_to[1]);
    close(m_from[0]);
    platform::win::set_answer_source(std::make_shared<productdb::race_detail::AnswerOk>());
    int code = 0;
    try {
      WorkArea work;
      if (work.connect() != 0) _exit(3);
      Command c;
      while (read(m_to[0], &c, sizeof c) == sizeof c && !c.quit) {
        F050Record& record = work.area(1).File05.Record;
        work.area(1).File05.Key.f05000 = c.row;
        if (c.counter >= 0) record.f05008 = static_cast<uint32_t>(c.counter);
        Reply r;
        r.status = work.call(c.function_no, 5, 1, c.extra);
        r.exflag = work.block(1)->RowExflag;
        r.counter = record.f05008;
        r.session = work.session_id();
        if (write(m_from[1], &r, sizeof r) != sizeof r) break;
      }
    } catch (...) {
      code = 4;
    }
    _exit(code);
  }

  int m_to[2];
  int m_from[2];
  pid_t m_pid = -1;
};

Command op(int32_t function_no, int32_t row, int32_t counter = -1) {
  Command c;
  c.function_no = function_no;
  c.row = row;
  c.counter = counter;
  return c;
}

constexpr int32_t kLockedRead = productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK);

TEST_F(RecordLocks, TwoProcessesTakeTurnsOnOneRow) {
  Peer b;
  WorkArea a;
  ASSERT_TRUE(productdb::prepare_race_table(*role, 2));
  ASSERT_EQ(a.connect(), 0);
  auto row_state = [&] { return value("SELECT f05008 || ':' || exflag FROM f050 WHERE f05000 = 1;"); };

  // A locks row 1.
  a.area(1).File05.Key.f05000 = 1;
  ASSERT_EQ(a.call(kLockedRead, 5), 0);
  const std::string a_holds = "0:" + std::to_string(a.session_id());
  EXPECT_EQ(row_state(), a_holds);

  // B: a locked read is refused; a plain read gets the row.
  EXPECT_EQ(b.run(op(kLockedRead, 1)).status, rec::B_RECORD_IN_USE);
  Reply plain = b.run(op(rec::B_GET_EQUAL, 1));
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.exflag, a.session_id());
  EXPECT_NE(plain.session, a.session_id());
  // B's update without a bias neither overwrites nor unlocks A's row.
  EXPECT_EQ(b.run(op(rec::B_UPDATE, 1, 99)).status, rec::B_RECORD_IN_USE);
  EXPECT_EQ(row_state(), a_holds);
  // B's other row is free to take.
  EXPECT_EQ(b.run(op(kLockedRead, 2)).status, 0);

  // A's update without a bias writes and releases; then B takes the row.
  a.area(1).File05.Record.f05008 = 7;
  ASSERT_EQ(a.call(rec::B_UPDATE, 5), 0);
  EXPECT_EQ(row_state(), "7:0");
  Reply taken = b.run(op(kLockedRead, 1));
  EXPECT_EQ(taken.status, 0);
  EXPECT_EQ(taken.counter, 7u);
  EXPECT_EQ(row_state(), "7:" + std::to_string(taken.session));
  EXPECT_EQ(a.call(kLockedRead, 5), rec::B_RECORD_IN_USE);

  // B lets go of everything it holds in the table at once.
  EXPECT_EQ(b.run(op(rec::DB_UNLOCK_OWN_RECORDS, 0)).status, 0);
  EXPECT_EQ(value("SELECT count(*) FROM f050 WHERE exflag <> 0;"), "0");
}

// The claim of a free row fails at the server (here every update of the
// table is refused): a failure, never a row another work area holds.
TEST_F(RecordLocks, AClaimThatFailsAtTheServerIsAFailureNotARowInUse) {
  WorkArea a;
  ASSERT_TRUE(productdb::prepare_race_table(*role, 1));
  ASSERT_EQ(a.connect(), 0);
  value("CREATE FUNCTION refuse_claims() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "RAISE EXCEPTION 'claims refused'; END $$;"
        "CREATE TRIGGER refuse_claims BEFORE UPDATE ON f050 FOR EACH ROW EXECUTE FUNCTION refuse_claims();");
  for (int i = 0; i < 4; ++i) boxes->script().push(platform::win::IDOK);
  a.area(1).File05.Key.f05000 = 1;
  EXPECT_EQ(a.call(kLockedRead, 5), rec::B_IO_ERROR);
  for (const auto& box : boxes->shown()) EXPECT_EQ(box.text.find("使用中です"), std::string::npos) << box.text;
  value("DROP TRIGGER refuse_claims ON f050; DROP FUNCTION refuse_claims();");
  EXPECT_EQ(value("SELECT exflag FROM f050 WHERE f05000 = 1;"), "0");
  // A row another holds is still one in use.
  EXPECT_EQ(a.call(kLockedRead, 5), 0);
  WorkArea b;
  ASSERT_EQ(b.connect(), 0);
  b.area(1).File05.Key.f05000 = 1;
  EXPECT_EQ(b.call(kLockedRead, 5), rec::B_RECORD_IN_USE);
}

// Many processes after the same few rows: nobody ever holds a row another
// holds, and every update made under a lock stays counted once.
TEST_F(RecordLocks, RacingProcessesNeverShareARowNorLoseAnUpdate) {
  ASSERT_TRUE(productdb::prepare_race_table(*role, 3));
  productdb::RaceOptions options;
  options.processes = 4;
  options.cycles = 60;
  options.rows = 3;
  productdb::RaceResult r = productdb::run_lock_race(*role, options);
  EXPECT_EQ(r.failures, 0u);
  EXPECT_EQ(r.cycles, 240u);
  EXPECT_EQ(r.counted, 240u);
  EXPECT_EQ(r.lost, 0u);
  EXPECT_EQ(r.doubled, 0u);
  EXPECT_EQ(r.both_held, 0u);
  EXPECT_EQ(value("SELECT count(*) FROM f050 WHERE exflag <> 0;"), "0");
}

}  // namespace
