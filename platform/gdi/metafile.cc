// Recording DCs and their replay.
#include "platform/gdi/metafile.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/internal.h"

namespace platform::gdi {

using namespace detail;

// Drawing on a recording DC is kept as a list of functions that take a target handle. Closing
// moves that list into a metafile object, and playing calls the functions in order on another DC.
// Every function here takes the table's mutex and calls others that take it again, so the mutex
// must be recursive.
HDC create_metafile_dc() {
  Lock lock(table().mutex);
  Object o{ObjectKind::Dc};
  o.dc = std::make_unique<Dc>();
  o.dc->kind = DcKind::Metafile;
  o.dc->records = std::make_shared<std::vector<Record>>();
  o.dc->state.pen = get_stock_object(BLACK_PEN);
  o.dc->state.brush = get_stock_object(WHITE_BRUSH);
  o.dc->state.font = get_stock_object(SYSTEM_FONT);
  return add(std::move(o));
}

HMETAFILE close_metafile(HDC hdc) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  if (!dc || dc->kind != DcKind::Metafile) return 0;
  Object mf{ObjectKind::Metafile};
  mf.metafile = dc->records;
  table().objects.erase(hdc);
  return add(std::move(mf));
}

BOOL play_metafile(HDC hdc, HMETAFILE metafile) {
  Lock lock(table().mutex);
  Dc* dc = find_dc(hdc);
  Object* mf = find(metafile, ObjectKind::Metafile);
  if (!dc || !mf) return FALSE;
  auto records = mf->metafile;  // stays alive even if deleted while playing
  // Handles are numbered upwards and the lock is held, so entries from this number on were made by
  // the replay.
  uint32_t first_new = table().next;
  DcState state = dc->state;
  size_t depth = dc->saved.size();
  for (const auto& record : *records) record(hdc);
  dc = find_dc(hdc);
  if (!dc) return FALSE;
  // Restored before the objects are erased, so that the DC names none of them; the erase does not
  // check selection.
  dc->state = state;
  // The minimum keeps resize from growing the list when the replay popped more states than it
  // pushed.
  dc->saved.resize(std::min(depth, dc->saved.size()));
  // Objects the replay made are its own.
  std::erase_if(table().objects, [first_new](const auto& entry) {
    const Object& o = entry.second;
    return entry.first >= first_new && !o.stock &&
           (o.kind == ObjectKind::Pen || o.kind == ObjectKind::Brush || o.kind == ObjectKind::Font);
  });
  return TRUE;
}

BOOL delete_metafile(HMETAFILE metafile) {
  Lock lock(table().mutex);
  if (!find(metafile, ObjectKind::Metafile)) return FALSE;
  table().objects.erase(metafile);
  return TRUE;
}

int metafile_record_count(HMETAFILE metafile) {
  Lock lock(table().mutex);
  Object* mf = find(metafile, ObjectKind::Metafile);
  // -1 marks a bad handle; an empty metafile gives 0.
  return mf ? static_cast<int>(mf->metafile->size()) : -1;
}

bool write_metafile_png(HMETAFILE metafile, const std::string& path, int width, int height, int map_mode) {
  Lock lock(table().mutex);
  if (!find(metafile, ObjectKind::Metafile)) return false;
  HDC mem = create_compatible_dc(0);
  HBITMAP bm = create_bitmap(width, height);
  if (!bm) {
    delete_dc(mem);
    return false;
  }
  HGDIOBJ old = select_object(mem, bm);
  pat_blt(mem, 0, 0, width, height, WHITENESS);
  set_map_mode(mem, map_mode);
  bool ok = play_metafile(mem, metafile) && write_dc_png(mem, path);
  // Deselected first, because delete_object refuses a selected bitmap.
  select_object(mem, old);
  delete_object(bm);
  delete_dc(mem);
  return ok;
}

}  // namespace platform::gdi
