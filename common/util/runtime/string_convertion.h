// Formatting with an argument list the caller built itself: the platform's
// wvsprintf convention, where the list is a pointer to consecutive argument
// slots, one per conversion, each as wide as a pointer (8 bytes here).
#pragma once
#include <cstdint>
#include <string>

#include "shared/export.h"

// The output's room, NUL included.
inline constexpr size_t kStringConvertionSize = 1024;

// Formats `format` with the slots at `args` into `out` (format first,
// argument list second, output last). Conversions: %d %i %u %x %X %c %s %p
// and %%, with the flags "-", "0" and "#", a width, a precision and the
// size prefixes h and l; %s of a null pointer gives "(null)". The output
// is cut at kStringConvertionSize - 1 bytes, never inside a double-byte
// character.
YORB_EXPORT void StringConvertion(const char* format, const void* args, char* out);

namespace yorb::runtime {

std::string format_slots(const char* format, const uintptr_t* slots, size_t limit);

}  // namespace yorb::runtime
