// The journals of commits over several data files, as files: one per group
// per data file in a folder beside it ("<file>-tx.d/<group id in hex>"), so
// that a later group never replaces or removes an unfinished one's, and the
// single "<file>-tx" that files of the earlier releases may still have.
// A journal is believed only when it is a regular file of the data file's
// own account that no other account may read or write, reached without a
// link; anything else is refused with a message and left where it is.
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

// What the journal folder of a file looked like when it was last found
// settled: checking it again costs one lstat while nothing changed.
struct JournalWatch {
  bool known = false;
  bool present = false;
  ino_t ino = 0;
  struct timespec mtime = {};
};

std::string journal_folder(const std::string& file);
// Where the journal of group `tid` for `file` is (legacy: the old single one).
std::string journal_path(const std::string& file, const std::string& tid, bool legacy);

// Writes `j` for `file` whole: under a temporary name, synced, renamed into
// place, the folder synced.
int16_t write_journal(const std::string& file, const Journal& j);
// Removes the journal and, when it was the last, its folder.
void remove_journal(const std::string& file, const std::string& tid, bool legacy);

enum class JournalRead { kAbsent, kGood, kRefused };
// Reads the journal at `path` (of data file `file`), refusing with a
// message what it must not believe.
JournalRead read_journal(const std::string& file, const std::string& path, Journal& j);

// The journals beside `file` that may be believed (paths), after the
// checks above; temporaries of writers that are gone are removed.
// `commit_held` tells whether a live commit holds the file's commit byte.
std::vector<std::string> journals_beside(const std::string& file, bool commit_held);

// Whether the folder is as `watch` last saw it settled (no lstat result
// change). Cheap: one lstat.
bool journals_unchanged(const std::string& file, const JournalWatch& watch);
// Takes the folder's look now, before it is read, for `watch`; false when
// the look is too fresh to stand for what will be read (a change within
// the same tick of the clock would not show).
bool journals_look(const std::string& file, JournalWatch& look);

// A message about a journal or a row that recovery leaves alone.
void journal_message(const std::string& path, const char* why);

}  // namespace btrieve
