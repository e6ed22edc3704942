// Starting programs without a shell and waiting for them.
//
// A program is started from its argument list with posix_spawn (the
// program name looked up in PATH when it holds no "/"), in the caller's
// environment and folder unless told otherwise, inheriting standard input,
// output and error but no other descriptor. A Process that is dropped
// before its program has ended is reaped later (at the next start), so no
// zombie is left behind for long.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace platform::proc {

// The exit code the platform reports while a program still runs.
constexpr DWORD STILL_ACTIVE = 259;

// Splits a command line as the platform's programs split theirs: blanks
// separate; "..." groups; 2n backslashes before a quote give n and the
// quote delimits, 2n+1 give n and a literal quote; "" inside quotes is a
// literal quote; the program name (first word) takes no backslash rules.
// Steps whole Shift-JIS characters, so a 0x5C trail byte is no backslash.
std::vector<std::string> split_command_line(std::string_view line);

struct SpawnOptions {
  std::string folder;  // native working folder; empty: the caller's
  int input_fd = -1;   // the program's standard input; -1: the caller's
  bool quiet = false;  // standard output and error go to /dev/null
};

class Process {
 public:
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Starts argv[0] with the arguments. On failure returns nullopt and, when
  // `error` is given, stores the errno value (ENOENT for a program that
  // does not exist).
  static std::optional<Process> start(const std::vector<std::string>& argv, int* error = nullptr,
                                      const SpawnOptions& options = {});

  pid_t pid() const { return m_pid; }
  // STILL_ACTIVE while running; afterwards the exit status, or 128 + the
  // signal number for a program ended by a signal (as shells report it).
  DWORD exit_code();
  bool running() { return exit_code() == STILL_ACTIVE && !m_done; }

  // Blocks until the program ends; returns its exit code.
  DWORD wait();
  // Waits at most `timeout_ms`; nullopt when it still runs.
  std::optional<DWORD> wait_for(int timeout_ms);
  // Waits while calling `pump` (the caller's message loop) first and then
  // every `interval_ms` until the program ends; sleeps in between, never
  // spins.
  DWORD wait_pumping(const std::function<void()>& pump, int interval_ms = 50);

 private:
  explicit Process(pid_t pid);
  bool reap(bool block);

  pid_t m_pid = -1;
  int m_pidfd = -1;
  bool m_done = false;
  DWORD m_code = STILL_ACTIVE;
};

// The platform's error number for an errno value of a failed start
// (2 file not found, 3 path not found, 5 access denied, 8 not enough
// memory, 193 not a program; others 31, a general failure).
DWORD platform_error(int error);

}  // namespace platform::proc
