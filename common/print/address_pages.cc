// Postcard and envelope pages.
#include "common/print/address_pages.h"

#include <cstring>
#include <string>

#include "common/print/fitted_text.h"
#include "common/util/file/file_messages.h"
#include "common/util/message_box.h"
#include "common/util/text/width.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;

namespace {

// Draws one postcard or envelope page. The exported calls differ only in layout type and map mode,
// and all reach draw_page through guarded_page. There each text is read from its fixed-size field,
// the address lines and the name are widened, and draw_entry hands it to ScaleingPrint with the
// placement of the same index. set_placement fills those placement columns beforehand.
template <size_t N>
std::string field(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}

// A full-width copy of a text (the caller's layout is not touched).
std::string widened(const std::string& text) {
  // Room for every byte to become two, plus the terminator, since the conversion works in place;
  // the resize below then cuts the string at its terminator.
  std::string buffer(text.size() * 2 + 1, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  SbcsDbcsMixEx(buffer.data());
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// `text` is taken by value because ScaleingPrint edits it in place, for one by removing blanks
// when an alignment is set. An empty text draws nothing.
void draw_entry(HDC dc, const AddressPlacements& p, int i, std::string text, const char* face) {
  ScaleingPrint(&dc, p.Escapement[i], p.Orientation[i], p.X[i], p.Y[i], text.data(), p.Height[i], p.Length[i],
                p.Alignment[i], gdi::FW_NORMAL, gdi::FF_SCRIPT, face);
}

template <typename Layout>
void draw_page(HWND owner, const char* caption, HDC dc, const Layout* layout, const char* face, int map_mode) {
  if (!layout) return;
  if (gdi::start_page(dc) < 1) {
    OkMessageBox(owner, caption, "Fault StartPage(hDC)");
    return;
  }
  gdi::set_map_mode(dc, map_mode);
  const AddressPlacements& p = layout->Place;
  draw_entry(dc, p, 0, widened(field(layout->Address1)), face);
  draw_entry(dc, p, 1, widened(field(layout->Address2)), face);
  draw_entry(dc, p, 2, widened(field(layout->Name) + "様"), face);
  // The digits as they stand, one text each; the hyphen is not drawn.
  const std::string code = field(layout->PostalCode);
  // Index 3 is the hyphen's place: with "123-4567", k = 3 reads index 4 and draws '4' at entry 6.
  // An index past the end of a short code gives an empty text.
  const int positions[] = {0, 1, 2, 4, 5, 6, 7};
  for (int k = 0; k < 7; ++k) {
    size_t at = static_cast<size_t>(positions[k]);
    draw_entry(dc, p, 3 + k, at < code.size() ? std::string(1, code[at]) : std::string(), face);
  }
  if (gdi::end_page(dc) < 1) OkMessageBox(owner, caption, "Fault EndPage(hDC)");
}

template <typename Layout>
void guarded_page(HWND owner, const char* caption, HDC dc, const Layout* layout, const char* face, int map_mode) {
  yorb::file::guarded(0, [&] {
    draw_page(owner, caption, dc, layout, face, map_mode);
    return 0;
  });
}

}  // namespace

// An entry outside 0 to 9 is ignored. The casts keep only the low bits in the narrower columns: a
// height of 70000 would be stored as 4464.
void yorb::print::set_placement(AddressPlacements& columns, int entry, const Placement& p) {
  if (entry < 0 || entry >= kAddressEntries) return;
  columns.Escapement[entry] = p.escapement;
  columns.Orientation[entry] = static_cast<int16_t>(p.orientation);
  columns.X[entry] = p.x;
  columns.Y[entry] = p.y;
  columns.Height[entry] = static_cast<uint16_t>(p.height);
  columns.Length[entry] = static_cast<uint16_t>(p.length);
  columns.Alignment[entry] = static_cast<uint8_t>(p.alignment);
}

YORB_EXPORT void PostCard(HWND owner, const char* caption, HDC dc, const PostCardLayout* layout, const char* face) {
  guarded_page(owner, caption, dc, layout, face, gdi::MM_LOMETRIC);
}

YORB_EXPORT void Envelope_L3(HWND owner, const char* caption, HDC dc, const EnvelopeLayout* layout,
                             const char* face) {
  guarded_page(owner, caption, dc, layout, face, gdi::MM_TEXT);
}

YORB_EXPORT void Envelope_L4(HWND owner, const char* caption, HDC dc, const EnvelopeLayout* layout,
                             const char* face) {
  guarded_page(owner, caption, dc, layout, face, gdi::MM_TEXT);
}
