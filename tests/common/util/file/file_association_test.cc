/*
 * Checks how a file extension is turned into the path of the program that opens it. The fixture
 * writes a small desktop setup to disk and points the XDG variables and PATH at it, so the lookup
 * runs from glob to MIME type to desktop entry to program. Most checks go through one helper that
 * makes the call and hands back the text left in the buffer. A path too long for the buffer ends
 * the process, so that case runs as a death test.
 */
#include "common/util/file/file_association.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_fixture.h"
#include "tests/support/saved_env.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScriptedBoxes;

// A desktop of its own: MIME globs, default applications, desktop entries
// and programs, all below one temporary folder.
class FileAssociationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs the writable string, which then
    // holds the real folder name.
    std::string tmpl = (stdfs::temp_directory_path() / "assoc-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_root = tmpl;
    // Two types claim *.txt; the one with weight 50, text/plain, has to win over the one with 40.
    put("data/mime/globs2", "# comment\n50:text/plain:*.txt\n40:text/x-other:*.txt\n50:application/x-yorb:*.yrb\n");
    // The first default names an entry that is not on disk, so the lookup must move on to
    // editor.desktop. The added association with the viewer must not win over a default.
    put("config/mimeapps.list",
        "[Added Associations]\ntext/plain=viewer.desktop;\n"
        "[Default Applications]\ntext/plain=missing.desktop;editor.desktop;\n");
    put("data/applications/editor.desktop",
        "[Desktop Entry]\nType=Application\nExec=\"" + (m_root / "bin/my editor").string() + "\" %f\n");
    put("data/applications/viewer.desktop", "[Desktop Entry]\nType=Application\nExec=viewer %U\n");
    // No default is listed for application/x-yorb, so this cache is what leads .yrb to the viewer.
    put("data/applications/mimeinfo.cache", "[MIME Cache]\napplication/x-yorb=viewer.desktop;\n");
    put("bin/my editor", "#!/bin/sh\n");
    put("bin/viewer", "#!/bin/sh\n");
    chmod((m_root / "bin/viewer").c_str(), 0755);
    set("XDG_DATA_HOME", m_root / "data");
    set("XDG_DATA_DIRS", m_root / "none");
    set("XDG_CONFIG_HOME", m_root / "config");
    set("XDG_CONFIG_DIRS", m_root / "none");
    set("PATH", m_root / "bin");
  }
  void TearDown() override {
    m_env.restore();
    stdfs::remove_all(m_root);
  }
  void put(const std::string& rel, const std::string& text) {
    stdfs::create_directories((m_root / rel).parent_path());
    std::ofstream(m_root / rel) << text;
  }
  void set(const std::string& name, const stdfs::path& value) { m_env.set(name, value.string()); }
  // Returns what the call left in the buffer. The call gives false when a program is found as well
  // as when none is, so the text tells the two apart. The buffer starts full of 'x', so a result
  // that was not written shows up.
  std::string ask(const char* extension, std::vector<platform::win::MessageBoxRequest>* shown = nullptr) {
    ScriptedBoxes boxes({1});
    char out[FILE_ASSOCIATION_BUFFER_SIZE];
    std::memset(out, 'x', sizeof out);
    EXPECT_FALSE(FileAssociationRelatedStringFromRegistry(0, "cap", extension, out));
    if (shown) *shown = boxes.shown();
    return out;
  }

  stdfs::path m_root;
  testsupport::SavedEnv m_env;
};

TEST_F(FileAssociationTest, SameProgramWithOrWithoutTheDot) {
  std::string editor = (m_root / "bin/my editor").string();
  EXPECT_EQ(ask("txt"), editor);
  EXPECT_EQ(ask(".txt"), editor);
  EXPECT_EQ(ask(".TXT"), editor);
}

TEST_F(FileAssociationTest, ProgramNamedWithoutAFolderIsFoundOnThePath) {
  EXPECT_EQ(ask("yrb"), (m_root / "bin/viewer").string());
}

TEST_F(FileAssociationTest, NoAssociationGivesAnEmptyTextAfterABox) {
  std::vector<platform::win::MessageBoxRequest> shown;
  EXPECT_EQ(ask(".zzz", &shown), "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "fault AssocQueryString()");
  EXPECT_EQ(shown[0].caption, "cap");
}

using FileAssociationDeathTest = FileAssociationTest;

TEST_F(FileAssociationDeathTest, AProgramPathThatDoesNotFitEndsTheProgram) {
  // Two names of 150 characters make 305 with "bin/" and the slash, before the root is added. Each
  // name alone stays within the usual limit of 255 for one path component.
  std::string deep = "bin/" + std::string(150, 'd') + "/" + std::string(150, 'e');
  put(deep, "#!/bin/sh\n");
  put("data/applications/editor.desktop", "[Desktop Entry]\nExec=" + (m_root / deep).string() + "\n");
  EXPECT_EXIT(
      {
        filetest::ExpectFatalText::install(
            "fault AssocQueryString() The pszOut buffer is too small to hold the entire string.");
        char out[FILE_ASSOCIATION_BUFFER_SIZE];
        FileAssociationRelatedStringFromRegistry(0, "cap", "txt", out);
      },
      ::testing::ExitedWithCode(1), "box-matched");
}

}  // namespace
