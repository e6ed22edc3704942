// SendFax01, SendFax02 and ZenginSummaryFaxSend on the platform's fax spool.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/comm/comm_settings.h"
#include "common/comm/fax.h"
#include "common/comm/fax_pages.h"
#include "common/comm/fax_status.h"
#include "common/util/message_box.h"
#include "platform/fax/fax.h"
#include "platform/fs/paths.h"

namespace pf = platform::fax;

namespace {

constexpr int kDefaultEventTimeoutSeconds = 600;

// Exported functions may be handed null text; it becomes an empty string here, since building a
// std::string from null is undefined.
std::string str(const char* s) { return s ? s : ""; }

// The file must open for reading and be a disk file.
bool document_ok(const std::string& path, std::filesystem::path& native) {
  auto p = platform::fs::to_native(path);
  if (!p) return false;
  // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer. The type is then
  // checked on the open descriptor, so the answer concerns the very file that was opened.
  int fd = ::open(p->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  // Set even when the file is not a regular one, so native counts only if the result is true.
  native = *p;
  return ok;
}

// The texts are padded with spaces to 23 characters, the length of the longest one.
const char* error_name(uint32_t e) {
  switch (e) {
    case 1: return "ERROR_INVALID_FUNCTION ";
    case 2: return "ERROR_FILE_NOT_FOUND   ";
    case 5: return "ERROR_ACCESS_DENIED    ";
    case 13: return "ERROR_INVALID_DATA     ";
    case 50: return "ERROR_NOT_SUPPORTED    ";
    case 87: return "ERROR_INVALID_PARAMETER";
  }
  return "another error          ";
}

// Null means the event is no failure; follow_job relies on that to keep an earlier failure name.
const char* failure_name(uint32_t event) {
  switch (event) {
    case pf::FEI_BUSY: return "FEI_BUSY";
    case pf::FEI_NO_ANSWER: return "FEI_NO_ANSWER";
    case pf::FEI_BAD_ADDRESS: return "FEI_BAD_ADDRESS";
    case pf::FEI_NO_DIAL_TONE: return "FEI_NO_DIAL_TONE";
    case pf::FEI_DISCONNECTED: return "FEI_DISCONNECTED";
    case pf::FEI_FATAL_ERROR: return "FEI_FATAL_ERROR";
  }
  return nullptr;
}

// The range tests depend on the numeric order of the platform's FEI constants. Failures such as
// FEI_BUSY count as progress too, because follow_job goes on waiting after them and decides only
// at an end event.
bool is_progress(uint32_t e) {
  return (e >= pf::FEI_DIALING && e <= pf::FEI_RECEIVING) || (e >= pf::FEI_BUSY && e <= pf::FEI_FATAL_ERROR) ||
         e == pf::FEI_JOB_QUEUED;
}

bool is_end(uint32_t e) {
  return e == pf::FEI_COMPLETED || e == pf::FEI_MODEM_POWERED_ON || e == pf::FEI_MODEM_POWERED_OFF ||
         e == pf::FEI_IDLE || e == pf::FEI_FAXSVC_ENDED;
}

// The values are matched to JobParams by position, and the order differs from this parameter list:
// number before name, sender name before company. All are strings, so the compiler would not
// notice a swap.
pf::JobParams params(const char* document_name, const char* recipient_name, const char* recipient_number,
                     const char* sender_company, const char* sender_name, const char* sender_department) {
  return pf::JobParams{str(recipient_number), str(recipient_name), str(sender_name),
                       str(sender_company),   str(sender_department), str(document_name)};
}

// Follows this job's events to its end. 0 when it completed.
BYTE follow_job(HWND owner, const char* caption, pf::Server& server, uint32_t job) {
  // The same timeout goes into every wait, so it limits the gap between two events and not the
  // whole job. The default of 600 seconds gives 600,000 ms.
  int timeout_ms = yorb::comm::int_setting("FaxEventTimeout", kDefaultEventTimeoutSeconds) * 1000;
  const char* failure = nullptr;
  for (;;) {
    auto event = server.wait_event(job, timeout_ms);
    if (!event) {
      OkMessageBox(owner, caption, "FAX送信の結果が時間内に届きませんでした。");
      return 1;
    }
    uint32_t e = event->event_id;
    if (is_progress(e)) {
      // A missing dial tone is reported at once; the other failures are shown only when an end
      // event arrives.
      if (e == pf::FEI_NO_DIAL_TONE) OkMessageBox(owner, caption, "FEI_NO_DIAL_TONE");
      // The latest failure wins: FEI_BUSY followed by FEI_NO_ANSWER leaves FEI_NO_ANSWER for the
      // final message.
      if (const char* name = failure_name(e)) failure = name;
      // Names and numbers of the device's job: into the owner-only log.
      if (auto status = server.device_status(event->device_id))
        server.log_status(yorb::comm::device_status_lines(*status));
      continue;
    }
    // Completion outweighs earlier failures, so a job that was busy once and then went through
    // returns 0.
    if (e == pf::FEI_COMPLETED) return 0;
    // An event that is neither progress nor an end falls through to the next wait. An end event
    // such as FEI_IDLE with no failure noted before it also returns 0.
    if (is_end(e)) {
      if (!failure) return 0;
      std::string text = std::string("FAX送信に失敗しました。\n") + failure;
      OkMessageBox(owner, caption, text.c_str());
      return 1;
    }
  }
}

}  // namespace

// The document is checked before the server is contacted, and the event queue is set up before the
// document is sent, because follow_job learns the outcome from that queue alone.
BYTE SendFax01(HWND owner, const char* caption, const char* document_name, const char* path,
               const char* recipient_name, const char* recipient_number, const char* sender_company,
               const char* sender_name, const char* sender_department) {
  std::filesystem::path native;
  if (!document_ok(str(path), native)) {
    std::string text = "指定ドキュメントが正常でない。\nファイル名=[" + str(path) + "]";
    OkMessageBox(owner, caption, text.c_str());
    return 1;
  }
  auto server = pf::Server::connect();
  if (!server) {
    OkMessageBox(owner, caption, "Faxサーバーへの接続に失敗しました。");
    return 1;
  }
  uint32_t error = 0;
  if (!server->initialize_event_queue(error)) {
    // A queue that is already set up is reported to the user but does not stop the sending; other
    // errors do.
    if (error == pf::kEventQueueAlreadySet) {
      OkMessageBox(owner, caption, "FaxInitializeEventQueue failed\nFAX イベント キューが初期化済み\n続行します。");
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "FaxInitializeEventQueue failed, ec = %d\n", static_cast<int>(error));
      OkMessageBox(owner, caption, text);
      return 1;
    }
  }
  auto job = server->send_document(native, params(document_name, recipient_name, recipient_number, sender_company,
                                                  sender_name, sender_department),
                                   error);
  if (!job) {
    OkMessageBox(owner, "FaxSendDocument()", error_name(error));
    return 1;
  }
  return follow_job(owner, caption, *server, *job);
}

// Returns once the pages are handed to the spool and follows no events, so 0 does not tell whether
// the fax arrived.
BYTE SendFax02(HWND owner, const char* caption, const char* document_name, WORD page_count, const HMETAFILE* pages,
               const char* recipient_name, const char* recipient_number, const char* sender_company,
               const char* sender_name, const char* sender_department) {
  auto server = pf::Server::connect();
  // Stays empty both when the connection fails and when the job does not start, so one message
  // covers the two cases.
  std::optional<pf::PrintJob> job;
  if (server)
    job = server->start_print_job(params(document_name, recipient_name, recipient_number, sender_company,
                                         sender_name, sender_department));
  if (!job) {
    OkMessageBox(owner, caption, "Fault FaxStartPrintJob()");
    return 1;
  }
  yorb::comm::print_fax_pages(job->dc, page_count, pages);
  // A job whose pages cannot go into the spool whole (a full disk) is not
  // sent, and the caller learns of it.
  if (!server->end_print_job(*job)) {
    OkMessageBox(owner, caption, "Fault FaxEndPrintJob()");
    return 1;
  }
  return 0;
}

void ZenginSummaryFaxSend(HWND owner, const char* caption, const char*, const char*, const char* document_name,
                          const char* path, const char* recipient_name, const char* recipient_number,
                          const char* sender_company, const char* sender_name, const char* sender_department) {
  // SendFax01 has shown its own message on each path that returns 1, so this box comes as a second
  // one.
  if (SendFax01(owner, caption, document_name, path, recipient_name, recipient_number, sender_company, sender_name,
                sender_department) != 0)
    OkMessageBox(owner, "a", "error");
}
