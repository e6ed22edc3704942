/*
 * Supplies the time limits, clock and waiting loop for libcurl transfers. Limits come from the
 * settings, and DataPace weighs elapsed time against the bytes brought so far. The loop alternates
 * transfer work, the caller's stop test, a short poll and the caller's callback.
 */
#include "platform/net/transfer_limits.h"

#include <curl/curl.h>

#include <time.h>

#include <cstdlib>

#include "platform/settings/settings.h"

namespace platform::net {

namespace {

// Empty, zero, negative or partly numeric text gives `missing`: "90s" leaves `end` at the 's', so
// it is not read as 90.
long positive_setting(const char* name, long missing) {
  std::string v = platform::settings::get_or_empty(name);
  char* end = nullptr;
  long n = v.empty() ? 0 : std::strtol(v.c_str(), &end, 10);
  return n > 0 && end && *end == '\0' ? n : missing;
}

}  // namespace

TransferLimits transfer_limits() {
  TransferLimits l;
  l.reply_ms = positive_setting("ReplyTimeout", 60) * 1000;
  l.min_rate = positive_setting("TransferMinRate", 1024);
  return l;
}

int64_t monotonic_ms() {
  // <chrono> cannot be compiled for code page 932 (its µ suffix), so POSIX.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool DataPace::too_slow(int64_t bytes, int64_t now_ms) const {
  // With the default limits, 10240 bytes allow 60000 + 10240 * 1000 / 1024 = 70000 ms since the
  // start.
  int64_t allowed = m_limits.reply_ms + bytes * 1000 / (m_limits.min_rate > 0 ? m_limits.min_rate : 1);
  return now_ms - m_start > allowed;
}

int perform_waiting(void* easy, void* multi, const std::function<void()>& waiting,
                    const std::function<bool()>& keep_going) {
  CURL* e = static_cast<CURL*>(easy);
  CURLM* m = static_cast<CURLM*>(multi);
  if (curl_multi_add_handle(m, e) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(m, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    bool done = false;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    // Asked only after the completion check, so a transfer that finished in this round keeps its
    // own result.
    if (!keep_going()) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(m, nullptr, 0, 100, nullptr);
    if (waiting) waiting();
  }
  // Each way out of the loop comes here, detaching the handle so that `m` can serve another
  // transfer.
  curl_multi_remove_handle(m, e);
  return result;
}

}  // namespace platform::net
