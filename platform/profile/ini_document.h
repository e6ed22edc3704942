// One INI file in memory as lines, so that a write changes only the line
// it concerns and keeps comments, blank lines, order and line ends.
//
// Reading rules (those of the platform's profile functions):
// - "[name]" opens a section; "name=value" is a key; blanks around names
//   and values do not count; other lines, and lines starting with ';',
//   are kept but never match.
// - Section and key names compare ignoring case (codepage::fold_char);
//   the first section and the first key of a name win.
// - Text is bytes (Shift-JIS); only ASCII delimiters are looked for, one
//   whole character at a time.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

class IniDocument {
 public:
  static IniDocument parse(std::string_view bytes);
  // The file's bytes; new lines end like the file's first line (CR LF for
  // a new file).
  std::string text() const;

  std::vector<std::string> sections() const;
  bool has_section(std::string_view section) const;
  // Key names of a section in file order; empty when it has none.
  std::vector<std::string> keys(std::string_view section) const;
  // The value as written, blanks around it removed; quotes are the
  // reader's business (see profile.h).
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Replaces the key's line, or adds the key after the section's last line
  // (adding the section at the end of the file when it is missing).
  void set(std::string_view section, std::string_view key, std::string_view value);
  bool remove_key(std::string_view section, std::string_view key);
  // Removes the section's header and every line up to the next section.
  bool remove_section(std::string_view section);

 private:
  enum class Kind { Other, Section, Key };
  struct Line {
    std::string text;
    Kind kind = Kind::Other;
    std::string name;
    std::string value;
  };
  static Line classify(std::string text);
  // [begin, end) of the first section of this name: the header index and
  // the index of the next header (or the end).
  std::optional<std::pair<size_t, size_t>> find_section(std::string_view section) const;
  std::optional<size_t> find_key(std::pair<size_t, size_t> range, std::string_view key) const;

  std::vector<Line> m_lines;
  std::string m_eol = "\r\n";
  bool m_final_eol = true;
};

}  // namespace platform::profile
