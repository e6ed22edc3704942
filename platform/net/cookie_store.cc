// Cookie store file: read whole, changed in memory, written to a private
// temporary file and renamed over the old one.
#include "platform/net/cookie_store.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/net/url_parts.h"
#include "platform/settings/settings.h"

namespace platform::net::cookies {

namespace {

constexpr std::string_view kHttpOnly = "#HttpOnly_";

struct Cookie {
  std::string domain;  // without a leading dot
  bool subdomains = false;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  int64_t expires = 0;  // 0: ends with the session
  std::string name, value;
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

std::vector<Cookie> load(const std::string& file) {
  std::vector<Cookie> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = line;
    bool http_only = false;
    if (l.substr(0, kHttpOnly.size()) == kHttpOnly) {
      l.remove_prefix(kHttpOnly.size());
      http_only = true;
    } else if (l.empty() || l[0] == '#') {
      continue;
    }
    auto f = split(l, '\t');
    if (f.size() < 7) continue;
    Cookie c;
    c.domain = lower(f[0]);
    if (!c.domain.empty() && c.domain[0] == '.') c.domain.erase(0, 1);
    c.subdomains = f[1] == "TRUE";
    c.path = std::string(f[2]);
    c.secure = f[3] == "TRUE";
    c.expires = std::strtoll(std::string(f[4]).c_str(), nullptr, 10);
    c.name = std::string(f[5]);
    c.value = std::string(trim(f[6]));
    c.http_only = http_only;
    out.push_back(std::move(c));
  }
  return out;
}

bool save(const std::string& file, const std::vector<Cookie>& all) {
  std::ostringstream text;
  text << "# Netscape HTTP Cookie File\n";
  for (const Cookie& c : all) {
    if (c.http_only) text << kHttpOnly;
    text << (c.subdomains ? "." : "") << c.domain << '\t' << (c.subdomains ? "TRUE" : "FALSE") << '\t' << c.path
         << '\t' << (c.secure ? "TRUE" : "FALSE") << '\t' << c.expires << '\t' << c.name << '\t' << c.value << '\n';
  }
  std::string tmp = file + ".new";
  mode_t old = ::umask(077);
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text.str();
    ok = static_cast<bool>(out.flush());
  }
  ::umask(old);
  if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  keep_private();
  return true;
}

bool domain_matches(const std::string& host, const Cookie& c) {
  if (host == c.domain) return true;
  return c.subdomains && host.size() > c.domain.size() &&
         host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         host[host.size() - c.domain.size() - 1] == '.';
}

bool path_matches(std::string_view request, std::string_view cookie) {
  if (request.substr(0, cookie.size()) != cookie) return false;
  return request.size() == cookie.size() || cookie.back() == '/' || request[cookie.size()] == '/';
}

// The host (lower case, no port) and the path (no query) of a web address.
bool web_address(std::string_view url, std::string* host, std::string* path, bool* secure) {
  UrlParts parts;
  if (!split_url(url, &parts) || parts.host.empty()) return false;
  if (parts.service != Service::http && parts.service != Service::https) return false;
  *host = lower(parts.host);
  std::string_view p = parts.object;
  p = p.substr(0, p.find_first_of("?#"));
  *path = p.empty() ? "/" : std::string(p);
  *secure = parts.service == Service::https;
  return true;
}

}  // namespace

std::string store_path() {
  std::string file = platform::settings::get_or_empty("CookieStore");
  if (file.empty()) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = data && *data ? data : std::string(home ? home : "/tmp") + "/.local/share";
    file = base + "/r77140/cookies.txt";
  }
  std::filesystem::path folder = std::filesystem::path(file).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  return file;
}

void keep_private() { ::chmod(store_path().c_str(), 0600); }

bool set(std::string_view url, std::string_view name, std::string_view data) {
  std::string host, path;
  bool secure_url = false;
  if (!web_address(url, &host, &path, &secure_url)) return false;
  auto parts = split(data, ';');
  Cookie c;
  std::string_view first = trim(parts[0]);
  if (name.empty()) {
    size_t eq = first.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    c.name = std::string(trim(first.substr(0, eq)));
    c.value = std::string(trim(first.substr(eq + 1)));
  } else {
    c.name = std::string(name);
    c.value = std::string(first);
  }
  if (c.name.find_first_of("\t\r\n") != std::string::npos || c.value.find_first_of("\t\r\n") != std::string::npos)
    return false;
  c.domain = host;
  c.path = path.substr(0, path.rfind('/'));
  if (c.path.empty()) c.path = "/";
  bool expired = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view attr = trim(parts[i]);
    size_t eq = attr.find('=');
    std::string key = lower(trim(attr.substr(0, eq)));
    std::string value = eq == std::string_view::npos ? "" : std::string(trim(attr.substr(eq + 1)));
    if (key == "expires") {
      time_t t = curl_getdate(value.c_str(), nullptr);
      if (t > 0) c.expires = t;
      if (t > 0 && t <= std::time(nullptr)) expired = true;
    } else if (key == "max-age") {
      long long age = std::strtoll(value.c_str(), nullptr, 10);
      if (age <= 0) expired = true;
      else c.expires = std::time(nullptr) + age;
    } else if (key == "domain" && !value.empty()) {
      std::string d = lower(value);
      if (d[0] == '.') d.erase(0, 1);
      Cookie probe;
      probe.domain = d;
      probe.subdomains = true;
      // A site may set cookies for itself and its parents, never for others.
      if (!domain_matches(host, probe)) return false;
      c.domain = d;
      c.subdomains = true;
    } else if (key == "path" && !value.empty() && value[0] == '/') {
      c.path = value;
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.http_only = true;
    }
  }
  const std::string file = store_path();
  std::vector<Cookie> all = load(file);
  std::erase_if(all, [&c](const Cookie& o) { return o.domain == c.domain && o.path == c.path && o.name == c.name; });
  if (!expired) all.push_back(c);
  return save(file, all);
}

std::optional<std::string> get(std::string_view url) {
  std::string host, path;
  bool secure = false;
  if (!web_address(url, &host, &path, &secure)) return std::nullopt;
  std::vector<Cookie> all = load(store_path());
  const int64_t now = std::time(nullptr);
  std::vector<const Cookie*> sent;
  for (const Cookie& c : all) {
    if (c.expires != 0 && c.expires <= now) continue;
    if (c.secure && !secure) continue;
    if (domain_matches(host, c) && path_matches(path, c.path)) sent.push_back(&c);
  }
  if (sent.empty()) return std::nullopt;
  std::stable_sort(sent.begin(), sent.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  std::string out;
  for (const Cookie* c : sent) {
    if (!out.empty()) out += "; ";
    out += c->name + "=" + c->value;
  }
  return out;
}

}  // namespace platform::net::cookies
