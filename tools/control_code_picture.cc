// Laying out a control-code stream on a bitmap.
#include "tools/control_code_picture.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/util/printer_settings/control_codes.h"
#include "common/util/text/code_convert.h"
#include "common/util/text/width_ops.h"
#include "platform/codepage/sjis.h"
#include "platform/gdi/gdi.h"

namespace gdi = platform::gdi;

namespace {

// A bit-image character is 36 dots wide and fills a full-width cell, so a
// half-width column is 18 dots.
constexpr int kHalf = 18, kLine = 36, kMargin = 20;

// A pen position over one bitmap: text and dot columns move m_x to the right, the movement calls
// change m_x and m_y as a print head would. Nothing wraps at the right edge and the bitmap does
// not grow, so the caller's width and height must hold the whole stream.
class Canvas {
 public:
  Canvas(int width, int height) : m_width(width) {
    m_dc = gdi::create_compatible_dc(0);
    m_bitmap = gdi::create_bitmap(width, height);
    gdi::select_object(m_dc, m_bitmap);
    RECT all{0, 0, width, height};
    gdi::fill_rect(m_dc, &all, gdi::get_stock_object(gdi::WHITE_BRUSH));
    m_font = gdi::create_font(24, 12, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0, gdi::FF_MODERN,
                              "ＭＳ 明朝");
    gdi::select_object(m_dc, m_font);
    gdi::set_bk_mode(m_dc, gdi::TRANSPARENT);
  }
  // The DC goes first: bitmap and font are still selected into it, and GDI objects are deleted
  // only once no DC holds them.
  ~Canvas() {
    gdi::delete_dc(m_dc);
    gdi::delete_object(m_bitmap);
    gdi::delete_object(m_font);
  }
  // A character; `columns` half-width columns wide (0: its byte count).
  void text(const std::string& sjis, int columns = 0) {
    gdi::text_out(m_dc, m_x, m_y, sjis.data(), static_cast<int>(sjis.size()));
    // In Shift-JIS the byte count is also the width: one byte moves 18 pixels, a two-byte
    // character 36. An explicit `columns` is for a character whose width differs from that.
    m_x += kHalf * (columns ? columns : static_cast<int>(sjis.size()));
  }
  // One column of 24 dots, top dot in the high bit (or the low bit).
  void column(const unsigned char* three, bool low_bit_first) {
    // Row 10, for example, is bit 2 of the second byte: mask 0x20 with the top dot in the high
    // bit, 0x04 with it in the low bit.
    for (int r = 0; r < 24; ++r) {
      int bit = r % 8;
      bool on = three[r / 8] & (low_bit_first ? 1 << bit : 0x80 >> bit);
      if (on) gdi::set_pixel(m_dc, m_x, m_y + r, 0);
    }
    ++m_x;
  }
  void back_space() { m_x = std::max(kMargin, m_x - kHalf); }
  void carriage_return() { m_x = kMargin; }
  // Only moves down; returning to the margin takes a carriage return of its own. The step stays 36
  // pixels whatever line spacing the stream sets.
  void line_feed() { m_y += kLine; }
  // Pages are stacked in the one picture. From m_y = 20 the rule is drawn at 56 and the next page
  // starts at 60.
  void form_feed() {
    m_y += kLine;
    gdi::move_to(m_dc, 0, m_y);
    gdi::line_to(m_dc, m_width, m_y);  // where the page ended
    m_y += 4;
    m_x = kMargin;
  }
  bool save(const std::string& path) { return gdi::write_dc_png(m_dc, path); }

 private:
  HDC m_dc = 0;
  HBITMAP m_bitmap = 0;
  HFONT m_font = 0;
  int m_width;
  int m_x = kMargin, m_y = kMargin;
};

// The control strings of the printer type that the stream may hold.
std::vector<std::string> control_strings(int type) {
  PrintContext pc{};
  pc.PrinterType = static_cast<uint8_t>(type);
  yorb::printer::fill_control_codes(pc);
  std::vector<std::string> out;
  auto add = [&](const uint8_t* s) {
    // Each slot is a counted string: the length byte, then that many code bytes. A zero length
    // means the printer type has no such code; an empty string would match everywhere, so it is
    // left out.
    if (s[0]) out.emplace_back(reinterpret_cast<const char*>(s + 1), s[0]);
  };
  add(&pc.CodeInit.count);
  const PrinterCodes& k = pc.Codes;
  for (const uint8_t* slot :
       {&k.CodeFormFeed.count,     &k.CodeNewLine.count,      &k.CodeReturn.count,       &k.CodeLineFeed.count,
        &k.CodeCharMode1.count,    &k.CodeCharMode2.count,    &k.CodeCharMode3.count,    &k.CodeCharMode4.count,
        &k.CodeLineSpacing1.count, &k.CodeLineSpacing2.count, &k.CodeLineSpacing3.count, &k.CodeLineSpacing4.count,
        &k.CodeLineSpacing5.count, &k.CodeLineSpacing6.count, &k.CodeLineSpacing7.count, &k.CodePageLength.count,
        &k.CodePaperFeed.count,    &k.CodeAux1.count,         &k.CodeBackSpace.count,    &k.CodeBoldOn.count,
        &k.CodeBoldOff.count,      &k.CodeUnderlineOn.count,  &k.CodeUnderlineOff.count, &k.CodeAux2.count,
        &k.CodeAux3.count,         &k.CodeAux4.count,         &k.CodeAux5.count,         &k.CodeAux6.count,
        &k.CodeAux7.count}) {
    add(slot);
  }
  // The prefixes printer type 4 sends before single-byte characters.
  if (type == 4) out.insert(out.end(), {"\x1B\x4E", "\x1B\x45", "\x1B\x51"});
  // Longest first, so that a string is not taken for its prefix.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return out;
}

// The count n comes from the stream and may promise more than is there, so drawing stops at the
// last complete group of three bytes: with n = 36 and 10 bytes left, 3 columns are drawn.
void draw_columns(Canvas& canvas, std::string_view s, size_t from, size_t n, bool low_bit_first) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  for (size_t c = 0; c < n && from + 3 * c + 2 < s.size(); ++c) canvas.column(bytes + from + 3 * c, low_bit_first);
}

// JIS_SJIS converts the pair in place, hence the local copy.
std::string jis_to_sjis(unsigned char a, unsigned char b) {
  char pair[3] = {static_cast<char>(a), static_cast<char>(b), 0};
  JIS_SJIS(pair);
  return std::string(pair, 2);
}

}  // namespace

bool write_control_code_picture(const std::string& bytes, int type, const std::string& png_path, int width,
                                int height) {
  Canvas canvas(width, height);
  auto controls = control_strings(type);
  std::string_view s(bytes);
  bool kanji = false, half = false;
  // The order of the tests matters. Bit images come first and are skipped as a block, because
  // their dot bytes can look like any control code. A branch that has used up its bytes moves i
  // itself and continues; only the switch at the end relies on ++i.
  for (size_t i = 0; i < s.size();) {
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    auto starts = [&](std::string_view p) { return s.substr(i, p.size()) == p; };
    // Bit images.
    if (type == 1 && starts("\x1B\x25\x31") && i + 5 <= s.size()) {
      size_t n = at(i + 4);
      draw_columns(canvas, s, i + 5, n, false);
      // A cut-off image puts i past the end, which simply ends the loop.
      i += 5 + 3 * n;
      continue;
    }
    if (type == 2 && starts("\x1B\x2A\x27") && i + 5 <= s.size()) {
      // Low byte first: 0x2C 0x01 gives 0x12C = 300 columns.
      size_t n = at(i + 3) | at(i + 4) << 8;
      draw_columns(canvas, s, i + 5, n, false);
      i += 5 + 3 * n;
      continue;
    }
    if (type == 4 && starts("\x1B\x4A") && i + 6 <= s.size()) {
      // Here the count is four decimal digits in text, "0036" for 36 columns, and the dots have
      // their top in the low bit.
      size_t n = static_cast<size_t>(std::atoi(std::string(s.substr(i + 2, 4)).c_str()));
      draw_columns(canvas, s, i + 6, n, true);
      i += 6 + 3 * n;
      continue;
    }
    // Kanji framing and prefixes.
    if (starts("\x1C\x26") || starts("\x1C\x2E")) {
      // A mode that lasts until its counterpart arrives, as does `half` below, which matters only
      // while kanji mode is on.
      kanji = at(i + 1) == 0x26;
      i += 2;
      continue;
    }
    if (starts("\x1C\x0F") || starts("\x1C\x12")) {
      half = at(i + 1) == 0x0F;
      i += 2;
      continue;
    }
    if (type == 4 && starts("\x1B\x4B") && i + 4 <= s.size()) {
      canvas.text(jis_to_sjis(at(i + 2), at(i + 3)));
      i += 4;
      continue;
    }
    bool control = false;
    // A control string may begin with one of these bytes, and skipping it whole would lose the
    // movement. They are therefore kept from the table search.
    bool movement = at(i) == 0x0D || at(i) == 0x0A || at(i) == 0x0C || at(i) == 0x08;
    for (const auto& c : controls) {
      if (movement) break;
      // One-byte strings are left to the code below, which handles single bytes itself.
      if (c.size() > 1 && starts(c)) {
        i += c.size();
        control = true;
        break;
      }
    }
    if (control) continue;
    unsigned char c = at(i);
    // Only after the control strings were tried, or an escape sequence would be read as a
    // character pair. A lone last byte falls through to the switch.
    if (kanji && i + 1 < s.size()) {
      std::string sjis = jis_to_sjis(c, at(i + 1));
      // A half-width kanji-mode character shows as its narrow form.
      unsigned char narrow =
          half ? yorb::text::narrow_char(static_cast<unsigned char>(sjis[0]), static_cast<unsigned char>(sjis[1])) : 0;
      // Without a narrow form the full-width glyph is drawn, but the pen still moves only one
      // column, so the grid stays right.
      canvas.text(narrow ? std::string(1, static_cast<char>(narrow)) : sjis, half ? 1 : 2);
      i += 2;
      continue;
    }
    switch (c) {
      case 0x0D:
        canvas.carriage_return();
        break;
      case 0x0A:
        canvas.line_feed();
        break;
      case 0x0C:
        canvas.form_feed();
        break;
      case 0x08:
        canvas.back_space();
        break;
      case 0x00:
        break;
      default:
        if (platform::codepage::is_lead_byte(c) && i + 1 < s.size()) {
          canvas.text(std::string(s.substr(i, 2)));
          i += 2;
          // Continues the outer loop, not the switch, so ++i is not added to the two bytes already
          // taken.
          continue;
        }
        // Other bytes below 0x20 draw nothing and take no room.
        if (c >= 0x20) canvas.text(std::string(1, static_cast<char>(c)));
    }
    ++i;
  }
  return canvas.save(png_path);
}
