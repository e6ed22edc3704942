// Runs the workbook tool of the tests (tests/export/tools/sheet_tool.py:
// layouts and results through openpyxl, encryption checked by
// msoffcrypto-tool) with Debian's Python. The including target defines
// YORB_SHEET_TOOL. Arguments are passed through a shell,
// so callers quote paths ('...'); they are the tests' own temporary paths.
#pragma once
#include <array>
#include <cstdio>
#include <string>

#include "tests/support/debian_python.h"

namespace testsupport {

// The tool's standard output; `status` gets its exit status.
inline std::string run_sheet_tool(const std::string& args, int* status = nullptr) {
  std::string cmd = debian_python_command() + " " + YORB_SHEET_TOOL + " " + args, out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

}  // namespace testsupport
