// SharedSession through its exports, its section, the tool that fills it
// from a file, the exports that do nothing, and the SessionId draw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "platform/shm/shared_section.h"
#include "product/setup/session_exports.h"
#include "product/setup/session_id.h"
#include "product/setup/session_state.h"
#include "shared/export.h"
#include "tests/product/dispatch/dispatch_fixture.h"
#include "tests/product/setup/session_tool.h"

// Checks a session record that several processes share. Values go in through exported setters or
// through a tool run as a child process, and come back through the getters, the record itself or
// the tool's printed output. The tests that touch the record use one section that outlives each of
// them, so they first set the values they rely on, and the one that loosens its mode puts it back.
// The last two tests look only at what Summary and the SessionId draw return.
YORB_EXPORT BOOL Summary(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                         intptr_t);

namespace {

struct SwitchPair {
  const char* name;
  BYTE (*get)();
  void (*set)(BYTE);
  // Read directly from the shared record, this byte catches a getter and setter that agree with
  // each other but use the wrong member.
  uint8_t SharedSession::*member;
};

// T040Sw has no row here: it shares T020Sw's byte, so the check that all other switches stay 0
// would fail for the pair.
const SwitchPair kSwitches[] = {
    {"AlreadySw", GetAlreadySw, SetAlreadySw, &SharedSession::AlreadySw},
    {"ManagerSw", GetManagerSw, SetManagerSw, &SharedSession::ManagerSw},
    {"CorporationSw", GetCorporationSw, SetCorporationSw, &SharedSession::CorporationSw},
    {"EnvironmentSw", GetEnvironmentSw, SetEnvironmentSw, &SharedSession::EnvironmentSw},
    {"T020Sw", GetT020Sw, SetT020Sw, &SharedSession::T020Sw},
    {"T030Sw", GetT030Sw, SetT030Sw, &SharedSession::T030Sw},
};

TEST(SharedSessionExports, EachSwitchReadsBackWhatWasSetInItsOwnByte) {
  for (const SwitchPair& s : kSwitches) {
    SCOPED_TRACE(s.name);
    for (const SwitchPair& other : kSwitches) other.set(0);
    // 0xA5 is neither 0 nor 1, so an accessor that reduced the byte to a truth value would fail.
    s.set(0xA5);
    EXPECT_EQ(s.get(), 0xA5);
    EXPECT_EQ(setup::shared_session().*s.member, 0xA5);
    for (const SwitchPair& other : kSwitches)
      if (&other != &s) {
        EXPECT_EQ(other.get(), 0) << other.name;
      }
  }
  SetMemberCode(0xBEEF);
  EXPECT_EQ(GetMemberCode(), 0xBEEF);
}

TEST(SharedSessionExports, T040IsAnotherNameOfT020) {
  SetT020Sw(0);
  SetT040Sw(1);
  EXPECT_EQ(GetT020Sw(), 1);
  SetT020Sw(7);
  EXPECT_EQ(GetT040Sw(), 7);
}

TEST(SharedSessionExports, TextsAreKeptWithinTheirMembers) {
  SetVuskHostName("srv1");
  SetLoginID("abcdefghijklmnopqrs");  // 19 characters: all kept
  EXPECT_STREQ(GetLoginID(), "abcdefghijklmnopqrs");
  EXPECT_STREQ(GetVuskHostName(), "srv1");
  // Compares addresses, not texts: the getter hands out the section's own bytes, so a later
  // SetLoginID shows through a pointer fetched earlier.
  EXPECT_EQ(GetLoginID(), setup::shared_session().LoginID);  // the member itself

  // Longer texts stop at the member's room, and never in the middle of a
  // double-byte character.
  SetLoginID("abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(GetLoginID(), "abcdefghijklmnopqrs");
  // The 18 letters leave one byte of the 19. A double-byte character needs two, so it is dropped
  // whole and the text ends at 18.
  SetLoginID("abcdefghijklmnopqr漢字");
  EXPECT_STREQ(GetLoginID(), "abcdefghijklmnopqr");
  // The members behind them are left alone.
  SetT020Sw(0x5A);
  // Both switches hold non-zero marks before the overlong texts are written, so an overrun into
  // them would show.
  SetT030Sw(0x3C);
  SetLoginPW(std::string(40, 'p').c_str());
  EXPECT_EQ(std::string(GetLoginPW()), std::string(21, 'p'));
  EXPECT_STREQ(GetVuskHostName(), "srv1");
  SetVuskHostName(std::string(300, 'h').c_str());
  EXPECT_EQ(std::string(GetVuskHostName()), std::string(254, 'h'));
  EXPECT_EQ(GetT020Sw(), 0x5A);
  EXPECT_EQ(GetT030Sw(), 0x3C);
  // A null pointer clears the text, here replacing the 21 characters kept above.
  SetLoginPW(nullptr);
  EXPECT_STREQ(GetLoginPW(), "");
}

TEST(SharedSessionSection, OnlyItsOwnerMayOpenIt) {
  (void)setup::shared_session();
  struct stat st {};
  std::string path = "/dev/shm" + platform::shm::section_path(setup::kSharedSessionSection);
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(static_cast<size_t>(st.st_size), sizeof(SharedSession));
}

// Each test writes its settings to a temporary file named after the process id, so test programs
// running side by side don't overwrite each other's file.
class SessionTool : public ::testing::Test {
 protected:
  void SetUp() override { m_file = ::testing::TempDir() + "session-" + std::to_string(getpid()) + ".conf"; }
  // The result is ignored because a test that never called run has no file to remove.
  void TearDown() override { std::remove(m_file.c_str()); }

  int run(const std::string& text, std::string* output = nullptr) {
    return setuptest::set_session_from(m_file, text, output);
  }
  static int run_args(const std::string& args, std::string* output = nullptr) {
    return setuptest::run_session_tool(args, output);
  }

  std::string m_file;
};

// The tool is another process: what it sets, this process sees.
TEST_F(SessionTool, SetsTheValuesAnotherProcessThenReads) {
  // Starts at 0 so that the 1 read later can only have come from the tool.
  SetManagerSw(0);
  SetCorporationSw(3);
  ASSERT_EQ(run("# from the menu program\nEnvironmentSw=1\nManagerSw = 1\nLoginID=user7\nLoginPW=secret-pw\n"
                "VuskHostName=srv07\nMemberCode=4070\n"),
            0);
  EXPECT_EQ(GetEnvironmentSw(), 1);
  EXPECT_EQ(GetManagerSw(), 1);
  EXPECT_EQ(GetCorporationSw(), 3);  // not named: kept
  EXPECT_STREQ(GetLoginID(), "user7");
  EXPECT_STREQ(GetLoginPW(), "secret-pw");
  EXPECT_STREQ(GetVuskHostName(), "srv07");
  EXPECT_EQ(GetMemberCode(), 4070);

  std::string shown;
  ASSERT_EQ(run_args("--show", &shown), 0);
  EXPECT_NE(shown.find("LoginID=user7\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("LoginPW=(set)\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("secret-pw"), std::string::npos) << shown;
}

// A section open to others is refused: the tool says so and fails rather
// than setting a private copy that ends with it.
TEST_F(SessionTool, ARefusedSectionIsAFailureNotAPrivateCopy) {
  SetLoginID("kept");
  const std::string path = "/dev/shm" + platform::shm::section_path(setup::kSharedSessionSection);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0) << path;
  std::string output;
  const int set = run("LoginID=other\n", &output);
  // The next run overwrites output, so the first run's text is copied for the checks below.
  const std::string set_output = output;
  const int shown = run_args("--show", &output);
  // The mode is restored before the results are checked, so the section is usable again whatever
  // the tool answered.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(set, 3) << set_output;
  EXPECT_NE(set_output.find("refused"), std::string::npos) << set_output;
  EXPECT_EQ(shown, 3) << output;
  EXPECT_STREQ(GetLoginID(), "kept");
}

TEST_F(SessionTool, AFileWithAnErrorChangesNothing) {
  SetEnvironmentSw(0);
  SetLoginID("kept");
  std::string output;
  // 256 is one more than a byte holds. The valid LoginID line comes first, so a tool that applied
  // lines as it read them would leave "other" behind.
  EXPECT_EQ(run("LoginID=other\nEnvironmentSw=256\n", &output), 1);
  EXPECT_NE(output.find("EnvironmentSw"), std::string::npos);
  EXPECT_EQ(run("LoginID=other\nColour=red\n", &output), 1);
  EXPECT_NE(output.find("unknown name: Colour"), std::string::npos);
  EXPECT_STREQ(GetLoginID(), "kept");
  EXPECT_EQ(GetEnvironmentSw(), 0);
  // With no argument the exit code is 2, distinct from 1 for a bad file and 3 for a refused
  // section.
  EXPECT_EQ(run_args("", &output), 2);
}

TEST(InertExports, SummaryAnswersFalseWhateverItIsGiven) {
  EXPECT_EQ(Summary(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), FALSE);
  EXPECT_EQ(Summary(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), FALSE);
}

TEST(SessionIdDraw, NeverFreeNorExclusiveAndFreshEachTime) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    uint32_t id = setup::draw_session_id();
    EXPECT_GT(id, 1u);
    seen.insert(id);
  }
  // 2,000 draws from 2^32 values: a repeat is a one-in-a-thousand event.
  EXPECT_GE(seen.size(), 1999u);
}

}  // namespace
