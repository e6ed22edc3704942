// Worksheet: conditional formats, data validations and hyperlinks. Each
// applies to ranges of cells and goes where its cells go: pasted with
// them, moved, shrunk or dropped as rows are inserted and removed, as the
// application does. Their formulas are written as seen from the top-left
// cell of the first range, and are kept so as cells move.
//
// The extension list holds the same in the application's later form (a
// range as an element of its own, formulas as elements); those go exactly
// as their main twins do. A data bar is two rules, one in each form, tied
// by an id: a copy gets an id of its own, shared with its twin's copy.
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "platform/sheet/workbook.h"
#include "platform/sheet/worksheet.h"

namespace platform::sheet {
namespace {

// libxml2's option (not in its public header) that drops the namespace
// declarations a copy took along although its new place has them.
constexpr int kRemoveRedundantNamespaces = 1;


std::vector<RangeRef> parse_sqref(const std::string& text) {
  std::vector<RangeRef> ranges;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at)
      if (auto r = parse_range(std::string_view(text).substr(at, end - at))) ranges.push_back(*r);
    at = end + 1;
  }
  return ranges;
}

std::string sqref_text(const std::vector<RangeRef>& ranges) {
  std::string s;
  for (const auto& r : ranges) s += (s.empty() ? "" : " ") + range_name(r);
  return s;
}

// The formula elements of a rule or validation, in either form: the
// innermost "formula", "formula1", "formula2" and "f" elements.
void collect_formulas(xmlNode* node, std::vector<xmlNode*>& out) {
  for (xmlNode* n = node->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    bool inner = true;
    for (xmlNode* c = n->children; c; c = c->next) inner = inner && c->type != XML_ELEMENT_NODE;
    if (inner && (is_element(n, "formula") || is_element(n, "formula1") || is_element(n, "formula2") || is_element(n, "f")))
      out.push_back(n);
    else if (!inner)
      collect_formulas(n, out);
  }
}

std::vector<xmlNode*> formulas_of(xmlNode* node) {
  std::vector<xmlNode*> out;
  collect_formulas(node, out);
  return out;
}

// The ranges as written: an attribute, or (in the extension list) an
// element of their own.
std::string ranges_text(xmlNode* node) {
  if (xmlNode* e = first_child(node, "sqref")) return text_of(e);
  return attr(node, is_element(node, "hyperlink") ? "ref" : "sqref");
}

void set_ranges_text(xmlNode* node, const std::string& text) {
  if (xmlNode* e = first_child(node, "sqref")) set_text(e, text);
  else set_attr(node, is_element(node, "hyperlink") ? "ref" : "sqref", text);
}

std::string prefixed_name(xmlNode* n) {
  std::string name = reinterpret_cast<const char*>(n->name);
  return n->ns && n->ns->prefix ? reinterpret_cast<const char*>(n->ns->prefix) + (":" + name) : name;
}

// A new rule id in the application's form, "{8 - 4 - 4 - 4 - 12 hex}".
std::string new_rule_id() {
  static std::mt19937_64 random{std::random_device{}()};
  const uint64_t a = random(), b = random();
  char id[40];
  std::snprintf(id, sizeof id, "{%08X-%04X-4%03X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>(a >> 16) & 0xFFFF, static_cast<unsigned>(a) & 0xFFF,
                0x8000 | (static_cast<unsigned>(b >> 48) & 0x3FFF), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return id;
}

// The rule ids of a copy made new: the id attributes of its rules in the
// extension form, and the "id" elements by which a main rule names its
// twin there, each old id mapped the same way throughout one paste.
void renew_rule_ids(xmlNode* node, std::map<std::string, std::string>& renewed) {
  auto mapped = [&](const std::string& old) -> const std::string& {
    auto [it, fresh] = renewed.emplace(old, std::string());
    if (fresh) it->second = new_rule_id();
    return it->second;
  };
  for (xmlNode* n = node->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (is_element(n, "cfRule") && has_attr(n, "id")) set_attr(n, "id", mapped(attr(n, "id")));
    if (is_element(n, "id") && !first_child(n, "id")) set_text(n, mapped(text_of(n)));
    renew_rule_ids(n, renewed);
  }
}
template <class Rewrite>
void rewrite_formulas(xmlNode* node, Rewrite rewrite) {
  for (xmlNode* f : formulas_of(node)) {
    std::string old = text_of(f), now = rewrite(old);
    if (now != old) set_text(f, now);
  }
}

}  // namespace

void Worksheet::add_anchored(std::vector<RangeRef> ranges, xmlNode* node) { m_anchored.add(std::move(ranges), node); }

void Worksheet::load_anchored() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  auto take = [&](xmlNode* node) {
    auto ranges = parse_sqref(ranges_text(node));
    if (ranges.empty()) return;  // kept as it was, applying to nothing we move
    add_anchored(std::move(ranges), node);
  };
  for (xmlNode* cf : children(root, "conditionalFormatting")) take(cf);
  for (xmlNode* dv : children(first_child(root, "dataValidations"), "dataValidation")) take(dv);
  for (xmlNode* link : children(first_child(root, "hyperlinks"), "hyperlink")) take(link);
  for (xmlNode* ext : children(first_child(root, "extLst"), "ext")) {
    for (xmlNode* part = ext->children; part; part = part->next) {
      if (part->type != XML_ELEMENT_NODE) continue;
      if (is_element(part, "conditionalFormattings")) {
        for (xmlNode* cf : children(part, "conditionalFormatting")) take(cf);
      } else if (is_element(part, "dataValidations")) {
        for (xmlNode* dv : children(part, "dataValidation")) take(dv);
      } else if (std::string name = prefixed_name(part);
                 std::find(m_not_understood.begin(), m_not_understood.end(), name) == m_not_understood.end()) {
        m_not_understood.push_back(name);
      }
    }
  }
}

void Worksheet::save_anchored() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  m_anchored.for_each([&](Anchored& a) { set_ranges_text(a.node, sqref_text(a.ranges)); });
  std::vector<xmlNode*> lists = {first_child(root, "dataValidations")};
  std::vector<xmlNode*> ext_rules;
  for (xmlNode* ext : children(first_child(root, "extLst"), "ext")) {
    lists.push_back(first_child(ext, "dataValidations"));
    for (xmlNode* cf : children(first_child(ext, "conditionalFormattings"), "conditionalFormatting"))
      for (xmlNode* rule : children(cf, "cfRule")) ext_rules.push_back(rule);
  }
  for (xmlNode* dvs : lists)
    if (dvs) set_attr(dvs, "count", std::to_string(children(dvs, "dataValidation").size()));
  // Each rule keeps its place among the others, in both forms; copies
  // share their original's place. Priorities are numbered again from 1 so
  // that no two rules share one. The extension half of a data bar has
  // none: its main twin's stands for both.
  std::vector<std::pair<long, xmlNode*>> rules;
  for (xmlNode* cf : children(root, "conditionalFormatting"))
    for (xmlNode* rule : children(cf, "cfRule")) rules.push_back({std::atol(attr(rule, "priority").c_str()), rule});
  for (xmlNode* rule : ext_rules)
    if (has_attr(rule, "priority")) rules.push_back({std::atol(attr(rule, "priority").c_str()), rule});
  std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < rules.size(); ++i) set_attr(rules[i].second, "priority", std::to_string(i + 1));
}

void Worksheet::drop_anchored_node(xmlNode* node) {
  xmlNode* parent = node->parent;
  remove_node(node);
  // A list left without entries goes too, and so on up: the format has no
  // empty one.
  while (parent && !is_element(parent, "worksheet")) {
    bool empty = true;
    for (xmlNode* c = parent->children; c && empty; c = c->next) empty = c->type != XML_ELEMENT_NODE;
    if (!empty) break;
    xmlNode* up = parent->parent;
    remove_node(parent);
    parent = up;
  }
}

void Worksheet::copy_anchored(const RangeRef& src, CellRef dest, const RefRewriter& refs) {
  if (m_anchored.empty()) return;
  const int dr = dest.row - src.first.row, dc = dest.column - src.first.column;
  const RangeRef target{dest, {src.last.row + dr, src.last.column + dc}};
  std::vector<std::pair<std::vector<RangeRef>, xmlNode*>> added;
  std::map<std::string, std::string> renewed;  // rule ids: the original's -> the copy's
  for (auto h : m_anchored.near(src)) {
    const Anchored& a = h.second->second;
    std::vector<RangeRef> pasted;
    for (const auto& r : a.ranges)
      if (auto in = intersection(r, src))
        pasted.push_back({{in->first.row + dr, in->first.column + dc}, {in->last.row + dr, in->last.column + dc}});
    if (pasted.empty()) continue;
    xmlNode* copy = xmlDocCopyNode(a.node, m_doc.get(), 1);
    xmlAddNextSibling(a.node, copy);
    xmlDOMWrapReconcileNamespaces(nullptr, copy, kRemoveRedundantNamespaces);
    renew_rule_ids(copy, renewed);
    // The formulas as seen from the copy's first cell, taken where it
    // was copied from.
    const CellRef anchor = a.ranges.front().first;
    const CellRef from{pasted.front().first.row - dr, pasted.front().first.column - dc};
    rewrite_formulas(copy, [&](const std::string& f) {
      std::string here = shift_relative(f, from.row - anchor.row, from.column - anchor.column);
      return refs ? rewrite_refs(here, refs) : shift_relative(here, dr, dc);
    });
    added.push_back({std::move(pasted), copy});
  }
  // What applied to the cells pasted over applies there no more.
  std::vector<std::pair<std::vector<RangeRef>, xmlNode*>> kept;
  for (auto h : m_anchored.near(target)) {
    Anchored a = m_anchored.take(h);
    bool touched = false;
    for (const auto& r : a.ranges) touched = touched || r.overlaps(target);
    if (!touched) {
      kept.push_back({std::move(a.ranges), a.node});
      continue;
    }
    std::vector<RangeRef> left;
    for (const auto& r : a.ranges)
      for (const auto& part : subtract(r, target)) left.push_back(part);
    if (left.empty()) {
      drop_anchored_node(a.node);
      continue;
    }
    if (left.front().first != a.ranges.front().first) {
      const CellRef was = a.ranges.front().first, now = left.front().first;
      rewrite_formulas(a.node, [&](const std::string& f) { return shift_relative(f, now.row - was.row, now.column - was.column); });
    }
    kept.push_back({std::move(left), a.node});
  }
  for (auto& [ranges, node] : kept) add_anchored(std::move(ranges), node);
  for (auto& [ranges, node] : added) add_anchored(std::move(ranges), node);
}

void Worksheet::shift_anchored(const RowShift& shift) {
  const auto within = [&](const RangeRef& r) { return r.first.column >= shift.first_column && r.last.column <= shift.last_column; };
  for (auto& a : m_anchored.take_all()) {
    std::vector<RangeRef> kept;
    std::optional<CellRef> first_before;  // where the new first cell stood before the shift
    for (const auto& r : a.ranges) {
      auto moved = shift_range(shift, {r.first.row, r.first.column, false, false, ""}, {r.last.row, r.last.column, false, false, ""});
      if (!moved) continue;
      kept.push_back({moved->first, moved->second});
      if (!first_before) {
        first_before = moved->first;
        if (within(r) && moved->first.row >= shift.row) first_before->row -= shift.count;
      }
    }
    if (kept.empty()) {
      drop_anchored_node(a.node);
      continue;
    }
    // When the first cell went, the formulas are seen from the cell that
    // is first now.
    const CellRef was = a.ranges.front().first, now = *first_before;
    if (now != was)
      rewrite_formulas(a.node, [&](const std::string& f) { return shift_relative(f, now.row - was.row, now.column - was.column); });
    add_anchored(std::move(kept), a.node);
  }
}

void Worksheet::rewrite_anchored_formulas(const RefRewriter& cells, const RangeRewriter& ranges) {
  m_anchored.for_each(
      [&](Anchored& a) { rewrite_formulas(a.node, [&](const std::string& f) { return rewrite_refs(f, cells, ranges); }); });
}

}  // namespace platform::sheet
