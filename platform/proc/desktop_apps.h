// The program that the desktop opens files of an extension with, from the
// freedesktop.org data on this machine: the MIME type of "*.ext" from the
// shared MIME database (mime/globs2, mime/globs), the default application
// of that type (mimeapps.list: default, then added associations; then
// applications/mimeinfo.cache) and the Exec line of its desktop entry.
// The usual XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS variables choose the folders searched.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::proc {

// `extension` includes its leading dot. The result is the program's
// absolute path (a bare program name found through PATH), or nullopt.
std::optional<std::string> associated_program(std::string_view extension);

}  // namespace platform::proc
