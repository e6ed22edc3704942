// Splitting an address "scheme://[user[:password]@]host[:port][/object]"
// into its parts, as the internet layer of the original platform split
// server names given to its FTP and HTTP calls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

enum class Service { ftp, http, https, other };

struct UrlParts {
  std::string scheme;  // lower case
  Service service = Service::other;
  std::string host;    // may be empty ("ftp:///x")
  std::optional<uint16_t> port;
  std::string object;  // path and query from the first '/' on; empty: none
};

// False when the text has no "scheme://" or its port is no number from 1
// to 65535; `out` is then unchanged. An IPv6 host stays in its brackets.
bool split_url(std::string_view url, UrlParts* out);

// Bytes other than letters, digits and "-._~" as %XX; '/' kept when
// `keep_slash`. Used to put server-listed and caller-given names into
// addresses without their bytes changing the address's meaning.
std::string percent_encode(std::string_view text, bool keep_slash);

}  // namespace platform::net
