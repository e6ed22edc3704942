// One HTTP request on libcurl, as the system's web helpers send it: the
// caller's verb, path, body and header lines and nothing it did not ask
// for (no content type, no Accept, no Expect), no redirect followed by the
// library (the caller decides), certificates always checked, and the
// user's own cookie store sent and kept up to date.
//
// The body of a 200 reply goes to the caller's sink as it arrives; the
// sink can stop the transfer. Replies with another status are not read.
// The status and headers come within the reply limit, the body keeps the
// pace of transfer_limits.h, or the request ends as `late`.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

struct HttpCall {
  bool secure = false;  // https
  std::string host;
  uint16_t port = 80;
  std::string method;   // "GET", "POST"
  std::string path;     // from its '/', query included
  std::optional<std::string> body;
  std::vector<std::string> headers;  // "Name: value", no line end
  std::string user, password;        // basic credentials; empty: none
  std::string user_agent;
  std::function<void()> waiting;     // called while the request waits (the caller's message loop)
};

enum class HttpOutcome {
  done,            // the reply was read (or not wanted: status other than 200)
  stopped,         // the sink stopped the transfer
  cannot_connect,  // the server could not be reached or its certificate was refused
  broken,          // sending or receiving failed on the way (lost connection)
  late,            // a time limit passed (transfer_limits.h): see HttpReply::body_started
};

struct HttpReply {
  HttpOutcome outcome = HttpOutcome::broken;
  long status = 0;
  std::optional<std::string> location;
  bool body_started = false;  // some body reached the sink
  bool headers_in = false;    // the status and headers had arrived
  std::string error;
};

HttpReply perform(const HttpCall& call, const std::function<bool(const char*, size_t)>& sink);

// The certificate authorities trusted: the system's bundle plus the file
// the setting "ExtraCaFile" names (tests, private servers).
std::string trusted_authorities();

}  // namespace platform::net
