// The loopback peers that the `net` test fixture starts
// (tests/support/net_peers.py), read from YORB_TEST_NET_ENV, and what the
// HTTP peers recorded of the requests they got.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct NetEnv {
  std::filesystem::path root;
  // The run's loopback network ("127.31.7"): the peers listen on .1, .2, .3.
  std::string network;
  // FTP peers on port 21: .1 (login folder "/") and .2 (login folder
  // "/home/dealer"); on .2:50105 (service alias 05) a third with a tree of
  // its own.
  std::filesystem::path ftp_root;     // the first one's "/"
  std::filesystem::path ftp_home;     // the second one's "/"
  std::filesystem::path ftp_service;  // the third one's "/"
  std::string ftp_user = "dealer";
  std::string ftp_password = "parts-pw";
  // HTTP peers: .1 on 80, 8026 and 443 (certificate of the test authority
  // ca_file), .3 on 443 (certificate nobody signed).
  std::filesystem::path ca_file;
};

// Fails the calling test (never skips) when the fixture left no peers.
const NetEnv& net_env();

struct RecordedRequest {
  std::string method, path;
  int port = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of the first header of this name (any case), or nullopt.
  std::optional<std::string> header(const std::string& name) const;
};

// Every request the HTTP peers got whose path contains `marker`, oldest
// first, since the last call of forget_recorded_requests().
std::vector<RecordedRequest> recorded_requests(const std::string& marker);
// Requests recorded until now are no longer returned (a test's start).
void forget_recorded_requests();

}  // namespace testsupport
