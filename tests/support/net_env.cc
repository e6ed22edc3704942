/*
 * Keeps one NetEnv for the process, read from the fixture's env file, and parses the requests
 * recorded as .req files under root/http. Both forget_recorded_requests() and recorded_requests()
 * list the files through request_files(), which hides names up to a shared mark. Forgetting moves
 * that mark and deletes nothing.
 */
#include "tests/support/net_env.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/env_file.h"

namespace testsupport {

const NetEnv& net_env() {
  static NetEnv env = [] {
    NetEnv e;
    auto kv = read_env_file(std::getenv("YORB_TEST_NET_ENV"));
    e.root = kv["YORB_NET_ROOT"];
    e.network = kv["YORB_NET_NETWORK"];
    // Without a root, the joins would give relative paths such as "ftp-root", under the working
    // folder.
    if (!e.root.empty()) {
      e.ftp_root = e.root / "ftp-root";
      e.ftp_home = e.root / "ftp-home";
      e.ftp_service = e.root / "ftp-service";
      e.ca_file = e.root / "tls" / "ca.pem";
    }
    return e;
  }();
  if (env.root.empty()) ADD_FAILURE() << "no loopback peers: YORB_TEST_NET_ENV is unset or its file is missing";
  return env;
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return std::nullopt;
}

namespace {

// Compared as text, so file names must sort in the order the requests came; empty at first, which
// hides none.
std::string g_forgotten_up_to;  // the last file name no longer returned

std::vector<std::filesystem::path> request_files() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(net_env().root / "http", ec))
    if (f.path().extension() == ".req" && f.path().filename().string() > g_forgotten_up_to) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void forget_recorded_requests() {
  auto files = request_files();
  if (!files.empty()) g_forgotten_up_to = files.back().filename().string();
}

std::vector<RecordedRequest> recorded_requests(const std::string& marker) {
  std::vector<std::filesystem::path> files = request_files();
  std::vector<RecordedRequest> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t head_end = all.find("\r\n\r\n");
    // Without the blank line that ends the head, the file is passed over; a later call reads it
    // again.
    if (head_end == std::string::npos) continue;
    std::istringstream head(all.substr(0, head_end));
    RecordedRequest r;
    std::string line;
    std::getline(head, line);
    std::istringstream first(line);
    // The first line holds method, path and port: "GET /a 8026" gives port 8026.
    first >> r.method >> r.path >> r.port;
    if (r.path.find(marker) == std::string::npos) continue;
    while (std::getline(head, line)) {
      // getline leaves the '\r' of CRLF on the lines, except the last, whose own was cut off at
      // head_end.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t colon = line.find(": ");
      if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    r.body = all.substr(head_end + 4);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace testsupport
