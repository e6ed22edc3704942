/*
 * Splits a command line into words and sorts them into a Command. The first word must be a command
 * letter; after it switches may stand anywhere, and the other words are taken by position: first
 * the archive, then perhaps a folder, then patterns. parse_command stops at the first word it
 * cannot use and returns nothing but the error text. Whether the files or folders exist is not
 * looked at here.
 */
#include "platform/archive/command_line.h"

#include <cctype>
#include <cstring>

#include "platform/codepage/sjis.h"

namespace platform::archive {
namespace {

constexpr const char* kCommands = "axelvtudp";
// Switches we act on (r x z o) and those accepted for compatibility that
// change nothing here (a attributes, c time-stamp check, m messages,
// n progress indicator, p path compare, i interactive answers).
constexpr const char* kSwitches = "rxzoacmnpi";
constexpr const char* kIgnoredSwitches = "acmnpi";

bool is_folder_word(std::string_view w) {
  if (w.empty()) return false;
  // The last character, stepping whole characters so a trail byte 0x5C is
  // never taken for "\".
  size_t pos = 0, last = 0;
  while (pos < w.size()) {
    last = pos;
    pos += codepage::char_length(w, pos);
  }
  return w.size() - last == 1 && (w[last] == '\\' || w[last] == '/');
}

bool parse_switch_word(std::string_view w, Command& cmd, std::string& error) {
  size_t i = 1;
  while (i < w.size()) {
    char s = static_cast<char>(std::tolower(static_cast<unsigned char>(w[i++])));
    // strchr also finds the closing NUL of the list, so a zero byte needs its own test.
    if (!std::strchr(kSwitches, s) || s == 0) {
      error = "unknown switch: " + std::string(w);
      return false;
    }
    // One word may hold several switches: "-r2x-z" gives r 2, x 0 and z 1.
    int value = 1;
    if (i < w.size() && w[i] == '-') {
      value = 0;
      ++i;
    } else if (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
      value = 0;
      while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) value = value * 10 + (w[i++] - '0');
    }
    cmd.switches[s] = value;
  }
  return true;
}

}  // namespace

// A quote may open inside a word and is dropped: a"b c"d is the one word ab cd, "" is an empty
// word, and a quote left open runs to the end of the line.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string cur;
  bool in_word = false, quoted = false;
  for (size_t pos = 0; pos < line.size();) {
    size_t n = codepage::char_length(line, pos);
    char c = line[pos];
    if (n == 1 && c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (n == 1 && !quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(cur);
      cur.clear();
      in_word = false;
    } else {
      cur.append(line.substr(pos, n));
      in_word = true;
    }
    pos += n;
  }
  if (in_word) words.push_back(cur);
  return words;
}

std::optional<Command> parse_command(std::string_view line, std::string& error) {
  auto words = split_words(line);
  if (words.empty()) {
    error = "no command";
    return std::nullopt;
  }
  Command cmd;
  const std::string& verb = words[0];
  char c = verb.size() == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(verb[0]))) : 0;
  if (!c || !std::strchr(kCommands, c)) {
    error = "unknown command: " + verb;
    return std::nullopt;
  }
  cmd.command = c;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 1 && w[0] == '-') {
      if (!parse_switch_word(w, cmd, error)) return std::nullopt;
    } else if (cmd.archive.empty()) {
      cmd.archive = w;
    } else if (std::strchr("axeu", c) && cmd.folder.empty() && cmd.patterns.empty() && is_folder_word(w)) {
      // Only a word before the first pattern can be the folder; a later "sub\" is a pattern, as it
      // is for d, p, l, v and t.
      cmd.folder = w;
    } else {
      cmd.patterns.push_back(w);
    }
  }
  if (cmd.archive.empty()) {
    error = "no archive named";
    return std::nullopt;
  }
  // -o alone is stored as 1 and a missing switch reads as 5, so both pass; -o0, -o- and -o7 are
  // refused.
  if (cmd.value('o', 5) != 5 && cmd.value('o', 5) != 1) {
    error = "unsupported method switch";
    return std::nullopt;
  }
  return cmd;
}

std::string ignored_switches(const Command& cmd) {
  std::string s;
  for (const auto& [letter, value] : cmd.switches)
    if (std::strchr(kIgnoredSwitches, letter)) s += letter;
  return s;
}

}  // namespace platform::archive
