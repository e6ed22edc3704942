#include "platform/proc/spawn.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/proc/clock.h"
#include "tests/support/child_ended.h"

namespace pr = platform::proc;

namespace {

TEST(SpawnTest, CommandLinesSplitAsThePlatformSplitsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"psql.exe -f cmd.sql", {"psql.exe", "-f", "cmd.sql"}},
      {"  \"C:\\Program Files\\x.exe\"  a\tb ", {"C:\\Program Files\\x.exe", "a", "b"}},
      {"p \"a b\" c\"d e\"f", {"p", "a b", "cd ef"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},           // 3 backslashes + quote: one backslash, literal quote
      {"p \"a\\\\\" b", {"p", "a\\", "b"}},        // 2 backslashes + quote: one backslash, quote ends
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},          // backslashes without a quote stay
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      // ソ and 表 end in 0x5C: a trail byte before a quote is no backslash.
      {"p \"ソ\" 表\"", {"p", "ソ", "表"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pr::split_command_line(c.line), c.args) << c.line;
}

TEST(SpawnTest, ExitCodesAndWaiting) {
  auto ok = pr::Process::start({"true"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->wait(), 0u);
  auto three = pr::Process::start({"/bin/sh", "-c", "exit 3"});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->wait(), 3u);
  auto killed = pr::Process::start({"/bin/sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->wait(), 128u + 9u);
}

// A program that runs until the file `flag` exists (at most a minute).
std::vector<std::string> until_flag(const std::string& flag) {
  return {"/bin/sh", "-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done", "sh",
          flag};
}

TEST(SpawnTest, WaitingPumpsTheCallersMessages) {
  char tmpl[] = "/tmp/spawn-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string flag = std::string(tmpl) + "/go";
  auto p = pr::Process::start(until_flag(flag));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->exit_code(), pr::STILL_ACTIVE);
  EXPECT_TRUE(p->running());
  EXPECT_FALSE(p->wait_for(10));
  // The program ends once the pump has run five times.
  int pumps = 0;
  const uint64_t start = pr::SystemClock().monotonic_ms();
  EXPECT_EQ(p->wait_pumping([&] { if (++pumps == 5) std::ofstream(flag).put('\n'); }, 20), 0u);
  const uint64_t spent = pr::SystemClock().monotonic_ms() - start;
  EXPECT_GE(pumps, 5);
  // A round of 20 ms between pumps, one more once it has ended; a busy
  // loop would make thousands.
  EXPECT_LE(static_cast<uint64_t>(pumps), spent / 20 + 2) << spent << " ms";
  EXPECT_FALSE(p->running());
  EXPECT_EQ(p->exit_code(), 0u);
  std::filesystem::remove_all(tmpl);
}

TEST(SpawnTest, ArgumentsReachTheProgramUnchanged) {
  char tmpl[] = "/tmp/spawn-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  // No shell: the blank, quote and semicolon are plain bytes of one argument.
  auto p = pr::Process::start({"/bin/sh", "-c", "printf %s \"$1\" > out", "sh", "a \"b\"; c"}, nullptr, {tmpl});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->wait(), 0u);
  std::ifstream in(std::string(tmpl) + "/out");
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "a \"b\"; c");
  std::filesystem::remove_all(tmpl);
}

TEST(SpawnTest, MissingProgramFailsToStart) {
  int error = 0;
  EXPECT_FALSE(pr::Process::start({"/no/such/program"}, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(pr::platform_error(error), 2u);
  EXPECT_FALSE(pr::Process::start({"no-such-program-anywhere"}, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(pr::Process::start({}, &error));
}

TEST(SpawnTest, DroppedProcessesAreReapedLater) {
  pid_t pid;
  {
    auto p = pr::Process::start({"sleep", "60"});
    ASSERT_TRUE(p);
    pid = p->pid();
  }
  // Dropped while it ran; once it has ended it stays a zombie ...
  kill(pid, SIGKILL);
  ASSERT_TRUE(testsupport::wait_child_ended(pid)) << "sleep did not end after SIGKILL";
  ASSERT_EQ(kill(pid, 0), 0);
  // ... until the next start reaps it.
  auto next = pr::Process::start({"true"});
  ASSERT_TRUE(next);
  next->wait();
  EXPECT_EQ(kill(pid, 0), -1);  // no zombie left with that pid
}

}  // namespace
