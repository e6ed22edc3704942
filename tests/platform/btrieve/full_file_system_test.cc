// Open, insert, update and End Transaction over two files on a real file
// system that is full to a given level: a small tmpfs or ext4 image mounted
// by the test (skipped, saying why, where it cannot mount), and the same
// without privilege under a file-size limit. Each call answers a status,
// none ends the process by a signal, nothing is left beside the files,
// and whatever was answered done is there once space is freed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

enum class Kind { kTmpfs, kExt4, kExt4SmallBlocks, kFileSizeLimit };

struct Level {
  Kind kind;
  long room;     // bytes left free on the file system, or the file-size limit
  bool holder;   // another process has the files open from before the disk filled
};

void PrintTo(const Level& l, std::ostream* os) {
  *os << (l.kind == Kind::kTmpfs ? "tmpfs" : l.kind == Kind::kExt4 ? "ext4" : l.kind == Kind::kExt4SmallBlocks ? "ext4 1k" : "file size limit") << " " << l.room
      << (l.holder ? " held" : "");
}

// Runs a program (by its exact name) with arguments; its exit status.
int run(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file system of its own, mounted at a new folder; `why` says what
// failed when it could not be.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(Kind kind) {
    char tmpl[] = "/tmp/btrfull-XXXXXX";
    m_base = mkdtemp(tmpl);
    m_mount = m_base + "/fs";
    ::mkdir(m_mount.c_str(), 0700);
    if (kind == Kind::kTmpfs) {
      if (::mount("tmpfs", m_mount.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0) {
        m_mounted = true;
      } else {
        m_why = std::string("mount tmpfs: ") + std::strerror(errno);
      }
      return;
    }
    // Blocks of a page's size, as on most disks, or of 1 KiB, as mkfs.ext4
    // gives a small image.
    std::string image = m_base + "/image";
    std::string block = kind == Kind::kExt4 ? "4096" : "1024";
    if (run({"truncate", "-s", "8M", image}) != 0 || run({"mkfs.ext4", "-q", "-m", "0", "-b", block, "-F", image}) != 0) {
      m_why = "mkfs.ext4 failed";
    } else if (run({"mount", "-o", "loop", image, m_mount}) != 0) {
      m_why = "mount -o loop failed (no privilege or no loop device)";
    } else {
      m_mounted = true;
      ::chmod(m_mount.c_str(), 0700);
      std::filesystem::remove_all(m_mount + "/lost+found");
    }
  }
  ~SmallFileSystem() {
    if (m_mounted) ::umount2(m_mount.c_str(), MNT_DETACH);
    std::filesystem::remove_all(m_base);
  }
  bool mounted() const { return m_mounted; }
  const std::string& why() const { return m_why; }
  std::string file(const std::string& name) const { return m_mount + "/" + name; }
  const std::string& path() const { return m_mount; }

 private:
  std::string m_base, m_mount, m_why;
  bool m_mounted = false;
};

// Fills the file system but for `room` bytes.
void fill_but(const std::string& filler, long room) {
  int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  static const char block[65536] = {};
  off_t size = 0;
  for (;;) {
    ssize_t n = ::write(fd, block, sizeof block);
    if (n <= 0) break;
    size += n;
  }
  for (size_t small = 4096;;) {  // the last blocks of all
    ssize_t n = ::write(fd, block, small);
    if (n > 0) {
      size += n;
      continue;
    }
    if (small == 512) break;
    small /= 2;
  }
  fsync(fd);
  ASSERT_EQ(ftruncate(fd, size > room ? size - room : 0), 0);
  fsync(fd);
  ::close(fd);
}

// What the writer answered at each step, in order.
enum Step { kOpen0, kOpen1, kInsert, kUpdate, kEnd, kSteps };

class FullFileSystem : public ::testing::TestWithParam<Level> {
 protected:
  void SetUp() override {
    const Level l = GetParam();
    if (l.kind == Kind::kFileSizeLimit) {
      m_folder = m_dir.path();
    } else {
      m_fs = std::make_unique<SmallFileSystem>(l.kind);
      if (!m_fs->mounted()) GTEST_SKIP() << "no small file system here (" << m_fs->why() << "); FileSizeLimit covers it";
      m_folder = m_fs->path();
    }
    for (int i = 0; i < 2; ++i) {
      m_paths.push_back(m_folder + "/F" + std::to_string(i) + "0.DBX");
      BtrFile f;
      ASSERT_EQ(f.create(m_paths.back(), btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(m_paths.back()), 0);
      ASSERT_EQ(f.insert("cnt 0000"), 0);
    }
  }

  // The writer's steps in a process of its own: their answers, and how it ended.
  std::vector<int> write(int& ended) {
    const Level l = GetParam();
    Child writer([&](Child& me) {
      if (l.kind == Kind::kFileSizeLimit) {
        // A program that runs under a file-size limit takes its writes' failures, not the signal.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {static_cast<rlim_t>(l.room), static_cast<rlim_t>(l.room)};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 100;
      }
      BtrFile files[2];
      int16_t opened[2];
      // Each answer as one byte, one above the status (a closed pipe reads as 0).
      auto tell = [&](int16_t status) { me.tell(static_cast<char>(1 + status)); };
      for (int i = 0; i < 2; ++i) tell(opened[i] = files[i].open(m_paths[i]));
      if (opened[0] != 0 || opened[1] != 0) return 0;
      tell(files[0].insert("ins 0001"));
      int16_t s = files[1].get(kGetEqual, 0, "cnt ");
      tell(s == 0 ? files[1].update("cnt 0001") : s);
      s = files[0].call(kBeginTransaction, 0, 0);
      for (BtrFile& f : files) {
        if (s == 0) s = f.insert("grp 0001");
      }
      if (s != 0) files[0].call(kAbortTransaction, 0, 0);
      tell(s == 0 ? files[0].call(kEndTransaction, 0, 0) : s);
      return 0;
    });
    std::vector<int> said;
    for (char c; said.size() < kSteps && (c = writer.receive()) != '\0';) said.push_back(static_cast<unsigned char>(c) - 1);
    ended = writer.wait();
    return said;
  }

  // Names beside the data files other than theirs, SQLite's log and index.
  std::vector<std::string> left_beside() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m_folder)) {
      std::string name = e.path().filename().string();
      if (name == "F00.DBX" || name == "F10.DBX" || name == "filler") continue;
      if (name.size() > 4 && (name.ends_with("-wal") || name.ends_with("-shm")) && !name.ends_with("-tx.shm")) continue;
      out.push_back(name);
    }
    return out;
  }

  btrtest::TempDir m_dir;
  std::unique_ptr<SmallFileSystem> m_fs;
  std::string m_folder;
  std::vector<std::string> m_paths;
};

TEST_P(FullFileSystem, AnswersAStatusAndKeepsWhatItAnsweredDone) {
  const Level l = GetParam();
  std::unique_ptr<BtrFile> held[2];
  if (l.holder) {
    for (int i = 0; i < 2; ++i) {
      held[i] = std::make_unique<BtrFile>();
      ASSERT_EQ(held[i]->open(m_paths[i]), 0);
      ASSERT_EQ(held[i]->get(kGetEqual, 0, "cnt "), 0);
    }
  }
  if (l.kind != Kind::kFileSizeLimit) fill_but(m_folder + "/filler", l.room);

  int ended = 0;
  std::vector<int> said = write(ended);
  EXPECT_EQ(ended, 0) << "the writer ended by signal " << -ended << " after answering " << said.size() << " steps";
  std::vector<std::string> left_full = left_beside();

  std::filesystem::remove(m_folder + "/filler");
  for (auto& h : held) h.reset();
  ASSERT_GE(said.size(), 2u);
  bool opened = said[kOpen0] == 0 && said[kOpen1] == 0;
  if (!opened && !l.holder) {
    // A refused open leaves nothing of its own behind.
    EXPECT_EQ(left_full, std::vector<std::string>{}) << "open answered " << said[kOpen0] << ", " << said[kOpen1];
  }
  BtrFile files[2];
  for (int i = 0; i < 2; ++i) ASSERT_EQ(files[i].open(m_paths[i]), 0) << i;
  if (opened) {
    ASSERT_EQ(said.size(), static_cast<size_t>(kSteps));
    EXPECT_EQ(files[0].get(kGetEqual, 0, "ins "), said[kInsert] == 0 ? kOk : kKeyNotFound) << said[kInsert];
    ASSERT_EQ(files[1].get(kGetEqual, 0, "cnt "), 0);
    EXPECT_EQ(files[1].record(), said[kUpdate] == 0 ? "cnt 0001" : "cnt 0000") << said[kUpdate];
    // The group: in both files when End Transaction answered 0, in neither otherwise.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(files[i].get(kGetEqual, 0, "grp "), said[kEnd] == 0 ? kOk : kKeyNotFound) << i << ": " << said[kEnd];
    }
  }
  for (BtrFile& f : files) f.close();
  EXPECT_EQ(left_beside(), std::vector<std::string>{});
}

std::vector<Level> levels() {
  std::vector<Level> out;
  for (Kind kind : {Kind::kTmpfs, Kind::kExt4, Kind::kExt4SmallBlocks}) {
    for (bool holder : {false, true}) {
      for (long room : {0L, 4096L, 12288L, 32768L, 65536L, 131072L}) out.push_back({kind, room, holder});
    }
  }
  for (long limit : {0L, 2048L, 4096L, 8192L, 16384L, 65536L}) out.push_back({Kind::kFileSizeLimit, limit, false});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, FullFileSystem, ::testing::ValuesIn(levels()),
                         [](const ::testing::TestParamInfo<Level>& i) {
                           const Level& l = i.param;
                           std::string kind = l.kind == Kind::kTmpfs              ? "Tmpfs"
                                              : l.kind == Kind::kExt4             ? "Ext4"
                                              : l.kind == Kind::kExt4SmallBlocks ? "Ext4SmallBlocks"
                                                                                  : "FileSizeLimit";
                           return kind + std::to_string(l.room) + (l.holder ? "Held" : "");
                         });

}  // namespace
