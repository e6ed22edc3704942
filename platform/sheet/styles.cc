// Cell formats on the styles part.
#include "platform/sheet/styles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/sheet/palette.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/xml_text.h"

namespace platform::sheet {
namespace {

// Keeps the styles part as an XML tree and edits it in place, starting from this minimal text when
// the package has no such part. A cell format is a position in cellXfs. The with_ methods never
// alter an existing format: they go through derive, which copies one, changes the copy and returns
// the position of an equal format or of the newly appended one. Fonts, fills and borders are
// shared in the same way by add_component. The maps filled by the constructor must stay in step
// with the tree, and the package sees the changes only at save.
constexpr const char* kMinimalStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "</styleSheet>";

// The built-in number formats a reader knows without a numFmt entry.
struct Builtin {
  unsigned id;
  const char* code;
};
constexpr Builtin kBuiltins[] = {
    {0, "General"}, {1, "0"},         {2, "0.00"},    {3, "#,##0"},     {4, "#,##0.00"}, {9, "0%"},
    {10, "0.00%"},  {11, "0.00E+00"}, {12, "# ?/?"},  {13, "# ?\?/?\?"},  {14, "mm-dd-yy"}, {49, "@"},
};

// Children of <border> in schema order.
constexpr std::string_view kBorderOrder[] = {"start", "left", "end", "right", "top", "bottom", "diagonal",
                                             "vertical", "horizontal"};

// Both diagonal directions share the one <diagonal> element; flags on <border> tell which of them
// is drawn.
const char* side_name(BorderSide side) {
  switch (side) {
    case BorderSide::Left: return "left";
    case BorderSide::Right: return "right";
    case BorderSide::Top: return "top";
    case BorderSide::Bottom: return "bottom";
    default: return "diagonal";
  }
}

// A format as what it looks like: its attributes and those of what it
// holds in name order, so that the order the changes came in (which sets
// the attributes' written order) makes no other format.
void append_look(std::string& out, xmlNode* node) {
  out += '<';
  // The namespace address is used instead of the prefix, so the same element written with
  // different prefixes compares equal.
  if (node->ns && node->ns->href) out.append(reinterpret_cast<const char*>(node->ns->href)).append("|");
  out += reinterpret_cast<const char*>(node->name);
  std::vector<std::pair<std::string, std::string>> attrs;
  for (xmlAttr* a = node->properties; a; a = a->next) {
    std::string name = a->ns && a->ns->href ? reinterpret_cast<const char*>(a->ns->href) + std::string("|") : "";
    name += reinterpret_cast<const char*>(a->name);
    attrs.push_back({std::move(name), text_of(reinterpret_cast<xmlNode*>(a))});
  }
  std::sort(attrs.begin(), attrs.end());
  for (const auto& [name, value] : attrs) out.append(" ").append(name).append("=\"").append(value).append("\"");
  out += '>';
  std::vector<std::string> inner;
  for (xmlNode* c = node->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      inner.emplace_back();
      append_look(inner.back(), c);
    } else if (c->type == XML_TEXT_NODE && c->content) {
      inner.push_back(reinterpret_cast<const char*>(c->content));
    }
  }
  // Children are sorted by their finished text, so their order does not count either. The result
  // serves only as a comparison key and is not written to the part.
  std::sort(inner.begin(), inner.end());
  for (const auto& i : inner) out += i;
  out += "</>";
}

std::string look_of(xmlNode* xf) {
  std::string key;
  append_look(key, xf);
  return key;
}

// Empty text gives 0, so a reference without a value means the first entry.
unsigned to_index(const std::string& s) {
  return s.empty() ? 0 : static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10));
}

}  // namespace

Styles::Styles(ZipPackage& package, std::string part) : m_package(package), m_part(std::move(part)) {
  m_doc = parse_xml(m_package.has(m_part) ? m_package.read(m_part) : std::string(kMinimalStyles), m_part);
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* xfs = first_child(root, "cellXfs");
  if (!xfs) {
    // The names listed are the elements that come after cellXfs in the schema, so that the new one
    // can be placed ahead of them.
    xfs = add_element(root, "cellXfs", {"cellStyles", "dxfs", "tableStyles", "colors", "extLst"});
    // Format 0 has to exist, because xf_node and derive fall back to it for an index out of range.
    set_attr(add_element(xfs, "xf"), "numFmtId", "0");
  }
  m_xfs = children(xfs, "xf");
  // emplace keeps the first entry for a look, so of several equal formats the lowest index is the
  // one reused.
  for (unsigned i = 0; i < m_xfs.size(); ++i) m_by_content.emplace(look_of(m_xfs[i]), i);
  // The workbook's own fonts, fills and borders are reused as new ones are.
  for (const char* list : {"fonts", "fills", "borders"}) {
    // The item name is the list name without its last letter: "fonts" holds "font".
    std::string_view item = std::string_view(list).substr(0, std::string_view(list).size() - 1);
    unsigned n = 0;
    // The list name leads the key, which keeps the three kinds apart in one map. `n` also advances
    // for duplicates, so it stays the element's position in the list.
    for (xmlNode* c : children(first_child(root, list), item)) m_components.emplace(list + dump_node(m_doc.get(), c), n++);
  }
  for (xmlNode* f : children(first_child(root, "numFmts"), "numFmt")) {
    unsigned id = to_index(attr(f, "numFmtId"));
    m_number_formats.emplace(attr(f, "formatCode"), id);
    // Keeps the next id above every id the workbook defines, so a new format cannot take over an
    // existing one.
    m_next_number_format = std::max(m_next_number_format, id + 1);
  }
  for (xmlNode* rgb : children(first_child(first_child(root, "colors"), "indexedColors"), "rgbColor"))
    m_palette.push_back(attr(rgb, "rgb"));
}

xmlNode* Styles::xf_node(unsigned xf) const { return m_xfs.at(xf < m_xfs.size() ? xf : 0); }

// Follows the format's id attribute to the item at that position in the list; nullptr when the
// list is shorter. The node still belongs to the tree, so callers copy it before making changes.
xmlNode* Styles::component(const char* list, const char* id_attr, unsigned xf) const {
  auto items = children(first_child(xmlDocGetRootElement(m_doc.get()), list), std::string_view(list).substr(0, std::string_view(list).size() - 1));
  unsigned id = to_index(attr(xf_node(xf), id_attr));
  return id < items.size() ? items[id] : nullptr;
}

// Takes over `node`: it is either freed in favour of an equal entry or attached to the tree, so
// the caller must not use it afterwards.
unsigned Styles::add_component(const char* list, xmlNode* node) {
  // Equal components share one entry.
  std::string key = list + dump_node(m_doc.get(), node);
  if (auto it = m_components.find(key); it != m_components.end()) {
    xmlFreeNode(node);
    return it->second;
  }
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  xmlNode* parent = first_child(root, list);
  if (!parent) {
    // Each case names the lists that follow the new one in schema order.
    std::vector<std::string_view> before;
    if (std::string_view(list) == "fonts") before = {"fills", "borders", "cellStyleXfs", "cellXfs"};
    if (std::string_view(list) == "fills") before = {"borders", "cellStyleXfs", "cellXfs"};
    if (std::string_view(list) == "borders") before = {"cellStyleXfs", "cellXfs"};
    parent = add_element(root, list, before);
  }
  // The number of items before the node is added is the position it will have.
  unsigned index = static_cast<unsigned>(children(parent, std::string_view(list).substr(0, std::string_view(list).size() - 1)).size());
  xmlAddChild(parent, node);
  m_components[key] = index;
  return index;
}

template <class Change>
unsigned Styles::derive(unsigned xf, const std::string& key, Change change) {
  if (xf >= m_xfs.size()) xf = 0;
  // The key joins the base format and the change, such as "3|font:FFFF0000". Asking for the same
  // change again is answered from the map without copying a node.
  std::string full = std::to_string(xf) + "|" + key;
  if (auto it = m_derived.find(full); it != m_derived.end()) return it->second;
  // A deep copy, so children such as the alignment come along and the original stays as it is for
  // the cells using it.
  xmlNode* copy = xmlCopyNode(m_xfs[xf], 1);
  change(copy);
  std::string content = look_of(copy);
  // Different routes can lead to the same look, for instance fill then font, or font then fill.
  // The copy is dropped and the route remembered.
  if (auto it = m_by_content.find(content); it != m_by_content.end()) {
    xmlFreeNode(copy);
    return m_derived[full] = it->second;
  }
  // Tested only after both lookups, so a workbook at the limit can still use the formats it has.
  // The copy is not yet in the tree and must be freed here before throwing.
  if (m_xfs.size() >= kMaxCellFormats) {
    xmlFreeNode(copy);
    throw SheetError("異なるセルの書式が多すぎます。");
  }
  // The copy goes to the end of both the tree's list and m_xfs, which keeps the index equal to the
  // position in the written part.
  xmlAddChild(m_xfs[0]->parent, copy);
  unsigned index = static_cast<unsigned>(m_xfs.size());
  m_xfs.push_back(copy);
  m_by_content.emplace(std::move(content), index);
  m_derived[full] = index;
  return index;
}

// The workbook's own numFmt entries are asked before the built-in table, so an entry that
// redefines a built-in id wins. An id found in neither reads as "General".
std::string Styles::number_format(unsigned xf) const {
  unsigned id = to_index(attr(xf_node(xf), "numFmtId"));
  for (xmlNode* f : children(first_child(xmlDocGetRootElement(m_doc.get()), "numFmts"), "numFmt"))
    if (to_index(attr(f, "numFmtId")) == id) return attr(f, "formatCode");
  for (const auto& b : kBuiltins)
    if (b.id == id) return b.code;
  return "General";
}

std::string Styles::border_style(unsigned xf, BorderSide side) const {
  xmlNode* border = component("borders", "borderId", xf);
  if (!border) return {};
  // The shared diagonal element may carry a style for the other direction only, so this
  // direction's flag is checked first.
  if (side == BorderSide::DiagonalDown && attr(border, "diagonalDown") != "1" && attr(border, "diagonalDown") != "true")
    return {};
  if (side == BorderSide::DiagonalUp && attr(border, "diagonalUp") != "1" && attr(border, "diagonalUp") != "true")
    return {};
  xmlNode* s = first_child(border, side_name(side));
  // A border may name its sides start and end in place of left and right.
  if (!s && side == BorderSide::Left) s = first_child(border, "start");
  if (!s && side == BorderSide::Right) s = first_child(border, "end");
  std::string style = attr(s, "style");
  // "none" and a missing style come back alike, as empty text.
  return style == "none" ? std::string() : style;
}

unsigned Styles::with_font_color(unsigned xf, const std::string& argb) {
  return derive(xf, "font:" + argb, [&](xmlNode* copy) {
    xmlNode* old = component("fonts", "fontId", xf);
    // Copying the current font keeps its name, size and weight; a bare font is made only when the
    // format points at none.
    xmlNode* font = old ? xmlCopyNode(old, 1) : xmlNewDocNode(m_doc.get(), xf_node(0)->ns, BAD_CAST "font", nullptr);
    // The old colour may be given in another form, such as a theme or an index, so the whole
    // element is replaced.
    if (xmlNode* c = first_child(font, "color")) remove_node(c);
    xmlNode* color = add_element(font, "color", {"name", "family", "charset", "scheme"});
    if (argb.empty()) set_attr(color, "auto", "1");
    else set_attr(color, "rgb", argb);
    set_attr(copy, "fontId", std::to_string(add_component("fonts", font)));
    set_attr(copy, "applyFont", "1");
  });
}

unsigned Styles::with_fill(unsigned xf, const std::string& argb) {
  return derive(xf, "fill:" + argb, [&](xmlNode* copy) {
    // Built from nothing, not copied, so no earlier pattern or gradient remains.
    xmlNode* fill = xmlNewDocNode(m_doc.get(), xf_node(0)->ns, BAD_CAST "fill", nullptr);
    xmlNode* pattern = add_element(fill, "patternFill");
    if (argb.empty()) {
      set_attr(pattern, "patternType", "none");
    } else {
      set_attr(pattern, "patternType", "solid");
      // In a solid pattern the foreground colour is the one that shows.
      set_attr(add_element(pattern, "fgColor"), "rgb", argb);
      set_attr(add_element(pattern, "bgColor"), "indexed", "64");
    }
    set_attr(copy, "fillId", std::to_string(add_component("fills", fill)));
    set_attr(copy, "applyFill", "1");
  });
}

unsigned Styles::with_border(unsigned xf, BorderSide side, const std::string& style) {
  // The side's number is part of the key because both diagonals have the same name; without it one
  // would be answered with the other's format.
  return derive(xf, std::string("border:") + side_name(side) + std::to_string(static_cast<int>(side)) + ":" + style,
                [&](xmlNode* copy) {
    xmlNode* old = component("borders", "borderId", xf);
    xmlNode* border;
    if (old) {
      border = xmlCopyNode(old, 1);
    } else {
      border = xmlNewDocNode(m_doc.get(), xf_node(0)->ns, BAD_CAST "border", nullptr);
      for (auto n : {"left", "right", "top", "bottom", "diagonal"}) add_element(border, n);
    }
    const char* name = side_name(side);
    xmlNode* s = first_child(border, name);
    if (!s) {
      std::vector<std::string_view> before;
      bool past = false;
      // Collects the names after this side: for "top" that is bottom, diagonal, vertical and
      // horizontal.
      for (auto n : kBorderOrder) {
        if (past) before.push_back(n);
        past = past || n == name;
      }
      s = add_element(border, name, before);
    }
    if (side == BorderSide::DiagonalDown) set_attr(border, "diagonalDown", style.empty() ? "0" : "1");
    if (side == BorderSide::DiagonalUp) set_attr(border, "diagonalUp", style.empty() ? "0" : "1");
    if (style.empty()) {
      remove_attr(s, "style");
    } else {
      set_attr(s, "style", style);
      // A colour the side already has is kept when only its line style changes.
      if (!first_child(s, "color")) set_attr(add_element(s, "color"), "indexed", "64");
    }
    set_attr(copy, "borderId", std::to_string(add_component("borders", border)));
    set_attr(copy, "applyBorder", "1");
  });
}

unsigned Styles::with_horizontal(unsigned xf, const std::string& horizontal) {
  return derive(xf, "align:" + horizontal, [&](xmlNode* copy) {
    // An existing alignment is edited in the copy, so its other attributes, such as wrapping,
    // remain.
    xmlNode* a = first_child(copy, "alignment");
    if (!a) a = add_element(copy, "alignment", {"protection", "extLst"});
    set_attr(a, "horizontal", horizontal);
    set_attr(copy, "applyAlignment", "1");
  });
}

unsigned Styles::with_number_format(unsigned xf, const std::string& given) {
  // Compared as it will be written.
  const std::string code = xml_carriable(given);
  return derive(xf, "numfmt:" + code, [&](xmlNode* copy) {
    unsigned id = 0;
    bool found = false;
    // A built-in code is used by its id and needs no numFmt entry.
    for (const auto& b : kBuiltins)
      if (code == b.code) {
        id = b.id;
        found = true;
      }
    if (!found) {
      if (auto it = m_number_formats.find(code); it != m_number_formats.end()) {
        id = it->second;
      } else {
        xmlNode* root = xmlDocGetRootElement(m_doc.get());
        xmlNode* list = first_child(root, "numFmts");
        if (!list) list = add_element(root, "numFmts", {"fonts", "fills", "borders", "cellStyleXfs", "cellXfs"});
        xmlNode* f = add_element(list, "numFmt");
        id = m_next_number_format++;
        set_attr(f, "numFmtId", std::to_string(id));
        set_attr(f, "formatCode", code);
        // Recorded at once, so another base format given the same code shares this id.
        m_number_formats.emplace(code, id);
      }
    }
    set_attr(copy, "numFmtId", std::to_string(id));
    set_attr(copy, "applyNumberFormat", "1");
  });
}

void Styles::save() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  for (const char* list : {"numFmts", "fonts", "fills", "borders", "cellXfs"}) {
    xmlNode* l = first_child(root, list);
    if (!l) continue;
    size_t n = 0;
    // Additions leave the count attributes alone, so they are set here from the tree. Only
    // elements count; whitespace between them is text nodes.
    for (xmlNode* c = l->children; c; c = c->next) n += c->type == XML_ELEMENT_NODE;
    set_attr(l, "count", std::to_string(n));
  }
  m_package.write(m_part, dump_xml(m_doc.get()));
}

}  // namespace platform::sheet
