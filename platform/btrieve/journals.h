// The journals of commits over several data files, as files: one per group
// per data file in a folder beside it ("<file>-tx.d/<group id in hex>"), so
// that a later group never replaces or removes an unfinished one's, and the
// single "<file>-tx" that files of the earlier releases may still have.
// A journal is believed only when it is a regular file of the data file's
// own account that no other account may read or write, reached without a
// link; anything else is refused with a message and left where it is, and
// the file is not served until it can be settled.
#pragma once
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace btrieve {

struct Journal {
  std::string tid;  // the group's random id
  uint32_t decider = 0;
  std::vector<std::string> files;  // full paths
  std::string images;               // the rows this file gets
  // Journals of the earlier releases: one per file, rows without the
  // version each had before the group.
  bool legacy = false;
};

// The last look at the journal folder of a file: the file's count of group
// commits just before it (when the count is mapped: while it stands, no
// journal has come since), else the folder as it stood then; and whether
// the folder was found gone.
struct JournalWatch {
  bool settled = false;
  bool counted = false;
  uint64_t count = 0;
  bool present = false;
  bool fresh = true;  // changed within a tick of the clock: a later change may not show
  ino_t ino = 0;
  struct timespec mtime = {};
};

std::string journal_folder(const std::string& file);
// Where the journal of group `tid` for `file` is (legacy: the old single one).
std::string journal_path(const std::string& file, const std::string& tid, bool legacy);

// Writes `j` for `file` whole: under a temporary name, synced, renamed into
// place, the folder synced. The files are named from the folder of `file`,
// so that a data folder moved or copied whole with its journals still
// settles. Only the data file's own account writes journals.
int16_t write_journal(const std::string& file, const Journal& j);
// Removes the journal and, when it was the last, its folder.
void remove_journal(const std::string& file, const std::string& tid, bool legacy);

enum class JournalRead { kAbsent, kGood, kRefused };
// Reads the journal at `path` (of data file `file`), refusing with a
// message what it must not believe.
JournalRead read_journal(const std::string& file, const std::string& path, Journal& j);

// The journals beside `file` (paths) in `out`; temporaries of writers that
// are gone are removed. `commit_held` tells whether a live commit holds the
// file's commit byte. kIoError (with a message) when the folder is refused
// or cannot be read: what it holds is not known.
int16_t journals_beside(const std::string& file, bool commit_held, std::vector<std::string>& out);

// Removes the journal folder when it is empty; true when there is none.
bool journal_folder_gone(const std::string& file);
// The folder as it stands, for a look without the count.
void journal_folder_look(const std::string& file, JournalWatch& look);
// Whether the folder is as at that look.
bool journal_folder_as_looked(const std::string& file, const JournalWatch& look);

// A message about a journal or a row that recovery leaves alone.
void journal_message(const std::string& path, const char* why);
// "account <name> (<uid>)", for messages that say whose a file is.
std::string account_name(uid_t uid);

}  // namespace btrieve
