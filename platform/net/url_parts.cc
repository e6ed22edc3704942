// Address splitting and percent-encoding.
#include "platform/net/url_parts.h"

#include <cctype>

namespace platform::net {

bool split_url(std::string_view url, UrlParts* out) {
  size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  UrlParts parts;
  for (char c : url.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    parts.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Index 0 exists because an empty scheme was refused above; a digit or sign may only follow a
  // letter.
  if (!std::isalpha(static_cast<unsigned char>(parts.scheme[0]))) return false;
  parts.service = parts.scheme == "ftp" ? Service::ftp
                  : parts.scheme == "http" ? Service::http
                  : parts.scheme == "https" ? Service::https
                                            : Service::other;
  std::string_view rest = url.substr(colon + 3);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (end != std::string_view::npos) {
    std::string_view object = rest.substr(end);
    parts.object = object[0] == '/' ? std::string(object) : "/" + std::string(object);
  }
  // Credentials are dropped up to the last '@', so "u:p@q@host" leaves "host"; an '@' in the
  // object was already cut off.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  // Brackets are handled first because the address inside has colons of its own: "[::1]:8080"
  // gives host "[::1]" and port "8080".
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return false;
      port = after.substr(1);
    }
  } else if (size_t c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  // A bare colon, as in "host:", counts as no port given.
  if (!port.empty()) {
    unsigned long value = 0;
    for (char c : port) {
      // Testing the value before adding a digit keeps it at 655359 or less, so long input cannot
      // overflow; "65536" passes here and is refused after the loop.
      if (!std::isdigit(static_cast<unsigned char>(c)) || value > 65535) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    parts.port = static_cast<uint16_t>(value);
  }
  parts.host = std::string(host);
  *out = std::move(parts);
  return true;
}

std::string percent_encode(std::string_view text, bool keep_slash) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned bytes keep the shift within the 16 hex digits: 0xE3 becomes "%E3". A '%' is encoded
  // too, so "%20" turns into "%2520".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (keep_slash && c == '/')) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace platform::net
