/*
 * The tests put an INI file byte for byte into a temporary C: drive, call the profile functions
 * with a DOS-style path and compare the text returned or the bytes left in the file. Reads go
 * mostly through get(), which hides the buffer handling; tests about buffer sizes and lists call
 * the function directly. The path is spelled in lower case while write_file() creates the file in
 * upper case, so finding the file at all depends on a lookup that ignores case.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/fs/temp_drives.h"

namespace pp = platform::profile;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  // Only the folder is made here. A test that does not call write_file() starts with no INI file.
  void SetUp() override { std::filesystem::create_directories(data()); }
  std::filesystem::path data() const { return m_drives.folder('C') / "R77140" / "DATA"; }
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // profile function opens it. Binary mode keeps each \r\n as written.
  void write_file(const std::string& text) { std::ofstream(data() / "R77140.INI", std::ios::binary) << text; }
  std::string read_file() const {
    std::ifstream in(data() / "R77140.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Holds values of up to 255 bytes plus the NUL; a longer one would come back cut.
  std::string get(const char* section, const char* key, const char* def = "") {
    char buf[256];
    pp::get_private_profile_string(section, key, def, buf, sizeof buf, kIni);
    return buf;
  }

  static constexpr const char* kIni = "c:\\r77140\\data\\r77140.ini";
  platform::fs::TempDrives m_drives;
};

TEST_F(ProfileTest, ValuesDefaultsAndQuotes) {
  write_file("[4070]\r\nprinter=PDF,pdf,FILE:\r\nempty=\r\nquoted=\"  a b  \"\r\nhalf=\"x\r\n");
  EXPECT_EQ(get("4070", "printer"), "PDF,pdf,FILE:");
  EXPECT_EQ(get("4070", "empty", "dflt"), "");       // present but empty: no default
  EXPECT_EQ(get("4070", "missing", "dflt  "), "dflt");  // default without trailing blanks
  EXPECT_EQ(get("9999", "printer", "d"), "d");
  EXPECT_EQ(get("4070", "quoted"), "  a b  ");
  // Quotes come off only as a pair: with no closing quote the opening one is part of the value.
  EXPECT_EQ(get("4070", "half"), "\"x");
  char buf[8];
  // A null default counts as an empty one.
  EXPECT_EQ(pp::get_private_profile_string("4070", "x", nullptr, buf, sizeof buf, kIni), 0u);
  EXPECT_STREQ(buf, "");
  // With size 0 there is no room even for the NUL, so the count is 0 although the key has a value.
  EXPECT_EQ(pp::get_private_profile_string("4070", "printer", "", buf, 0, kIni), 0u);
}

TEST_F(ProfileTest, MissingFileReadsAsDefaults) {
  EXPECT_EQ(get("4070", "printer", "none"), "none");
  EXPECT_EQ(pp::get_private_profile_int("4070", "paper", 7, kIni), 7u);
  // Reading must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(data() / "R77140.INI"));
}

TEST_F(ProfileTest, CutValuesNeverSplitACharacter) {
  write_file("[S]\r\nk=ab漢字\r\n");
  char buf[4];
  EXPECT_EQ(pp::get_private_profile_string("S", "k", "", buf, sizeof buf, kIni), 2u);  // "ab" + 漢 needs 5 with NUL
  EXPECT_STREQ(buf, "ab");
  char six[6];
  // "ab" and 漢 take four bytes and the NUL a fifth. The sixth could hold only the first half of 字,
  // so it goes unused.
  EXPECT_EQ(pp::get_private_profile_string("S", "k", "", six, sizeof six, kIni), 4u);
  EXPECT_STREQ(six, "ab漢");
}

TEST_F(ProfileTest, ListsOfSectionsAndKeys) {
  write_file("[0000]\r\nprinter=a\r\npaper=1\r\n[0010]\r\n");
  char buf[64];
  DWORD n = pp::get_private_profile_string(nullptr, nullptr, "", buf, sizeof buf, kIni);
  // The literal is in two pieces because "\00010" would be read as the octal escape \000 followed
  // by "10". Two names of four characters with their NULs make n = 10, and the list's closing NUL
  // is the eleventh byte compared.
  EXPECT_EQ(std::string(buf, n + 1), std::string("0000\0" "0010\0", 11));  // the count leaves out the last NUL
  n = pp::get_private_profile_string("0000", nullptr, "", buf, sizeof buf, kIni);
  EXPECT_EQ(std::string(buf, n + 1), std::string("printer\0paper\0", 15));
  char small[8];
  n = pp::get_private_profile_string("0000", nullptr, "", small, sizeof small, kIni);
  EXPECT_EQ(n, 6u);  // cut list: size - 2, ending in two NULs
  EXPECT_EQ(std::string(small, 8), std::string("printe\0\0", 8));
}

TEST_F(ProfileTest, IntegersAsThePlatformReadsThem) {
  // Reading stops at the first character that is no digit, so 1.9 gives 1 and abc gives 0. An
  // empty value or a missing key gives the default 99; -3 wraps round to the unsigned 4294967293.
  write_file("[S]\r\na=2\r\nb=1.9\r\nc=257\r\nd=abc\r\ne=\r\nf=-3\r\ng=0x1F\r\n");
  struct Case {
    const char* key;
    UINT value;
  } cases[] = {{"a", 2}, {"b", 1}, {"c", 257}, {"d", 0}, {"e", 99}, {"f", static_cast<UINT>(-3)}, {"g", 31}, {"zz", 99}};
  for (const auto& c : cases) EXPECT_EQ(pp::get_private_profile_int("S", c.key, 99, kIni), c.value) << c.key;
}

TEST_F(ProfileTest, WriteBackKeepsOtherContent) {
  write_file("; R77140\r\n[4070]\r\npaper=2\r\n\r\n[0000]\r\nprinter=LBP,lbp,LPT1:\r\nprintertype=1\r\n");
  // The printer settings' fall-back: take the key from "0000" and write it
  // into the program's own section.
  std::string printer = get("4070", "printer");
  if (printer.empty()) printer = get("0000", "printer");
  EXPECT_TRUE(pp::write_private_profile_string("4070", "printer", printer.c_str(), kIni));
  // [4070] has no such key yet, so the line is added with this spelling. The printertype in [0000]
  // must not be taken for it.
  EXPECT_TRUE(pp::write_private_profile_string("4070", "PrinterType", "1", kIni));
  // Matches the existing paper line without regard to case, and that line keeps its own spelling.
  EXPECT_TRUE(pp::write_private_profile_string("4070", "PAPER", "2", kIni));
  // New keys follow the section's last entry, ahead of the blank line that separates it from
  // [0000].
  EXPECT_EQ(read_file(),
            "; R77140\r\n[4070]\r\npaper=2\r\nprinter=LBP,lbp,LPT1:\r\nPrinterType=1\r\n\r\n"
            "[0000]\r\nprinter=LBP,lbp,LPT1:\r\nprintertype=1\r\n");
}

TEST_F(ProfileTest, NullKeyOrValueDeletes) {
  write_file("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
  EXPECT_TRUE(pp::write_private_profile_string("A", "x", nullptr, kIni));
  // A null key removes the whole section, header included.
  EXPECT_TRUE(pp::write_private_profile_string("B", nullptr, nullptr, kIni));
  // Deleting a key that is not there still counts as success.
  EXPECT_TRUE(pp::write_private_profile_string("A", "gone", nullptr, kIni));
  // Without a section there is nowhere to write: the call fails and the file stays as it is.
  EXPECT_FALSE(pp::write_private_profile_string(nullptr, "x", "1", kIni));
  EXPECT_EQ(read_file(), "[A]\r\ny=2\r\n");
}

TEST_F(ProfileTest, ShiftJisContentRoundTrips) {
  // The file does not exist yet: it is created with the name as spelled.
  EXPECT_TRUE(pp::write_private_profile_string("4070", "facename", "ＭＳ 明朝", kIni));
  // In Shift-JIS the second byte of ポ is "|" and that of 表 is "\", so handling single bytes could
  // mistake half a character for a delimiter or an escape.
  EXPECT_TRUE(pp::write_private_profile_string("表示", "ソフト", "ポ|表\\", kIni));
  EXPECT_EQ(get("4070", "FACENAME"), "ＭＳ 明朝");
  EXPECT_EQ(get("表示", "ソフト"), "ポ|表\\");
  // Opened directly because read_file() looks for the upper-case name, while this file was created
  // in lower case as kIni spells it.
  std::ifstream in(data() / "r77140.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[4070]\r\nfacename=ＭＳ 明朝\r\n[表示]\r\nソフト=ポ|表\\\r\n");
}

TEST_F(ProfileTest, WhereProfilesLie) {
  EXPECT_EQ(*pp::profile_path("C:\\R77140\\DATA\\R77140.INI"), data() / "R77140.INI");
  // A bare file name belongs to the WINDOWS folder, a host path passes through unchanged, and a
  // drive that is not mapped gives no path.
  EXPECT_EQ(*pp::profile_path("SYSTEM.INI"), m_drives.folder('C') / "WINDOWS" / "SYSTEM.INI");
  EXPECT_EQ(*pp::profile_path("/tmp/x.ini"), "/tmp/x.ini");
  EXPECT_FALSE(pp::profile_path("Q:\\x.ini"));
  // A folder that does not exist is not created.
  EXPECT_FALSE(pp::write_private_profile_string("S", "k", "v", "C:\\NOWHERE\\X.INI"));
  // A path that cannot be resolved reads like a missing file.
  EXPECT_EQ(pp::get_private_profile_int("S", "k", 5, "Q:\\X.INI"), 5u);
}

}  // namespace
