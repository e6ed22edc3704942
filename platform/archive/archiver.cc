/*
 * Turns one command line into a result code and a text: run() parses the line, passes the command
 * on to run_command and copies out what fits, while the mode calls only keep their value.
 */
#include "platform/archive/archiver.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/archive/command_line.h"
#include "platform/archive/commands.h"

namespace platform::archive {
namespace {

std::atomic<int> g_background{0}, g_cursor{0};
std::atomic<bool> g_fail_background{false}, g_fail_cursor{false};

}  // namespace

bool set_background_mode(int mode) {
  // exchange reads and clears the flag at once, so fail_next fails a single call, which leaves the
  // old mode as it was.
  if (g_fail_background.exchange(false)) return false;
  g_background = mode;
  return true;
}

bool set_cursor_mode(int mode) {
  if (g_fail_cursor.exchange(false)) return false;
  g_cursor = mode;
  return true;
}

void fail_next(ModeCall call) { (call == ModeCall::Background ? g_fail_background : g_fail_cursor) = true; }

int run(uint32_t /*window*/, const char* line, char* output, size_t size) {
  std::string text;
  int result;
  std::string error;
  auto cmd = parse_command(line ? line : "", error);
  if (!cmd) {
    text = "Error: " + error + "\r\n";
    result = kErrorCommand;
  } else {
    // Without a buffer the limit is 0: p then checks its data and keeps none.
    result = run_command(*cmd, text, output ? size : 0);
  }
  if (output && size) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(output, text.data(), n);
    output[n] = '\0';
  }
  return result;
}

}  // namespace platform::archive
