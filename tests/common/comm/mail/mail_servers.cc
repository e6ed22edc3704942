/*
 * Runs the SMTP servers of a Python script as a child process and reads back the mails they leave
 * as files in a temporary directory. The first call of get() starts them and learns their ports
 * and certificate path from the script's first output line. Tests then call clear() before a send
 * and files() after it, which polls because the servers write on their own time. The decoding
 * functions run a second script and return its lines, which json_text lets a test spell out for
 * comparison.
 */
#include "mail_servers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <time.h>
#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "tests/support/debian_python.h"
#include "tests/support/script_peers.h"

namespace mailtest {

namespace fsys = std::filesystem;

namespace {

// The argument list of execv: made before a fork, as the child may not allocate.
std::vector<char*> exec_args(const std::vector<std::string>& argv) {
  // The pointers borrow the strings of argv, which must therefore outlive the result. execv
  // expects the closing null.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Runs a program with arguments, returning its standard output.
std::string capture(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  std::vector<char*> args = exec_args(argv);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    // Once copied to descriptor 1, the pipe's originals are closed so that the program does not
    // inherit them.
    close(out[0]);
    close(out[1]);
    execv(args[0], args.data());
    // Leaves without running the parent's exit handlers in the child. The status is not examined,
    // so a program that cannot start shows up as empty output.
    _exit(127);
  }
  // Without this the parent would hold a write end itself, and the read loop would never see the
  // end of the output.
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  // Waits only after reading to the end; a child with more output than the pipe holds would
  // otherwise block for ever.
  waitpid(pid, &status, 0);
  return text;
}

// Only text closed by a newline counts as a line: "a\nb" gives just "a".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

}  // namespace

long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// One set of servers serves the whole process and ends at its exit. If the constructor throws, the
// next call tries again.
MailServers& MailServers::get() {
  static MailServers servers;
  return servers;
}

MailServers::MailServers() {
  char tmpl[] = "/tmp/yorb-mail-XXXXXX";
  m_work = mkdtemp(tmpl);
  std::string script = std::string(YORB_MAIL_TEST_DIR) + "/smtp_servers.py";
  std::string work = m_work.string();
  std::vector<std::string> argv = testsupport::debian_python();
  argv.insert(argv.end(), {script, work});
  // The servers' own tracebacks (refused handshakes) go to a log.
  testsupport::StartedScript started = testsupport::start_script(argv, work + "/servers.log");
  m_pid = started.pid;
  m_stdin = started.input;
  const std::string line = started.first_line;
  std::smatch m;
  // Matches pairs such as "name": 2525 or "name": "/path". Numbers become ports under their name;
  // a quoted value is taken as the certificate path.
  std::regex item("\"(\\w+)\": (\\d+|\"[^\"]*\")");
  for (auto it = line.cbegin(); std::regex_search(it, line.cend(), m, item); it = m.suffix().first) {
    std::string v = m[2];
    if (v[0] == '"')
      m_ca = v.substr(1, v.size() - 2);
    else
      m_ports[m[1]] = std::stoi(v);
  }
  if (m_ports.size() < 6 || m_ca.empty()) {
    // No destructor runs for a failed start: end the servers and keep their
    // log's words for the report.
    std::string log = read_bytes(m_work / "servers.log");
    close(m_stdin);
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    std::error_code ec;
    fsys::remove_all(m_work, ec);
    throw std::runtime_error("the SMTP servers did not start: " + line + "\n" + log);
  }
}

MailServers::~MailServers() {
  // Closing the script's input comes first, as its cue to end. It then has 50 waits of 20 ms,
  // about one second, before it is killed.
  if (m_stdin >= 0) close(m_stdin);
  if (m_pid > 0) {
    for (int i = 0; i < 50; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        break;
      }
      usleep(20000);
    }
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  std::error_code ec;
  fsys::remove_all(m_work, ec);
}

// Returns as soon as count files are there, or after wait_ms with however many were found, so
// callers must check the size.
std::vector<fsys::path> MailServers::files(const std::string& prefix, size_t count, int wait_ms) const {
  std::vector<fsys::path> found;
  long long deadline = now_ms() + wait_ms;
  for (;;) {
    found.clear();
    for (const auto& e : fsys::directory_iterator(m_work)) {
      std::string name = e.path().filename().string();
      std::string ext = e.path().extension().string();
      if (name.rfind(prefix, 0) == 0 && (ext == ".bin" || ext == ".eml")) found.push_back(e.path());
    }
    if (found.size() >= count || now_ms() > deadline) break;
    usleep(20000);
  }
  std::sort(found.begin(), found.end(), [](const fsys::path& a, const fsys::path& b) {
    // Sorts by the number after the last '-', so 10 follows 9. A name without such a number makes
    // stoi throw.
    auto num = [](const fsys::path& p) { return std::stoi(p.stem().string().substr(p.stem().string().rfind('-') + 1)); };
    return num(a) < num(b);
  });
  return found;
}

void MailServers::clear() const {
  // A connection of an earlier test may still be closing: its bytes would
  // arrive as this test's.
  for (long long deadline = now_ms() + 5000; now_ms() < deadline; usleep(20000)) {
    bool open = false;
    for (const auto& e : fsys::directory_iterator(m_work)) open = open || e.path().extension() == ".open";
    if (!open) break;
  }
  for (const auto& e : fsys::directory_iterator(m_work)) {
    std::string ext = e.path().extension().string();
    if (ext == ".bin" || ext == ".eml" || ext == ".json") fsys::remove(e.path());
  }
}

std::vector<std::string> decode_message(const fsys::path& eml) {
  std::vector<std::string> argv = testsupport::debian_python();
  argv.insert(argv.end(), {std::string(YORB_MAIL_TEST_DIR) + "/decode_mail.py", eml.string()});
  return lines_of(capture(argv));
}

std::vector<std::string> decode_headers(const std::vector<std::string>& raw) {
  std::vector<std::string> argv = testsupport::debian_python();
  argv.insert(argv.end(), {std::string(YORB_MAIL_TEST_DIR) + "/decode_mail.py", "--header"});
  argv.insert(argv.end(), raw.begin(), raw.end());
  std::vector<std::string> out;
  // Keeps what follows the first tab; without a tab, npos + 1 is 0 and the whole line stays.
  for (auto& l : lines_of(capture(argv))) out.push_back(l.substr(l.find('\t') + 1));
  return out;
}

// Bytes outside ASCII pass unchanged, so the result matches only a decoder that does not escape
// them either.
std::string json_text(const std::string& utf8) {
  std::string s = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      default: s += c;
    }
  }
  return s + "\"";
}

// A file that cannot be opened reads as an empty string.
std::string read_bytes(const fsys::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace mailtest
