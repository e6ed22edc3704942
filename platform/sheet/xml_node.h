// A thin layer over libxml2 trees for the parts of a workbook: parse and
// dump, and the few node operations the object model needs. Elements are
// found by local name, so any namespace prefix a writer chose is kept.
#pragma once
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sheet {

struct XmlDocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Parses a part; throws SheetError naming `part_name` when it is no XML.
XmlDocPtr parse_xml(const std::string& bytes, std::string_view part_name);
// The document with its declaration, UTF-8, standalone.
std::string dump_xml(xmlDoc* doc);
// One element and all below it as text.
std::string dump_node(xmlDoc* doc, xmlNode* node);

xmlNode* first_child(xmlNode* parent, std::string_view local);
std::vector<xmlNode*> children(xmlNode* parent, std::string_view local);
bool is_element(xmlNode* node, std::string_view local);

std::string attr(xmlNode* node, const char* name);  // empty when absent
bool has_attr(xmlNode* node, const char* name);
// Values and texts are written under xml_text.h's rule.
void set_attr(xmlNode* node, const char* name, std::string_view value);
void remove_attr(xmlNode* node, const char* name);
// The text of an element and all below it.
std::string text_of(xmlNode* node);
// The element's content replaced by `text`.
void set_text(xmlNode* node, std::string_view text);

// A new element in the parent's namespace, appended, or inserted in front
// of the first child whose local name is one of `before` (schema order).
xmlNode* add_element(xmlNode* parent, std::string_view local, const std::vector<std::string_view>& before = {});
xmlNode* add_text_element(xmlNode* parent, std::string_view local, std::string_view text);
void remove_node(xmlNode* node);

}  // namespace platform::sheet
