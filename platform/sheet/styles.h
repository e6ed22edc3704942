// The workbook's cell formats (styles part). A cell names one format by
// index; changing one property of a cell makes a format like its old one
// with that property changed. Formats are reused by look, whatever order
// their properties were set in: a change that gives a format the workbook
// has answers that one, so any number of
// repeated format records make no new format, and past the application's
// limit of cell formats a change is refused.
#pragma once
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sheet/xml_node.h"
#include "platform/sheet/zip_package.h"

namespace platform::sheet {

// The cell formats a workbook of the application may hold.
inline constexpr size_t kMaxCellFormats = 64000;

enum class BorderSide { Left, Right, Top, Bottom, DiagonalDown, DiagonalUp };

class Styles {
 public:
  Styles(ZipPackage& package, std::string part);

  std::string number_format(unsigned xf) const;  // the format code
  // The style name of one border side ("thin", "" for none).
  std::string border_style(unsigned xf, BorderSide side) const;
  // The workbook's own palette entries (ARGB), empty when it has none.
  const std::vector<std::string>& own_palette() const { return m_palette; }

  unsigned with_font_color(unsigned xf, const std::string& argb);  // "" automatic
  unsigned with_fill(unsigned xf, const std::string& argb);        // "" no fill
  unsigned with_border(unsigned xf, BorderSide side, const std::string& style);
  unsigned with_horizontal(unsigned xf, const std::string& horizontal);
  unsigned with_number_format(unsigned xf, const std::string& code);

  void save();

 private:
  xmlNode* xf_node(unsigned xf) const;
  xmlNode* component(const char* list, const char* id_attr, unsigned xf) const;
  unsigned add_component(const char* list, xmlNode* node);
  // A copy of format `xf` changed by `change`, remembered under `key`.
  template <class Change>
  unsigned derive(unsigned xf, const std::string& key, Change change);

  ZipPackage& m_package;
  std::string m_part;
  XmlDocPtr m_doc;
  std::vector<xmlNode*> m_xfs;
  std::vector<std::string> m_palette;
  std::map<std::string, unsigned> m_derived;
  std::unordered_map<std::string, unsigned> m_by_content;  // an <xf>'s look -> index
  std::map<std::string, unsigned> m_components;  // dumped node -> index
  std::unordered_map<std::string, unsigned> m_number_formats;  // code -> id
  unsigned m_next_number_format = 164;  // the first id of a workbook's own
};

}  // namespace platform::sheet
