// The three passes over the job file.
#include <cstdio>

#include "platform/fs/paths.h"
#include "common/util/message_box.h"
#include "common/util/runtime/interrupt_dlg_box.h"
#include "export/job/job_file.h"
#include "export/job/job_record.h"
#include "export/job/page_growth.h"
#include "export/run/message_pace.h"
#include "export/run/messages.h"
#include "export/run/xls_run.h"
#include "platform/sheet/sheet_error.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace yorb::tabulo {

namespace sheet = platform::sheet;

namespace {

// Each line read moves the bar by its length and the CR LF.
void step(CInterruptDlgBox& progress, const std::string& line) {
  if (HWND bar = progress.progress()) platform::win::send_message(bar, platform::win::PBM_DELTAPOS, line.size() + 2, 0);
}

sheet::RangeRef range_of(int r, int c, int r2, int c2) {
  return {{std::min(r, r2), std::min(c, c2)}, {std::max(r, r2), std::max(c, c2)}};
}

// The page's rows as sheet rows, refused beyond the sheet.
int sheet_row(int64_t row) {
  if (row < 1 || row > sheet::kMaxRow) throw sheet::SheetError("ページがシートの最終行を超えます。");
  return static_cast<int>(row);
}

// PageAdd: the template (rows 1 to R, columns A to C) pasted whole as
// page n, with the template's row heights.
void page_add(sheet::Worksheet& ws, uint32_t n, int rows, int columns) {
  int64_t first = int64_t{n} * rows + 1;
  sheet_row(first + rows - 1);
  ws.copy_paste_all({{1, 1}, {rows, columns}}, {sheet_row(first), 1});
  for (int r = 1; r <= rows; ++r) ws.set_row_height(sheet_row(first - 1 + r), ws.row_height(r));
}

// `count` detail blocks in front of the page's last block (page mode 0),
// with the result of inserting them one by one: each time BlockRows rows
// at 2 x PageRows - BlockRows + 1 (columns A to Columns + ExtraColumns)
// shifted down and the first detail block pasted into them. Done at once,
// since one by one costs a pass over every row below per block. References
// at or below the insertion row move with each insertion: those of the
// template before each copy is taken, those of a copy pasted earlier with
// every later one.
void blocks_add(sheet::Worksheet& ws, const XlsJob& job, uint32_t count) {
  if (count == 0) return;
  const int rows = static_cast<int>(job.PageRows), block = static_cast<int>(job.BlockRows);
  const int all_columns = static_cast<int>(job.Columns + job.ExtraColumns);
  const int header = static_cast<int>(job.HeaderRows);
  const int at = sheet_row(int64_t{2} * rows - block + 1);
  const int total = sheet_row(int64_t{count} * block);
  sheet_row(int64_t{at} + total - 1);
  ws.insert_shift_down({{at, 1}, {at + total - 1, all_columns}});
  const sheet::RangeRef source{{sheet_row(int64_t{header} + 1), 1},
                               {sheet_row(int64_t{header} + block), static_cast<int>(job.Columns)}};
  for (uint32_t j = 0; j < count; ++j) {
    const int later = static_cast<int>(count - 1 - j) * block;  // rows inserted after copy j
    ws.copy_paste_all(source, {at + later, 1}, [&](const sheet::FormulaRef& r) -> std::optional<sheet::CellRef> {
      // References to other sheets only move along as a copy moves them.
      const bool here = r.sheet.empty() || sheet::same_sheet(r.sheet, ws.name_utf8());
      const bool moving_column = here && r.column >= 1 && r.column <= all_columns;
      int row = r.row;
      // The template's formula as copy j found it: moved by the j + 1
      // insertions made so far, not by all of them.
      if (moving_column && row >= at) row += (static_cast<int>(j) + 1) * block - total;
      if (!r.row_absolute) row += at - source.first.row;
      if (row < 1 || row > sheet::kMaxRow) return std::nullopt;
      if (moving_column && row >= at) row += later;
      return sheet::CellRef{row, r.column};
    });
  }
}

}  // namespace

bool XlsRun::lay_out_pages(sheet::Workbook& book, JobFile& file, CInterruptDlgBox& progress) {
  sheet::Worksheet& ws = book.active_sheet();
  PageGrowth growth({m_job.PageMode, m_job.HeaderRows, m_job.PageRows, m_job.BlockRows});
  const int rows = static_cast<int>(m_job.PageRows);
  const int all_columns = static_cast<int>(m_job.Columns + m_job.ExtraColumns);
  std::string line, error;
  MessagePace pace(m_owner);
  uint32_t blocks = 0;  // detail blocks asked for, added after the pass
  try {
    for (;;) {
      pace.before_line();
      if (progress.m_interrupted) break;  // the pages so far stand
      if (file.next(line) != JobFile::Read::Line) break;
      step(progress, line);
      auto rec = parse_job_line(line, error);
      if (!rec || rec->tag != Tag::DAT) continue;
      PageGrowth::Step s = growth.on_row(static_cast<uint32_t>(rec->r));
      if (s.add_page) page_add(ws, s.add_page, rows, all_columns);
      if (s.add_block) ++blocks;
    }
    blocks_add(ws, m_job, blocks);
    m_pages = growth.pages();
    // The template goes; the pages move to the top.
    ws.delete_shift_up({{1, 1}, {rows, all_columns}});
    if ((m_job.PageMode == 0 || m_job.PageMode == 1) && growth.last_row() > 0) {
      char area[64];
      std::snprintf(area, sizeof area, "$%s$1:$%s$%u", "A", platform::sheet::column_letters(static_cast<int>(m_job.Columns)).c_str(),
                    growth.last_row());
      book.set_print_area(ws, area);
    }
    ws.scroll_to_top_left();
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kSheetFault, {m_names.layout, e.what()}));
    return false;
  }
  // Parts of the layout the pages could not take are named, once.
  if (auto parts = ws.parts_not_copied(); !parts.empty()) {
    std::string list;
    for (const auto& p : parts) list += (list.empty() ? "" : "\n") + p;
    show(msg::fill(msg::kPartsNotCopied, {m_names.layout, list}));
  }
  return true;
}

bool XlsRun::apply_formats(sheet::Workbook& book, JobFile& file, CInterruptDlgBox& progress) {
  sheet::Worksheet& ws = book.sheet(1);
  int border = 0;             // chosen by the last CBO ...
  sheet::RangeRef chosen{};    // ... of its range
  std::string line, error;
  unsigned n = 0;
  try {
    while (file.next(line) == JobFile::Read::Line) {
      ++n;
      step(progress, line);
      auto rec = parse_job_line(line, error);
      if (!rec || rec->tag == Tag::Other || rec->tag == Tag::DAT) continue;
      const sheet::RangeRef cell = range_of(rec->r, rec->c, rec->r, rec->c);
      const sheet::RangeRef range = range_of(rec->r, rec->c, rec->r2, rec->c2);
      switch (rec->tag) {
        case Tag::MRG: ws.merge(range); break;
        case Tag::CBO:
          border = text_number(rec->text);
          chosen = range;
          break;
        case Tag::CBS: ws.set_border_line_style(chosen, border, text_number(rec->text)); break;
        case Tag::CBW: ws.set_border_weight(chosen, border, text_number(rec->text)); break;
        case Tag::CNR: book.set_name(rec->text, ws, range); break;
        case Tag::CNA: book.set_name(rec->text, ws, cell); break;
        case Tag::CFO: ws.set_font_color_index(cell, text_number(rec->text)); break;
        case Tag::CIN: ws.set_interior_color_index(cell, text_number(rec->text)); break;
        case Tag::CFM: ws.set_formula(cell.first, rec->text); break;
        case Tag::CHA: ws.set_horizontal_alignment(cell, text_number(rec->text)); break;
        case Tag::FMT: ws.set_number_format_local(cell, rec->text); break;
        case Tag::IMG: {
          auto pic = parse_picture_text(rec->text);
          auto native = platform::fs::to_native(pic->file);
          if (!native) throw sheet::SheetError("図[" + pic->file + "]を挿入出来ません。");
          // Fitted to the cell: centred when smaller, else the cell's size
          // one point inside its top-left corner.
          double left = ws.left(rec->c), top = ws.top(rec->r);
          double width = ws.column_width(rec->c), height = ws.row_height(rec->r);
          double w = pic->width < width ? pic->width : width;
          double x = pic->width < width ? left + (width - pic->width) / 2 : left + 1;
          double h = pic->height < height ? pic->height : height;
          double y = pic->height < height ? top + (height - pic->height) / 2 : top + 1;
          ws.add_picture(native->string(), static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                         static_cast<float>(h));
          break;
        }
        default: break;
      }
    }
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kSheetFault, {m_names.job, std::to_string(n) + "行目: " + e.what()}));
    return false;
  }
  return true;
}

bool XlsRun::apply_values(sheet::Workbook& book, JobFile& file, CInterruptDlgBox& progress) {
  std::string line, error;
  unsigned n = 0;
  MessagePace pace(m_owner);
  try {
    sheet::Worksheet& ws = book.active_sheet();
    for (;;) {
      pace.before_line();
      if (file.next(line) != JobFile::Read::Line) break;
      ++n;
      step(progress, line);
      auto rec = parse_job_line(line, error);
      if (rec && rec->tag == Tag::DAT) ws.set_value({rec->r, rec->c}, rec->text);
    }
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kSheetFault, {m_names.job, std::to_string(n) + "行目: " + e.what()}));
    return false;
  }
  return true;
}

}  // namespace yorb::tabulo
