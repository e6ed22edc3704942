// The main-window caption from fixed dates, with the association name's
// blanks removed, the hosts on listed computers, and a bounded buffer.
#include "product/setup/window_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "common/util/date/clock.h"
#include "platform/settings/settings.h"
#include "platform/win/window.h"
#include "product/setup/base_exports.h"
#include "tests/product/base/base_work.h"
#include "tests/product/base/product_database.h"

namespace {

using basetest::BaseWork;
using basetest::ProductDatabase;

// 2024-03-05 12:00 in Tokyo.
constexpr int64_t kMarch5Noon = 1709607600;

// Fixture with a frozen clock, a work area holding title, association and computer names, and a
// window whose text starts as "before". Tests add the base record themselves, because WindowText
// takes the processing date from it and fails without it.
class WindowTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    yorb::date::set_clock([] { return kMarch5Noon; });
    m_db = std::make_unique<ProductDatabase>("title");
    m_work = std::make_unique<BaseWork>(m_db->name());
    ASSERT_EQ(m_work->connect(), 0);
    std::snprintf((*m_work)->Title, sizeof(*m_work)->Title, "業務");
    // Full-width blanks stand in front, in the middle and at the end, so removing only the outer
    // ones would not pass.
    std::snprintf((*m_work)->AssociationName, sizeof(*m_work)->AssociationName, "　ホルタ　連　");
    std::snprintf((*m_work)->ComputerName, sizeof(*m_work)->ComputerName, "desk07");
    m_wnd = platform::win::create_window({.class_name = "Frame", .text = "before"});
  }
  void TearDown() override {
    platform::win::destroy_window(m_wnd);
    m_work.reset();
    m_db.reset();
    platform::settings::clear_overrides();
    // An empty function takes the fixed time away again, so later tests do not run on this date.
    yorb::date::set_clock({});
  }

  void insert_base(uint32_t processing_date) {
    F010Set(m_work->pcc(), 0);
    m_work->record().f01002 = processing_date;
    ASSERT_EQ(m_work->dbms(rec::B_INSERT, 1, 1), 0);
  }

  std::unique_ptr<ProductDatabase> m_db;
  std::unique_ptr<BaseWork> m_work;
  HWND m_wnd = 0;
};

TEST_F(WindowTitle, CaptionFromTitleAssociationAndBothDates) {
  insert_base(20240304);
  ASSERT_TRUE(WindowText(m_work->pcc(), m_wnd));
  // Years are era years: 2024 is year 6, so today reads 06.03.05 and the processing date 06.03.04.
  // The different days show whether the two are swapped.
  const std::string expected = "業務《ホルタ連》【ソルテWeb互換品番検索32 v2.05】《06.03.05》[処理日:06.03.04]";
  EXPECT_EQ(platform::win::get_window_text(m_wnd), expected);
  EXPECT_EQ(std::string((*m_work)->CaptionBuf), expected);
  EXPECT_STREQ((*m_work)->AssociationName, "　ホルタ　連　") << "the work area's name is left as it was";
  EXPECT_EQ((*m_work)->TodayTm.tm_mday, 5);
  EXPECT_EQ((*m_work)->DateRec.Date, 20240304u) << "DateRec keeps the processing date";
  EXPECT_EQ((*m_work)->DateRec.EraYear, 6);
}

TEST_F(WindowTitle, ListedComputersAlsoShowTheHostsOfConnectionsOneAndTwo) {
  insert_base(20240304);
  std::snprintf((*m_work)->Dbms2.PgHost, sizeof(*m_work)->Dbms2.PgHost, "svc.example");
  // The entry differs from "desk07" in case and has blanks around it; both must be ignored.
  platform::settings::set_override("CaptionHostComputers", "front01, DESK07 ,back");
  ASSERT_TRUE(WindowText(m_work->pcc(), m_wnd));
  std::string caption = platform::win::get_window_text(m_wnd);
  // The first host depends on the test cluster, so the expected ending is built from the work area
  // and only the tail of the caption is compared.
  std::string hosts = "(" + std::string((*m_work)->Dbms1.PgHost) + ":svc.example)";
  ASSERT_GE(caption.size(), hosts.size());
  EXPECT_EQ(caption.substr(caption.size() - hosts.size()), hosts);

  platform::settings::set_override("CaptionHostComputers", "desk0, desk070");
  ASSERT_TRUE(WindowText(m_work->pcc(), m_wnd));
  // The first host is a socket folder path, so a host part would begin with "(/". Neither a
  // shorter nor a longer name may match.
  EXPECT_EQ(platform::win::get_window_text(m_wnd).find("(/"), std::string::npos) << "whole names only";
}

TEST_F(WindowTitle, WithoutBaseInformationNothingChanges) {
  DateRecord before = (*m_work)->DateRec;
  EXPECT_FALSE(WindowText(m_work->pcc(), m_wnd));
  EXPECT_EQ(platform::win::get_window_text(m_wnd), "before");
  // The date record is compared byte by byte, since a failed call must not leave half-converted
  // dates in it.
  EXPECT_EQ(std::memcmp(&before, &(*m_work)->DateRec, sizeof before), 0);
}

// A long title no longer runs past the caption buffer: the caption is cut
// to 254 bytes without splitting a character.
TEST_F(WindowTitle, ALongTitleIsCutToTheBuffer) {
  insert_base(20240304);
  std::string title;
  while (title.size() < 253) title += "漢";
  title = "x" + title;  // 255 bytes: the kanji now straddle the cut
  std::memcpy((*m_work)->Title, title.data(), sizeof(*m_work)->Title);
  // Leaves no zero byte in the buffer, so the terminator found below must come from WindowText.
  std::memset((*m_work)->CaptionBuf + 0, 0x7F, sizeof(*m_work)->CaptionBuf);
  ASSERT_TRUE(WindowText(m_work->pcc(), m_wnd));
  std::string caption((*m_work)->CaptionBuf);
  // One byte for "x" and 126 kanji of two bytes make 253; byte 254 would be the first half of the
  // next kanji and is dropped.
  EXPECT_EQ(caption.size(), 253u);
  EXPECT_EQ(caption, title.substr(0, 253));
  EXPECT_EQ(platform::win::get_window_text(m_wnd), caption);
}

TEST(CaptionFormat, HostFormAndCut) {
  setup::CaptionParts parts{"T", "A", "06.03.05", "06.03.04", true, "localhost", "db.example"};
  char buf[255];
  setup::format_caption(buf, sizeof buf, parts);
  EXPECT_STREQ(buf, "T《A》【ソルテWeb互換品番検索32 v2.05】《06.03.05》[処理日:06.03.04](localhost:db.example)");
  // Five bytes are usable beside the terminator. "T《A" takes 1 + 2 + 1 = 4, and the two-byte
  // closing bracket no longer fits, so it is left out whole.
  char small[6];
  setup::format_caption(small, sizeof small, parts);
  EXPECT_STREQ(small, "T《A");
}

TEST(CaptionFormat, ComputerListMatchesWholeNamesIgnoringCase) {
  EXPECT_TRUE(setup::listed_computer("Desk07", "a,desk07"));
  EXPECT_TRUE(setup::listed_computer("desk07", " DESK07 "));
  EXPECT_FALSE(setup::listed_computer("desk07", "desk0,desk070"));
  // An empty computer name matches nothing, not even the empty entries around a lone comma.
  EXPECT_FALSE(setup::listed_computer("", ","));
  EXPECT_FALSE(setup::listed_computer("desk07", ""));
}

}  // namespace
