// SQLite's shared index beside a data file ("-shm") is mapped by every
// connection, and SQLite lengthens it by writing one byte at the end of
// each 4 KiB page: on a file system with smaller blocks that leaves holes,
// and a write through the mapping into a hole on a full disk ends the
// process (SIGBUS). SQLite's own system calls for writing are taken over
// so that such a one-byte write first reserves its whole page; a page that
// cannot be reserved fails the write, which SQLite answers as an error.
#pragma once

namespace btrieve {

// Takes SQLite's writes over once per process (before the first open).
void reserve_index_pages();

}  // namespace btrieve
