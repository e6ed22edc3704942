// Named process-wide shared sections: every process that maps a section of
// the same name sees the same bytes.
//
// Lifetime: a section is created zero-filled by the first process that maps
// it and, as POSIX shared memory does, outlives the last process until it
// is unlinked or the machine restarts (the original freed it with the last
// process; here a fresh login session keeps what the suite's other programs
// set). Permissions: owner only (0600); a section of that name made by
// another account, or opened up to others, is refused. Names are prefixed
// with the user id and $R77140_SHM_PREFIX, so tests and users never share a
// section by accident.
#pragma once
#include <cstddef>
#include <string>

namespace platform::shm {

// Maps the section, creating it when missing. Returns null when it cannot
// be created or mapped, when an existing section is smaller than `size`,
// or when it belongs to another user or is open to others.
// The mapping stays for the life of the process.
void* map_section(const std::string& name, std::size_t size);

// Removes the section's name (tests; mappings that exist stay valid).
bool unlink_section(const std::string& name);

// Removes every section of this user under the current prefix (tests and
// benchmarks that ran with a prefix of their own); nothing without one.
void unlink_all_sections();

// The system-wide name the section gets.
std::string section_path(const std::string& name);

}  // namespace platform::shm
