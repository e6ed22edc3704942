// The "NAME=value" lines of a fixture's env file (none when it is missing).
#pragma once
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

inline std::map<std::string, std::string> read_env_file(const char* path) {
  std::ifstream in(path ? path : "");
  std::map<std::string, std::string> kv;
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return kv;
}

}  // namespace testsupport
