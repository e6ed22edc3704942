// Relationship and content-type parts.
#include "platform/sheet/package_parts.h"

#include <filesystem>

namespace platform::sheet {
namespace {

// Lets a part without relationships be handled like any other: add() finds a root element to
// append to.
constexpr const char* kEmptyRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";

std::string folder_of(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

}  // namespace

std::string rels_part_of(const std::string& part) {
  std::string folder = folder_of(part);
  // An empty part name stands for the package itself and gives "_rels/.rels".
  std::string file = part.substr(folder.empty() ? 0 : folder.size() + 1);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + file + ".rels";
}

std::string resolve_target(const std::string& source_part, const std::string& target) {
  // A leading "/" means from the package root; it is dropped because part names in the package are
  // kept without it.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  // From "xl/drawings/drawing1.xml" the target "../media/image1.png" becomes
  // "xl/media/image1.png". The generic form keeps "/" as the separator on every platform.
  std::filesystem::path p = std::filesystem::path(folder_of(source_part)) / target;
  return p.lexically_normal().generic_string();
}

// Keeps a reference to the package, which must outlive this object. Changes stay in the parsed
// document until save().
Relationships::Relationships(ZipPackage& package, const std::string& source_part)
    : m_package(package), m_source(source_part), m_part(rels_part_of(source_part)) {
  m_doc = parse_xml(m_package.has(m_part) ? m_package.read(m_part) : std::string(kEmptyRels), m_part);
}

// External relationships are passed over, since their targets are no parts of the package.
std::string Relationships::part_of_type(const char* type) const {
  for (xmlNode* r : children(xmlDocGetRootElement(m_doc.get()), "Relationship"))
    if (attr(r, "Type") == type && attr(r, "TargetMode") != "External") return resolve_target(m_source, attr(r, "Target"));
  return {};
}

std::string Relationships::part_of_id(const std::string& id) const {
  for (xmlNode* r : children(xmlDocGetRootElement(m_doc.get()), "Relationship"))
    if (attr(r, "Id") == id) return resolve_target(m_source, attr(r, "Target"));
  return {};
}

std::string Relationships::add(const char* type, const std::string& target_part) {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  std::string id;
  // Takes the lowest free number: with rId1 and rId3 in use the new one is rId2. An equal
  // relationship is not looked for, so adding the same target twice gives two ids.
  for (int n = 1;; ++n) {
    id = "rId" + std::to_string(n);
    bool used = false;
    for (xmlNode* r : children(root, "Relationship")) used = used || attr(r, "Id") == id;
    if (!used) break;
  }
  xmlNode* r = add_element(root, "Relationship");
  set_attr(r, "Id", id);
  set_attr(r, "Type", type);
  // Targets are written relative to the source's folder.
  std::filesystem::path rel =
      std::filesystem::path(target_part).lexically_relative(std::filesystem::path(folder_of(m_source)));
  // From "xl/worksheets/sheet1.xml" the part "xl/drawings/drawing1.xml" is written as
  // "../drawings/drawing1.xml", which resolve_target turns back. For the package's own
  // relationships the path is already relative to the root.
  set_attr(r, "Target", m_source.empty() ? target_part : rel.generic_string());
  return id;
}

void Relationships::remove_type(const char* type) {
  for (xmlNode* r : children(xmlDocGetRootElement(m_doc.get()), "Relationship"))
    if (attr(r, "Type") == type) remove_node(r);
}

// Writes the part even when it did not exist before.
void Relationships::save() { m_package.write(m_part, dump_xml(m_doc.get())); }

ContentTypes::ContentTypes(ZipPackage& package) : m_package(package) {
  m_doc = parse_xml(m_package.read("[Content_Types].xml"), "[Content_Types].xml");
}

// An extension already listed keeps its type, even if another is asked for, so repeated calls add
// nothing.
void ContentTypes::add_default(const std::string& extension, const std::string& type) {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  for (xmlNode* d : children(root, "Default"))
    if (attr(d, "Extension") == extension) return;
  xmlNode* d = add_element(root, "Default", {"Override"});
  set_attr(d, "Extension", extension);
  set_attr(d, "ContentType", type);
}

void ContentTypes::add_override(const std::string& part, const std::string& type) {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  // Part names in the content types start with "/", those in the package do not; remove_override
  // adds it in the same way.
  std::string name = "/" + part;
  for (xmlNode* o : children(root, "Override"))
    if (attr(o, "PartName") == name) return;
  xmlNode* o = add_element(root, "Override");
  set_attr(o, "PartName", name);
  set_attr(o, "ContentType", type);
}

void ContentTypes::remove_override(const std::string& part) {
  for (xmlNode* o : children(xmlDocGetRootElement(m_doc.get()), "Override"))
    if (attr(o, "PartName") == "/" + part) remove_node(o);
}

void ContentTypes::save() { m_package.write("[Content_Types].xml", dump_xml(m_doc.get())); }

// Only looks and reserves nothing: until a part is written under the name, the next call answers
// the same one.
std::string unused_part(const ZipPackage& package, const std::string& prefix, const std::string& suffix) {
  for (int n = 1;; ++n) {
    std::string name = prefix + std::to_string(n) + suffix;
    if (!package.has(name)) return name;
  }
}

}  // namespace platform::sheet
