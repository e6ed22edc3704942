// The fax exports against a scripted spool: a gateway played by the test
// writes each job's scripted events once the job's record appears.
#include "common/comm/fax.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/fax/fax.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/text.h"
#include "platform/settings/settings.h"
#include "platform/win/messages.h"
#include "tests/common/util/file/file_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

namespace fsys = std::filesystem;
namespace pf = platform::fax;
using testsupport::ScriptedBoxes;

constexpr HWND kOwner = 0x400;

// A file that is missing or cannot be opened reads as an empty string, so a caller sees a mismatch
// of contents and not an exception.
std::string read(const fsys::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The outside fax gateway: when the record of a job appears in jobs/, it
// appends the lines scripted for that job to an events file (the job's
// own, or another job's).
class ScriptedGateway {
 public:
  // The thread runs watch() at once, so the members it uses must already exist; they do because
  // m_thread is declared last. Moving it up in the class would let watch() run on an unconstructed
  // mutex or list.
  explicit ScriptedGateway(fsys::path spool) : m_spool(std::move(spool)), m_thread([this] { watch(); }) {}
  // The join has to come before the members go, since watch() still uses them. It waits at most
  // about one poll bound, 50 ms, for the loop to see m_stop.
  ~ScriptedGateway() {
    m_stop = true;
    m_thread.join();
  }
  // Call this before the send it answers: the send blocks the test while the gateway replies. The
  // default into_job of 0 stands for the job's own events file. Several scripts for one job are
  // kept and are written in the order given.
  void script(int job, const std::string& lines, int into_job = 0) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.push_back({job, into_job ? into_job : job, lines});
  }

 private:
  struct Script {
    int job, into;
    std::string lines;
  };
  // Looks at the disk and not at the inotify data, so a record that appeared before the watch was
  // in place is still found on the next pass. An entry whose record is absent stays in the list
  // for later passes.
  void answer_recorded_jobs() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      if (!fsys::exists(m_spool / "jobs" / (std::to_string(it->job) + ".job"))) {
        ++it;
        continue;
      }
      // Appending keeps the events of earlier jobs in the file, which the reused job id case
      // relies on. The temporary stream closes at the end of this statement, so the lines are on
      // disk before the entry is dropped.
      std::ofstream(m_spool / "events" / (std::to_string(it->into) + ".events"), std::ios::app) << it->lines;
      // Erasing makes a script count once; without it the same lines would be appended again on
      // each pass while the record exists.
      it = m_pending.erase(it);
    }
  }
  void watch() {
    // Non-blocking, so that the draining loop below ends when the queue is empty instead of
    // hanging the thread and, with it, the destructor.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    bool watching = false;
    while (!m_stop) {
      // jobs/ appears with the first connection to the service.
      if (!watching) watching = inotify_add_watch(fd, (m_spool / "jobs").c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0;
      // Runs after the watch attempt: a record that lands after this check then wakes the poll,
      // and one that landed earlier is found here.
      answer_recorded_jobs();
      pollfd p{fd, POLLIN, 0};
      // Woken by a new file; the bound only lets the loop notice the stop.
      if (poll(&p, 1, 50) > 0) {
        char buf[4096];
        // The events are read only to empty the queue. Left unread they would keep the descriptor
        // readable and turn the loop into a busy one.
        while (::read(fd, buf, sizeof buf) > 0) {
        }
      }
    }
    close(fd);
  }
  fsys::path m_spool;
  std::mutex m_mutex;
  std::vector<Script> m_pending;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The order of the members matters. The gateway takes its path from spool(), which needs drives,
// so drives comes first; on destruction the gateway's thread is joined before the drives go.
class FaxTest : public ::testing::Test {
 protected:
  // The gateway thread is already running here, but it writes nothing until a job record exists.
  // The events folder must be made first, because opening a stream does not create missing
  // folders.
  void SetUp() override {
    // The queue is set up once per process; each case starts as a new one.
    pf::forget_event_queue();
    fsys::create_directories(spool() / "events");
    fsys::create_directories(spool() / "devices");
    platform::settings::set_override("FaxSpool", spool().string());
    // A job that gets no closing event waits this out, as the time-out case below does, so a
    // larger value slows that case.
    platform::settings::set_override("FaxEventTimeout", "2");
    std::ofstream(drives.folder('C') / "SUMMARY.TXT") << "transfer summary";
  }
  void TearDown() override { platform::settings::clear_overrides(); }

  fsys::path spool() const { return drives.folder('C') / "FAXSPOOL"; }
  void script_events(int job, const std::string& lines, int into_job = 0) { gateway.script(job, lines, into_job); }
  // Writes the status file of one device. The values return in status.log in another form:
  // status=32 as 0x20, and pages 1 and 2 as "1 of 2".
  void script_device(int id) {
    std::ofstream(spool() / "devices" / (std::to_string(id) + ".status"))
        << "name=Modem One\ncaller_id=0312345678\ncsid=CSID1\ntsid=TSID1\ncurrent_page=1\ntotal_pages=2\n"
           "document=summary\njob_type=1\nphone=0398765432\nsender=Yamada\nrecipient=Bank\nsize=2048\nstatus=32\n"
           "submitted=0\nstarted=3600\n";
  }
  // Sends with fixed names, so a case varies just the document and the number. The result is 0 for
  // success and 1 for failure.
  BYTE send(const char* path = "C:\\SUMMARY.TXT", const char* number = "0398765432") {
    return SendFax01(kOwner, "FAX", "summary", path, "Bank", number, "Parts Co", "Yamada", "Sales");
  }
  // Joins caption and text of each box with a bar, in the order shown, so one comparison checks
  // the number, order and wording of the boxes.
  std::vector<std::string> texts() const {
    std::vector<std::string> v;
    for (const auto& r : boxes.shown()) v.push_back(r.caption + "|" + r.text);
    return v;
  }

  platform::fs::TempDrives drives{"C:fixed"};
  // Ten OK answers are queued, more than the four boxes of the case that shows the most.
  ScriptedBoxes boxes{std::deque<int>(10, platform::win::IDOK)};
  ScriptedGateway gateway{spool()};
};

TEST_F(FaxTest, AJobFollowedToCompletionIsRecordedWithItsDocument) {
  script_device(1);
  script_events(1, "22 1\n1 1\n2 1\n4 1\n");
  EXPECT_EQ(send(), 0);
  // The streamed text is evaluated only when the check fails, so texts()[0] is not reached on an
  // empty list.
  EXPECT_TRUE(texts().empty()) << texts()[0];
  std::string record = read(spool() / "jobs" / "1.job");
  for (const char* line : {"kind=send\n", "document=1.TXT\n", "document_name=summary\n", "recipient_number=0398765432\n",
                           "recipient_name=Bank\n", "sender_name=Yamada\n", "sender_company=Parts Co\n",
                           "sender_department=Sales\n"})
    EXPECT_NE(record.find(line), std::string::npos) << line << record;
  // The spool holds its own copy of the document, named after the job id with the extension of the
  // source: SUMMARY.TXT becomes 1.TXT for job 1.
  EXPECT_EQ(read(spool() / "jobs" / "1.TXT"), "transfer summary");
  // The device's status went to the owner-only log, not to standard output.
  std::string log = read(spool() / "status.log");
  EXPECT_NE(log.find("Device Id:\t\t1\nDevice Name:\t\tModem One\nCallerId:\t\t0312345678\nCSID:\t\t\tCSID1\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Page:\t\t\t1 of 2\n"), std::string::npos);
  EXPECT_NE(log.find("Status (see FPS flags):\t0x20\n"), std::string::npos);
  // The two times are shown differently. Submitted 0 appears as 9:00:00, nine hours on as in
  // Tokyo, while started 3600 appears as 1:00:00 with no shift.
  EXPECT_NE(log.find("Job Submited at 9:00:00\nJob transmission started at 1:00:00\n\n"), std::string::npos) << log;
  struct stat st;
  ASSERT_EQ(stat((spool() / "status.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two boxes are expected: the name of the failure when its event arrives, then the closing report,
// which repeats that name on its second line.
TEST_F(FaxTest, AFailedJobIsReportedAfterItsEnd) {
  script_events(1, "1 1\n8 1\n19 1\n");
  EXPECT_EQ(send(), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"FAX|FEI_NO_DIAL_TONE", "FAX|FAX送信に失敗しました。\nFEI_NO_DIAL_TONE"}));
}

// Both scripts are set off by the record of job 1, but the first goes to 2.events. Job 1 sees just
// "1 1", which does not end it, so the result is the time-out box.
TEST_F(FaxTest, OtherJobsEventsAreNotTakenAndTheWaitTimesOut) {
  script_events(1, "4 1\n19 1\n", 2);
  script_events(1, "1 1\n");
  EXPECT_EQ(send(), 1);
  EXPECT_EQ(texts(), std::vector<std::string>{"FAX|FAX送信の結果が時間内に届きませんでした。"});
}

TEST_F(FaxTest, ASecondSendInTheProcessFindsTheEventQueueSetUpAndSendsAllTheSame) {
  script_events(1, "4 1\n");
  script_events(2, "4 1\n");
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(send(), 0);
  // One box for two sends: SetUp forgot the queue, so the first send sets it up silently and the
  // second finds it there, says so and continues.
  EXPECT_EQ(texts(), std::vector<std::string>{
                         "FAX|FaxInitializeEventQueue failed\nFAX イベント キューが初期化済み\n続行します。"});
  EXPECT_TRUE(fsys::exists(spool() / "jobs" / "2.job"));
}

// Declared here because the case about a full spool uses it ahead of its definition.
HMETAFILE page(const char* text, int shift);

// The gateway removes finished jobs; their events stay.
void remove_finished_jobs(const fsys::path& spool) {
  for (auto& e : fsys::directory_iterator(spool / "jobs")) fsys::remove(e.path());
}

// The counter file lies outside jobs/, so emptying that folder does not reset it. Were id 1 given
// again, the "4 1" left in 1.events could pass for success.
TEST_F(FaxTest, JobIdsAreNeverReusedWhenTheGatewayRemovesFinishedJobs) {
  script_events(1, "22 1\n4 1\n");
  ASSERT_EQ(send(), 0);
  remove_finished_jobs(spool());
  // The next job is not job 1 again: the old "completed" is not its answer.
  script_events(2, "1 1\n8 1\n19 1\n");
  EXPECT_EQ(send(), 1);
  EXPECT_TRUE(fsys::exists(spool() / "jobs" / "2.job"));
  EXPECT_FALSE(fsys::exists(spool() / "jobs" / "1.job"));
}

TEST_F(FaxTest, AJobReadsOnlyEventsWrittenAfterItWasMade) {
  script_events(1, "4 1\n");
  ASSERT_EQ(send(), 0);
  // A spool kept without the counter: job 1 comes again, and the old
  // events of job 1 are not this job's.
  remove_finished_jobs(spool());
  fsys::remove(spool() / "next_job_id");
  // After this script 1.events holds "4 1" followed by the three new lines, so a reader starting
  // at the top would return 0.
  script_events(1, "1 1\n8 1\n19 1\n");
  EXPECT_EQ(send(), 1);
  // Takes the last box because the second send also shows the one about the event queue.
  EXPECT_EQ(texts().back(), "FAX|FAX送信に失敗しました。\nFEI_NO_DIAL_TONE");
}

TEST_F(FaxTest, DocumentsAndTheirFolderAreTheOwnersOnly) {
  script_events(1, "4 1\n");
  ASSERT_EQ(send(), 0);
  HMETAFILE pages[2] = {0, 0};
  ASSERT_EQ(SendFax02(kOwner, "FAX", "empty", 0, pages, "Bank", "03", "", "", ""), 0);
  struct stat st;
  // The empty name checks the jobs folder itself. Job 2 has no scripted events and still succeeds,
  // unlike a SendFax01 job, which needs them.
  for (const char* name : {"", "1.TXT", "1.job", "2.pdf", "2.job"}) {
    ASSERT_EQ(stat((spool() / "jobs" / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 077, 0u) << name << " " << std::oct << (st.st_mode & 0777);
  }
}

// What a spool holds of jobs (the counter aside).
std::vector<std::string> jobs_in(const fsys::path& spool) {
  std::vector<std::string> v;
  for (auto& e : fsys::directory_iterator(spool / "jobs")) v.push_back(e.path().filename().string());
  return v;
}

// The limit of 4096 bytes stops both the 65536-byte text and the printed document. It holds for
// the inner block alone, so the later send runs without it.
TEST_F(FaxTest, ASpoolWithoutRoomSendsNothingAndSaysSo) {
  std::ofstream(drives.folder('C') / "LARGE.TXT") << std::string(64 * 1024, 'x');
  HMETAFILE pages[2] = {0, page("振込明細 1/1", 0)};
  {
    filetest::FileSizeLimit full_disk(4096);
    EXPECT_EQ(send("C:\\LARGE.TXT"), 1);
    EXPECT_EQ(SendFax02(kOwner, "FAX", "transfer", 1, pages, "Bank", "0398765432", "Parts Co", "Yamada", "Sales"), 1);
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"FaxSendDocument()|another error          ",
                                               "FAX|Fault FaxEndPrintJob()"}));
  // Neither failed job may leave a partial document or record behind.
  EXPECT_EQ(jobs_in(spool()), std::vector<std::string>{});
  // With room again the next job goes out whole, under an id of its own.
  script_events(3, "4 1\n");
  EXPECT_EQ(send("C:\\LARGE.TXT"), 0);
  EXPECT_EQ(read(spool() / "jobs" / "3.TXT").size(), 64u * 1024);
}

TEST_F(FaxTest, ABadDocumentIsRefusedBeforeTheServiceIsContacted) {
  fsys::create_directories(drives.folder('C') / "FOLDER");
  for (const char* path : {"C:\\FOLDER", "C:\\MISSING.TXT", "NUL"}) {
    EXPECT_EQ(send(path), 1);
    EXPECT_EQ(boxes.shown().back().text, std::string("指定ドキュメントが正常でない。\nファイル名=[") + path + "]");
  }
  // The first connection makes jobs/, so its absence shows that none was opened.
  EXPECT_FALSE(fsys::exists(spool() / "jobs"));
}

TEST_F(FaxTest, ServiceAndSubmissionFailures) {
  EXPECT_EQ(send("C:\\SUMMARY.TXT", ""), 1);
  platform::settings::set_override("FaxSpool", "");
  EXPECT_EQ(send(), 1);
  ZenginSummaryFaxSend(kOwner, "FAX", "x", "y", "summary", "C:\\SUMMARY.TXT", "Bank", "03", "Parts Co", "Yamada",
                       "Sales");
  // Four boxes from three calls: ZenginSummaryFaxSend shows the connection failure and then a box
  // of its own.
  EXPECT_EQ(texts(), (std::vector<std::string>{"FaxSendDocument()|ERROR_INVALID_PARAMETER",
                                               "FAX|Faxサーバーへの接続に失敗しました。",
                                               "FAX|Faxサーバーへの接続に失敗しました。", "a|error"}));
}

// Draws a frame and one line of text. The shift moves the left edge and the text but not the right
// edge: with 200 the frame starts at 300 and the text at 500. The length passed is in bytes, not
// characters.
HMETAFILE page(const char* text, int shift) {
  namespace pg = platform::gdi;
  HDC dc = pg::create_metafile_dc();
  pg::rectangle(dc, 100 + shift, -100, 1900, -2700);
  pg::text_out(dc, 300 + shift, -300, text, static_cast<int>(std::strlen(text)));
  return pg::close_metafile(dc);
}

TEST_F(FaxTest, SendFax02PrintsPagesOneToCountIntoTheSpool) {
  // Element 0 is a placeholder, since pages count from 1: a count of 2 prints pages[1] and
  // pages[2], so the array needs count + 1 elements.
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
  // The status of a pipeline is that of its last command, so 0 means that grep found exactly two
  // pages. The case needs pdfinfo and pdftoppm installed.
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
