// The process-wide SharedSession of the product library, mapped once per
// process from a named shared section (owner-only), and the bounded text
// copy that every writer of its texts uses.
#pragma once
#include <cstddef>

#include "shared/shared_session.h"

namespace setup {

// The section, created zero-filled by the first process. When it cannot be
// mapped, a private zeroed copy serves this process alone.
SharedSession& shared_session();

// The name of the section (platform/shm adds the user and prefix).
inline constexpr const char* kSharedSessionSection = "SharedSession";

// Copies at most size - 1 bytes of `text` and a NUL into `field`, never
// ending inside a double-byte character; the rest of the field is cleared.
// A null text writes an empty one.
void copy_bounded(char* field, std::size_t size, const char* text);

}  // namespace setup
