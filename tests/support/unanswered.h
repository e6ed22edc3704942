// Runs a fatal path in a child process as a user would meet it with nobody
// to answer: the standard input closed and the terminal answer source in
// place. The child's output is read up to a cap and it is given a time
// limit, so a box that keeps asking shows as a flood or a hang, not as a
// test that never ends.
#pragma once
#include <functional>
#include <string>

namespace testsupport {

struct Unanswered {
  int exit_code = -1;       // -1: killed at the time limit, or ended by a signal
  std::size_t bytes = 0;    // standard output and error together, up to the cap
  std::string head;         // their first 4 KiB
};

// Forks, closes the child's standard input, installs the terminal answers
// and runs `body`; a body that returns exits with 99.
Unanswered run_unanswered(const std::function<void()>& body, int seconds = 60,
                          std::size_t cap = 1 << 20);

}  // namespace testsupport
