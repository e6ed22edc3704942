// Cuts this process's file writes with the file-size limit, for a child
// process that writes an exchange answer: a write past the limit comes
// back short, as on a full disk.
#pragma once
#include <sys/resource.h>

#include <csignal>

namespace searchtest {

inline void refuse_every_write(int) {
  // From here on not a byte more: putting the old bytes back fails too.
  rlimit none{};
  ::getrlimit(RLIMIT_FSIZE, &none);
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &none);
}

// Writes stop at `bytes`. The limit's signal is ignored, as the process
// that set the limit would; with `then_nothing` the first write refused
// lowers the limit to 0, so that no later write goes in at all.
inline bool cut_writes_at(rlim_t bytes, bool then_nothing = false) {
  struct sigaction action {};
  action.sa_handler = then_nothing ? refuse_every_write : SIG_IGN;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGXFSZ, &action, nullptr) != 0) return false;
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace searchtest
