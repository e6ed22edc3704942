// libxml2 helpers for the workbook parts.
#include "platform/sheet/xml_node.h"

#include <libxml/parser.h>

#include <cstring>

#include "platform/sheet/sheet_error.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The type test keeps text and comment nodes out before the name is compared. libxml2 holds a
// prefix apart from the name, so an element written x:row matches "row".
bool local_is(xmlNode* n, std::string_view local) {
  return n && n->type == XML_ELEMENT_NODE && local == reinterpret_cast<const char*>(n->name);
}

}  // namespace

XmlDocPtr parse_xml(const std::string& bytes, std::string_view part_name) {
  // No network, no outside entities, libxml2's size limits kept: parts come
  // from files a user handed us.
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                              XML_PARSE_NONET);
  if (!doc || !xmlDocGetRootElement(doc)) {
    // The tree is still a raw pointer here, so each throw has to free it first; only the return
    // hands it to an owner.
    if (doc) xmlFreeDoc(doc);
    throw SheetError("ブックの部品[" + std::string(part_name) + "]が壊れています。");
  }
  // The format has no DTD; entities declared in one are no part of it and
  // other readers refuse the file.
  if (doc->intSubset || doc->extSubset) {
    xmlFreeDoc(doc);
    throw SheetError("ブックの部品[" + std::string(part_name) + "]にDTDがあります。");
  }
  return XmlDocPtr(doc);
}

std::string dump_xml(xmlDoc* doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
  std::string out(reinterpret_cast<char*>(mem), static_cast<size_t>(size));
  xmlFree(mem);
  return out;
}

std::string dump_node(xmlDoc* doc, xmlNode* node) {
  xmlBufferPtr buf = xmlBufferCreate();
  // Level 0 and format 0 add no indentation, so the whitespace inside the element stays as it is
  // in the tree.
  xmlNodeDump(buf, doc, node, 0, 0);
  // The content belongs to the buffer and has to be copied before the buffer is freed.
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)));
  xmlBufferFree(buf);
  return s;
}

bool is_element(xmlNode* node, std::string_view local) { return local_is(node, local); }

xmlNode* first_child(xmlNode* parent, std::string_view local) {
  if (!parent) return nullptr;
  for (xmlNode* n = parent->children; n; n = n->next)
    if (local_is(n, local)) return n;
  return nullptr;
}

// The vector is a snapshot in document order, so a caller can unlink or free the node it is at
// without losing its place. The nodes still belong to the tree.
std::vector<xmlNode*> children(xmlNode* parent, std::string_view local) {
  std::vector<xmlNode*> out;
  if (!parent) return out;
  for (xmlNode* n = parent->children; n; n = n->next)
    if (local_is(n, local)) out.push_back(n);
  return out;
}

// A plain name finds only an attribute without a namespace; a name with a colon finds the first
// namespaced attribute whose local part matches, whatever its prefix. With id="3" and r:id="rId1"
// on one element, "id" gives 3 and "r:id" gives rId1. An empty value and a missing attribute both
// come back as "".
std::string attr(xmlNode* node, const char* name) {
  std::string s;
  if (!node) return s;
  // Namespaced attributes (r:id) are looked up by local name.
  const char* colon = std::strchr(name, ':');
  xmlChar* v = colon ? nullptr : xmlGetNoNsProp(node, X(name));
  if (colon) {
    for (xmlAttr* a = node->properties; a; a = a->next)
      if (std::string_view(reinterpret_cast<const char*>(a->name)) == colon + 1 && a->ns) {
        v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
        break;
      }
  }
  if (v) {
    s = reinterpret_cast<const char*>(v);
    xmlFree(v);
  }
  return s;
}

bool has_attr(xmlNode* node, const char* name) { return node && xmlHasProp(node, X(name)); }

void set_attr(xmlNode* node, const char* name, std::string_view value) {
  // The copy also supplies the terminating null that libxml2 needs and a string_view does not
  // promise.
  std::string v = xml_carriable(value);
  xmlSetProp(node, X(name), X(v.c_str()));
}

void remove_attr(xmlNode* node, const char* name) {
  if (xmlAttr* a = xmlHasProp(node, X(name))) xmlRemoveProp(a);
}

std::string text_of(xmlNode* node) {
  std::string s;
  if (xmlChar* v = xmlNodeGetContent(node)) {
    s = reinterpret_cast<const char*>(v);
    xmlFree(v);
  }
  return s;
}

xmlNode* add_element(xmlNode* parent, std::string_view local, const std::vector<std::string_view>& before) {
  std::string name(local);
  xmlNode* node = xmlNewDocNode(parent->doc, parent->ns, X(name.c_str()), nullptr);
  if (before.empty()) return xmlAddChild(parent, node);  // no pass over the children
  // Document order decides, not the order of `before`: with children A, B, C and `before` {C, B},
  // the new element lands in front of B. When none matches, it goes last.
  for (xmlNode* n = parent->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (auto b : before)
      if (local_is(n, b)) return xmlAddPrevSibling(n, node);
  }
  return xmlAddChild(parent, node);
}

xmlNode* add_text_element(xmlNode* parent, std::string_view local, std::string_view text) {
  xmlNode* node = add_element(parent, local);
  set_text(node, text);
  return node;
}

// Clearing the content frees the child nodes, so pointers to them must not be used afterwards.
void set_text(xmlNode* node, std::string_view text) {
  // Added, not set: the text is taken as it is, never as entity references.
  xmlNodeSetContent(node, nullptr);
  std::string t = xml_carriable(text);
  xmlNodeAddContent(node, X(t.c_str()));
}

void remove_node(xmlNode* node) {
  // Freeing does not mend the links of parent and siblings, so the node is unlinked first. Its
  // whole subtree goes with it.
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

}  // namespace platform::sheet
