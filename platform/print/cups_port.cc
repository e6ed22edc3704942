// Documents sent to a CUPS queue through libcups: a raw job for control
// codes (the queue passes them on unfiltered), a PDF job for drawn pages.
#include <cups/cups.h>

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/codepage/utf8.h"
#include "platform/print/ports.h"
#include "platform/settings/settings.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace platform::print {
namespace {

int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long the scheduler may take over one answer, in milliseconds: the
// setting "CupsTimeout" in seconds, else a minute.
int64_t answer_limit() {
  std::string text = settings::get_or_empty("CupsTimeout");
  char* end = nullptr;
  long seconds = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
  if (seconds <= 0 || seconds > 24 * 3600 || (end && *end)) seconds = 60;
  return seconds * 1000;
}

// While libcups waits on the scheduler the windows keep their messages;
// the wait gives up once the answer is overdue. A quit request is left
// for the outer loop.
struct AnswerWait {
  int64_t limit;
  int64_t deadline;
  void restart() { deadline = now_ms() + limit; }
};

int keep_waiting(http_t*, void* data) {
  auto* wait = static_cast<AnswerWait*>(data);
  win::MSG msg{};
  while (win::peek_message(&msg)) {
    if (msg.message == win::WM_QUIT) {
      win::post_quit_message(static_cast<int>(msg.wParam));
      break;
    }
    win::translate_message(msg);
    win::dispatch_message(msg);
  }
  return now_ms() < wait->deadline ? 1 : 0;
}

constexpr double kPumpSeconds = 0.1;

// The scheduler: the setting "CupsServer" ("host", "host:port" or the
// path of its local socket), else libcups' own choice.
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
  return httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                      static_cast<int>(limit_ms), nullptr);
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
      bool written =
          doc.bytes.empty() || cupsWriteRequestData(http, doc.bytes.data(), doc.bytes.size()) == HTTP_STATUS_CONTINUE;
      wait.restart();
      ok = cupsFinishDocument(http, queue.c_str()) == IPP_STATUS_OK && written;
    }
    // A job that did not arrive whole must not print a part.
    if (!ok) {
      wait.restart();
      cupsCancelJob2(http, queue.c_str(), job, 0);
    }
  }
  httpClose(http);
  return ok;
}

}  // namespace platform::print
