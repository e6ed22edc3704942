// Documents sent to a CUPS queue through libcups: a raw job for control
// codes (the queue passes them on unfiltered), a PDF job for drawn pages.
#include <cups/cups.h>

#include <time.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/codepage/utf8.h"
#include "platform/print/document_body.h"
#include "platform/print/ports.h"
#include "platform/settings/settings.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace platform::print {
namespace {

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

constexpr long kDefaultSeconds = 60, kMostSeconds = 24 * 3600;

// A value of CupsTimeout that is no whole number of seconds from 1 to a
// day is said once (per value) when the scheduler is first asked with it,
// not silently replaced: the wait is then the default minute.
void report_unusable_limit(const std::string& text) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  {
    std::lock_guard lock(mutex);
    if (!reported.insert(text).second) return;
  }
  std::string message = "設定CupsTimeoutの値[" + text + "]は、使えません。\n1から" + std::to_string(kMostSeconds) +
                        "までの秒数で指定して下さい。\n" + std::to_string(kDefaultSeconds) + "秒で待ちます。";
  win::message_box(win::get_active_window(), message.c_str(), "CupsTimeout", win::MB_OK | win::MB_ICONEXCLAMATION);
}

// How long the scheduler may take over one answer (and over the
// connection), in milliseconds: the setting "CupsTimeout" in seconds, else
// a minute.
int64_t answer_limit() {
  std::string text = settings::get_or_empty("CupsTimeout");
  if (text.empty()) return kDefaultSeconds * 1000;
  char* end = nullptr;
  errno = 0;
  long seconds = std::strtol(text.c_str(), &end, 10);
  if (errno || end == text.c_str() || *end || seconds <= 0 || seconds > kMostSeconds) {
    report_unusable_limit(text);
    seconds = kDefaultSeconds;
  }
  return seconds * 1000;
}

// The thread's messages dispatched; a quit request is left for the outer
// loop.
void pump_messages() {
  win::MSG msg{};
  while (win::peek_message(&msg)) {
    if (msg.message == win::WM_QUIT) {
      win::post_quit_message(static_cast<int>(msg.wParam));
      break;
    }
    win::translate_message(msg);
    win::dispatch_message(msg);
  }
}

// While libcups waits on the scheduler the windows keep their messages;
// the wait gives up once the answer is overdue.
struct AnswerWait {
  int64_t limit;
  int64_t deadline;
  void restart() { deadline = now_ms() + limit; }
};

int keep_waiting(http_t*, void* data) {
  auto* wait = static_cast<AnswerWait*>(data);
  pump_messages();
  return now_ms() < wait->deadline ? 1 : 0;
}

constexpr double kPumpSeconds = 0.1;
constexpr int kPumpMs = 100;

// One connection attempt on a thread of its own, so that the caller's
// thread keeps its messages while the scheduler is reached. The attempt
// outlives a caller that gave up on it: libcups cannot be told to stop a
// host-name lookup, which may hang on a silent name server far longer
// than the limit, so the thread is left to end on its own and close what
// it got.
struct Attempt {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  bool given_up = false;
  http_t* http = nullptr;
  int cancel = 0;  // libcups looks at it between its waits
};

// The scheduler: the setting "CupsServer" ("host", "host:port" or the
// path of its local socket), else libcups' own choice. Reaching it, the
// lookup of its name included, may take as long as one answer; past that
// it is given up.
http_t* connect_scheduler(int64_t limit_ms) {
  std::string server = settings::get_or_empty("CupsServer");
  std::string host = server.empty() ? cupsServer() : server;
  int port = ippPort();
  if (!host.empty() && host[0] != '/') {
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos) {
      port = std::atoi(host.c_str() + colon + 1);
      host.resize(colon);
    }
  }
  auto attempt = std::make_shared<Attempt>();
  std::thread([attempt, host, port, limit_ms] {
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                static_cast<int>(limit_ms), &attempt->cancel);
    std::lock_guard lock(attempt->mutex);
    if (attempt->given_up) {
      if (http) httpClose(http);
      return;
    }
    attempt->http = http;
    attempt->done = true;
    attempt->done_cv.notify_all();
  }).detach();
  const int64_t deadline = now_ms() + limit_ms;
  for (;;) {
    pump_messages();
    std::unique_lock lock(attempt->mutex);
    if (attempt->done_cv.wait_for(lock, std::chrono::milliseconds(kPumpMs), [&] { return attempt->done; }))
      return attempt->http;
    if (now_ms() >= deadline) {
      attempt->given_up = true;
      __atomic_store_n(&attempt->cancel, 1, __ATOMIC_RELAXED);
      return nullptr;
    }
  }
}

// A job the scheduler cancelled or aborted while the document came in
// prints nothing, though the scheduler took the document: its state is
// read once the last byte is in. A job pending, held or printing is the
// spooler's to print; a state that cannot be read leaves the scheduler's
// own answer standing.
bool ended_unprinted(http_t* http, int job) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  ipp_t* response = cupsDoRequest(http, request, "/");
  ipp_attribute_t* state = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
  int value = state ? ippGetInteger(state, 0) : 0;
  ippDelete(response);
  return value == IPP_JSTATE_CANCELED || value == IPP_JSTATE_ABORTED;
}

}  // namespace

bool send_to_cups(const std::string& queue, const gdi::FinishedDocument& doc) {
  AnswerWait wait{answer_limit(), 0};
  http_t* http = connect_scheduler(wait.limit);
  if (!http) return false;
  httpSetTimeout(http, kPumpSeconds, keep_waiting, &wait);
  wait.restart();
  std::string title = codepage::to_utf8(doc.name.empty() ? std::string("document") : doc.name);
  // Drawn pages name their paper, so that the queue picks the stock.
  cups_option_t* options = nullptr;
  int option_count = 0;
  if (!doc.raw && !doc.media.empty()) option_count = cupsAddOption("media", doc.media.c_str(), 0, &options);
  int job = cupsCreateJob(http, queue.c_str(), title.c_str(), option_count, options);
  cupsFreeOptions(option_count, options);
  bool ok = false;
  if (job > 0) {
    const char* format = doc.raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF;
    wait.restart();
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE) {
      bool written = for_each_body_piece(doc, [http](const char* bytes, size_t size) {
        return cupsWriteRequestData(http, bytes, size) == HTTP_STATUS_CONTINUE;
      });
      wait.restart();
      ok = cupsFinishDocument(http, queue.c_str()) == IPP_STATUS_OK && written;
    }
    wait.restart();
    if (ok) {
      ok = !ended_unprinted(http, job);
    } else {
      // A job that did not arrive whole must not print a part.
      cupsCancelJob2(http, queue.c_str(), job, 0);
    }
  }
  httpClose(http);
  return ok;
}

}  // namespace platform::print
