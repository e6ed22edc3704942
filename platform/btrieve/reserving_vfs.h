// SQLite's shared index beside a data file ("-shm") is mapped by every
// connection, and SQLite lengthens it by writing one byte at the end of
// each 4 KiB page: on a file system with smaller blocks that leaves holes,
// and a write through the mapping into a hole on a full disk ends the
// process (SIGBUS). A file layer over the default one reserves each region
// of the index whole before SQLite maps it; a region that cannot be
// reserved answers as a full disk.
#pragma once

namespace btrieve {

// The name of the layer over SQLite's current default file layer, made
// and registered (not as the default) at the first call for that layer.
const char* reserving_vfs_name();

}  // namespace btrieve
