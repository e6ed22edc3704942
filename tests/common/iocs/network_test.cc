// Network retries: statuses 2 and 11 get one more call, after a network
// check when the path in hand is a network path; the interval check before
// calls; the client's start with a transaction file on the server.
#include <gtest/gtest.h>

#include "tests/common/iocs/iocs_fixture.h"

namespace {

using namespace iocstest;

class Network : public IocsFixture {
 protected:
  void SetUp() override {
    IocsFixture::SetUp();
    open_with({rec("A001", 1, "alpha")});
    // The letter the tests look for as the first value of a recorded network check.
    b->NetCheckDrive = 'S';
  }
};

TEST_F(Network, NetworkPathIsCheckedAndCalledAgain) {
  std::strcpy(b->PathText, "\\\\srv\\data\\F030.DBX");
  // One scripted status: the first call gets the 2, and the repeat, with the script used up, finds
  // A001 and returns 0. Both calls show in ops.
  env->script = {2};
  set_key("A001");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_EQ(code(), "A001");
  ASSERT_EQ(env->network_checks.size(), 1u);
  EXPECT_EQ(env->network_checks[0].first, 'S');
  EXPECT_EQ(env->network_checks[0].second, "\\\\srv\\data\\F030.DBX");
  EXPECT_EQ(env->ops.size(), 2u);
}

TEST_F(Network, LocalPathIsCalledAgainWithoutACheck) {
  env->script = {11};
  set_key("A001");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_TRUE(env->network_checks.empty());
  EXPECT_EQ(env->ops.size(), 2u);
}

TEST_F(Network, SecondFailureIsReported) {
  std::strcpy(b->PathText, "\\\\srv\\data\\F030.DBX");
  env->script = {2, 2};
  set_key("A001");
  // The call ends the process with code 1, so it runs in the child process of gtest; changes it
  // makes to the block or the script do not reach this one.
  EXPECT_EXIT(with_echo([&] { call(IOCS_GET_EQUAL, 5); }), ::testing::ExitedWithCode(1),
              "Status=\\[0002:B_IO_ERROR\\]");
}

TEST_F(Network, ElapsedIntervalChecksBeforeTheCall) {
  std::strcpy(b->PathText, "\\\\srv\\data\\F030.DBX");
  env->interval_elapsed = true;
  set_key("A001");
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_EQ(env->network_checks.size(), 1u);
  // Not on a local path.
  std::strcpy(b->PathText, "/local/F030.DBX");
  // The count stays at the 1 of the call above; a check for this path would make it 2.
  EXPECT_EQ(call(IOCS_GET_EQUAL, 5), 0);
  EXPECT_EQ(env->network_checks.size(), 1u);
}

class FailingStart : public ScriptedEnv {
 public:
  int inits = 0;
  int16_t btr_init(const char* options) override {
    last_options = options;
    // Fails once: the first init gives 2 and later ones 0, so one retry leaves inits at 2.
    return ++inits == 1 ? 2 : 0;
  }
  std::string last_options;
};

TEST(NetworkStart, TransactionFileOnTheServerIsCheckedOnAnIoError) {
  auto e = std::make_shared<FailingStart>();
  // set_env hands back the environment in force, which the last line puts back so that later tests
  // do not run on FailingStart.
  auto previous = iocs::set_env(e);
  auto b = std::make_unique<IocsBlock>();
  std::memset(b.get(), 0, sizeof(IocsBlock));
  b->NetCheckDrive = 'S';
  // PathText holds the whole option string here, not a plain path. The check gets just what
  // follows /T:, while the second init still gets the string unchanged.
  std::strcpy(b->PathText, "/M:64 /P:4096 /B:16 /F:40 /L:20 /N:12 /T:\\\\srv\\data\\BTRIEVE.TRN");
  char msg[256];
  EXPECT_EQ(IOCS_INITIATE(0, "c", msg, b.get(), 41, 0, 0), 0);
  EXPECT_EQ(e->inits, 2);
  ASSERT_EQ(e->network_checks.size(), 1u);
  EXPECT_EQ(e->network_checks[0].second, "\\\\srv\\data\\BTRIEVE.TRN");
  EXPECT_EQ(e->last_options, b->PathText);
  iocs::set_env(previous);
}

}  // namespace
