/*
 * Puts an INI file on a temporary drive C, runs GetIniFile for program section 4070 and checks
 * both of its effects: the settings loaded into the PrintContext and the values written back to
 * the section. A printer, paper or printertype missing there is looked up in shared sections, each
 * key on its own, and the value found is then stored under 4070. The remaining tests cover
 * overlong values, a missing file or folder and a null context.
 */
#include "common/util/printer_settings/ini_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/fs/temp_drives.h"
#include "platform/profile/profile.h"

namespace {

namespace pp = platform::profile;

// The path is fixed, but each test has its own TempDrives, so it leads to a fresh folder every
// time.
constexpr const char* kIni = "C:\\R77140\\DATA\\R77140.INI";

using Sections = std::map<std::string, std::map<std::string, std::string>>;

struct IniCase {
  const char* name;
  // Written to the file before the call. An empty map means that the file does not exist at all.
  Sections before;
  const char* printer;
  uint8_t paper_kind;
  // Not a key of the file but derived from the paper kind: 1 gives 1, while 2 and a missing kind
  // (0) give 3.
  uint8_t print_mode;
  uint8_t printer_type;
  const char* face_name;
  // The program section 4070 afterwards (nullopt: key absent).
  std::map<std::string, std::optional<std::string>> after;
};

// Failure output names the case.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class GetIniFileCases : public ::testing::TestWithParam<IniCase> {
 protected:
  void SetUp() override {
    // The folder has to exist first, since writing a profile string creates the file but not its
    // folder.
    std::filesystem::create_directories(m_drives.folder('C') / "R77140" / "DATA");
    for (const auto& [section, keys] : GetParam().before) {
      for (const auto& [key, value] : keys) {
        pp::write_private_profile_string(section.c_str(), key.c_str(), value.c_str(), kIni);
      }
    }
  }
  platform::fs::TempDrives m_drives;
};

TEST_P(GetIniFileCases, LoadsWithFallbacksAndWritesBack) {
  const auto& c = GetParam();
  PrintContext pc;
  // With this fill, an empty FaceName or a zero PaperKind can only come from GetIniFile setting
  // it.
  std::memset(&pc, 0xAA, sizeof pc);
  GetIniFile("4070", kIni, &pc);
  EXPECT_STREQ(pc.PrinterName, c.printer);
  EXPECT_EQ(pc.PaperKind, c.paper_kind);
  EXPECT_EQ(pc.PrintMode, c.print_mode);
  EXPECT_EQ(pc.PrinterType, c.printer_type);
  EXPECT_STREQ(pc.FaceName, c.face_name);
  // Nothing else of the context is touched.
  EXPECT_EQ(pc.reserved1, 0xAA);
  EXPECT_EQ(pc.CodeInit.count, 0xAA);
  // Opened after the call, so it reads what reached the file. get tells an absent key (nullopt)
  // from one written back as empty text.
  pp::Profile ini(*pp::profile_path(kIni));
  for (const auto& [key, value] : c.after) EXPECT_EQ(ini.get("4070", key), value) << key;
}

// Numbers are cut to whole ones and then to their low byte, and a result of 0 counts as missing.
// 257 gives 1; 256 gives 0, so paper falls back to the 2 in section 0000; "1,024" is 4 × 256, also
// gives 0, and finds no fallback. What is written back is the source text, not the number, so
// "1.9" stays "1.9" although PaperKind is 1. In the ordered case the 0 in section 0010 is passed
// over, and section 0020 wins over 9990.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetIniFileCases,
    ::testing::Values(
        IniCase{
            "own_section_complete",
            {{"4070", {{"printer", "LP,drv,LPT1:"}, {"paper", "1"}, {"printertype", "2"}, {"facename", "ＭＳ 明朝"}}},
             {"0000", {{"printer", "OTHER,drv,LPT2:"}}}},
            "LP,drv,LPT1:",
            1,
            1,
            2,
            "ＭＳ 明朝",
            {{"printer", "LP,drv,LPT1:"}, {"paper", "1"}, {"printertype", "2"}}},
        IniCase{"fallback_from_0000",
                {{"4070", {{"paper", "2"}}}, {"0000", {{"printer", "PDF,pdf,FILE:"}, {"printertype", "1"}}}},
                "PDF,pdf,FILE:",
                2,
                3,
                1,
                "",
                {{"printer", "PDF,pdf,FILE:"}, {"paper", "2"}, {"printertype", "1"}, {"facename", std::nullopt}}},
        IniCase{"fallbacks_in_order",
                {{"0010", {{"paper", "0"}}},
                 {"0020", {{"printer", "THIRD,d,P:"}, {"paper", "1"}, {"printertype", "4"}}},
                 {"9990", {{"printer", "LAST,d,P:"}, {"paper", "2"}, {"printertype", "3"}}}},
                "THIRD,d,P:",
                1,
                1,
                4,
                "",
                {{"printer", "THIRD,d,P:"}, {"paper", "1"}, {"printertype", "4"}}},
        IniCase{"zero_counts_as_missing",
                {{"4070", {{"paper", "0"}, {"printertype", "abc"}}}, {"9990", {{"paper", "2"}, {"printertype", "3"}}}},
                "",
                2,
                3,
                3,
                "",
                {{"paper", "2"}, {"printertype", "3"}, {"printer", ""}}},
        IniCase{"nothing_anywhere", {}, "", 0, 3, 0, "", {{"printer", ""}, {"paper", ""}, {"printertype", ""}}},
        IniCase{"truncation_and_low_byte",
                {{"4070", {{"printer", "P"}, {"paper", "1.9"}, {"printertype", "257"}}}},
                "P",
                1,
                1,
                1,
                "",
                {{"paper", "1.9"}, {"printertype", "257"}}},
        IniCase{"low_byte_zero_falls_back",
                {{"4070", {{"printer", "P"}, {"paper", "256"}, {"printertype", "1,024"}}}, {"0000", {{"paper", "2"}}}},
                "P",
                2,
                3,
                0,
                "",
                {{"paper", "2"}, {"printertype", ""}}},
        IniCase{
            "facename_only_from_own_section",
            {{"4070", {{"printer", "P"}, {"paper", "2"}, {"printertype", "1"}}}, {"0000", {{"facename", "ゴシック"}}}},
            "P",
            2,
            3,
            1,
            "",
            {{"facename", std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetIniFile, LongValuesAreCutToTheirFields) {
  platform::fs::TempDrives drives;
  std::filesystem::create_directories(drives.folder('C') / "R77140" / "DATA");
  std::string printer(300, 'p'), face = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ";  // 32 bytes
  pp::write_private_profile_string("4070", "printer", printer.c_str(), kIni);
  pp::write_private_profile_string("4070", "facename", face.c_str(), kIni);
  PrintContext pc{};
  GetIniFile("4070", kIni, &pc);
  // The printer name keeps its first 253 bytes, followed by the NUL.
  EXPECT_EQ(std::string(pc.PrinterName), printer.substr(0, 253));
  // 30 bytes are 15 whole two-byte characters, so the cut splits none.
  EXPECT_EQ(std::string(pc.FaceName), face.substr(0, 30));
}

TEST(GetIniFile, MissingFileReadsAsEmptyAndIsCreatedOnWriteBack) {
  platform::fs::TempDrives drives;
  std::filesystem::create_directories(drives.folder('C') / "R77140" / "DATA");
  PrintContext pc{};
  GetIniFile("4070", kIni, &pc);
  // No paper is found anywhere, which leads to print mode 3.
  EXPECT_EQ(pc.PrintMode, 3);
  pp::Profile ini(*pp::profile_path(kIni));
  // The empty text, as opposed to nullopt, proves that the key was written and the file created.
  EXPECT_EQ(ini.get("4070", "printer"), "");
  // No folder to write into: nothing happens, nothing fails.
  GetIniFile("4070", "C:\\NOWHERE\\R77140.INI", &pc);
  // A null context must be accepted quietly.
  GetIniFile("4070", kIni, nullptr);
}

}  // namespace
