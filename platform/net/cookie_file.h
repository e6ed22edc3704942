// Where the user's cookie store lies and how it is read and written: a
// folder that is the user's own and that nobody else may write, a file
// that is the user's own plain file (never read or written through a
// link), replaced whole by a new owner-only file created exclusively.
//
// The place: the setting "CookieStore", else
// $XDG_DATA_HOME/r77140/cookies.txt, else $HOME/.local/share/r77140/
// cookies.txt. With neither set there is no store: a shared folder is
// never taken in their place.
#pragma once
#include <string>

namespace platform::net::cookies {

struct StoreFile {
  std::string path;     // empty when there is no safe store
  std::string problem;  // why, when there is none
};

// The store's path; its folder made (0700) when missing and checked.
StoreFile locate_store();

// The store's text (empty when there is no file yet); false with
// `problem` when the file is not the user's own plain file.
bool read_store(const std::string& path, std::string* text, std::string* problem);

// Replaces the store with `text` (a new 0600 file renamed over it).
bool write_store(const std::string& path, const std::string& text, std::string* problem);

}  // namespace platform::net::cookies
