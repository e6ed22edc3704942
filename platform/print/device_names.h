// The system's reserved device names (CON, AUX, NUL, PRN, LPT1-LPT9,
// COM1-COM9) in every form a path can give them: with a colon, with an
// extension ("LPT1.TXT"), with a drive or folders in front ("C:\LPT1"),
// in any case. Such a path names the device, never a file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::print {

// The device a path names, in upper case without colon, extension or
// folders ("LPT1"); nullopt for a path that names a file.
std::optional<std::string> reserved_device(std::string_view path);

}  // namespace platform::print
