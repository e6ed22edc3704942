// NetworkCheck: attempts, questions and the fatal end.
#include "common/dbms/network_check.h"
#include "platform/win/messages.h"
#include "tests/common/dbms/dbms_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace pw = platform::win;
using testsupport::ScriptedBoxes;

namespace {

// Runs NetworkCheck against scripted look-ups and server answers, so no real file server is
// needed. FakeEnv records which remote names were probed and which hosts were looked up, and
// ScriptedBoxes answers the questions between attempts. Tests in which the check ends the program
// run it in a child process.
class NetworkTest : public dbmstest::DbmsTest {
 protected:
  int32_t check(uint8_t drive, const char* path) { return NetworkCheck(0, "R7714070", msg.data(), drive, path); }
};

TEST_F(NetworkTest, DriveZeroTurnsTheCheckOff) {
  platform::settings::set_override("FileServerName", "filesrv");
  ScriptedBoxes silent;
  // Drive 0 returns before the path is examined, so even an unusable path brings no box.
  EXPECT_EQ(check(0, "bad"), 0);
  EXPECT_TRUE(env->lookups.empty());
  EXPECT_TRUE(env->probed.empty());
}

TEST_F(NetworkTest, ServerPartIsTheRemoteName) {
  platform::settings::set_override("FileServerName", "filesrv");
  // A scripted answer keeps the invented name filesrv from going to the real look-up.
  env->lookup_answers = {0};
  ScriptedBoxes silent;
  EXPECT_EQ(check('F', "\\\\srv\\share\\data\\F010.DBX"), 0);
  EXPECT_EQ(env->probed, (std::vector<std::string>{"\\\\srv"}));
  EXPECT_EQ(env->lookups, (std::vector<std::string>{"filesrv"}));
}

// The server part must be cut by characters, not bytes: a plain search for a backslash would stop
// inside the name.
TEST_F(NetworkTest, DoubleByteTrailBackslashIsNotASeparator) {
  ScriptedBoxes silent;
  // ソ (0x83 0x5C) in the server name.
  EXPECT_EQ(check('F', "\\\\s\x83\x5Cv\\share"), 0);
  EXPECT_EQ(env->probed, (std::vector<std::string>{"\\\\s\x83\x5Cv"}));
}

TEST_F(NetworkTest, PathWithoutServerPartWarnsAndGoesOn) {
  ScriptedBoxes boxes({pw::IDOK});
  // No backslash follows the name, so the whole text is probed as it stands, after one warning.
  EXPECT_EQ(check('F', "\\\\srv"), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "コンピュータ名(\\\\srv)が不正です。)");
  EXPECT_EQ(env->probed, (std::vector<std::string>{"\\\\srv"}));
}

TEST_F(NetworkTest, ServerAnsweringOnTheThirdAttempt) {
  platform::settings::set_override("FileServerName", "filesrv");
  env->lookup_answers = std::deque<int>(10, 0);
  // The first failure is retried without asking; the question comes after the second, and the
  // third attempt succeeds.
  env->network_answers = {53, 53, 0};
  ScriptedBoxes boxes({pw::IDOK});
  EXPECT_EQ(check('F', "\\\\srv\\share"), 0);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "サーバーに再接続します。(GetLastError()=53)");
  EXPECT_EQ(boxes.shown()[0].style, pw::MB_OKCANCEL | pw::MB_ICONQUESTION);
  EXPECT_EQ(env->probed.size(), 3u);
  EXPECT_EQ(env->lookups.size(), 1u + 2 + 2);
}

TEST_F(NetworkTest, GivingUpEndsTheProgram) {
  env->network_answers = {53, 53};
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes({pw::IDCANCEL, pw::IDCANCEL});
        check('F', "\\\\srv\\share");
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(NetworkTest, ElevenFailedAttemptsEndTheProgram) {
  // Eleven failures are exactly what the check may use up: a twelfth probe would find the queue
  // empty and be answered with 0.
  env->network_answers = std::deque<int>(11, 53);
  EXPECT_EXIT(
      {
        // Nine questions (after attempts 2 to 10), then the fatal box.
        std::deque<int> answers(9, pw::IDOK);
        answers.push_back(pw::IDCANCEL);
        ScriptedBoxes boxes(answers);
        check('F', "\\\\srv\\share");
        std::fprintf(stderr, "returned\n");
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
