// Debian's own Python for the helper scripts of the tests and benchmarks,
// with the packages scripts/install-deps.sh installs: never a python3 found
// first on PATH, nor the caller's PYTHON* variables and user packages
// (-E -s), and UTF-8 in and out whatever the locale (-X utf8).
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The program and its options, for an argument list.
inline std::vector<std::string> debian_python() { return {"/usr/bin/python3", "-E", "-s", "-X", "utf8"}; }

// The same as the start of a shell command.
inline std::string debian_python_command() {
  std::string command;
  for (const std::string& word : debian_python()) command += (command.empty() ? "" : " ") + word;
  return command;
}

}  // namespace testsupport
