#include "platform/mapi/submission.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"

namespace platform::mapi {

namespace {

// A submission program queues the message and ends at once; one that
// hangs is not waited for longer.
constexpr int kLongestWaitMs = 60000;

std::string command() { return settings::get_or_empty("MapiSendmail"); }

}  // namespace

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
  std::optional<DWORD> code = process->wait_for(kLongestWaitMs);
  if (!code) {
    ::kill(process->pid(), SIGKILL);
    process->wait();
    *report = line + ": did not end within " + std::to_string(kLongestWaitMs / 1000) + " s";
    return false;
  }
  if (*code != 0) {
    *report = line + ": exit status " + std::to_string(*code);
    return false;
  }
  return true;
}

}  // namespace platform::mapi
