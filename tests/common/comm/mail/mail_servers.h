// The loopback SMTP servers of the mail tests (smtp_servers.py), started
// once per test process on first use and stopped when it ends, and the
// independent decoder of messages (decode_mail.py, Python's email package).
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mailtest {

class MailServers {
 public:
  static MailServers& get();
  int port(const std::string& name) const { return m_ports.at(name); }
  const std::string& ca_file() const { return m_ca; }
  const std::filesystem::path& work() const { return m_work; }

  // Files the servers wrote whose names start with `prefix` ("raw-",
  // "tls-"), oldest first, waiting up to `wait_ms` for at least `count`
  // (the servers are another process: on a busy machine they write late).
  std::vector<std::filesystem::path> files(const std::string& prefix, size_t count, int wait_ms = 30000) const;
  // Removes everything the servers wrote so far, once connections still
  // closing have written theirs.
  void clear() const;

  ~MailServers();

 private:
  MailServers();
  std::filesystem::path m_work;
  std::map<std::string, int> m_ports;
  std::string m_ca;
  int m_pid = -1;
  int m_stdin = -1;
};

// The lines decode_mail.py prints for a message file ("subject\t\"...\"").
std::vector<std::string> decode_message(const std::filesystem::path& eml);
// Each raw header value decoded by Python's email package, as JSON text.
std::vector<std::string> decode_headers(const std::vector<std::string>& raw);
// A UTF-8 text as the decoder prints it (JSON string, not ASCII-escaped).
std::string json_text(const std::string& utf8);
std::string read_bytes(const std::filesystem::path& p);
// A monotonic clock in milliseconds.
long long now_ms();

}  // namespace mailtest
