// Runs a piece of a test as another local account (`nobody`), the way an
// outsider on the same machine would try the suite's files and servers.
// The tests run as root here, which may switch to any account.
#pragma once
#include <sys/types.h>

#include <functional>

namespace testsupport {

// The account's user and group ids.
uid_t other_uid();
gid_t other_gid();

// Runs `body` in a forked child that has become the other account; returns
// the body's result (0-255), or -1 when the child could not switch or died.
int run_as_other(const std::function<int()>& body);

}  // namespace testsupport
