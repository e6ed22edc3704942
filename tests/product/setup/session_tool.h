// Runs the tool that fills the shared state from a file, as the suite's
// other programs fill it, in a process of its own.
#pragma once
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace setuptest {

// Runs the tool with `args`; its exit code, its output (both streams) in
// `output` when given.
inline int run_session_tool(const std::string& args, std::string* output = nullptr) {
  std::string command = std::string(R77140_SESSION_TOOL) + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string text;
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) text += buf;
  int status = p ? pclose(p) : -1;
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes `text` into `path`, readable by its owner only, and runs the tool
// on it.
inline int set_session_from(const std::string& path, const std::string& text, std::string* output = nullptr) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  chmod(path.c_str(), 0600);
  return run_session_tool(path, output);
}

}  // namespace setuptest
