// Documents sent to a CUPS queue through libcups: a raw job for control
// codes (the queue passes them on unfiltered), a PDF job for drawn pages.
#include <cups/cups.h>

#include <cstdlib>
#include <string>

#include "platform/codepage/utf8.h"
#include "platform/print/ports.h"
#include "platform/settings/settings.h"

namespace platform::print {
namespace {

// The scheduler: the setting "CupsServer" ("host", "host:port" or the
// path of its local socket), else libcups' own choice.
http_t* connect_scheduler() {
  std::string server = settings::get_or_empty("CupsServer");
  std::string host = server.empty() ? cupsServer() : server;
  int port = ippPort();
  if (!host.empty() && host[0] != '/') {
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos) {
      port = std::atoi(host.c_str() + colon + 1);
      host.resize(colon);
    }
  }
  return httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
}

}  // namespace

bool send_to_cups(const std::string& queue, const gdi::FinishedDocument& doc) {
  http_t* http = connect_scheduler();
  if (!http) return false;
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
    if (cupsStartDocument(http, queue.c_str(), job, title.c_str(), format, 1) == HTTP_STATUS_CONTINUE) {
      bool written =
          doc.bytes.empty() || cupsWriteRequestData(http, doc.bytes.data(), doc.bytes.size()) == HTTP_STATUS_CONTINUE;
      ok = cupsFinishDocument(http, queue.c_str()) == IPP_STATUS_OK && written;
    }
    // A job that did not arrive whole must not print a part.
    if (!ok) cupsCancelJob2(http, queue.c_str(), job, 0);
  }
  httpClose(http);
  return ok;
}

}  // namespace platform::print
