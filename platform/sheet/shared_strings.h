// The workbook's shared string table: strings read by index, new strings
// appended once each.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sheet/xml_text.h"
#include "platform/sheet/zip_package.h"

namespace platform::sheet {

class SharedStrings {
 public:
  // Reads `part` when it exists; an empty `part` means the workbook has none.
  SharedStrings(ZipPackage& package, std::string part);

  // The plain text of entry `index` (UTF-8); empty when out of range.
  std::string text(size_t index) const;
  // The index of a plain string, appended when it is new.
  size_t add(const std::string& utf8);
  bool changed() const { return m_added > 0; }
  const std::string& part() const { return m_part; }
  // Writes the part (under `part` when it had none) when strings were added.
  void save(const std::string& part);

 private:
  ZipPackage& m_package;
  std::string m_part;
  // Each original <si> as written, for saving; the strings added after
  // them are written from their text.
  std::vector<std::string> m_items;
  std::deque<std::string> m_texts;  // each entry's plain text (stays in place)
  std::unordered_map<std::string_view, size_t> m_index;  // into m_texts
  std::string m_namespace;  // extra declaration for a prefixed original
  size_t m_added = 0;
};

}  // namespace platform::sheet
