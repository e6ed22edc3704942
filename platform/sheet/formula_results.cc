// Streaming read of saved formula results.
#include "platform/sheet/formula_results.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/sheet/cell_ref.h"
#include "platform/sheet/package_parts.h"
#include "platform/sheet/shared_strings.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/xml_node.h"

namespace platform::sheet {
namespace {

// The state of one sheet part's reading: the cell being read and what of
// it has been seen.
struct CellReader {
  // Both pointers are borrowed from read_formula_results and must outlive the parse.
  SheetResults* out;
  std::vector<std::pair<std::pair<int, int>, size_t>>* shared;  // results that name a shared string
  // `capture` is on only inside a value or an inline text, and `dtd` stays set for the whole part;
  // the other flags describe the current cell.
  bool in_cell = false, formula = false, capture = false, in_inline = false, dtd = false;
  std::string ref, type, value;
};

std::string_view name_of(const xmlChar* local) { return reinterpret_cast<const char*>(local); }

void start_element(void* context, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**,
                   int attribute_count, int, const xmlChar** attributes) {
  auto& r = *static_cast<CellReader*>(context);
  std::string_view name = name_of(local);
  if (name == "c") {
    r.in_cell = true;
    // One reader serves the whole sheet, so whatever the previous cell left behind must go, or a
    // plain cell would pass for a formula.
    r.formula = r.capture = r.in_inline = false;
    r.ref.clear();
    r.type.clear();
    r.value.clear();
    // Each attribute: local name, prefix, URI, value start, value end.
    for (int i = 0; i < attribute_count; ++i) {
      // libxml2 hands over five pointers per attribute. The value is not ended by a zero byte, so
      // its length is the distance between the last two.
      const xmlChar** a = attributes + 5 * i;
      std::string_view attribute = name_of(a[0]);
      std::string value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
      if (attribute == "r") r.ref = std::move(value);
      else if (attribute == "t") r.type = std::move(value);
    }
  } else if (r.in_cell) {
    // A "t" counts only inside "is". Rich inline text has several of them, and their texts are
    // joined in `value`.
    if (name == "f") r.formula = true;
    else if (name == "is") r.in_inline = true;
    else if (name == "v" || (name == "t" && r.in_inline)) r.capture = true;
  }
}

void end_element(void* context, const xmlChar* local, const xmlChar*, const xmlChar*) {
  auto& r = *static_cast<CellReader*>(context);
  std::string_view name = name_of(local);
  if (name == "v" || name == "t") {
    r.capture = false;
  } else if (name == "is") {
    r.in_inline = false;
  } else if (name == "c" && r.in_cell) {
    r.in_cell = false;
    auto at = parse_cell(r.ref);
    // Judged at the end of the cell, when its formula and value have both been seen. A formula
    // without a saved value leaves no entry.
    if (!r.formula || !at || r.value.empty()) return;
    std::pair<int, int> key{at->row, at->column};
    // A shared string is known only by its index here, so it is put aside until the sheet is read.
    // The other known types are stored at once, with "n" turned into the empty type; an unknown
    // type is dropped.
    if (r.type == "s") {
      r.shared->push_back({key, static_cast<size_t>(std::strtoul(r.value.c_str(), nullptr, 10))});
    } else if (r.type == "inlineStr" || r.type == "str") {
      (*r.out)[key] = {"str", std::move(r.value)};
    } else if (r.type.empty() || r.type == "n" || r.type == "b" || r.type == "e") {
      (*r.out)[key] = {r.type == "n" ? "" : r.type, std::move(r.value)};
    }
  }
}

// The parser may deliver one text in several calls, so each piece is appended; assigning would
// keep only the last.
void characters(void* context, const xmlChar* text, int length) {
  auto& r = *static_cast<CellReader*>(context);
  if (r.capture) r.value.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

// Called for a DOCTYPE. It only sets a flag, since an exception must not pass through the C
// parser; read_sheet throws afterwards.
void internal_subset(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  static_cast<CellReader*>(context)->dtd = true;
}

struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

void read_sheet(const std::string& bytes, const std::string& part, CellReader& reader) {
  // Callbacks left null are not called, so no tree is built.
  xmlSAXHandler sax{};
  // Without this mark libxml2 would not use the namespace-aware callbacks set below.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = start_element;
  sax.endElementNs = end_element;
  sax.characters = characters;
  sax.internalSubset = internal_subset;
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreatePushParserCtxt(&sax, &reader, nullptr, 0, nullptr));
  if (!parser) throw SheetError("ブックの部品[" + part + "]が壊れています。");
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);
  // In pieces: the parser refuses one chunk of a large sheet whole (more
  // than it looks ahead in), where it reads the same bytes piece by piece.
  constexpr size_t kPiece = size_t{1} << 18;
  int failed = 0;
  for (size_t at = 0; !failed;) {
    // A part of 600,000 bytes goes in as 262,144, 262,144 and 75,712. An empty part still gets one
    // closing call, so it is reported as damaged.
    size_t n = std::min(kPiece, bytes.size() - at);
    bool last = at + n == bytes.size();
    failed = xmlParseChunk(parser.get(), bytes.data() + at, static_cast<int>(n), last ? 1 : 0);
    at += n;
    if (last) break;
  }
  if (failed || !parser->wellFormed) throw SheetError("ブックの部品[" + part + "]が壊れています。");
  if (reader.dtd) throw SheetError("ブックの部品[" + part + "]にDTDがあります。");
}

}  // namespace

std::map<std::string, SheetResults> read_formula_results(ZipPackage& package) {
  Relationships root_rels(package, "");
  std::string book_part = root_rels.part_of_type(reltype::kOfficeDocument);
  if (book_part.empty() || !package.has(book_part)) throw SheetError("ブックの本体がありません。");
  XmlDocPtr book = parse_xml(package.read(book_part), book_part);
  Relationships rels(package, book_part);
  std::map<std::string, SheetResults> results;
  std::vector<std::pair<std::pair<int, int>, size_t>> shared;
  std::unique_ptr<SharedStrings> strings;
  for (xmlNode* s : children(first_child(xmlDocGetRootElement(book.get()), "sheets"), "sheet")) {
    std::string part = rels.part_of_id(attr(s, "r:id"));
    // Chart sheets are in the same list but lie in another folder; they and sheets whose part is
    // absent are left out of the result.
    if (part.empty() || part.find("worksheets/") == std::string::npos || !package.has(part)) continue;
    // Made before reading, so a sheet without formulas still appears, with an empty map. Map
    // elements do not move, so the reader's pointer stays good.
    SheetResults& sheet = results[attr(s, "name")];
    // The list belongs to one sheet; left uncleared, its cells would turn up in the next.
    shared.clear();
    CellReader reader{&sheet, &shared};
    read_sheet(package.read(part), part, reader);
    // Text results kept in the shared string table (read only when needed).
    if (!shared.empty() && !strings)
      strings = std::make_unique<SharedStrings>(package, rels.part_of_type(reltype::kSharedStrings));
    // The string table, once loaded, is kept for the sheets that follow.
    for (const auto& [key, index] : shared) sheet[key] = {"str", strings->text(index)};
  }
  return results;
}

}  // namespace platform::sheet
