// The "NAME=value" lines a test fixture script leaves in the file that an
// environment variable names (empty when unset or missing).
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

inline std::map<std::string, std::string> read_fixture_env(const char* variable) {
  const char* path = std::getenv(variable);
  std::ifstream in(path ? path : "");
  std::map<std::string, std::string> kv;
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return kv;
}

}  // namespace testsupport
