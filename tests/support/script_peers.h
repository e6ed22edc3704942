// Loopback peers that a test starts itself: a Python script (run with
// Debian's own Python) that prints one JSON line of ports ("name": port)
// and serves until its standard input closes, which the destructor does.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A helper program started with a pipe on its standard input (kept open by
// the caller: closing it asks the program to end) and the first line it
// printed. Its standard error goes to `log_path` when one is given.
struct StartedScript {
  int pid = -1;
  int input = -1;
  std::string first_line;
};
StartedScript start_script(const std::vector<std::string>& argv, const std::string& log_path = {});

class ScriptPeers {
 public:
  explicit ScriptPeers(const std::string& script);
  ~ScriptPeers();
  ScriptPeers(const ScriptPeers&) = delete;
  ScriptPeers& operator=(const ScriptPeers&) = delete;

  // The port of a peer; fails the calling test when it did not start.
  int port(const std::string& name) const;

 private:
  std::map<std::string, int> m_ports;
  int m_pid = -1;
  int m_stdin = -1;
};

}  // namespace testsupport
