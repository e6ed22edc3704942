// The access log: the row's columns, and the rows that connecting and
// disconnecting leave in f070 on the test cluster.
#include "product/setup/access_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/util/date/clock.h"
#include "product/setup/session_exports.h"
#include "tests/product/dispatch/dispatch_fixture.h"

namespace {

using AccessLogRows = dispatchtest::ServerTest;
using productdb::WorkArea;

class AccessLogRow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::settings::set_override("ComputerName", "T05");
    pcc = allocate_work_area();
    SetLoginID("member7");
    SetManagerSw(0);
  }
  void TearDown() override {
    yorb::date::set_clock({});
    free_work_area(pcc);
    platform::settings::clear_overrides();
  }
  PCC* pcc = nullptr;
};

TEST_F(AccessLogRow, ColumnsAreCutOrPaddedToTheirWidths) {
  // 2024-03-05 09:07:03 in Japan.
  yorb::date::set_clock([] { return int64_t{1709597223}; });
  std::strcpy(pcc->MsgCaption, "R7714070");
  std::strcpy(pcc->ComputerName, "T05");
  std::strcpy(pcc->AccessLogText07, "desk 3");
  pcc->Dbms1.BackendPid = 4242;

  F070Record row = setup::access_log_row(*pcc, 0, "connect");
  EXPECT_EQ(row.f07001, 20240305u);
  EXPECT_EQ(row.f07002, 90703u);
  EXPECT_EQ(row.f07003, 4242u);
  EXPECT_STREQ(row.f07004, "connect");
  EXPECT_STREQ(row.f07005, "member7            ");
  EXPECT_EQ(std::string(row.f07006), "R7714070" + std::string(22, ' '));
  EXPECT_EQ(std::string(row.f07007), "desk 3" + std::string(12, ' '));
  EXPECT_EQ(std::string(row.f07008), "T05" + std::string(15, ' '));
  EXPECT_EQ(std::string(row.f07010), std::string(10, ' '));
  EXPECT_STREQ(row.f07011, "Off");
  EXPECT_STREQ(row.f07012, "   ");
  EXPECT_STREQ(row.f07013, "   ");
  EXPECT_EQ(row.tempry, 0);
  EXPECT_EQ(pcc->DateRec.Date, 20240305u);
  EXPECT_EQ(pcc->TodayTm.tm_year, 2024);
  EXPECT_EQ(pcc->TodayTm.tm_mon, 3);

  SetManagerSw(2);
  row = setup::access_log_row(*pcc, 0, "bye");
  EXPECT_STREQ(row.f07004, "bye    ");
  EXPECT_STREQ(row.f07011, "On ");
  row = setup::access_log_row(*pcc, 0, "123456789");
  EXPECT_STREQ(row.f07004, "1234567");
  // A double-byte character the width would split becomes a blank.
  std::strcpy(pcc->MsgCaption, "ソルテWeb互換品番検索32ソルテ");
  row = setup::access_log_row(*pcc, 0, "bye");
  EXPECT_EQ(std::strlen(row.f07006), 30u);
}

TEST_F(AccessLogRow, WithTheLogOffNothingIsTouched) {
  SetEnvironmentSw(0);
  pcc->Dbms1.ConnStatus = 0;
  setup::access_log(*pcc, 0, "connect");
  EXPECT_EQ(pcc->TodayTm.tm_year, 0);
  EXPECT_EQ(pcc->DateRec.Date, 0u);
}

// The events in f070, in the order written, read back through the
// dispatcher (the texts are stored scrambled).
std::vector<std::string> logged_events(const WorkArea& reader, uint32_t* pid_of_first = nullptr) {
  std::vector<std::string> events;
  for (int32_t serial = 1; serial < 20; ++serial) {
    reader.area(1).File07.Key.f07000 = serial;
    if (reader.call(rec::B_GET_EQUAL, 7) != 0) break;
    const F070Record& r = reader.area(1).File07.Record;
    events.push_back(dispatchtest::trimmed(r.f07004) + "/" + std::string(r.f07011, 3));
    if (pid_of_first && serial == 1) *pid_of_first = r.f07003;
  }
  return events;
}

TEST_F(AccessLogRows, ConnectAndByeOfEachConnectionLeaveARow) {
  {
    WorkArea setup_area;
    ASSERT_EQ(setup_area.connect(), 0);
    create_table(setup_area, 7);
  }
  SetManagerSw(1);
  productdb::aim_session(*role, 1);  // the log is on
  uint32_t first_pid = 0;
  {
    WorkArea work;
    ASSERT_EQ(work.connect(1), 0);
    first_pid = work.block(1)->BackendPid;
    ASSERT_EQ(work.connect(2), 0);
    EXPECT_EQ(work.call(rec::A_TERMINATE, 0, 0, 0, 2), 1);
    EXPECT_EQ(work.call(rec::B_CLOSE, 0, 0, 0, 1), 0);
    // Closed connections say no more.
    EXPECT_EQ(work.call(rec::B_CLOSE, 0, 0, 0, 1), 0);
  }
  productdb::aim_session(*role, 0);
  WorkArea reader;
  ASSERT_EQ(reader.connect(), 0);
  uint32_t logged_pid = 0;
  EXPECT_EQ(logged_events(reader, &logged_pid),
            (std::vector<std::string>{"connect/On ", "connect/On ", "bye/On ", "bye/On "}));
  EXPECT_EQ(logged_pid, first_pid);
}

TEST_F(AccessLogRows, AFailedOpenIsNotLoggedAsAConnect) {
  {
    WorkArea setup_area;
    ASSERT_EQ(setup_area.connect(), 0);
    create_table(setup_area, 7);
  }
  productdb::aim_session(*role, 1);
  {
    WorkArea work;
    ASSERT_EQ(work.connect(1), 0);
    std::strcpy(work.block(2)->DbPassword, "wrong");
    EXPECT_EQ(work.connect(2), 1);
    EXPECT_EQ(work.block(2)->ConnStatus, 1);
    EXPECT_EQ(work.call(rec::A_TERMINATE, 0, 0, 0, 2), 1);  // nothing to say bye for
  }
  productdb::aim_session(*role, 0);
  WorkArea reader;
  ASSERT_EQ(reader.connect(), 0);
  EXPECT_EQ(logged_events(reader), (std::vector<std::string>{"connect/Off", "bye/Off"}));
}

// The row goes over a connection of its own: it stays when the caller's
// transaction is rolled back, and the caller's buffer and images are left
// as they were.
TEST_F(AccessLogRows, TheLogStaysOutOfTheCallersTransactionAndBuffers) {
  {
    WorkArea setup_area;
    ASSERT_EQ(setup_area.connect(), 0);
    create_table(setup_area, 7);
    create_table(setup_area, 6);
  }
  productdb::aim_session(*role, 1);
  {
    WorkArea work;
    ASSERT_EQ(work.connect(1), 0);
    ASSERT_EQ(work.call(rec::B_BEGIN_TRANSACTION, 0, 0), 0);
    work.area(1).File06.Record = {1, 2, 3, 0};
    ASSERT_EQ(work.call(rec::B_INSERT, 6), 0);
    std::strcpy(work.block(1)->SqlBuffer, "kept");
    work.area(1).File07.Record.f07003 = 777;

    ASSERT_EQ(work.connect(2), 0);  // logs "connect" meanwhile
    EXPECT_STREQ(work.block(1)->SqlBuffer, "kept");
    EXPECT_EQ(work.area(1).File07.Record.f07003, 777u);

    work.block(1)->TranError = 1;  // ending the transaction rolls it back
    work.call(rec::B_END_TRANSACTION, 0, 0);
  }
  EXPECT_EQ(value("SELECT count(*) FROM f060;"), "0");
  // Two connects and the bye of connection 1; connection 2 was ended after
  // connection 1, when the log no longer had its server process to name.
  EXPECT_EQ(value("SELECT count(*) FROM f070;"), "3");
}

}  // namespace
