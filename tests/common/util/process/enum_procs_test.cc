/*
 * Walks the machine's real processes with EnumProcs and checks AnotherModuleCheck, which answers 0
 * when it finds a matching program and 1 when it does not. For the second part a fixture starts
 * copies of /bin/sleep under chosen names and stops them afterwards. The names begin with a prefix
 * made from the test's process id, to keep unrelated programs from matching.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/util/process/processes.h"
#include "platform/fs/temp_drives.h"
#include "platform/proc/spawn.h"

namespace fs = std::filesystem;
namespace pp = platform::proc;

namespace {

struct Seen {
  DWORD pid;
  WORD task;
  std::string path;
};

BOOL collect(DWORD pid, WORD task, const char* path, LPARAM lp) {
  // The LPARAM carries the address of the caller's vector. The path is copied into a string, so
  // the entry stays valid after the callback returns.
  reinterpret_cast<std::vector<Seen>*>(lp)->push_back({pid, task, path});
  return TRUE;
}

BOOL first_only(DWORD pid, WORD task, const char* path, LPARAM lp) {
  collect(pid, task, path, lp);
  return FALSE;
}

TEST(EnumProcsTest, EveryProcessWithItsPathInTheSystemsForm) {
  std::vector<Seen> seen;
  ASSERT_EQ(EnumProcs(collect, reinterpret_cast<LPARAM>(&seen)), TRUE);
  bool found_self = false;
  for (const auto& s : seen) {
    EXPECT_EQ(s.task, 0);  // no 16-bit tasks here
    // Other processes come and go during the walk, so only the test's own entry is required.
    if (s.pid != DWORD(::getpid())) continue;
    found_self = true;
    EXPECT_EQ(s.path.find('/'), std::string::npos);
    // This is the name of the test executable; renaming the build target means changing it here
    // too.
    EXPECT_TRUE(s.path.ends_with("\\common_util_process_tests")) << s.path;
  }
  EXPECT_TRUE(found_self);
}

TEST(EnumProcsTest, ACallbackAnsweringFalseStopsTheWalk) {
  std::vector<Seen> seen;
  // Stopping early still counts as success; FALSE comes back for the null callback below.
  EXPECT_EQ(EnumProcs(first_only, reinterpret_cast<LPARAM>(&seen)), TRUE);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(EnumProcs(nullptr, 0), FALSE);
}

TEST(EnumProcsTest, PathsInsideADriveKeepTheirDriveLetter) {
  platform::fs::TempDrives drives("C:fixed");
  fs::create_directories(drives.folder('C') / "R77140");
  EXPECT_EQ(yorb::process::system_form((drives.folder('C') / "R77140" / "R7714070.EXE").string()),
            "C:\\R77140\\R7714070.EXE");
  // A path outside the mapped drives gets backslashes but no drive letter.
  EXPECT_EQ(yorb::process::system_form("/usr/bin/psql"), "\\usr\\bin\\psql");
  EXPECT_EQ(yorb::process::system_form(""), "");
}

// Runs copies of a harmless program under chosen file names, as other
// programs of the family would run.
class RunningPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("yorb-procs-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    // A prefix of four characters no other process has: "N" and three
    // letters from this process's id.
    unsigned v = unsigned(::getpid());
    m_prefix = "N";
    // Takes three base-26 digits, lowest first: id 30000 gives 22, 9 and 18, so the prefix is
    // "Nwjs". Ids that are 26³ = 17,576 apart share a prefix.
    for (int i = 0; i < 3; ++i, v /= 26) m_prefix += char('a' + v % 26);
  }
  void TearDown() override {
    for (auto& p : m_running) {
      ::kill(p.pid(), SIGKILL);
      // Waiting after the kill collects the ended child before its program file is removed.
      p.wait();
    }
    fs::remove_all(m_dir);
  }
  void run(const std::string& file_name) {
    fs::path program = m_dir / file_name;
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    fs::permissions(program, fs::perms::owner_all);
    // The argument makes each copy end by itself after 30 seconds, even if TearDown never runs.
    auto p = pp::Process::start({program.string(), "30"});
    ASSERT_TRUE(p);
    // Stored before the polling starts, so TearDown stops the process even if it never shows up in
    // the check.
    m_running.push_back(std::move(*p));
    // The new process shows its program once it has started it (30 s at
    // most, however busy the machine).
    for (int i = 0; i < 6000 && AnotherModuleCheck(2, file_name.c_str(), 0, 0, 0, 0) != 0; ++i) ::usleep(5000);
  }
  std::string name(const char* tail) { return m_prefix + tail; }

  fs::path m_dir;
  std::string m_prefix;
  std::vector<pp::Process> m_running;
};

TEST_F(RunningPrograms, ModeTwoFindsAProgramByNameIgnoringCase) {
  run(name("pad.exe"));
  std::string upper = name("PAD.EXE");
  for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Any of the given names may match; here the running one is in second place.
  EXPECT_EQ(AnotherModuleCheck(2, "OTHER.EXE", upper.c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(AnotherModuleCheck(2, name("pad2.exe").c_str(), nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(RunningPrograms, ModeOneFindsAnotherProgramOfTheFamily) {
  std::string own = name("0001.EXE");
  // Mode 1 looks for programs that share the prefix of its own name. The names passed are
  // exclusions here, whereas in mode 2 they are what is searched for.
  std::string sibling = name("0002.exe");
  sibling[0] = 'n';  // a leading N counts as n
  run(own);
  EXPECT_EQ(AnotherModuleCheck(1, own.c_str(), nullptr, nullptr, nullptr, nullptr), 1);  // only itself runs
  run(name("0002.dll"));
  EXPECT_EQ(AnotherModuleCheck(1, own.c_str(), nullptr, nullptr, nullptr, nullptr), 1);  // no .exe ending
  run(sibling);
  EXPECT_EQ(AnotherModuleCheck(1, own.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(AnotherModuleCheck(1, own.c_str(), sibling.c_str(), nullptr, nullptr, nullptr), 1);  // one of the names
}

TEST_F(RunningPrograms, OtherModesFindNothing) {
  // The program does run and is named exactly, so the 1 comes from the mode alone.
  run(name("pad.exe"));
  EXPECT_EQ(AnotherModuleCheck(3, name("pad.exe").c_str(), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(AnotherModuleCheck(0, name("pad.exe").c_str(), nullptr, nullptr, nullptr, nullptr), 1);
}

}  // namespace
