// Inside the drawing layer: the one table of drawing objects and device
// contexts behind the 32-bit handles. Not for use outside platform/gdi.
//
// Every public call takes the table's lock (recursive: a metafile replay
// calls the public functions again) for its whole run.
#pragma once
#include <cairo.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/types.h"

namespace platform::gdi::detail {

struct PenDesc {
  int style = PS_SOLID;
  int width = 0;
  COLORREF color = 0;
};

struct BrushDesc {
  bool null = false;
  int hatch = -1;  // -1: solid
  COLORREF color = 0;
};

// A bitmap's pixels; shared so that a recorded blit keeps what it copied.
struct Surface {
  explicit Surface(cairo_surface_t* s) : surface(s) {}
  ~Surface() { cairo_surface_destroy(surface); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  cairo_surface_t* surface;
};
using SurfacePtr = std::shared_ptr<Surface>;

struct Page {
  SurfacePtr recording;
};

struct PrintJob {
  PrinterSetup setup;
  int width_px = 0, height_px = 0;  // page size in device pixels
  bool in_doc = false;
  bool in_page = false;
  std::string doc_name;
  std::vector<Page> pages;
  std::string raw;  // every pass-through block sent, data bytes only
};

struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  UINT text_align = 0;
  int map_mode = MM_TEXT;
  POINT window_org{0, 0}, viewport_org{0, 0};
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  POINT position{0, 0};  // current position, logical
  std::optional<RECT> clip;  // device pixels
};

enum class DcKind { Window, Memory, Printer, Metafile };

using Record = std::function<void(HDC target)>;

struct Dc {
  DcKind kind = DcKind::Memory;
  HWND hwnd = 0;
  int dpi = 96;
  DcState state;
  std::vector<DcState> saved;
  std::unique_ptr<PrintJob> job;              // printers
  std::shared_ptr<std::vector<Record>> records;  // metafiles being recorded
};

struct Object {
  ObjectKind kind;
  bool stock = false;
  PenDesc pen;
  BrushDesc brush;
  LogFont font{};
  SurfacePtr bitmap;
  std::unique_ptr<Dc> dc;
  std::shared_ptr<std::vector<Record>> metafile;
};

struct Table {
  std::recursive_mutex mutex;
  std::map<uint32_t, Object> objects;
  std::map<HWND, SurfacePtr> windows;
  uint32_t next = 0x10000;
};

Table& table();
using Lock = std::lock_guard<std::recursive_mutex>;

// Handles of the stock objects.
constexpr uint32_t kStockBase = 0x7F000000;
constexpr HBITMAP kDefaultBitmap = kStockBase + 0x100;

Object* find(uint32_t handle);
Object* find(uint32_t handle, ObjectKind kind);
Dc* find_dc(HDC hdc);
uint32_t add(Object obj);

// A new brush like the description (the stock null brush for a null one);
// how recordings bring their brushes back.
HBRUSH make_brush(const BrushDesc& desc);

// Resolves palette forms to a plain 0x00BBGGRR colour.
COLORREF resolve_color(COLORREF c);
void set_source(cairo_t* cr, COLORREF c);

// The surface a DC draws on: the window's surface, the selected bitmap, or
// the printer's current page; null outside a page and for metafiles.
cairo_surface_t* target_surface(Dc& dc);
// Size of the drawing area in device pixels.
SIZE device_size(Dc& dc);

// A cairo context on the DC's target with its clip set, or null.
cairo_t* begin_draw(Dc& dc);

// Mapping: logical -> device and sizes.
double map_x(const Dc& dc, double x);
double map_y(const Dc& dc, double y);
double scale_x(const Dc& dc);  // device units per logical unit (signed)
double scale_y(const Dc& dc);
double unmap_x(const Dc& dc, double x);
double unmap_y(const Dc& dc, double y);

// A metafile DC keeps what is done to it; returns true when `hdc` is one
// (then `record` was kept instead of drawn).
bool record_if_metafile(Dc& dc, Record record);

// Blits a surface region onto a DC (device rectangle), with a raster op.
bool blit_surface(Dc& dst, double dx, double dy, double dw, double dh, cairo_surface_t* src, double sx, double sy,
                  double sw, double sh, DWORD rop);

}  // namespace platform::gdi::detail
