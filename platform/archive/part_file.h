// A file the archiver writes anew (a rewritten archive, an extracted file):
// written under a short temporary name ".~part-lha-<pid>-<n>" beside its
// final name and renamed over it when whole. The writer holds a lock on
// the temporary file for as long as it lives, so a part file nobody holds
// was left by a process that ended before its rename (killed, crashed):
// remove_left_parts() takes those away at the next run in that folder and
// never touches one that is still being written.
#pragma once
#include <sys/types.h>

#include <string>

#include "platform/fs/whole_file.h"

namespace platform::archive {

class PartFile : public fs::WholeFile {
 public:
  // `name` is relative to the open folder `dir`, kept open by the caller
  // while this lives. Check is_open().
  PartFile(int dir, std::string name, mode_t mode);
};

// Removes the part files in the open folder `dir` that no living writer
// holds.
void remove_left_parts(int dir);

}  // namespace platform::archive
