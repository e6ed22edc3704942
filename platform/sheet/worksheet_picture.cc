// Worksheet: pictures embedded through the sheet's drawing part, anchored
// to the cell under their top-left corner.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/sheet/package_parts.h"
#include "platform/sheet/regular_file.h"
#include "platform/sheet/sheet_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/worksheet.h"

namespace platform::sheet {
namespace {

// Far above any picture a layout places.
constexpr size_t kMaxPictureBytes = size_t{64} << 20;

constexpr const char* kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
// An inch is 914400 EMU and 72 points, so a point is 914400 / 72 = 12700 EMU.
constexpr double kEmuPerPoint = 12700;

// The extension names the media part and is also the key its content type is registered under, so
// the two must belong together.
struct ImageKind {
  const char* extension;
  const char* content_type;
};

// The picture's format from its first bytes.
std::optional<ImageKind> image_kind(const std::string& b) {
  // Each test checks the length before comparing, so empty or very short data matches nothing and
  // gives no kind.
  if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return ImageKind{"png", "image/png"};
  if (b.size() >= 3 && std::memcmp(b.data(), "\xFF\xD8\xFF", 3) == 0) return ImageKind{"jpeg", "image/jpeg"};
  if (b.size() >= 6 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
    return ImageKind{"gif", "image/gif"};
  if (b.size() >= 2 && std::memcmp(b.data(), "BM", 2) == 0) return ImageKind{"bmp", "image/bmp"};
  return std::nullopt;
}

// Drawing XML takes whole EMU, so the product is rounded to the nearest one: 1.5 points give
// 19050.
long long emu(double points) { return std::llround(points * kEmuPerPoint); }

}  // namespace

// Takes position and size in points. The file and the numbers are checked first, so a refused
// picture leaves the package unchanged. After that the drawing part is found or made, the image
// stored, and an anchor for it appended.
void Worksheet::add_picture(const std::string& native_file, double left_pt, double top_pt, double width,
                            double height) {
  std::string bytes;
  // A failed read leaves the bytes empty, which image_kind does not recognise. An unreadable file
  // and an unsupported format therefore end in the same error, naming the file.
  try {
    bytes = read_regular_file(native_file, kMaxPictureBytes);
  } catch (const SheetError&) {
  }
  auto kind = image_kind(bytes);
  if (!kind) throw SheetError("図[" + native_file + "]を挿入出来ません。");
  if (width <= 0 || height <= 0 || left_pt < 0 || top_pt < 0) throw SheetError("図の位置または大きさが正しくありません。");

  ZipPackage& pkg = m_book.package();
  ContentTypes types(pkg);
  Relationships sheet_rels(pkg, m_part);
  xmlNode* root = xmlDocGetRootElement(m_doc.get());
  std::string drawing_part;
  // A sheet refers to one drawing part that holds all its pictures, so a part already there is
  // extended rather than replaced.
  if (xmlNode* d = first_child(root, "drawing")) drawing_part = sheet_rels.part_of_id(attr(d, "r:id"));
  if (drawing_part.empty()) {
    drawing_part = unused_part(pkg, "xl/drawings/drawing", ".xml");
    pkg.write(drawing_part,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    std::string id = sheet_rels.add(reltype::kDrawing, drawing_part);
    sheet_rels.save();
    // The schema fixes the order of a worksheet's children. The names listed are elements that
    // come after the drawing.
    xmlNode* d = add_element(root, "drawing", {"legacyDrawing", "legacyDrawingHF", "picture", "oleObjects", "controls",
                                               "webPublishItems", "tableParts", "extLst"});
    // The id attribute must belong to the relationships namespace, not just be spelled with a
    // prefix. A declaration already on the root is reused, whatever its prefix.
    xmlNs* r = xmlSearchNsByHref(m_doc.get(), root, BAD_CAST "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    if (!r) r = xmlNewNs(root, BAD_CAST "http://schemas.openxmlformats.org/officeDocument/2006/relationships", BAD_CAST "r");
    xmlSetNsProp(d, r, BAD_CAST "id", BAD_CAST id.c_str());
    types.add_override(drawing_part, kDrawingType);
  }
  std::string media = unused_part(pkg, "xl/media/image", std::string(".") + kind->extension);
  // The bytes are given away here. The kind stays usable, since it points to literals and not into
  // them.
  pkg.write(media, std::move(bytes));
  types.add_default(kind->extension, kind->content_type);
  types.save();
  // The image is related to the drawing part, not to the sheet, because the embed id in the anchor
  // is looked up among the drawing's own relationships.
  Relationships drawing_rels(pkg, drawing_part);
  std::string image_id = drawing_rels.add(reltype::kImage, media);
  drawing_rels.save();

  // The cell under the top-left corner and the offset into it.
  int col = 1, row = 1;
  // Holds the left and top edges of the current cell. With columns 50 points wide and left_pt 120,
  // the walk stops at column 3 with x at 100, an offset of 20. At exactly 100 it is also column 3,
  // with offset 0. In the last column or row the offset takes all that remains.
  double x = 0, y = 0;
  while (col < kMaxColumn && x + column_width(col) <= left_pt) x += column_width(col++);
  while (row < kMaxRow && y + row_height(row) <= top_pt) y += row_height(row++);

  XmlDocPtr drawing = parse_xml(pkg.read(drawing_part), drawing_part);
  xmlNode* wsdr = xmlDocGetRootElement(drawing.get());
  // One more than the number of elements already in the drawing. With two anchors present the new
  // picture is named "Picture 3" and gets the id 4.
  int shape_id = 1;
  for (xmlNode* a = wsdr->children; a; a = a->next) shape_id += a->type == XML_ELEMENT_NODE;
  std::ostringstream anchor;
  // The anchor fixes the top-left corner to a cell and gives the size outright. Columns and rows
  // count from 0 in the file and from 1 here, hence the subtraction. The prefixes are declared on
  // this element because it is parsed as a document of its own.
  anchor << "<xdr:oneCellAnchor xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         << "<xdr:from><xdr:col>" << col - 1 << "</xdr:col><xdr:colOff>" << emu(left_pt - x)
         << "</xdr:colOff><xdr:row>" << row - 1 << "</xdr:row><xdr:rowOff>" << emu(top_pt - y)
         << "</xdr:rowOff></xdr:from>"
         << "<xdr:ext cx=\"" << emu(width) << "\" cy=\"" << emu(height) << "\"/>"
         << "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" << shape_id + 1 << "\" name=\"Picture " << shape_id
         << "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
         << "<xdr:blipFill><a:blip r:embed=\"" << image_id << "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
         << "<xdr:spPr><a:xfrm><a:off x=\"" << emu(left_pt) << "\" y=\"" << emu(top_pt) << "\"/><a:ext cx=\""
         << emu(width) << "\" cy=\"" << emu(height) << "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
         << "</xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
  XmlDocPtr piece = parse_xml(anchor.str(), drawing_part);
  // A node belongs to its document, so the anchor is copied into the drawing's document rather
  // than moved out of the piece.
  xmlNode* copy = xmlDocCopyNode(xmlDocGetRootElement(piece.get()), drawing.get(), 1);
  xmlAddChild(wsdr, copy);
  // Must follow the insertion: it ties the copied nodes' namespaces to declarations within the
  // drawing's tree.
  xmlReconciliateNs(drawing.get(), copy);
  // Only the drawing part is written back here; a drawing element newly added to the sheet stays
  // in m_doc.
  pkg.write(drawing_part, dump_xml(drawing.get()));
}

// Gives positions and sizes in points, in the order of the drawing. A sheet without a drawing, or
// whose drawing part cannot be found, has no pictures and is no error.
std::vector<Worksheet::Picture> Worksheet::pictures() const {
  std::vector<Picture> out;
  ZipPackage& pkg = m_book.package();
  xmlNode* d = first_child(xmlDocGetRootElement(m_doc.get()), "drawing");
  if (!d) return out;
  std::string drawing_part = Relationships(pkg, m_part).part_of_id(attr(d, "r:id"));
  if (drawing_part.empty() || !pkg.has(drawing_part)) return out;
  Relationships rels(pkg, drawing_part);
  XmlDocPtr drawing = parse_xml(pkg.read(drawing_part), drawing_part);
  auto number = [](xmlNode* n, const char* child) { return std::strtod(text_of(first_child(n, child)).c_str(), nullptr); };
  // A cell corner and an offset in EMU, as points from the sheet's origin.
  auto corner = [&](xmlNode* at, double& x, double& y) {
    // The file counts columns and rows from 0, left and top from 1. A col of 2 with a colOff of
    // 12700 is the left edge of column 3 plus one point.
    x = left(static_cast<int>(number(at, "col")) + 1) + number(at, "colOff") / kEmuPerPoint;
    y = top(static_cast<int>(number(at, "row")) + 1) + number(at, "rowOff") / kEmuPerPoint;
  };
  for (xmlNode* a = xmlDocGetRootElement(drawing.get())->children; a; a = a->next) {
    // Only a picture directly inside its anchor is seen. Anchors holding something else, and one
    // inside a group, are passed over.
    xmlNode* pic = first_child(a, "pic");
    xmlNode* blip = first_child(first_child(pic, "blipFill"), "blip");
    if (!blip) continue;
    Picture p{0, 0, 0, 0, rels.part_of_id(attr(blip, "r:embed"))};
    xmlNode* ext = first_child(a, "ext");
    auto extent = [&](xmlNode* e) {
      p.width = std::strtod(attr(e, "cx").c_str(), nullptr) / kEmuPerPoint;
      p.height = std::strtod(attr(e, "cy").c_str(), nullptr) / kEmuPerPoint;
    };
    if (is_element(a, "oneCellAnchor")) {
      corner(first_child(a, "from"), p.left, p.top);
      extent(ext);
    } else if (is_element(a, "twoCellAnchor")) {
      // This anchor's size is the distance between its two corners, so it follows the current
      // column widths and row heights.
      double x2, y2;
      corner(first_child(a, "from"), p.left, p.top);
      corner(first_child(a, "to"), x2, y2);
      p.width = x2 - p.left;
      p.height = y2 - p.top;
    } else if (is_element(a, "absoluteAnchor")) {
      xmlNode* pos = first_child(a, "pos");
      p.left = std::strtod(attr(pos, "x").c_str(), nullptr) / kEmuPerPoint;
      p.top = std::strtod(attr(pos, "y").c_str(), nullptr) / kEmuPerPoint;
      extent(ext);
    } else {
      continue;
    }
    // Drops a picture whose image relationship leads nowhere, and one without an extent, such as a
    // two-cell anchor whose corners coincide.
    if (!p.media.empty() && p.width > 0 && p.height > 0) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace platform::sheet
