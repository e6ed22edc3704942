// Parsing and editing of INI files line by line.
#include "platform/profile/ini_document.h"

#include "platform/codepage/sjis.h"

namespace platform::profile {
namespace {

namespace cp = platform::codepage;

// Holds an INI file as a list of lines, each with its text and what classify read from it. parse
// fills the list and text joins it again, so comments, blank lines and untouched entries keep
// their wording and place. Lookups go through find_section and then find_key, and the first match
// wins in both. Edits build new lines through classify too, which keeps name and value in step
// with the text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

IniDocument::Line IniDocument::classify(std::string text) {
  Line line;
  line.text = std::move(text);
  // t points into line.text, so the text must be moved in first and stay unchanged while t is in
  // use.
  std::string_view t = trim(line.text);
  if (t.empty() || t[0] == ';') return line;
  if (t[0] == '[') {
    std::string_view inner = t.substr(1);
    size_t close = cp::find_char(inner, ']');
    line.kind = Kind::Section;
    // Without a "]" the rest of the line is the name, so "[abc" opens section abc; text after the
    // bracket is ignored.
    line.name = std::string(trim(inner.substr(0, close)));
    return line;
  }
  size_t eq = cp::find_char(t, '=');
  // A line without "=" is not an entry, but its text is kept and written back.
  if (eq == std::string_view::npos) return line;
  line.kind = Kind::Key;
  line.name = std::string(trim(t.substr(0, eq)));
  line.value = std::string(trim(t.substr(eq + 1)));
  return line;
}

IniDocument IniDocument::parse(std::string_view bytes) {
  IniDocument doc;
  bool eol_known = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    std::string_view raw = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    bool cr = !raw.empty() && raw.back() == '\r';
    if (cr) raw.remove_suffix(1);
    if (!eol_known && nl != std::string_view::npos) {
      // The first line end found decides for the whole document; a file with mixed ends is written
      // back with this one throughout.
      doc.m_eol = cr ? "\r\n" : "\n";
      eol_known = true;
    }
    doc.m_lines.push_back(classify(std::string(raw)));
    if (nl == std::string_view::npos) {
      // Remembered so that text adds no line end the file did not have. A file that does end in
      // one leaves the loop by its condition, without an extra empty line.
      doc.m_final_eol = false;
      break;
    }
    pos = nl + 1;
  }
  return doc;
}

std::string IniDocument::text() const {
  std::string out;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    out += m_lines[i].text;
    if (i + 1 < m_lines.size() || m_final_eol) out += m_eol;
  }
  return out;
}

std::optional<std::pair<size_t, size_t>> IniDocument::find_section(std::string_view section) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].kind != Kind::Section || !cp::equal_ignore_case(m_lines[i].name, section)) continue;
    // The range runs from the header to just before the next header. A later section of the same
    // name is not searched.
    size_t end = i + 1;
    while (end < m_lines.size() && m_lines[end].kind != Kind::Section) ++end;
    return std::make_pair(i, end);
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::find_key(std::pair<size_t, size_t> range, std::string_view key) const {
  for (size_t i = range.first + 1; i < range.second; ++i) {
    if (m_lines[i].kind == Kind::Key && cp::equal_ignore_case(m_lines[i].name, key)) return i;
  }
  return std::nullopt;
}

std::vector<std::string> IniDocument::sections() const {
  std::vector<std::string> out;
  for (const auto& l : m_lines) {
    if (l.kind == Kind::Section) out.push_back(l.name);
  }
  return out;
}

bool IniDocument::has_section(std::string_view section) const { return find_section(section).has_value(); }

std::vector<std::string> IniDocument::keys(std::string_view section) const {
  std::vector<std::string> out;
  auto range = find_section(section);
  if (!range) return out;
  for (size_t i = range->first + 1; i < range->second; ++i) {
    if (m_lines[i].kind == Kind::Key) out.push_back(m_lines[i].name);
  }
  return out;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const {
  auto range = find_section(section);
  if (!range) return std::nullopt;
  auto at = find_key(*range, key);
  if (!at) return std::nullopt;
  return m_lines[*at].value;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  auto range = find_section(section);
  if (!range) {
    // The last line of a file without a final line end gets one first.
    m_final_eol = true;
    m_lines.push_back(classify("[" + std::string(section) + "]"));
    m_lines.push_back(classify(std::string(key) + "=" + std::string(value)));
    return;
  }
  if (auto at = find_key(*range, key)) {
    Line& l = m_lines[*at];
    // The key keeps its spelling from the file, not the caller's, but indentation and blanks
    // around "=" are lost.
    l = classify(l.name + "=" + std::string(value));
    return;
  }
  // After the section's last line that is not blank.
  size_t insert_at = range->first + 1;
  for (size_t i = range->first + 1; i < range->second; ++i) {
    // Comments count as lines to stay behind; trailing blank ones do not. With the header at 0, an
    // entry at 1 and a blank line at 2, the new entry goes to 2 and the gap before the next
    // section remains.
    if (!trim(m_lines[i].text).empty()) insert_at = i + 1;
  }
  // An entry that becomes the last line of the file is written with a line end.
  if (insert_at == m_lines.size()) m_final_eol = true;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert_at),
                 classify(std::string(key) + "=" + std::string(value)));
}

bool IniDocument::remove_key(std::string_view section, std::string_view key) {
  auto range = find_section(section);
  if (!range) return false;
  auto at = find_key(*range, key);
  if (!at) return false;
  // Takes out the first match; a second entry of the same name in the section would then be the
  // one get finds.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*at));
  return true;
}

bool IniDocument::remove_section(std::string_view section) {
  auto range = find_section(section);
  if (!range) return false;
  // Comments and blank lines up to the next header go with the section.
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                m_lines.begin() + static_cast<std::ptrdiff_t>(range->second));
  return true;
}

}  // namespace platform::profile
