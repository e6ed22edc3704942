// The PALETTE file of the data folder: up to 255 bytes of palette, the
// first 84 of which are 21 little-endian colours.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

namespace setup {

// The file's name in the system's form: the data directory + "\PALETTE".
std::string palette_path(const char* data_dir);

// Reads at most `room` bytes from the file's start into `out` and returns
// how many were read. A file that cannot be opened or closed ends the
// program through the fatal box (owner, caption), its text composed in
// `message` (room: the work area's message buffer).
std::size_t read_palette(HWND owner, const char* caption, char* message, const char* data_dir, uint8_t* out,
                         std::size_t room);

// True when the computer is the installation's file server (its name
// contains the setting FileServerName in upper case): the file server
// keeps no palette of its own. False while the setting is empty.
bool is_file_server(const char* computer_name);

}  // namespace setup
