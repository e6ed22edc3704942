// NetworkCheck: waits until the file server of a network path answers,
// asking the user between attempts, and ends the program when it stays
// away.
#pragma once
#include <cstdint>

#include "platform/win/types.h"
#include "shared/export.h"

// `drive` 0 turns the check off. `path` is a file on the server in network
// form ("\\server\share\..."); the message buffer must hold the longest
// message with its number. Returns 0; does not return when the server
// stays away after eleven attempts or the user gives up.
YORB_EXPORT int32_t NetworkCheck(HWND owner, const char* caption, char* message, uint8_t drive, const char* path);
