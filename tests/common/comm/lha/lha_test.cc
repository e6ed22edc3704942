#include "common/comm/lha.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/util/runtime/global_memory.h"
#include "platform/archive/archiver.h"
#include "platform/fs/temp_drives.h"
#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace fsys = std::filesystem;
namespace pa = platform::archive;
using testsupport::ScriptedBoxes;

constexpr HWND kOwner = 0x300;

class UnlhaExecuteTest : public ::testing::Test {
 protected:
  platform::fs::TempDrives drives{"C:fixed"};
  fsys::path c() const { return drives.folder('C'); }
  void write(const std::string& rel, const std::string& data) {
    fsys::create_directories((c() / rel).parent_path());
    std::ofstream(c() / rel, std::ios::binary) << data;
  }
};

TEST_F(UnlhaExecuteTest, PacksAndUnpacksWithoutMessages) {
  write("SRC/a.txt", "parts list");
  ScriptedBoxes boxes;
  size_t blocks = yorb::runtime::global_memory::count();
  EXPECT_TRUE(UnlhaExecute(kOwner, "cap", "a -r C:\\A.LZH C:\\SRC\\ *.*"));
  EXPECT_TRUE(UnlhaExecute(kOwner, "cap", "x C:\\A.LZH C:\\OUT\\"));
  EXPECT_TRUE(boxes.shown().empty());
  std::ifstream in(c() / "OUT" / "a.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "parts list");
  // The output block is freed on every return.
  EXPECT_EQ(yorb::runtime::global_memory::count(), blocks);
}

TEST_F(UnlhaExecuteTest, AFailingCommandWithAnOwnerShowsTheOutputAsCaption) {
  ScriptedBoxes boxes({platform::win::IDOK});
  EXPECT_FALSE(UnlhaExecute(kOwner, "cap", "x C:\\NONE.LZH C:\\OUT\\"));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Lha() Falut");
  EXPECT_NE(boxes.shown()[0].caption.find("cannot open the archive"), std::string::npos) << boxes.shown()[0].caption;
}

TEST_F(UnlhaExecuteTest, AnArchiveCutInsideAnEntryHeaderIsAFailure) {
  for (const char* n : {"SRC/a.txt", "SRC/b.txt", "SRC/c.txt"}) write(n, std::string(300, n[4]));
  ASSERT_TRUE(UnlhaExecute(0, "cap", "a -z C:\\A.LZH C:\\SRC\\ a.txt b.txt c.txt"));
  std::ifstream in(c() / "A.LZH", std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  size_t second = bytes.find("-lh0-", bytes.find("-lh0-") + 1);
  ASSERT_NE(second, std::string::npos);
  write("CUT.LZH", bytes.substr(0, second + 8));
  for (const char* line : {"x C:\\CUT.LZH C:\\OUT\\", "t C:\\CUT.LZH"}) {
    ScriptedBoxes boxes({platform::win::IDOK});
    EXPECT_FALSE(UnlhaExecute(kOwner, "cap", line)) << line;
    ASSERT_EQ(boxes.shown().size(), 1u) << line;
    EXPECT_NE(boxes.shown()[0].caption.find("Error: the archive ends inside an entry header"), std::string::npos)
        << boxes.shown()[0].caption;
  }
}

// Without an owner nothing is shown, but the failure is no longer reported
// as success.
TEST_F(UnlhaExecuteTest, AFailingCommandWithoutAnOwnerReturnsFalseSilently) {
  ScriptedBoxes boxes;
  EXPECT_FALSE(UnlhaExecute(0, "cap", "x C:\\NONE.LZH C:\\OUT\\"));
  EXPECT_FALSE(UnlhaExecute(0, "cap", "q nonsense"));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(UnlhaExecuteTest, ModeFailuresAreShownWithAnOwnerAndStopTheCall) {
  write("SRC/a.txt", "x");
  struct Case {
    pa::ModeCall call;
    const char* text;
  };
  for (Case k : {Case{pa::ModeCall::Background, "LhaSetBackGroundMode() Falut"},
                 Case{pa::ModeCall::Cursor, "LhaSetCursorMode() Falut"}}) {
    ScriptedBoxes boxes({platform::win::IDOK});
    pa::fail_next(k.call);
    EXPECT_FALSE(UnlhaExecute(kOwner, "cap", "a C:\\M.LZH C:\\SRC\\ a.txt"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "cap");
    EXPECT_EQ(boxes.shown()[0].text, k.text);
    EXPECT_FALSE(fsys::exists(c() / "M.LZH"));
  }
  // Without an owner the command still runs; the result tells of the failure.
  ScriptedBoxes boxes;
  pa::fail_next(pa::ModeCall::Cursor);
  EXPECT_FALSE(UnlhaExecute(0, "cap", "a C:\\M.LZH C:\\SRC\\ a.txt"));
  EXPECT_TRUE(fsys::exists(c() / "M.LZH"));
  EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
