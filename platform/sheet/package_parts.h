// Relationships and content types of an Office Open XML package.
#pragma once
#include <string>

#include "platform/sheet/xml_node.h"
#include "platform/sheet/zip_package.h"

namespace platform::sheet {

namespace reltype {
inline constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kDrawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kCalcChain = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
}  // namespace reltype

// "xl/worksheets/_rels/sheet1.xml.rels" for "xl/worksheets/sheet1.xml".
std::string rels_part_of(const std::string& part);
// A relationship target resolved against the folder of `source_part`.
std::string resolve_target(const std::string& source_part, const std::string& target);

// The relationships of one part (created empty when it has none).
class Relationships {
 public:
  Relationships(ZipPackage& package, const std::string& source_part);
  // The resolved part of the first relationship of `type`; empty if none.
  std::string part_of_type(const char* type) const;
  std::string part_of_id(const std::string& id) const;
  // Adds a relationship to `target_part` (a package path) and answers its id.
  std::string add(const char* type, const std::string& target_part);
  // Drops every relationship of `type`.
  void remove_type(const char* type);
  void save();

 private:
  ZipPackage& m_package;
  std::string m_source, m_part;
  XmlDocPtr m_doc;
};

// [Content_Types].xml.
class ContentTypes {
 public:
  explicit ContentTypes(ZipPackage& package);
  void add_default(const std::string& extension, const std::string& type);
  void add_override(const std::string& part, const std::string& type);
  void remove_override(const std::string& part);
  void save();

 private:
  ZipPackage& m_package;
  XmlDocPtr m_doc;
};

// A package part name not in use yet: prefix + n + suffix, n from 1.
std::string unused_part(const ZipPackage& package, const std::string& prefix, const std::string& suffix);

}  // namespace platform::sheet
