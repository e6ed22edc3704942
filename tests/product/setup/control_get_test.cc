// The start-up configuration: what ControlGet writes into a work area from
// the shared state and the machine.
#include "product/setup/control_get.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/win/messages.h"
#include "product/setup/session_exports.h"
#include "product/setup/setup_exports.h"
#include "tests/product/dispatch/dispatch_fixture.h"

namespace {

namespace pw = platform::win;

// SetUp fills the shared state through its setters, and each test then calls ControlGet to carry
// that state into pcc. A test that needs another value sets it after SetUp and before that call.
// The drive list has two fixed disks, so the checks for 'C' also show that the first one is taken.
class ControlGetTest : public dispatchtest::MachineTest {
 protected:
  ControlGetTest() : MachineTest("A:removable;C:fixed;D:fixed") {}
  void SetUp() override {
    MachineTest::SetUp();
    pcc = allocate_work_area();
    SetEnvironmentSw(0);
    SetVuskHostName("srv1");
    SetLoginID("member1");
    SetLoginPW("pw-1");
  }
  void TearDown() override {
    free_work_area(pcc);
    MachineTest::TearDown();
  }

  testsupport::ScriptedBoxes boxes;
  PCC* pcc = nullptr;
};

TEST_F(ControlGetTest, EnvironmentZeroPutsConnectionOneOnThisMachine) {
  SetMemberCode(9);
  // The 9 and the 5 differ from the 1 and 0 expected below, so those checks prove that ControlGet
  // writes both values instead of finding them there.
  pcc->Iocs.NetCheckDrive = 5;
  EXPECT_EQ(ControlGet(pcc, 0), TRUE);

  EXPECT_STREQ(pcc->MsgCaption, "カデナ共通検索32");
  EXPECT_STREQ(pcc->ComputerName, "T05");
  EXPECT_EQ(pcc->ComputerNameSize, 3u);
  EXPECT_STREQ(pcc->DataFolder, "C:\\R77140\\DATA\\");
  EXPECT_STREQ(pcc->AssociationName, "ホルタ連");
  EXPECT_EQ(pcc->FixedDrive, 'C');
  EXPECT_EQ(pcc->RemovableDrive, 'A');
  // "T05" gives 5, and the stored number counts from zero: 5 - 1 = 4.
  EXPECT_EQ(pcc->TerminalNo, 4);
  EXPECT_EQ(pcc->ConfigMark, 2);
  EXPECT_EQ(pcc->Print.PrinterType, 1);
  EXPECT_EQ(pcc->Iocs.NetCheckDrive, 0);
  EXPECT_EQ(GetMemberCode(), 1);
  EXPECT_TRUE(boxes.shown().empty());

  const char* hosts[] = {"localhost", "srv1", "srv1"};
  DbmsBlock* blocks[] = {&pcc->Dbms1, &pcc->Dbms2, &pcc->Dbms3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    DbmsBlock& b = *blocks[i];
    EXPECT_STREQ(b.PgHost, hosts[i]);
    EXPECT_STREQ(b.PgPort, "5432");
    EXPECT_STREQ(b.DbName, "r77140");
    EXPECT_STREQ(b.DbUser, "member1");
    EXPECT_STREQ(b.DbPassword, "pw-1");
    EXPECT_STREQ(b.PgOptions, "");
    EXPECT_STREQ(b.PgTty, "");
    // EXPECT_EQ on char pointers compares addresses, not text: each entry must point into its own
    // block's buffer, and a copy with equal text would fail. An empty options or tty buffer is
    // passed as null.
    EXPECT_EQ(b.ConnParam[kParamHost], b.PgHost);
    EXPECT_EQ(b.ConnParam[kParamPort], b.PgPort);
    EXPECT_EQ(b.ConnParam[kParamOptions], nullptr);
    EXPECT_EQ(b.ConnParam[kParamTty], nullptr);
    EXPECT_EQ(b.ConnParam[kParamDbName], b.DbName);
    EXPECT_EQ(b.ConnParam[kParamUser], b.DbUser);
    EXPECT_EQ(b.ConnParam[kParamPassword], b.DbPassword);
  }
}

TEST_F(ControlGetTest, EnvironmentOneSwapsTheHosts) {
  SetEnvironmentSw(1);
  ControlGet(pcc, 0);
  EXPECT_STREQ(pcc->Dbms1.PgHost, "srv1");
  EXPECT_STREQ(pcc->Dbms2.PgHost, "localhost");
  EXPECT_STREQ(pcc->Dbms3.PgHost, "localhost");
  EXPECT_STREQ(pcc->Dbms3.DbName, "r77140");
}

TEST_F(ControlGetTest, AnyOtherEnvironmentLeavesHostsDatabaseAndAssociation) {
  SetEnvironmentSw(2);
  std::strcpy(pcc->Dbms2.PgHost, "before");
  std::strcpy(pcc->Dbms2.DbName, "old");
  std::strcpy(pcc->AssociationName, "assoc");
  ControlGet(pcc, 0);
  EXPECT_STREQ(pcc->Dbms2.PgHost, "before");
  EXPECT_STREQ(pcc->Dbms2.DbName, "old");
  EXPECT_STREQ(pcc->AssociationName, "assoc");
  EXPECT_STREQ(pcc->Dbms2.PgPort, "5432");
  EXPECT_STREQ(pcc->Dbms2.DbUser, "member1");
  EXPECT_EQ(pcc->Dbms2.ConnParam[kParamHost], pcc->Dbms2.PgHost);
}

TEST_F(ControlGetTest, NoServerInformationIsToldOnceAndStartUpGoesOn) {
  SetVuskHostName("nothing");
  // The host name "nothing" is what brings up the message. It is still copied to connection 2, and
  // the result stays TRUE.
  boxes.script().push(pw::IDOK);
  const HWND owner = 0x77;
  EXPECT_EQ(ControlGet(pcc, owner), TRUE);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "サーバー情報を取得出来ません");
  EXPECT_EQ(boxes.shown()[0].caption, "カデナ共通検索32");
  EXPECT_EQ(boxes.shown()[0].owner, owner);
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OK);  // no icon
  EXPECT_STREQ(pcc->Dbms2.PgHost, "nothing");
  EXPECT_STREQ(pcc->Dbms1.PgHost, "localhost");
}

TEST_F(ControlGetTest, WithoutARemovableDriveItsLetterIsZero) {
  // The old drives are destroyed first; a plain assignment would build the new set while the old
  // one still existed.
  drives.reset();
  drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
  ControlGet(pcc, 0);
  EXPECT_EQ(pcc->FixedDrive, 'C');
  EXPECT_EQ(pcc->RemovableDrive, 0);
}

TEST(TerminalNumber, ComesFromTheComputerNameAfterItsFirstCharacter) {
  struct Case {
    const char* name;
    uint8_t terminal;
  };
  // The digits after the first character must give 1 to 20, and the result is one less; anything
  // else gives 0. "T-3" drops the sign (3 - 1 = 2), "T1,2" reads as 12 and gives 11, and "PC05"
  // fails because its second character is a letter.
  const Case cases[] = {{"T05", 4},  {"T20", 19},  {"T21", 0}, {"T-3", 2}, {"PC05", 0},
                        {"T257", 0}, {"T1,2", 11}, {"T", 0},   {"", 0},    {"T99999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(setup::terminal_number(c.name), c.terminal) << c.name;
}

}  // namespace
