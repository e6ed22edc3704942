// A file written anew over an old one (beside it, then renamed) keeps the
// old one's permissions, as a file changed in place would.
#pragma once
#include <string>

namespace platform::fs {

// Gives the open file `fd` the permission bits of the regular file `name`
// in the folder `dir` (AT_FDCWD: `name` is a path). Nothing changes when
// there is no such file or it is a link or no regular file. False only
// when the bits could not be set.
bool keep_mode(int dir, const std::string& name, int fd);

}  // namespace platform::fs
