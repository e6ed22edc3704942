// Worksheet: conditional formats, data validations and hyperlinks. Each
// applies to ranges of cells and goes where its cells go: pasted with
// them, moved, shrunk or dropped as rows are inserted and removed, as the
// application does. Their formulas are written as seen from the top-left
// cell of the first range, and are kept so as cells move.
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>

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

// The formula elements of a rule or validation.
std::vector<xmlNode*> formulas_of(xmlNode* node) {
  std::vector<xmlNode*> out;
  for (xmlNode* n = node->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (is_element(n, "cfRule")) {
      for (xmlNode* f : children(n, "formula")) out.push_back(f);
    } else if (is_element(n, "formula1") || is_element(n, "formula2")) {
      out.push_back(n);
    }
  }
  return out;
}

template <class Rewrite>
void rewrite_formulas(xmlNode* node, Rewrite rewrite) {
  for (xmlNode* f : formulas_of(node)) {
    std::string old = text_of(f), now = rewrite(old);
    if (now != old) set_text(f, now);
  }
}

}  // namespace

namespace {

RangeRef bound_of(const std::vector<RangeRef>& ranges) {
  RangeRef b = ranges.front();
  for (const auto& r : ranges) {
    b.first = {std::min(b.first.row, r.first.row), std::min(b.first.column, r.first.column)};
    b.last = {std::max(b.last.row, r.last.row), std::max(b.last.column, r.last.column)};
  }
  return b;
}

}  // namespace

void Worksheet::add_anchored(std::vector<RangeRef> ranges, xmlNode* node) {
  const RangeRef bound = bound_of(ranges);
  m_anchored_tallest = std::max(m_anchored_tallest, bound.rows());
  m_anchored.emplace(bound.first.row, Anchored{std::move(ranges), node, bound});
}

std::vector<Worksheet::AnchoredList::iterator> Worksheet::anchored_near(const RangeRef& area) {
  std::vector<AnchoredList::iterator> near;
  for (auto it = m_anchored.lower_bound(area.first.row - m_anchored_tallest + 1);
       it != m_anchored.end() && it->first <= area.last.row; ++it)
    if (it->second.bound.overlaps(area)) near.push_back(it);
  return near;
}

void Worksheet::load_anchored() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  auto take = [&](xmlNode* node, const char* ref_attr) {
    auto ranges = parse_sqref(attr(node, ref_attr));
    if (ranges.empty()) return;  // kept as it was, applying to nothing we move
    add_anchored(std::move(ranges), node);
  };
  for (xmlNode* cf : children(root, "conditionalFormatting")) take(cf, "sqref");
  for (xmlNode* dv : children(first_child(root, "dataValidations"), "dataValidation")) take(dv, "sqref");
  for (xmlNode* link : children(first_child(root, "hyperlinks"), "hyperlink")) take(link, "ref");
}

void Worksheet::save_anchored() {
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  for (const auto& [row, a] : m_anchored)
    set_attr(a.node, is_element(a.node, "hyperlink") ? "ref" : "sqref", sqref_text(a.ranges));
  if (xmlNode* dvs = first_child(root, "dataValidations")) set_attr(dvs, "count", std::to_string(children(dvs, "dataValidation").size()));
  // Each rule keeps its place among the others; copies share their
  // original's place. Priorities are numbered again from 1 so that no two
  // rules share one.
  std::vector<std::pair<long, xmlNode*>> rules;
  for (xmlNode* cf : children(root, "conditionalFormatting"))
    for (xmlNode* rule : children(cf, "cfRule")) rules.push_back({std::atol(attr(rule, "priority").c_str()), rule});
  std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < rules.size(); ++i) set_attr(rules[i].second, "priority", std::to_string(i + 1));
}

void Worksheet::drop_anchored_node(xmlNode* node) {
  xmlNode* parent = node->parent;
  remove_node(node);
  // A list left without entries goes too: the format has no empty one.
  if (parent && !is_element(parent, "worksheet") && !first_child(parent, "dataValidation") &&
      !first_child(parent, "hyperlink"))
    remove_node(parent);
}

void Worksheet::copy_anchored(const RangeRef& src, CellRef dest, const RefRewriter& refs) {
  if (m_anchored.empty()) return;
  const int dr = dest.row - src.first.row, dc = dest.column - src.first.column;
  const RangeRef target{dest, {src.last.row + dr, src.last.column + dc}};
  std::vector<std::pair<std::vector<RangeRef>, xmlNode*>> added;
  for (auto it : anchored_near(src)) {
    const Anchored& a = it->second;
    std::vector<RangeRef> pasted;
    for (const auto& r : a.ranges)
      if (auto in = intersection(r, src))
        pasted.push_back({{in->first.row + dr, in->first.column + dc}, {in->last.row + dr, in->last.column + dc}});
    if (pasted.empty()) continue;
    xmlNode* copy = xmlDocCopyNode(a.node, m_doc.get(), 1);
    xmlAddNextSibling(a.node, copy);
    xmlDOMWrapReconcileNamespaces(nullptr, copy, kRemoveRedundantNamespaces);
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
  for (auto it : anchored_near(target)) {
    Anchored a = std::move(it->second);
    m_anchored.erase(it);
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
  AnchoredList before = std::move(m_anchored);
  m_anchored.clear();
  m_anchored_tallest = 1;
  for (auto& [row, a] : before) {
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
  for (auto& [row, a] : m_anchored)
    rewrite_formulas(a.node, [&](const std::string& f) { return rewrite_refs(f, cells, ranges); });
}

}  // namespace platform::sheet
