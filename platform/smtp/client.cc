/*
 * Drives a mail submission over a Connection in lock step: a line goes out, its reply is read, and
 * the first digit of the reply decides whether to go on. open connects, greets, secures and logs
 * in, send passes one message, and quit ends the session. The last EHLO reply stays in m_ehlo,
 * because the checks for STARTTLS and the login method read the server's offers from it. The first
 * failure fills `error` and stops the sequence.
 */
#include "platform/smtp/client.h"

#include <unistd.h>

#include "platform/smtp/base64.h"

namespace platform::smtp {
namespace {

// A code of 0 means that no usable reply came, so the text is built from the step's name; any
// other code hands on the server's own words.
std::string reply_error(const Reply& r, const std::string& what, int timeout_ms) {
  if (r.code) return r.text;
  if (r.timed_out) return what + ": no whole answer from the server within " + std::to_string(timeout_ms / 1000) + " s";
  return what + ": the server did not answer";
}

std::string local_host_name() {
  char buf[256] = {};
  // The last byte is held back and stays zero, so the name is terminated even when it is cut
  // short.
  gethostname(buf, sizeof buf - 1);
  return buf[0] ? buf : "localhost";
}

bool advertises(const Reply& ehlo, std::string_view keyword, std::string* rest = nullptr) {
  size_t pos = 0;
  while (pos < ehlo.text.size()) {
    size_t eol = ehlo.text.find('\n', pos);
    std::string line = ehlo.text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? ehlo.text.size() : eol + 1;
    if (line.size() < 4) continue;
    std::string word = line.substr(4);
    while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.pop_back();
    std::string upper;
    for (char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The keyword must end where the word ends: AUTH matches "AUTH PLAIN" and "AUTH=LOGIN" but not
    // "AUTHX". Only the line is raised to upper case, so `keyword` must be given that way.
    if (upper.compare(0, keyword.size(), keyword) == 0 &&
        (upper.size() == keyword.size() || upper[keyword.size()] == ' ' || upper[keyword.size()] == '=')) {
      if (rest) *rest = upper.substr(keyword.size());
      return true;
    }
  }
  return false;
}

}  // namespace

// A line of a single "." would end the message early, hence the doubling: "a\n.b" becomes
// "a\r\n..b\r\n". CR, LF and CR LF each count as one line end, and an empty body stays empty.
std::string data_lines(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 32 + 4);
  bool line_start = true;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
      line_start = true;
      continue;
    }
    if (line_start && c == '.') out += '.';
    out += c;
    line_start = false;
  }
  if (!line_start) out += "\r\n";
  return out;
}

// A line break inside an address would start a new command, and a bracket would end the path
// early.
bool envelope_address_ok(std::string_view a) {
  if (a.empty()) return false;
  for (char c : a)
    if (c == '\r' || c == '\n' || c == '\0' || c == '<' || c == '>') return false;
  return true;
}

bool Client::command(const std::string& line, int expect_class, std::string& error, Reply* out) {
  return step(line.substr(0, line.find(' ')), line, expect_class, error, out);
}

// The class is the first digit: 250 / 100 is 2, 354 / 100 is 3. `out` is filled before the check,
// so a refused reply reaches the caller too.
bool Client::step(const std::string& name, std::string_view bytes, int expect_class, std::string& error, Reply* out) {
  if (!m_conn.send(bytes)) {
    error = name + ": the connection was lost";
    return false;
  }
  Reply r = m_conn.read_reply();
  if (out) *out = r;
  if (r.code / 100 != expect_class) {
    error = reply_error(r, name, m_conn.timeout_ms());
    return false;
  }
  return true;
}

// m_ehlo is emptied before HELO because it already holds the refused reply; advertises then finds
// nothing in it.
bool Client::ehlo(std::string& error) {
  if (command("EHLO " + m_helo + "\r\n", 2, error, &m_ehlo)) return true;
  // An old server: HELO, and no extensions.
  m_ehlo = Reply{};
  return command("HELO " + m_helo + "\r\n", 2, error);
}

bool Client::authenticate(const ClientOptions& o, std::string& error) {
  std::string mechs;
  if (!advertises(m_ehlo, "AUTH", &mechs)) {
    error = "the server offers no login (AUTH)";
    return false;
  }
  if (mechs.find("PLAIN") != std::string::npos) {
    // One token holds an empty identity, NUL, user, NUL and password. A literal "\0" would append
    // nothing, so each NUL is a counted string.
    std::string token = std::string(1, '\0') + o.user + std::string(1, '\0') + o.password;
    return command("AUTH PLAIN " + base64(token) + "\r\n", 2, error);
  }
  if (mechs.find("LOGIN") != std::string::npos) {
    return command("AUTH LOGIN\r\n", 3, error) && command(base64(o.user) + "\r\n", 3, error) &&
           command(base64(o.password) + "\r\n", 2, error);
  }
  error = "the server offers no login we can use";
  return false;
}

bool Client::open(const ClientOptions& o, std::string& error) {
  m_helo = o.helo_name.empty() ? local_host_name() : o.helo_name;
  if (!m_conn.connect(o.host, o.port, o.timeout_ms, error)) return false;
  if (o.tls == TlsMode::Implicit && !m_conn.start_tls(o.host, o.ca_file, error)) return false;
  Reply greeting = m_conn.read_reply();
  if (greeting.code / 100 != 2) {
    error = reply_error(greeting, "greeting", m_conn.timeout_ms());
    return false;
  }
  if (!ehlo(error)) return false;
  if (o.tls == TlsMode::StartTls) {
    if (!advertises(m_ehlo, "STARTTLS")) {
      error = "the server does not offer STARTTLS";
      return false;
    }
    // The second EHLO replaces the offers made in the clear, since a server may offer other login
    // methods once encrypted.
    if (!command("STARTTLS\r\n", 2, error) || !m_conn.start_tls(o.host, o.ca_file, error) || !ehlo(error))
      return false;
  }
  // Credentials go only over an encrypted connection.
  if (!o.user.empty()) {
    if (!m_conn.is_tls()) {
      error = "login refused on an unencrypted connection";
      return false;
    }
    if (!authenticate(o, error)) return false;
  }
  return true;
}

bool Client::send(const std::string& from, const std::vector<std::string>& to, std::string_view message,
                  std::string& error) {
  if (!envelope_address_ok(from)) {
    error = "invalid sender address";
    return false;
  }
  if (!command("MAIL FROM:<" + from + ">\r\n", 2, error)) return false;
  for (const auto& r : to) {
    if (!envelope_address_ok(r)) {
      error = "invalid recipient address";
      return false;
    }
    if (!command("RCPT TO:<" + r + ">\r\n", 2, error)) return false;
  }
  if (!command("DATA\r\n", 3, error)) return false;
  // The message is a step of its own: its first line is no command.
  return step("the message", data_lines(message) + ".\r\n", 2, error);
}

void Client::quit() {
  std::string ignored;
  command("QUIT\r\n", 2, ignored);
  m_conn.close();
}

}  // namespace platform::smtp
