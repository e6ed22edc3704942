// Drawing objects behind 32-bit handles: pens, brushes, fonts, bitmaps
// (and, in the same table, device contexts and metafiles), the stock
// objects, and the platform's select and delete rules:
// - selecting returns the object of the same kind that was selected
//   before (0 on failure); a bitmap can be selected only into a memory DC
//   and into one DC at a time;
// - deleting an object that is selected into a DC fails and keeps it;
//   deleting a stock object does nothing and succeeds.
// live_count() tells tests whether everything created was deleted.
//
// Contract: one drawing thread at a time per object; the table is
// process-wide and guarded.
#pragma once
#include <cstddef>
#include <optional>

#include "platform/gdi/types.h"

namespace platform::gdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Dc, Metafile };

// A pen of width 0 draws one device pixel wide whatever the mapping mode.
HPEN create_pen(int style, int width, COLORREF color);
HBRUSH create_solid_brush(COLORREF color);
HBRUSH create_hatch_brush(int hatch, COLORREF color);
HFONT create_font_indirect(const LogFont& font);
// The platform's fourteen-argument form; `face` is Shift-JIS (may be null).
HFONT create_font(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD char_set, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face);
// A bitmap of 32-bit pixels, black.
HBITMAP create_bitmap(int width, int height);

HGDIOBJ get_stock_object(int index);
HGDIOBJ select_object(HDC hdc, HGDIOBJ object);
HGDIOBJ get_current_object(HDC hdc, ObjectKind kind);
BOOL delete_object(HGDIOBJ object);

std::optional<ObjectKind> object_kind(HGDIOBJ object);
bool get_log_font(HFONT font, LogFont* out);
SIZE bitmap_size(HBITMAP bitmap);

// Objects created and not yet deleted (stock objects not counted).
size_t live_count(ObjectKind kind);
// Deletes every object, DC, metafile and window surface (between tests).
void reset_gdi();

}  // namespace platform::gdi
