/*
 * Forks a child that drops root for the `nobody` account, runs the given body there and hands its
 * result back through the exit status.
 */
#include "tests/support/other_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

const passwd* nobody() {
  static const passwd* pw = getpwnam("nobody");
  return pw;
}

}  // namespace

uid_t other_uid() { return nobody() ? nobody()->pw_uid : 65534; }
gid_t other_gid() { return nobody() ? nobody()->pw_gid : 65534; }

int run_as_other(const std::function<int()>& body) {
  EXPECT_EQ(geteuid(), 0u) << "switching to another account needs root";
  pid_t pid = fork();
  if (pid == 0) {
    // Groups and gid go first: after setuid the child no longer has the right to change them.
    // _exit skips the exit handlers copied from the parent.
    if (setgroups(0, nullptr) != 0 || setgid(other_gid()) != 0 || setuid(other_uid()) != 0) _exit(254);
    _exit(body() & 0xFF);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 254) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testsupport
