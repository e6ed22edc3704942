// Whether any connection, in any process, has committed to a data file
// since a moment, without a system call: SQLite's WAL index (the shared
// memory of the "-shm" file) starts with a header that every commit
// rewrites (change counter, frame count, salts, checksums). Its layout is
// part of SQLite's documented file formats, shared by every version that
// opens the file. The header is read where the connection's own mapping of
// the index lies (the VFS method that maps it), never through a descriptor
// of our own: closing one would drop the process's locks on the index.
#pragma once
#include <array>
#include <cstdint>

struct sqlite3;

namespace btrieve {

class CommitWatch {
 public:
  using Mark = std::array<uint8_t, 48>;

  // Finds the mapping of the connection's WAL index, which the connection
  // must have open (it has read). Valid until the connection closes: the
  // owner calls forget() before. False when there is none.
  bool watch(sqlite3* db);
  bool watching() const { return m_header != nullptr; }
  // The header now (a header being rewritten reads as some other mark).
  Mark mark() const;
  void forget() { m_header = nullptr; }

 private:
  const volatile uint8_t* m_header = nullptr;
};

}  // namespace btrieve
