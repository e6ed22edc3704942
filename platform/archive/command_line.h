// The archiver's command line, parsed by ourselves (never by a shell):
// a command letter, switches ("-r2", "-x1", "-z", ...), the archive, an
// optional folder (for a, u, x and e: a word ending in "\" or "/", where
// files are extracted to or where added names start) and name patterns. Words may be quoted
// with double quotes; the scan steps whole Shift-JIS characters.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::archive {

struct Command {
  char command = 0;                // 'a', 'u', 'd', 'x', 'e', 'p', 'l', 'v', 't'
  std::map<char, int> switches;    // letter -> its number (1 when none given; -1 "-x-" style off)
  std::string archive;             // as written (the system's path form)
  std::string folder;              // "" when none
  std::vector<std::string> patterns;

  bool has(char s) const { return switches.count(s) != 0; }
  int value(char s, int missing) const {
    auto it = switches.find(s);
    return it == switches.end() ? missing : it->second;
  }
};

// The words of a command line: blanks separate, double quotes group.
std::vector<std::string> split_words(std::string_view line);

// nullopt with `error` set when the line is not a command we run.
std::optional<Command> parse_command(std::string_view line, std::string& error);

// The switches of the command that are accepted but change nothing here.
std::string ignored_switches(const Command& cmd);

}  // namespace platform::archive
