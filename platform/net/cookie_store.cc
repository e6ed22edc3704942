// Cookies: the store's lasting ones read whole, changed in memory and
// written back whole (cookie_file.h); those that end with the session kept
// in this program's memory only.
#include "platform/net/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/net/cookie_file.h"
#include "platform/net/url_parts.h"

namespace platform::net::cookies {

namespace {

// Marks an HttpOnly cookie in the file format. It begins like a comment line, so parse tests for
// it before it skips comments.
constexpr std::string_view kHttpOnly = "#HttpOnly_";

struct Cookie {
  std::string domain;  // without a leading dot
  bool subdomains = false;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  // Seconds since 1970, as std::time gives them.
  int64_t expires = 0;  // 0: ends with the session
  std::string name, value;
};

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for a negative char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The pieces are views into `s`, which must outlive them. There is at least one piece even for
// empty text, so parts[0] in set exists; "a;;b" gives "a", "" and "b".
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

// Reads the tab-separated lines that netscape_line writes: domain, subdomains, path, secure,
// expiry, name, value. A last line without a line end still counts, and expired entries are
// returned too, as load_all filters them.
std::vector<Cookie> parse(std::string_view text) {
  std::vector<Cookie> out;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view l = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    bool http_only = false;
    if (l.substr(0, kHttpOnly.size()) == kHttpOnly) {
      l.remove_prefix(kHttpOnly.size());
      http_only = true;
    } else if (l.empty() || l[0] == '#') {
      continue;
    }
    auto f = split(l, '\t');
    // A line with too few fields is dropped without an error, and the rest of the text is still
    // read.
    if (f.size() < 7) continue;
    Cookie c;
    c.domain = lower(f[0]);
    // The dot is removed here and put back by netscape_line, so that domains compare equal however
    // they were written.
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

// The inverse of parse: id=7 for example.org and its subdomains, ending with the session, becomes
// ".example.org TRUE / FALSE 0 id 7" with tabs between the fields.
std::string netscape_line(const Cookie& c) {
  return std::string(c.http_only ? kHttpOnly : "") + (c.subdomains ? "." : "") + c.domain + '\t' +
         (c.subdomains ? "TRUE" : "FALSE") + '\t' + c.path + '\t' + (c.secure ? "TRUE" : "FALSE") + '\t' +
         std::to_string(c.expires) + '\t' + c.name + '\t' + c.value;
}

// A cookie whose expiry equals `now` is already gone; one with expiry 0 does not expire by time.
bool expired(const Cookie& c, int64_t now) { return c.expires != 0 && c.expires <= now; }

// Cookies that end with the session, and those a missing store cannot
// keep, live only as long as this program.
std::mutex g_mutex;
// Guarded by g_mutex.
std::vector<Cookie> g_memory;

// Every live cookie: the store's lasting ones and those of this program.
// `store` is the store's path, empty when there is no safe one.
std::vector<Cookie> load_all(std::string* store, std::string* problem) {
  StoreFile where = locate_store();
  *store = where.path;
  *problem = where.problem;
  std::vector<Cookie> all;
  std::string text;
  // Clearing the path after a failed read makes the callers treat the store as absent, so save_all
  // does not overwrite a file whose cookies were not loaded.
  if (!store->empty() && !read_store(*store, &text, problem)) store->clear();
  const int64_t now = std::time(nullptr);
  for (Cookie& c : parse(text))
    if (c.expires != 0 && !expired(c, now)) all.push_back(std::move(c));
  std::lock_guard lock(g_mutex);
  for (const Cookie& c : g_memory)
    if (!expired(c, now)) all.push_back(c);
  return all;
}

// Lasting cookies go to the store (when there is one), the rest to memory.
bool save_all(const std::vector<Cookie>& all, const std::string& store, std::string* problem) {
  // `all` must be the complete list, as load_all gives it with the caller's changes: both the
  // memory list and the file are replaced, and a cookie left out is forgotten.
  std::string text = "# Netscape HTTP Cookie File\n";
  std::vector<Cookie> memory;
  for (const Cookie& c : all) {
    if (c.expires == 0 || store.empty()) memory.push_back(c);
    else text += netscape_line(c) + "\n";
  }
  {
    std::lock_guard lock(g_mutex);
    g_memory = std::move(memory);
  }
  return store.empty() || write_store(store, text, problem);
}

bool domain_matches(const std::string& host, const Cookie& c) {
  if (host == c.domain) return true;
  return c.subdomains && host.size() > c.domain.size() &&
         host.compare(host.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         host[host.size() - c.domain.size() - 1] == '.';
}

// A prefix counts only at a segment border: "/shop" covers "/shop" and "/shop/cart" but not
// "/shopping".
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
  // Query and fragment take no part in path matching, so the path ends at the first "?" or "#".
  p = p.substr(0, p.find_first_of("?#"));
  *path = p.empty() ? "/" : std::string(p);
  *secure = parts.service == Service::https;
  return true;
}

}  // namespace

// Parses and checks the cookie in full before the store is loaded, so a malformed one changes
// nothing. The order afterwards is load, remove the old cookie, add the new one, save all.
bool set(std::string_view url, std::string_view name, std::string_view data, std::string* problem) {
  std::string host, path;
  bool secure_url = false;
  if (!web_address(url, &host, &path, &secure_url)) return false;
  auto parts = split(data, ';');
  Cookie c;
  std::string_view first = trim(parts[0]);
  if (name.empty()) {
    // Only the first "=" separates: "a=b=c" gives name "a" and value "b=c". An empty name is
    // refused.
    size_t eq = first.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    c.name = std::string(trim(first.substr(0, eq)));
    c.value = std::string(trim(first.substr(eq + 1)));
  } else {
    c.name = std::string(name);
    c.value = std::string(first);
  }
  // Tabs separate the fields of a store line and line ends separate cookies, so neither may stand
  // in a name or value.
  if (c.name.find_first_of("\t\r\n") != std::string::npos || c.value.find_first_of("\t\r\n") != std::string::npos)
    return false;
  c.domain = host;
  // The default path is the address's folder: "/shop/cart" gives "/shop", while "/index.html"
  // leaves nothing and becomes "/".
  c.path = path.substr(0, path.rfind('/'));
  if (c.path.empty()) c.path = "/";
  bool is_expired = false;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view attr = trim(parts[i]);
    size_t eq = attr.find('=');
    // An attribute without "=", such as "secure", is taken whole as the key and has an empty
    // value.
    std::string key = lower(trim(attr.substr(0, eq)));
    std::string value = eq == std::string_view::npos ? "" : std::string(trim(attr.substr(eq + 1)));
    if (key == "expires") {
      time_t t = curl_getdate(value.c_str(), nullptr);
      // curl_getdate gives -1 for a date it cannot read; the expiry then stays as it was. A date
      // in the past asks for the cookie's removal.
      if (t > 0) c.expires = t;
      if (t > 0 && t <= std::time(nullptr)) is_expired = true;
    } else if (key == "max-age") {
      long long age = std::strtoll(value.c_str(), nullptr, 10);
      if (age <= 0) is_expired = true;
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
  std::string store, why;
  std::vector<Cookie> all = load_all(&store, &why);
  // A lasting cookie needs the store: refused, with the reason, without one.
  if (c.expires != 0 && !is_expired && store.empty()) {
    if (problem) *problem = why;
    return false;
  }
  // Domain, path and name identify a cookie. The old one goes in either case, so an expired cookie
  // acts as a deletion and a live one as a replacement.
  std::erase_if(all, [&c](const Cookie& o) { return o.domain == c.domain && o.path == c.path && o.name == c.name; });
  if (!is_expired) all.push_back(c);
  if (!save_all(all, store, &why)) {
    if (problem) *problem = why;
    return false;
  }
  return true;
}

// Expired cookies need no test here, because load_all has left them out.
std::optional<std::string> get(std::string_view url) {
  std::string host, path;
  bool secure = false;
  if (!web_address(url, &host, &path, &secure)) return std::nullopt;
  std::string store, why;
  std::vector<Cookie> all = load_all(&store, &why);
  std::vector<const Cookie*> sent;
  for (const Cookie& c : all) {
    // A cookie marked secure goes to https addresses only.
    if (c.secure && !secure) continue;
    if (domain_matches(host, c) && path_matches(path, c.path)) sent.push_back(&c);
  }
  if (sent.empty()) return std::nullopt;
  // The longer path comes first, so a cookie for "/shop" precedes one for "/"; equal lengths keep
  // their loaded order.
  std::stable_sort(sent.begin(), sent.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  std::string out;
  for (const Cookie* c : sent) {
    if (!out.empty()) out += "; ";
    out += c->name + "=" + c->value;
  }
  return out;
}

// Includes session cookies, with expiry 0, so that keep_transfer_lines can receive them back and
// return them to memory.
std::vector<std::string> transfer_lines() {
  std::string store, why;
  std::vector<std::string> lines;
  for (const Cookie& c : load_all(&store, &why)) lines.push_back(netscape_line(c));
  return lines;
}

void keep_transfer_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  std::string store, why;
  // Called for the store's path alone; the loaded cookies are discarded, since the transfer's list
  // takes their place. Entries in it that have expired are dropped at the next load.
  load_all(&store, &why);
  save_all(parse(text), store, &why);
}

// Also forgets lasting cookies that were held in memory for want of a store; the file is not
// touched.
void end_session() {
  std::lock_guard lock(g_mutex);
  g_memory.clear();
}

}  // namespace platform::net::cookies
