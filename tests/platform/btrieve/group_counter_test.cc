// The count of group commits beside a data file removed, replaced, written
// over or cut short, or the data folder moved, while two processes hold the
// file open: before another process opens it for a group, while that group
// is open, or once the group is decided (its writer killed past the point
// of commit). Whatever happens to the count, no process ends by a signal,
// a holder's write made on what it read before the group never goes over
// the group's rows, and a holder's read answers the group's rows once it is
// decided (but where the count was put back in place as it was before the
// group, which only a write's look at the folder sees).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/btrieve/group_commit.h"
#include "tests/platform/btrieve/btr_test_util.h"
#include "tests/platform/btrieve/child_process.h"
#include "tests/platform/btrieve/rows_on_disk.h"

namespace {

using namespace btrieve;
using btrtest::BtrFile;
using btrtest::Child;
using btrtest::Seg;

enum class Spoil { kRemoved, kReplacedByACopy, kWrittenOverFromACopy, kCutShort, kFolderMoved };
enum class When { kBeforeTheWriterOpens, kWhileTheGroupIsOpen, kOnceDecided };

struct Case {
  Spoil spoil;
  When when;
};

const char* name_of(Spoil s) {
  switch (s) {
    case Spoil::kRemoved: return "Removed";
    case Spoil::kReplacedByACopy: return "ReplacedByACopy";
    case Spoil::kWrittenOverFromACopy: return "WrittenOverFromACopy";
    case Spoil::kCutShort: return "CutShort";
    case Spoil::kFolderMoved: return "FolderMoved";
  }
  return "";
}

const char* name_of(When w) {
  switch (w) {
    case When::kBeforeTheWriterOpens: return "BeforeTheWriterOpens";
    case When::kWhileTheGroupIsOpen: return "WhileTheGroupIsOpen";
    case When::kOnceDecided: return "OnceDecided";
  }
  return "";
}

void PrintTo(const Case& c, std::ostream* os) { *os << name_of(c.spoil) << " " << name_of(c.when); }

std::string contents(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Writes `bytes` over the file at `path` in place (as cp does onto a file
// that is there): cut to nothing first, then written.
void write_over(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class SpoiledCounter : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(folder().c_str(), 0700), 0);
    for (const std::string& p : paths()) {
      BtrFile f;
      ASSERT_EQ(f.create(p, btrtest::create_buffer(8, 512, 0, {{Seg{1, 4, 0}}})), 0);
      ASSERT_EQ(f.open(p), 0);
      ASSERT_EQ(f.insert("grp 0000"), 0);
    }
  }
  std::string folder() const { return m_dir.file(m_moved ? "moved" : "data"); }
  std::vector<std::string> paths() const { return {folder() + "/F00.DBX", folder() + "/F10.DBX"}; }
  std::string counter() const { return folder() + "/F10.DBX-tx.shm"; }

  void spoil() {
    switch (GetParam().spoil) {
      case Spoil::kRemoved:
        ASSERT_EQ(::unlink(counter().c_str()), 0);
        break;
      case Spoil::kReplacedByACopy: {
        std::string copy = m_dir.file("copy");
        std::filesystem::copy_file(counter(), copy);
        ASSERT_EQ(::rename(copy.c_str(), counter().c_str()), 0);
        break;
      }
      case Spoil::kWrittenOverFromACopy:
        write_over(counter(), m_saved);
        break;
      case Spoil::kCutShort:
        ASSERT_EQ(::truncate(counter().c_str(), 0), 0);
        break;
      case Spoil::kFolderMoved:
        ASSERT_EQ(::rename(folder().c_str(), m_dir.file("moved").c_str()), 0);
        m_moved = true;
        break;
    }
  }

  btrtest::TempDir m_dir;
  bool m_moved = false;
  std::string m_saved;  // the count's bytes as the holders first saw it
};

TEST_P(SpoiledCounter, NoHolderWritesOverTheGroupNorReadsFromBeforeIt) {
  const Case c = GetParam();
  // The holders: this process (which writes) and a reader.
  BtrFile holder;
  ASSERT_EQ(holder.open(paths()[1]), 0);
  ASSERT_EQ(holder.get(kGetEqual, 0, "grp "), 0);
  Child reader([&](Child& me) {
    BtrFile f;
    if (f.open(paths()[1]) || f.get(kGetEqual, 0, "grp ")) return 1;
    me.tell('r');
    if (me.hear() != 'g') return 2;
    int16_t s = f.get(kGetEqual, 0, "grp ");
    me.tell(static_cast<char>(1 + s));
    std::string record = s == 0 ? f.record() : std::string();
    record.resize(8, '?');
    for (char ch : record) me.tell(ch);
    return 0;
  });
  ASSERT_EQ(reader.receive(), 'r');
  m_saved = contents(counter());
  ASSERT_EQ(m_saved.size(), 4096u);

  if (c.when == When::kBeforeTheWriterOpens) spoil();
  // The group's writer sets the group record of both files and is killed
  // once the deciding file (the first) has committed.
  std::vector<std::string> at_open = paths();
  Child writer([&](Child& me) {
    g_group_commit_probe = btrtest::kill_after_point_of_commit;
    std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(at_open);
    if (files.empty() || files[0]->call(kBeginTransaction, 0, 0)) return 101;
    for (auto& f : files) {
      if (f->get(kGetEqual, 0, "grp ") || f->update("grp 0001")) return 102;
    }
    me.tell('w');
    if (me.hear() != 'e') return 103;
    return static_cast<int>(files[0]->call(kEndTransaction, 0, 0));
  });
  ASSERT_EQ(writer.receive(), 'w');
  if (c.when == When::kWhileTheGroupIsOpen) spoil();
  writer.send('e');
  int ended = writer.wait();
  ASSERT_NE(ended, 0) << "the writer was to be killed past its point of commit";
  ASSERT_LT(ended, 100) << "the writer stopped before its end";
  bool decided = ended == -SIGKILL;
  if (c.when == When::kOnceDecided) spoil();
  if (c.when == When::kOnceDecided) {
    EXPECT_TRUE(decided);
  }
  // Refused: nothing committed anywhere.
  EXPECT_EQ(btrtest::record_on_disk(paths()[0], "grp "), decided ? "grp 0001" : "grp 0000") << ended;

  // The reader reads first, then this process writes on what it read before.
  reader.send('g');
  int16_t read = static_cast<int16_t>(static_cast<unsigned char>(reader.receive()) - 1);
  std::string record;
  for (int i = 0; i < 8; ++i) record += reader.receive();
  EXPECT_EQ(reader.wait(), 0) << "the reader ended by a signal or failed";
  int16_t wrote = holder.update("grp 5555");
  holder.close();

  bool count_put_back = c.spoil == Spoil::kWrittenOverFromACopy && c.when == When::kOnceDecided;
  if (!count_put_back) {
    EXPECT_EQ(read, kOk);
    EXPECT_EQ(record, decided ? "grp 0001" : "grp 0000") << "decided: " << decided;
  }
  EXPECT_EQ(wrote, decided ? kConflict : kOk) << "decided: " << decided;
  EXPECT_EQ(btrtest::record_on_disk(paths()[1], "grp "), decided ? "grp 0001" : "grp 5555") << "decided: " << decided;
  // Once every process has closed the files, a group commits over them again.
  std::vector<std::unique_ptr<BtrFile>> files = btrtest::open_all(paths());
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(files[0]->call(kBeginTransaction, 0, 0), 0);
  for (auto& f : files) ASSERT_EQ(f->insert("new 0001"), 0);
  EXPECT_EQ(files[0]->call(kEndTransaction, 0, 0), 0);
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (Spoil s : {Spoil::kRemoved, Spoil::kReplacedByACopy, Spoil::kWrittenOverFromACopy, Spoil::kCutShort,
                  Spoil::kFolderMoved}) {
    for (When w : {When::kBeforeTheWriterOpens, When::kWhileTheGroupIsOpen, When::kOnceDecided}) out.push_back({s, w});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, SpoiledCounter, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(name_of(i.param.spoil)) + name_of(i.param.when);
                         });

}  // namespace
