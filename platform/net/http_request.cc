// HTTP requests on a fresh libcurl handle per call.
#include "platform/net/http_request.h"

#include <curl/curl.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/net/cookie_store.h"
#include "platform/net/curl_global.h"
#include "platform/net/transfer_limits.h"
#include "platform/settings/settings.h"

namespace platform::net {

namespace {

// Nothing the caller did not ask for: the library's own defaults for
// these are removed unless a caller's line sets them.
constexpr const char* kSuppressed[] = {"Content-Type", "Accept", "Expect"};

// Shared by both callbacks and the pace check while the request runs. Afterwards perform() reads
// the flags to tell apart endings for which libcurl gives the same code.
struct Transfer {
  CURL* curl;
  const std::function<bool(const char*, size_t)>* sink;
  std::optional<std::string> location;
  bool unwanted = false;  // status other than 200: the body is not read
  bool stopped = false;
  bool started = false;
  bool headers_in = false;
  int64_t headers_at = 0;
};

bool starts_with_name(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so "Location: /x" matches "location" but
  // "Location-Id: 1" does not. The length test comes first to keep the index inside the line.
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.substr(0, 5) == "HTTP/") t->location.reset();  // a new reply (after 100 Continue)
  // A blank line closes a block of headers. An interim reply such as 100 has a status below 200
  // and does not count; the first final reply sets `headers_at`, from which the body's pace is
  // measured.
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && !t->headers_in) {
      t->headers_in = true;
      t->headers_at = monotonic_ms();
    }
  }
  if (starts_with_name(line, "Location")) {
    // 9 is the length of "Location" and its colon.
    std::string_view v = line.substr(9);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
    t->location = std::string(v);
  }
  return size * n;
}

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  // Refusing the first piece ends the transfer with CURLE_WRITE_ERROR, which perform() still
  // counts as `done` because `unwanted` is set. The sink therefore sees bytes of a 200 reply only.
  if (status != 200) {
    t->unwanted = true;
    return 0;
  }
  t->started = true;
  if (!(*t->sink)(data, size * n)) {
    t->stopped = true;
    return 0;
  }
  return size * n;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Must run before the handle is cleaned up, as the cookies live in it. The list is libcurl's
// allocation, so its lines are copied out before it is freed.
void keep_cookies(CURL* c) {
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_COOKIELIST, &list) != CURLE_OK) return;
  std::vector<std::string> lines;
  for (curl_slist* l = list; l; l = l->next) lines.emplace_back(l->data);
  curl_slist_free_all(list);
  cookies::keep_transfer_lines(lines);
}

}  // namespace

// An empty result means the library's default authorities stay in use. Otherwise the default
// bundle is joined with the extra file, because a bundle given as a blob takes the place of the
// default one.
std::string trusted_authorities() {
  std::string extra = platform::settings::get_or_empty("ExtraCaFile");
  if (extra.empty()) return {};
  ensure_curl_global();
  std::string bundle;
  if (CURL* probe = curl_easy_init()) {
    char* cainfo = nullptr;
    // The path belongs to the probe handle, so the file is read before the handle is cleaned up.
    if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &cainfo) == CURLE_OK && cainfo) bundle = read_file(cainfo);
    curl_easy_cleanup(probe);
  }
  // The line break keeps the last line of one bundle from running into the first line of the other
  // when the first has no line end.
  return bundle + "\n" + read_file(extra);
}

HttpReply perform(const HttpCall& call, const std::function<bool(const char*, size_t)>& sink) {
  ensure_curl_global();
  HttpReply reply;
  CURL* c = curl_easy_init();
  if (!c) {
    reply.outcome = HttpOutcome::cannot_connect;
    reply.error = "no transfer handle";
    return reply;
  }
  std::string host = call.host;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  // A slash is put in only when the path lacks one: port 80 and "a/b" end in ":80/a/b", and an
  // empty path ends in ":80/".
  std::string url = std::string(call.secure ? "https://" : "http://") + host + ":" + std::to_string(call.port) +
                    (call.path.empty() || call.path[0] != '/' ? "/" : "") + call.path;
  char error[CURL_ERROR_SIZE] = {};
  // This and `error` are reached by libcurl through pointers, so they have to outlive the handle.
  Transfer t{c, &sink};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A redirect is handed back to the caller, with its target in `reply.location`.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  const TransferLimits limits = transfer_limits();
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.reply_ms);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string authorities = trusted_authorities();
  // With NOCOPY libcurl reads straight from `authorities`, which must stay unchanged until the
  // transfer is over.
  curl_blob blob{authorities.data(), authorities.size(), CURL_BLOB_NOCOPY};
  if (!authorities.empty()) curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
  if (!call.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, call.user_agent.c_str());
  // Credentials travel only inside TLS: over plain HTTP anyone on the way
  // could read them.
  if (call.secure && (!call.user.empty() || !call.password.empty())) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, call.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, call.password.c_str());
  }
  if (call.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    const std::string body = call.body.value_or(std::string());
    // The size is set before the copy: without it libcurl would measure the body as a C string and
    // cut it at the first zero byte. The copy is needed because `body` ends with this block.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
  } else if (call.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  }
  curl_slist* headers = nullptr;
  for (const std::string& h : call.headers) headers = curl_slist_append(headers, h.c_str());
  for (const char* name : kSuppressed) {
    bool given = false;
    for (const std::string& h : call.headers) given = given || starts_with_name(h, name);
    // A name with nothing after its colon tells libcurl to leave out its own header. A caller's
    // "Accept: text/html" counts as given and is sent as it stands.
    if (!given) headers = curl_slist_append(headers, (std::string(name) + ":").c_str());
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // The library's cookie engine, fed from our store and read back after.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  for (const std::string& line : cookies::transfer_lines()) curl_easy_setopt(c, CURLOPT_COOKIELIST, line.c_str());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  // The status and headers within the reply limit from the start, then the
  // body at the pace of the limits.
  const int64_t start = monotonic_ms();
  bool late = false;
  // Two clocks apply: until the headers are in, the time since `start`; after that, the body's
  // bytes since `headers_at`. A slow reply therefore does not eat into the body's allowance.
  auto keep_going = [&] {
    const int64_t now = monotonic_ms();
    if (!t.headers_in) {
      late = now - start > limits.reply_ms;
    } else {
      curl_off_t got = 0;
      curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &got);
      late = DataPace(limits, t.headers_at).too_slow(got, now);
    }
    return !late;
  };
  CURLM* multi = curl_multi_init();
  CURLcode rc = multi ? static_cast<CURLcode>(perform_waiting(c, multi, call.waiting, keep_going))
                      : CURLE_FAILED_INIT;
  if (multi) curl_multi_cleanup(multi);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.location = t.location;
  reply.body_started = t.started;
  reply.headers_in = t.headers_in;
  reply.error = error[0] ? error : curl_easy_strerror(rc);
  // Tested first, because when the pace check ended the transfer, the code in `rc` does not tell
  // why.
  if (late) {
    reply.outcome = HttpOutcome::late;
  } else if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && t.unwanted)) {
    reply.outcome = HttpOutcome::done;
  } else if (rc == CURLE_WRITE_ERROR && t.stopped) {
    reply.outcome = HttpOutcome::stopped;
  } else {
    switch (rc) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
      case CURLE_SSL_CACERT_BADFILE:
      case CURLE_SSL_CERTPROBLEM:
      case CURLE_URL_MALFORMAT:
      case CURLE_OPERATION_TIMEDOUT:  // only the connect has the library's own limit
        reply.outcome = HttpOutcome::cannot_connect;
        break;
      default:
        reply.outcome = HttpOutcome::broken;
    }
  }
  // Cookies are kept whatever the outcome, so those set by a redirect or an error reply also reach
  // the store.
  keep_cookies(c);
  curl_easy_cleanup(c);
  // The handle refers to this list without owning it, so the list is freed after the handle.
  curl_slist_free_all(headers);
  return reply;
}

}  // namespace platform::net
