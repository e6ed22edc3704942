/*
 * Starts a child program on two pipes, blocks until it has printed a line or closed its output,
 * and turns that line into a table of named ports. The same object later ends the child and reaps
 * it.
 */
#include "tests/support/script_peers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <vector>

#include "tests/support/debian_python.h"

namespace testsupport {

StartedScript start_script(const std::vector<std::string>& argv, const std::string& log_path) {
  StartedScript started;
  int in[2], out[2];
  // Close-on-exec keeps the parent's pipe ends out of the new program: if it held the write end of
  // its own input, closing the parent's copy would never give it end of file. The dup2 copies lose
  // the flag and survive.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return started;
  // Made before the fork: the child may not allocate.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  started.pid = fork();
  if (started.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (!log_path.empty()) {
      int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log >= 0) dup2(log, 2);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  // While the parent held this end, the loop below would hang on a child that ends before printing
  // a newline.
  close(out[1]);
  started.input = in[1];
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') started.first_line += c;
  close(out[0]);
  return started;
}

ScriptPeers::ScriptPeers(const std::string& script) {
  std::vector<std::string> argv = debian_python();
  argv.push_back(script);
  StartedScript started = start_script(argv);
  m_pid = started.pid;
  m_stdin = started.input;
  const std::string& line = started.first_line;
  std::smatch m;
  std::regex item("\"(\\w+)\": (\\d+)");
  // From {"a": 4001, "b": 4002} this stores 4001 under a and 4002 under b.
  for (auto it = line.cbegin(); std::regex_search(it, line.cend(), m, item); it = m.suffix().first)
    m_ports[m[1]] = std::stoi(m[2]);
}

ScriptPeers::~ScriptPeers() {
  if (m_stdin >= 0) close(m_stdin);
  if (m_pid > 0) {
    // The script ends when its input closes; a peer still sleeping is ended.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
}

int ScriptPeers::port(const std::string& name) const {
  auto it = m_ports.find(name);
  EXPECT_NE(it, m_ports.end()) << "the peer " << name << " did not start";
  return it == m_ports.end() ? 0 : it->second;
}

}  // namespace testsupport
