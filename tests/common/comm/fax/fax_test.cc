// The fax exports against a scripted spool: the gateway's events and
// device status are written into the spool before the send, for job 1.
#include "common/comm/fax.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/fax/fax.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/text.h"
#include "platform/settings/settings.h"
#include "platform/win/messages.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace fsys = std::filesystem;
namespace pf = platform::fax;
using testsupport::ScriptedBoxes;

constexpr HWND kOwner = 0x400;

std::string read(const fsys::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class FaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is set up once per process; each case starts as a new one.
    pf::forget_event_queue();
    fsys::create_directories(spool() / "events");
    fsys::create_directories(spool() / "devices");
    platform::settings::set_override("FaxSpool", spool().string());
    platform::settings::set_override("FaxEventTimeout", "2");
    std::ofstream(drives.folder('C') / "SUMMARY.TXT") << "transfer summary";
  }
  void TearDown() override { platform::settings::clear_overrides(); }

  fsys::path spool() const { return drives.folder('C') / "FAXSPOOL"; }
  void script_events(int job, const std::string& lines) {
    std::ofstream(spool() / "events" / (std::to_string(job) + ".events"), std::ios::app) << lines;
  }
  void script_device(int id) {
    std::ofstream(spool() / "devices" / (std::to_string(id) + ".status"))
        << "name=Modem One\ncaller_id=0312345678\ncsid=CSID1\ntsid=TSID1\ncurrent_page=1\ntotal_pages=2\n"
           "document=summary\njob_type=1\nphone=0398765432\nsender=Yamada\nrecipient=Bank\nsize=2048\nstatus=32\n"
           "submitted=0\nstarted=3600\n";
  }
  BYTE send(const char* path = "C:\\SUMMARY.TXT", const char* number = "0398765432") {
    return SendFax01(kOwner, "FAX", "summary", path, "Bank", number, "Parts Co", "Yamada", "Sales");
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const auto& r : boxes.shown()) v.push_back(r.caption + "|" + r.text);
    return v;
  }

  platform::fs::TempDrives drives{"C:fixed"};
  ScriptedBoxes boxes{std::deque<int>(10, platform::win::IDOK)};
};

TEST_F(FaxTest, AJobFollowedToCompletionIsRecordedWithItsDocument) {
  script_device(1);
  script_events(1, "22 1\n1 1\n2 1\n4 1\n");
  EXPECT_EQ(send(), 0);
  EXPECT_TRUE(texts().empty()) << texts()[0];
  std::string record = read(spool() / "jobs" / "1.job");
  for (const char* line : {"kind=send\n", "document=1.TXT\n", "document_name=summary\n", "recipient_number=0398765432\n",
                           "recipient_name=Bank\n", "sender_name=Yamada\n", "sender_company=Parts Co\n",
                           "sender_department=Sales\n"})
    EXPECT_NE(record.find(line), std::string::npos) << line << record;
  EXPECT_EQ(read(spool() / "jobs" / "1.TXT"), "transfer summary");
  // The device's status went to the owner-only log, not to standard output.
  std::string log = read(spool() / "status.log");
  EXPECT_NE(log.find("Device Id:\t\t1\nDevice Name:\t\tModem One\nCallerId:\t\t0312345678\nCSID:\t\t\tCSID1\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Page:\t\t\t1 of 2\n"), std::string::npos);
  EXPECT_NE(log.find("Status (see FPS flags):\t0x20\n"), std::string::npos);
  EXPECT_NE(log.find("Job Submited at 9:00:00\nJob transmission started at 1:00:00\n\n"), std::string::npos) << log;
  struct stat st;
  ASSERT_EQ(stat((spool() / "status.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FaxTest, AFailedJobIsReportedAfterItsEnd) {
  script_events(1, "1 1\n8 1\n19 1\n");
  EXPECT_EQ(send(), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"FAX|FEI_NO_DIAL_TONE", "FAX|FAX送信に失敗しました。\nFEI_NO_DIAL_TONE"}));
}

TEST_F(FaxTest, OtherJobsEventsAreNotTakenAndTheWaitTimesOut) {
  script_events(2, "4 1\n19 1\n");
  script_events(1, "1 1\n");
  EXPECT_EQ(send(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"FAX|FAX送信の結果が時間内に届きませんでした。"});
}

TEST_F(FaxTest, ASecondSendInTheProcessFindsTheEventQueueSetUpAndSendsAllTheSame) {
  script_events(1, "4 1\n");
  script_events(2, "4 1\n");
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(texts(), std::vector<std::string>{
                         "FAX|FaxInitializeEventQueue failed\nFAX イベント キューが初期化済み\n続行します。"});
  EXPECT_TRUE(fsys::exists(spool() / "jobs" / "2.job"));
}

TEST_F(FaxTest, ABadDocumentIsRefusedBeforeTheServiceIsContacted) {
  fsys::create_directories(drives.folder('C') / "FOLDER");
  for (const char* path : {"C:\\FOLDER", "C:\\MISSING.TXT", "NUL"}) {
    EXPECT_EQ(send(path), 1);
    EXPECT_EQ(boxes.shown().back().text, std::string("指定ドキュメントが正常でない。\nファイル名=[") + path + "]");
  }
  EXPECT_FALSE(fsys::exists(spool() / "jobs"));
}

TEST_F(FaxTest, ServiceAndSubmissionFailures) {
  EXPECT_EQ(send("C:\\SUMMARY.TXT", ""), 1);
  platform::settings::set_override("FaxSpool", "");
  EXPECT_EQ(send(), 1);
  ZenginSummaryFaxSend(kOwner, "FAX", "x", "y", "summary", "C:\\SUMMARY.TXT", "Bank", "03", "Parts Co", "Yamada",
                       "Sales");
  EXPECT_EQ(texts(), (std::vector<std::string>{"FaxSendDocument()|ERROR_INVALID_PARAMETER",
                                               "FAX|Faxサーバーへの接続に失敗しました。",
                                               "FAX|Faxサーバーへの接続に失敗しました。", "a|error"}));
}

HMETAFILE page(const char* text, int shift) {
  namespace pg = platform::gdi;
  HDC dc = pg::create_metafile_dc();
  pg::rectangle(dc, 100 + shift, -100, 1900, -2700);
  pg::text_out(dc, 300 + shift, -300, text, static_cast<int>(std::strlen(text)));
  return pg::close_metafile(dc);
}

TEST_F(FaxTest, SendFax02PrintsPagesOneToCountIntoTheSpool) {
  HMETAFILE pages[3] = {0, page("振込明細 1/2", 0), page("振込明細 2/2", 200)};
  EXPECT_EQ(SendFax02(kOwner, "FAX", "transfer", 2, pages, "Bank", "0398765432", "Parts Co", "Yamada", "Sales"), 0);
  EXPECT_TRUE(texts().empty());
  fsys::path pdf = spool() / "jobs" / "1.pdf";
  ASSERT_TRUE(fsys::exists(pdf));
  EXPECT_EQ(read(pdf).substr(0, 4), "%PDF");
  std::string record = read(spool() / "jobs" / "1.job");
  EXPECT_NE(record.find("kind=print\ndocument=1.pdf\ndocument_name=transfer\nrecipient_number=0398765432\n"),
            std::string::npos) << record;
  std::string info = "pdfinfo '" + pdf.string() + "' | grep -q '^Pages: *2$'";
  EXPECT_EQ(std::system(info.c_str()), 0);
  // A page image beside the test output for a person to look at.
  std::string png = "pdftoppm -r 40 -f 1 -l 1 -png '" + pdf.string() + "' '" +
                    (fsys::current_path() / "fax_page").string() + "'";
  EXPECT_EQ(std::system(png.c_str()), 0);
  // No pages: an empty document, and success.
  EXPECT_EQ(SendFax02(kOwner, "FAX", "empty", 0, pages, "Bank", "03", "", "", ""), 0);
  EXPECT_TRUE(fsys::exists(spool() / "jobs" / "2.job"));
}

TEST_F(FaxTest, SendFax02WithoutTheServiceFailsToStart) {
  platform::settings::set_override("FaxSpool", "");
  HMETAFILE pages[1] = {0};
  EXPECT_EQ(SendFax02(kOwner, "FAX", "transfer", 0, pages, "Bank", "03", "", "", ""), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"FAX|Fault FaxStartPrintJob()"});
}

}  // namespace
