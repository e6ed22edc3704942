// Sheet pages drawn on the drawing layer's printer device context.
#include "platform/sheet/print_render.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <vector>

#include "platform/codepage/utf8.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/text.h"
#include "platform/sheet/workbook.h"

namespace platform::sheet {
namespace {

namespace gdi = platform::gdi;

// Lays a sheet out in points and paints it page by page onto a printer device context that writes
// a PDF. The area to print is settled first, then the scale from its width, then the rows of each
// page; only after that is the device opened. Each page paints the cells in three passes, followed
// by the pictures that start on it. The small helpers turn style texts into pens, colours and
// shown values. Every pen, brush, font and bitmap made here is deleted after its use.
constexpr int kDpi = 300;

// Skips the two alpha digits and splits the rest: "FFFF0000" parses as 0xFF0000, which is red 255,
// green 0, blue 0. Text that is not 8 characters long, empty included, gives the fallback.
COLORREF color_of(const std::string& argb, COLORREF fallback) {
  if (argb.size() != 8) return fallback;
  unsigned long v = std::strtoul(argb.c_str() + 2, nullptr, 16);
  return gdi::rgb(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

// The result counts half points: the caller multiplies by 0.5, so thick (3) is 1.5 pt, or 6 pixels
// at 300 dpi.
int pen_width(const std::string& style) {
  if (style == "medium" || style.rfind("medium", 0) == 0 || style == "slantDashDot") return 2;
  if (style == "thick" || style == "double") return 3;
  return 1;
}

int pen_style(const std::string& style) {
  // Leaving out the first letter lets one search match both "dashDotDot" and "mediumDashDotDot".
  // The longer name is tested first because "ashDot" is also found inside "ashDotDot".
  if (style.find("ashDotDot") != std::string::npos) return gdi::PS_DASHDOTDOT;
  if (style.find("ashDot") != std::string::npos) return gdi::PS_DASHDOT;
  if (style.find("ashed") != std::string::npos) return gdi::PS_DASH;
  if (style == "dotted" || style == "hair") return gdi::PS_DOT;
  return gdi::PS_SOLID;
}

bool is_number_cell(const Cell* c) { return c && c->type.empty() && !c->value.empty(); }

// The value as the format shows it, for the formats a layout commonly uses.
std::string shown_text(const Worksheet& sheet, const Styles& styles, int row, int column) {
  const Cell* c = sheet.cell(row, column);
  std::string text = sheet.display_text(row, column);
  if (!is_number_cell(c)) return text;
  std::string fmt = styles.number_format(c->style);
  double v = std::strtod(c->value.c_str(), nullptr);
  char buf[64];
  bool grouped = fmt.find("#,##0") != std::string::npos;
  size_t point = fmt.find('.');
  int decimals = 0;
  // Counts the zeros directly after the first point: "#,##0.00" gives 2, a format without a point
  // gives 0.
  if (point != std::string::npos)
    while (point + 1 + decimals < fmt.size() && fmt[point + 1 + decimals] == '0') ++decimals;
  if (fmt == "General" || fmt.empty() || (!grouped && fmt.find('0') == std::string::npos)) return text;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (grouped) {
    size_t end = s.find('.');
    if (end == std::string::npos) end = s.size();
    size_t begin = s[0] == '-' ? 1 : 0;
    // Works leftwards, so an inserted comma does not move the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. The minus sign is left out of the count, so -123 gets
    // no comma.
    for (size_t i = end; i > begin + 3; i -= 3) s.insert(i - 3, ",");
  }
  return s;
}

// Draws a PNG picture of the workbook into `rect` (device units). Other
// picture formats are left out of the printed page.
void draw_picture(HDC dc, const std::string& bytes, const RECT& rect) {
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return;
  // The bitmap loader takes a path, so the bytes go through a temporary file; mkstemp replaces the
  // X's in this string with the name it made.
  std::string path = (std::filesystem::temp_directory_path() / "tabulo-picture-XXXXXX").string();
  int fd = mkstemp(path.data());
  if (fd < 0) return;
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  // A short write skips the loading, and the file is removed either way before the result is
  // looked at.
  HBITMAP bmp = written ? gdi::load_png_bitmap(path) : 0;
  std::remove(path.c_str());
  if (!bmp) return;
  SIZE size = gdi::bitmap_size(bmp);
  HDC mem = gdi::create_compatible_dc(dc);
  HGDIOBJ old = gdi::select_object(mem, bmp);
  gdi::stretch_blt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, mem, 0, 0, size.cx, size.cy,
                   gdi::SRCCOPY);
  // The bitmap must be out of the device context before it is deleted, so the previous object is
  // selected back first.
  gdi::select_object(mem, old);
  gdi::delete_dc(mem);
  gdi::delete_object(bmp);
}

}  // namespace

int render_print_pdf(Workbook& book, Worksheet& sheet, const std::string& pdf_native_path) {
  RangeRef area;
  if (auto pa = book.print_area(sheet)) {
    area = *pa;
  } else {
    int last_row = 0, last_col = 0;
    for (const auto& [r, row] : sheet.rows())
      if (!row.cells.empty()) {
        // The last row visited wins, which relies on rows() running in ascending order. Rows
        // without cells do not extend the area.
        last_row = r;
        last_col = std::max(last_col, row.cells.rbegin()->first);
      }
    if (!last_row) return 0;
    area = {{1, 1}, {last_row, last_col}};
  }
  double width = 0;
  for (int c = area.first.column; c <= area.last.column; ++c) width += sheet.column_width(c);
  const PageLayout page = sheet.page_layout();
  // The floor of 72 pt keeps the usable size positive when the margins take up the whole paper;
  // the scale and the page breaks depend on that.
  double usable_w = std::max(72.0, page.width - page.left - page.right);
  double usable_h = std::max(72.0, page.height - page.top - page.bottom);
  // Only the width decides the scale, and it never enlarges: an area 1000 pt wide on 500 usable
  // points gets 0.5.
  double scale = width > usable_w ? usable_w / width : 1.0;
  // Rows per page.
  std::vector<std::pair<int, int>> pages;
  // A page takes its first row even when that row is taller than the page; otherwise the loop
  // would never advance. Heights are compared after scaling, so at 0.5 a 20 pt row uses up 10 pt.
  for (int r = area.first.row; r <= area.last.row;) {
    int first = r;
    double h = 0;
    while (r <= area.last.row && (r == first || h + sheet.row_height(r) * scale <= usable_h)) h += sheet.row_height(r++) * scale;
    pages.push_back({first, r - 1});
  }

  gdi::PrinterSetup setup;
  setup.device = "Tabulo32";
  setup.dpi = kDpi;
  // The paper in tenths of a millimetre, portrait, and the orientation.
  auto tenth_mm = [](double pt) { return static_cast<int>(std::lround(pt / 72 * 254)); };
  // The paper is given upright, so landscape swaps the sides: a page 792 pt wide and 612 pt high
  // becomes 2159 by 2794 with orientation 2.
  setup.paper_width = tenth_mm(page.landscape ? page.height : page.width);
  setup.paper_length = tenth_mm(page.landscape ? page.width : page.height);
  setup.orientation = page.landscape ? 2 : 1;
  setup.pdf_path = pdf_native_path;
  HDC dc = gdi::create_printer_dc(setup);
  if (!dc) return 0;
  // `px` converts sheet points and applies the scale; `at` below leaves the scale out, so line
  // widths and text insets stay the same size on a shrunken page.
  auto px = [&](double pt) { return static_cast<int>(std::lround(pt * scale * kDpi / 72.0)); };
  auto at = [&](double pt) { return static_cast<int>(std::lround(pt * kDpi / 72.0)); };
  Styles& styles = book.styles();
  const auto pictures = sheet.pictures();
  const double area_left = sheet.left(area.first.column);
  gdi::start_doc(dc, "Tabulo32");
  for (const auto& [first_row, last_row] : pages) {
    gdi::start_page(dc);
    gdi::set_bk_mode(dc, 1);  // transparent
    // The margins are divided by the scale because `px` multiplies by it again: 72 pt at scale 0.5
    // is stored as 144 and still lands on pixel 300.
    std::vector<double> xs{page.left / scale}, ys{page.top / scale};
    for (int c = area.first.column; c <= area.last.column; ++c) xs.push_back(xs.back() + sheet.column_width(c));
    for (int r = first_row; r <= last_row; ++r) ys.push_back(ys.back() + sheet.row_height(r));
    auto cell_rect = [&](int r, int c) {
      RECT rc{px(xs[static_cast<size_t>(c - area.first.column)]), px(ys[static_cast<size_t>(r - first_row)]),
              px(xs[static_cast<size_t>(c - area.first.column + 1)]), px(ys[static_cast<size_t>(r - first_row + 1)])};
      return rc;
    };
    // Fills first, then borders over them, then the texts on top.
    for (int layer = 0; layer < 3; ++layer)
    for (int r = first_row; r <= last_row; ++r) {
      for (int c = area.first.column; c <= area.last.column; ++c) {
        const Cell* cell = sheet.cell(r, c);
        if (!cell) continue;
        CellLook look = styles.look(cell->style);
        RECT rc = cell_rect(r, c);
        // A merged area is drawn from its top-left cell; the others keep
        // only their fills and borders.
        const RangeRef* merged = nullptr;
        for (const auto& m : sheet.merges())
          if (m.contains(r, c)) merged = &m;
        if (layer == 0) {
          if (!look.fill_argb.empty()) {
            HBRUSH brush = gdi::create_solid_brush(color_of(look.fill_argb, gdi::rgb(255, 255, 255)));
            gdi::fill_rect(dc, &rc, brush);
            gdi::delete_object(brush);
          }
          continue;
        }
        if (layer == 1) {
          // The rows follow the order of look.border as it is indexed below: left, right, top,
          // bottom.
          const int edges[4][4] = {{rc.left, rc.top, rc.left, rc.bottom}, {rc.right, rc.top, rc.right, rc.bottom},
                                   {rc.left, rc.top, rc.right, rc.top}, {rc.left, rc.bottom, rc.right, rc.bottom}};
          for (int side = 0; side < 4; ++side) {
            if (look.border[side].empty()) continue;
            HPEN pen = gdi::create_pen(pen_style(look.border[side]), at(pen_width(look.border[side]) * 0.5), 0);
            HGDIOBJ old = gdi::select_object(dc, pen);
            gdi::move_to(dc, edges[side][0], edges[side][1]);
            gdi::line_to(dc, edges[side][2], edges[side][3]);
            gdi::select_object(dc, old);
            gdi::delete_object(pen);
          }
          continue;
        }
        if (merged && !(merged->first.row == r && merged->first.column == c)) continue;
        std::string text = codepage::from_utf8(shown_text(sheet, styles, r, c));
        if (text.empty()) continue;
        if (merged) {
          // The merged area is cut off at the page's last row and the area's last column, since
          // `xs` and `ys` hold no edges beyond them.
          RECT last = cell_rect(std::min(merged->last.row, last_row), std::min(merged->last.column, area.last.column));
          rc.right = last.right;
          rc.bottom = last.bottom;
        }
        // A negative height asks GDI for the character height rather than the cell height. It goes
        // through `px`, so text shrinks with the sheet.
        HFONT font = gdi::create_font(-px(look.font_size), 0, 0, 0, look.bold ? gdi::FW_BOLD : gdi::FW_NORMAL,
                                      look.italic, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, 0,
                                      codepage::from_utf8(look.font_name).c_str());
        HGDIOBJ old = gdi::select_object(dc, font);
        gdi::set_text_color(dc, color_of(look.font_argb, 0));
        UINT align = look.horizontal == "center" || look.horizontal == "centerContinuous" ? gdi::DT_CENTER
                     : look.horizontal == "right"                                        ? gdi::DT_RIGHT
                     : look.horizontal.empty() || look.horizontal == "general"
                         ? (is_number_cell(cell) ? gdi::DT_RIGHT : gdi::DT_LEFT)
                         : gdi::DT_LEFT;
        RECT inner{rc.left + at(2), rc.top, rc.right - at(2), rc.bottom};
        gdi::draw_text(dc, text.c_str(), static_cast<int>(text.size()), &inner,
                       align | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
        gdi::select_object(dc, old);
        gdi::delete_object(font);
      }
    }
    // Pictures whose top lies on this page, over the cells.
    const double page_top = sheet.top(first_row), page_bottom = page_top + (ys.back() - ys.front());
    // `ys` is unscaled, so page_bottom is in sheet points like pic.top. The lower bound counts and
    // the upper does not, so a picture starting exactly at a page break is drawn once, on the
    // later page.
    for (const auto& pic : pictures) {
      if (pic.top < page_top || pic.top >= page_bottom) continue;
      RECT rc{px(xs.front() + pic.left - area_left), px(ys.front() + pic.top - page_top),
              px(xs.front() + pic.left - area_left + pic.width), px(ys.front() + pic.top - page_top + pic.height)};
      draw_picture(dc, book.package().read(pic.media), rc);
    }
    gdi::end_page(dc);
  }
  int ok = gdi::end_doc(dc);
  gdi::delete_dc(dc);
  // Pages are reported only when ending the document succeeded, since a failure there means no
  // usable PDF.
  return ok > 0 ? static_cast<int>(pages.size()) : 0;
}

}  // namespace platform::sheet
