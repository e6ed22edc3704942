// Work-area set-up and release: paths, colours from the PALETTE file,
// drawing objects, printer settings, block links and the SessionId; and
// that the release deletes every drawing object the set-up created.
#include "product/setup/data_create.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/fs/temp_drives.h"
#include "platform/gdi/objects.h"
#include "platform/profile/profile.h"
#include "platform/settings/settings.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "product/setup/data_paths.h"
#include "product/setup/session_exports.h"
#include "product/setup/setup_exports.h"
#include "tests/product/dispatch/dispatch_fixture.h"
#include "tests/product/setup/session_tool.h"
#include "tests/support/unanswered.h"

namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace pw = platform::win;

// Byte i is i * 7 + 3 modulo 256, so the data starts 3, 10, 17. As 7 is odd, no value repeats
// within 256 bytes, and a copy that starts at the wrong offset cannot compare equal.
std::vector<uint8_t> palette_bytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// SetUp runs ControlGet because R771DataCreate builds on its results, such as DataFolder and the
// printer type. The tests write their PALETTE and INI files between SetUp and R771DataCreate,
// which reads them.
class DataCreateTest : public dispatchtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    data = drives->folder('C') / "R77140" / "DATA";
    fs::create_directories(data);
    SetEnvironmentSw(0);
    pcc = allocate_work_area();
    ControlGet(pcc, 0);
    // This text is also the name of the INI section that the set-up reads, which is why the tests
    // write "[4070]".
    std::strcpy(pcc->ProgramNoText, "4070");
  }
  void TearDown() override {
    free_work_area(pcc);
    MachineTest::TearDown();
  }

  void write_palette(const std::vector<uint8_t>& bytes, const fs::path& at = {}) {
    std::ofstream out(at.empty() ? data / "PALETTE" : at, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void write_ini(const char* text) { std::ofstream(data / "R77140.INI", std::ios::binary) << text; }
  // A missing key comes back as "-", which keeps it apart from an empty value. IniPath is filled
  // by R771DataCreate, so call this only after it.
  std::string ini_value(const char* section, const char* key) {
    char buf[64] = {};
    platform::profile::get_private_profile_string(section, key, "-", buf, sizeof buf, pcc->IniPath);
    return buf;
  }

  fs::path data;
  // Built with the fixture, before SetUp runs, so it is already in place when SetUp calls
  // ControlGet.
  testsupport::ScriptedBoxes boxes;
  PCC* pcc = nullptr;
};

TEST_F(DataCreateTest, SetsUpTheWorkAreaAndReleasesEveryDrawingObject) {
  write_palette(palette_bytes(255));
  write_ini("[4070]\nprinter=LP1,drv,LPT1:\npaper=2\nprintertype=2\nfacename=IPAMincho\n");
  // Objects are counted before the set-up and compared as differences, so those already alive do
  // not disturb the checks.
  size_t brushes = gdi::live_count(gdi::ObjectKind::Brush), pens = gdi::live_count(gdi::ObjectKind::Pen),
         fonts = gdi::live_count(gdi::ObjectKind::Font);

  R771DataCreate(pcc, 0);

  EXPECT_EQ(pcc->ShortInterval, 120000u);
  EXPECT_EQ(pcc->KeepAliveInterval, 600000u);
  EXPECT_EQ(pcc->TimerId, 0u);
  EXPECT_STREQ(pcc->HelpPath, "C:\\R77140\\HLP\\R77140.HLP");
  EXPECT_STREQ(pcc->IniPath, "C:\\R77140\\DATA\\R77140.INI");
  EXPECT_STREQ(pcc->DataDir, "C:\\R77140\\DATA");
  std::vector<uint8_t> bytes = palette_bytes(255);
  EXPECT_EQ(std::memcmp(pcc->Palette, bytes.data(), 255), 0);
  // Both buffers start at byte 0 of the file: the table takes the first 84 bytes, 21 entries of
  // four bytes, and does not continue where Palette ends.
  EXPECT_EQ(std::memcmp(pcc->ColorTable, bytes.data(), 84), 0);
  // Slots 3 and 7 hold 0 like slot 0, and the other slots count on from 1 to 16 without a gap.
  const uint16_t indexes[] = {0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  EXPECT_EQ(std::memcmp(pcc->ColorIndex, indexes, sizeof indexes), 0);
  EXPECT_EQ(pcc->WaitCursor, pw::load_standard_cursor(pw::IDC_WAIT));
  EXPECT_STREQ(pcc->Blank10, "          ");
  EXPECT_STREQ(pcc->Blank20, "                    ");
  EXPECT_EQ(pcc->CharSpaceX, 1);
  EXPECT_EQ(pcc->CharSpaceY, 1);
  // The pitch is the character size plus the spacing: 11 + 1 = 12 across and 24 + 1 = 25 down.
  EXPECT_EQ(pcc->CharPitchX, 12);
  EXPECT_EQ(pcc->CharPitchY, 25);
  EXPECT_EQ(pcc->TextMetric.tmHeight, 24);
  EXPECT_EQ(pcc->TextMetric.tmMaxCharWidth, 11);

  // The font follows the printer type of ControlGet (1), before the INI
  // file is read.
  gdi::LogFont font{};
  ASSERT_TRUE(gdi::get_log_font(pcc->TextFont, &font));
  EXPECT_EQ(font.lfHeight, 24);
  EXPECT_EQ(font.lfWidth, 11);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(font.lfCharSet, gdi::SHIFTJIS_CHARSET);
  EXPECT_EQ(font.lfPitchAndFamily, gdi::FIXED_PITCH | gdi::FF_ROMAN);
  EXPECT_STREQ(font.lfFaceName, "標準明朝");
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(gdi::object_kind(pcc->Brush[i]), gdi::ObjectKind::Brush) << i;
    EXPECT_EQ(gdi::object_kind(pcc->DashDotPen[i]), gdi::ObjectKind::Pen) << i;
  }
  // Only entries 0 to 16 are created. The next one keeps the zero of the fresh work area.
  EXPECT_EQ(pcc->Brush[17], 0u);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Brush), brushes + 17);
  // 51 is 3 x 17, so DashDotPen holds only a third of the pens that the release has to delete.
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Pen), pens + 51);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts + 1);

  EXPECT_STREQ(pcc->Print.PrinterName, "LP1,drv,LPT1:");
  EXPECT_EQ(pcc->Print.PaperKind, 2);
  EXPECT_EQ(pcc->Print.PrintMode, 3);
  EXPECT_EQ(pcc->Print.PrinterType, 2);
  EXPECT_EQ(pcc->Print.CodeInit.count, 2);  // ESC @ of the ESC/P type

  // These pointers lead back into the same work area. A bytewise copy of the area would still
  // point at the blocks of the original.
  EXPECT_EQ(pcc->lpIocs, &pcc->Iocs);
  EXPECT_EQ(pcc->lpDbms1, &pcc->Dbms1);
  EXPECT_EQ(pcc->lpDbms2, &pcc->Dbms2);
  EXPECT_EQ(pcc->lpDbms3, &pcc->Dbms3);
  for (DbmsBlock* b : {&pcc->Dbms1, &pcc->Dbms2, &pcc->Dbms3}) {
    // Status 1 is the state before any connection is opened. The three blocks share one SessionId,
    // so they count as one session.
    EXPECT_EQ(b->ConnStatus, 1);
    EXPECT_EQ(b->ShowMessage, 1);
    EXPECT_EQ(b->SessionId, pcc->Dbms1.SessionId);
  }
  EXPECT_GT(pcc->Dbms1.SessionId, 1u);
  EXPECT_TRUE(boxes.shown().empty());

  R771DataDelete(pcc);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Brush), brushes);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Pen), pens);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts);
  // The handle is cleared as well as deleted, which leaves the second release below nothing to
  // delete for it.
  EXPECT_EQ(pcc->TextFont, 0u);
  R771DataDelete(pcc);  // a second release deletes nothing twice
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Brush), brushes);
}

// Both start-up steps as a program runs them, after another program has
// filled the shared state from its file.
TEST_F(DataCreateTest, StartUpFromASessionFileAndAPaletteFile) {
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's file.
  std::string file = ::testing::TempDir() + "session-start-" + std::to_string(getpid()) + ".conf";
  ASSERT_EQ(setuptest::set_session_from(file, "EnvironmentSw=1\nLoginID=member9\nLoginPW=pw9\nVuskHostName=srv09\n"),
            0);
  std::remove(file.c_str());
  write_palette(palette_bytes(84));
  // SetUp has already run ControlGet with environment 0. It must run again here, or the blocks
  // would keep the hosts and login from before the file was read.
  ASSERT_EQ(ControlGet(pcc, 0), TRUE);
  R771DataCreate(pcc, 0);

  EXPECT_STREQ(pcc->Dbms1.PgHost, "srv09");
  EXPECT_STREQ(pcc->Dbms2.PgHost, "localhost");
  for (DbmsBlock* b : {pcc->lpDbms1, pcc->lpDbms2, pcc->lpDbms3}) {
    EXPECT_STREQ(b->DbUser, "member9");
    EXPECT_STREQ(b->DbPassword, "pw9");
    EXPECT_EQ(b->SessionId, pcc->Dbms1.SessionId);
  }
  std::vector<uint8_t> bytes = palette_bytes(84);
  EXPECT_EQ(std::memcmp(pcc->ColorTable, bytes.data(), 84), 0);
  EXPECT_STREQ(pcc->DataDir, "C:\\R77140\\DATA");
  R771DataDelete(pcc);
}

TEST_F(DataCreateTest, AShortPaletteLendsEntryEightToTheFormsColours) {
  // 44 bytes fill entries 0 to 10 at four bytes each. Entries 11 to 17 then repeat entry 8, which
  // is bytes 32 to 35 of the file: 227, 234, 241, 248.
  write_palette(palette_bytes(44));
  R771DataCreate(pcc, 0);
  std::vector<uint8_t> bytes = palette_bytes(44);
  EXPECT_EQ(std::memcmp(pcc->ColorTable, bytes.data(), 44), 0);
  for (int i = 11; i <= 17; ++i) EXPECT_EQ(pcc->ColorTable[i], pcc->ColorTable[8]) << i;
  R771DataDelete(pcc);
}

TEST_F(DataCreateTest, ALongPaletteFillsPaletteAndTableFromItsHead) {
  // 300 bytes are more than the 255 compared in Palette; the longer file must neither be refused
  // nor shift what is read.
  write_palette(palette_bytes(300));
  R771DataCreate(pcc, 0);
  std::vector<uint8_t> bytes = palette_bytes(300);
  EXPECT_EQ(std::memcmp(pcc->Palette, bytes.data(), 255), 0);
  EXPECT_EQ(std::memcmp(pcc->ColorTable, bytes.data(), 84), 0);
  R771DataDelete(pcc);
}

TEST_F(DataCreateTest, PrinterTypeThreeGetsNoFont) {
  write_palette(palette_bytes(84));
  write_ini("[4070]\nprintertype=3\n");
  // The font is chosen before the INI file is read, so the 3 in the file would come too late for
  // it. The file repeats the 3 so that the later printer set-up works with the same type.
  pcc->Print.PrinterType = 3;
  size_t fonts = gdi::live_count(gdi::ObjectKind::Font);
  boxes.script().push(pw::IDOK);  // the control codes of type 3 are not set up
  R771DataCreate(pcc, 0);
  EXPECT_EQ(pcc->TextFont, 0u);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts);
  R771DataDelete(pcc);
  EXPECT_EQ(gdi::live_count(gdi::ObjectKind::Font), fonts);
}

TEST_F(DataCreateTest, AMissingPrinterTypeBecomesOneInTheProgramsSection) {
  write_palette(palette_bytes(84));
  // The section exists but has no printertype key. The set-up falls back to 1 and also writes it
  // to the file, so the next start finds it there.
  write_ini("[4070]\nprinter=LP1\n");
  R771DataCreate(pcc, 0);
  EXPECT_EQ(pcc->Print.PrinterType, 1);
  EXPECT_EQ(ini_value("4070", "printertype"), "1");
  R771DataDelete(pcc);
}

TEST_F(DataCreateTest, TheFileServerReadsNoPalette) {
  platform::settings::set_override("FileServerName", "t0");  // in upper case, part of "T05"
  R771DataCreate(pcc, 0);                                    // no PALETTE file: it is not looked for
  // With no file read, the table keeps the zeros of the allocation. The brushes are still made, so
  // the release has the same work to do as elsewhere.
  EXPECT_EQ(pcc->ColorTable[0], 0u);
  EXPECT_EQ(pcc->Brush[16] != 0, true);
  R771DataDelete(pcc);
}

TEST_F(DataCreateTest, AMissingPaletteEndsTheProgram) {
  // In this style the child process starts the test program afresh and runs this test, SetUp
  // included, up to the statement below. The answer is pushed inside the statement, so it is
  // queued only in the child that shows the box.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        boxes.script().push(pw::IDCANCEL);
        R771DataCreate(pcc, 0);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(DataCreateTest, AMissingPaletteEndsAtOnceWithNobodyToAnswer) {
  // The byte limit catches a message that is repeated without end when no answer comes, and the
  // text must name the file that was not found.
  testsupport::Unanswered run = testsupport::run_unanswered([&] { R771DataCreate(pcc, 0); });
  EXPECT_EQ(run.exit_code, 1) << run.head;
  EXPECT_LT(run.bytes, 4096u) << run.head;
  EXPECT_NE(run.head.find("PALETTE"), std::string::npos) << run.head;
}

TEST_F(DataCreateTest, AFolderWithoutTheProductIsToldAndLeavesThePathsUnwritten) {
  std::strcpy(pcc->DataFolder, "D:\\OTHER\\");
  // DataDir stays empty here, so the palette is looked for at the root. Without this file the
  // missing palette would end the program before the checks are reached.
  write_palette(palette_bytes(84), drives->folder('C') / "PALETTE");  // "\PALETTE" of the current drive
  boxes.script().push(pw::IDOK);
  R771DataCreate(pcc, 0);
  // The assertion guards the index below. Only the first message matters to this test, so further
  // ones are allowed.
  ASSERT_GE(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "コンピュータ名(D:\\OTHER\\)が不正です。)");
  EXPECT_STREQ(pcc->IniPath, "");
  EXPECT_STREQ(pcc->DataDir, "");
  R771DataDelete(pcc);
}

TEST(DataPaths, AreTakenOnTheFirstFixedDisk) {
  struct Case {
    const char* folder;
    const char* ini;  // null: none
    const char* dir;
  };
  // A folder already on the given drive is kept as written, even with a small "c". Otherwise all
  // that stands before "\R77140" is replaced by the drive, so a share and D: both become
  // "C:\R77140\DATA". In Shift-JIS the second byte of 表 equals a backslash, so a search byte by
  // byte could take it for a separator.
  const Case cases[] = {
      {"C:\\R77140\\DATA\\", "C:\\R77140\\DATA\\R77140.INI", "C:\\R77140\\DATA"},
      {"c:\\R77140\\DATA\\", "c:\\R77140\\DATA\\R77140.INI", "c:\\R77140\\DATA"},
      {"\\\\SERVER\\SHARE\\R77140\\DATA\\", "C:\\R77140\\DATA\\R77140.INI", "C:\\R77140\\DATA"},
      {"D:\\R77140\\DATA\\", "C:\\R77140\\DATA\\R77140.INI", "C:\\R77140\\DATA"},
      {"D:\\表\\R77140\\", "C:\\R77140\\R77140.INI", "C:\\R77140"},
      {"R77140\\DATA\\", nullptr, nullptr},  // "R77140" only from the third character on
      {"D:\\OTHER\\", nullptr, nullptr},
      {"C:\\A-FOLDER-OF-FORTY-ONE-CHARACTERS-LONG\\", nullptr, nullptr},  // does not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto paths = setup::data_paths(c.folder, 'C');
    ASSERT_EQ(paths.has_value(), c.ini != nullptr);
    // The rows without paths end here, since reading an empty optional is undefined.
    if (!paths) continue;
    EXPECT_EQ(paths->ini_path, c.ini);
    EXPECT_EQ(paths->data_dir, c.dir);
  }
}

// Other tests lean on these zeros, for instance for the colour table when no palette is read.
TEST(WorkAreaAllocation, StartsZeroFilled) {
  PCC* pcc = allocate_work_area();
  ASSERT_NE(pcc, nullptr);
  EXPECT_EQ(pcc->CallerWnd, 0u);
  EXPECT_EQ(pcc->ProcessSelect, 0);
  EXPECT_EQ(pcc->ReturnMsg, 0);
  EXPECT_EQ(pcc->ReturnWParam, 0);
  EXPECT_EQ(pcc->AccessLogUser[0], 0);
  EXPECT_EQ(base_inf(pcc->RecordArea1).f01001, 0);
  // The blocks follow their pointers, the host records end the area.
  EXPECT_EQ(reinterpret_cast<char*>(&pcc->Dbms1), reinterpret_cast<char*>(&pcc->lpDbms1) + sizeof(void*));
  // pcc + 1 is the address just past the structure, so HostPort3 must be the last member with no
  // padding after it. A field added behind it, or between lpDbms1 and Dbms1, breaks these checks.
  EXPECT_EQ(reinterpret_cast<char*>(&pcc->HostPort3) + sizeof(HostPortRecord), reinterpret_cast<char*>(pcc + 1));
  free_work_area(pcc);
}

}  // namespace
