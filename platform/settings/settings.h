// Settings that identify machines, servers and accounts. None has a
// built-in value: a missing setting reads as empty and callers then behave
// as for an empty value.
//
// The file is read from $R77140_SETTINGS, else /etc/r77140/settings.conf:
// lines "Name=Value" (spaces around the name trimmed, the value taken as
// its bytes up to the end of line), '#' or ';' starting a comment line.
// Keep it readable by its owner only: it may hold passwords.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::settings {

std::optional<std::string> get(std::string_view name);
std::string get_or_empty(std::string_view name);

// The file the settings come from.
std::string file_path();

// Forget what was read so the next get() reads the file again.
void reload();

// Tests: a value that wins over the file, and its removal.
void set_override(std::string_view name, std::string_view value);
void clear_overrides();

}  // namespace platform::settings
