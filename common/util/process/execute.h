// Starting another program, and waiting for it while the caller's windows
// keep working.
#pragma once
#include <optional>

#include "platform/win/types.h"
#include "shared/export.h"

// Starts the program the command line names. The line is split into the
// program and its arguments the way programs split their own command line
// (blanks separate, quotes group), and the program is started from that
// list without a shell, in the caller's environment and folder; `show` is
// the window show state it is asked for. Wait mode 1 waits until it ends,
// pumping the thread's messages meanwhile; 2 lets the waiting messages
// through once; others do not wait. TRUE when it was started; a failure to
// start shows "CreateProcess() Fault\nGetLastError=%d".
//
// Not re-entrant: one waiting call at a time.
YORB_EXPORT BOOL YorbExecute(const char* command_line, WORD show, BYTE wait);

namespace yorb::process {

struct ExecuteResult {
  bool started = false;
  DWORD error = 0;                  // the platform's error when not started
  std::optional<DWORD> exit_code;   // when the program was seen to end
};

// YorbExecute with what it found out.
ExecuteResult execute(const char* command_line, WORD show, BYTE wait);

// Fault injection for tests: the next `times` exit-code queries fail.
void fail_exit_code_queries(int times);

}  // namespace yorb::process
