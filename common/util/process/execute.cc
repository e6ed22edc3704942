// YorbExecute: start by argument list, wait pumping messages.
#include "common/util/process/execute.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/util/runtime/last_error.h"
#include "common/util/runtime/pump.h"
#include "platform/proc/spawn.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace pw = platform::win;
namespace pp = platform::proc;

namespace yorb::process {

namespace {

int g_failing_queries = 0;

constexpr const char* kStartCaption = "Yorb32.DLL [YorbExecute()]";
constexpr const char* kWaitCaption = "Yorb32.DLL [YorbExecute]";

// The exit code, or nullopt when it cannot be read.
std::optional<DWORD> query_exit_code(pp::Process& child) {
  if (g_failing_queries > 0) {
    --g_failing_queries;
    return std::nullopt;
  }
  return child.exit_code();
}

// A descriptor that turns readable when the child ends, so that the wait
// can sleep on the queue and on the child at once; -1 when the system has
// none (the wait then looks again every slice).
int child_end_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

// Waits for the child, dispatching the thread's messages meanwhile. A
// failing exit-code query asks the user whether to go on waiting.
std::optional<DWORD> wait_pumping(pp::Process& child) {
  const int end_fd = child_end_descriptor(child.pid());
  std::optional<DWORD> result;
  for (;;) {
    if (runtime::pump_all() == runtime::PumpEnd::Quit) break;
    auto code = query_exit_code(child);
    if (!code) {
      int answer = pw::message_box(pw::get_active_window(), "GetExitCodeProcess() fault", kWaitCaption,
                                   pw::MB_OKCANCEL | pw::MB_ICONEXCLAMATION);
      if (answer == pw::IDCANCEL) break;
      continue;
    }
    if (*code != pp::STILL_ACTIVE) {
      result = code;
      break;
    }
    if (end_fd >= 0) {
      const int fds[] = {end_fd};
      pw::wait_for_input(runtime::kWaitSliceMs, fds);
    } else {
      runtime::wait_for_messages();
    }
  }
  if (end_fd >= 0) ::close(end_fd);
  return result;
}

}  // namespace

void fail_exit_code_queries(int times) { g_failing_queries = times; }

ExecuteResult execute(const char* command_line, WORD, BYTE wait) {
  ExecuteResult r;
  // The program and its arguments come from the line as a list: no shell
  // sees it, and a path with blanks is never guessed at piece by piece.
  std::vector<std::string> argv = pp::split_command_line(command_line ? command_line : "");
  int error = 0;
  auto child = pp::Process::start(argv, &error);
  if (!child) {
    r.error = pp::platform_error(error);
    runtime::set_last_error(r.error);
    char text[64];
    std::snprintf(text, sizeof text, "CreateProcess() Fault\nGetLastError=%lu", static_cast<unsigned long>(r.error));
    pw::message_box(pw::get_active_window(), text, kStartCaption, pw::MB_OK);
    return r;
  }
  r.started = true;
  if (wait == 1) {
    r.exit_code = wait_pumping(*child);
  } else if (wait == 2) {
    runtime::pump_all();
    if (auto code = query_exit_code(*child); !code) {
      pw::message_box(pw::get_active_window(), "GetExitCodeProcess() fault", kWaitCaption, pw::MB_OK);
    } else if (*code != pp::STILL_ACTIVE) {
      r.exit_code = code;
    }
  }
  return r;
}

}  // namespace yorb::process

YORB_EXPORT BOOL YorbExecute(const char* command_line, WORD show, BYTE wait) {
  return yorb::process::execute(command_line, show, wait).started ? TRUE : FALSE;
}
