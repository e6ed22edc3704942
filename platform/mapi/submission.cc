#include "platform/mapi/submission.h"

#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace platform::mapi {

namespace {

// A submission program queues the message and ends at once; one that
// hangs is not waited for longer.
constexpr int kLongestWaitMs = 60000;
int g_longest_wait_ms = kLongestWaitMs;
// How often the thread's messages are dispatched while the program runs.
constexpr int kPumpIntervalMs = 50;

std::string command() { return settings::get_or_empty("MapiSendmail"); }

// Dispatches what waits for the thread's windows; a quit message is left
// for the caller's own loop. False once it has been seen.
bool dispatch_waiting() {
  namespace pw = platform::win;
  pw::MSG msg;
  while (pw::peek_message(&msg)) {
    if (msg.message == pw::WM_QUIT) {
      pw::post_quit_message(static_cast<int>(msg.wParam));
      return false;
    }
    pw::translate_message(msg);
    pw::dispatch_message(msg);
  }
  return true;
}

// The program's exit status, or nothing when it has not ended within the
// longest wait; the windows stay alive meanwhile.
int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::optional<DWORD> wait_pumping(proc::Process& process) {
  const int64_t deadline = monotonic_ms() + g_longest_wait_ms;
  bool pumping = true;
  for (;;) {
    const int64_t left = deadline - monotonic_ms();
    std::optional<DWORD> code = process.wait_for(static_cast<int>(std::clamp<int64_t>(left, 0, kPumpIntervalMs)));
    if (code || left <= 0) return code;
    if (pumping) pumping = dispatch_waiting();
  }
}

}  // namespace

void set_longest_wait(int ms) { g_longest_wait_ms = ms > 0 ? ms : kLongestWaitMs; }

bool submission_configured() { return !command().empty(); }

bool submit(const std::string& message, std::string* report) {
  const std::string line = command();
  std::vector<std::string> argv = proc::split_command_line(line);
  if (argv.empty()) {
    *report = "MapiSendmail names no program";
    return false;
  }
  // The message waits in an unnamed file: the program reads it at its pace.
  std::FILE* input = std::tmpfile();
  if (!input || std::fwrite(message.data(), 1, message.size(), input) != message.size() || std::fflush(input) != 0) {
    if (input) std::fclose(input);
    *report = "the message cannot be handed to " + line;
    return false;
  }
  ::lseek(fileno(input), 0, SEEK_SET);
  int error = 0;
  proc::SpawnOptions options;
  options.input_fd = fileno(input);
  auto process = proc::Process::start(argv, &error, options);
  std::fclose(input);
  if (!process) {
    *report = line + ": cannot be started (" + std::strerror(error) + ")";
    return false;
  }
  std::optional<DWORD> code = wait_pumping(*process);
  if (!code) {
    ::kill(process->pid(), SIGKILL);
    process->wait();
    *report = line + ": did not end within " + std::to_string(g_longest_wait_ms / 1000) + " s";
    return false;
  }
  if (*code != 0) {
    *report = line + ": exit status " + std::to_string(*code);
    return false;
  }
  return true;
}

}  // namespace platform::mapi
