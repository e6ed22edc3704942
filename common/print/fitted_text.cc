// Fitting a text into its box: blank removal, the one-piece layout and
// the vertical layout character by character.
#include "common/print/fitted_text.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/file/file_messages.h"
#include "common/util/text/sjis_scan.h"
#include "platform/gdi/gdi.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace gdi = platform::gdi;

namespace {

constexpr DWORD kTrueTypePrecision = 4;  // OUT_TT_PRECIS
constexpr BYTE kVariablePitch = 2;
constexpr uint16_t kFullBlank = 0x8140;

// Characters by their code (lead << 8 | trail for double-byte ones).
constexpr uint16_t kHyphen = 0x2D, kLongMark = 0xB0, kVoiced = 0xDE, kSemiVoiced = 0xDF, kSmallTsu = 0xAF,
                   kSmallYo = 0xAE, kOpen = 0x28, kClose = 0x29, kFullOpen = 0x8169, kFullClose = 0x816A,
                   kFullMinus = 0x817C, kFullLongMark = 0x815B;

void fault(const char* text) { platform::win::message_box(0, text, "ScaleingPrint", platform::win::MB_OKCANCEL); }

uint16_t code_of(std::string_view ch) {
  return ch.size() == 2 ? static_cast<uint16_t>(static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]))
                        : static_cast<unsigned char>(ch[0]);
}

bool is_turned(uint16_t c) {
  return c == kOpen || c == kClose || c == kHyphen || c == kLongMark || c == kFullOpen || c == kFullClose ||
         c == kFullMinus || c == kFullLongMark;
}
bool is_dash(uint16_t c) { return c == kHyphen || c == kLongMark; }
bool is_mark(uint16_t c) { return c == kVoiced || c == kSemiVoiced; }

// Counts the characters; with an alignment, removes the blanks in place
// (a text that has become one blank stays so and counts nothing).
int count_and_strip(char* text, BYTE alignment) {
  size_t len = std::strlen(text);
  size_t i = 0;
  int n = 0;
  while (i < len) {
    if (alignment != 0) {
      std::string_view now(text, len);
      if (now == " " || now == "　") break;
      size_t w = yorb::text::char_width(now, i);
      uint16_t c = code_of(now.substr(i, w));
      if (c == ' ' || c == kFullBlank) {
        std::memmove(text + i, text + i + w, len - i - w + 1);
        len -= w;
        continue;
      }
    }
    ++n;
    i += yorb::text::char_width(std::string_view(text, len), i);
  }
  return n;
}

HFONT make_font(int height, int escapement, int orientation, int weight, BYTE pitch, const char* face) {
  return gdi::create_font(height, 0, escapement, orientation, weight, 0, 0, 0, gdi::SHIFTJIS_CHARSET,
                          kTrueTypePrecision, 0, 0, pitch, face);
}

SIZE extent(HDC dc, std::string_view ch) {
  SIZE s{};
  gdi::get_text_extent_point(dc, ch.data(), static_cast<int>(ch.size()), &s);
  return s;
}

// The heights tried are height, height - 2, ... down to the smallest;
// the text takes the first that fits (the smallest when none does). A
// text shrinks as its font does, so the first fit is found by halving
// the steps between one that does not fit and one that does, not by
// trying every one. `fits` answers nullopt when it failed (its message
// shown); then so does this.
std::optional<int> fitted_height(int height, const std::function<std::optional<bool>(int)>& fits) {
  std::optional<bool> first = fits(height);
  if (!first || *first) return first ? std::optional<int>(height) : std::nullopt;
  const int last_step = std::max(0, (height - yorb::print::kFittedTextMinHeight) / 2);
  int no = 0, yes = last_step;  // steps known not to fit / taken as fitting
  if (last_step == 0) return height;
  std::optional<bool> smallest = fits(height - 2 * last_step);
  if (!smallest) return std::nullopt;
  if (!*smallest) return height - 2 * last_step;
  while (yes - no > 1) {
    int mid = no + (yes - no) / 2;
    std::optional<bool> f = fits(height - 2 * mid);
    if (!f) return std::nullopt;
    (*f ? yes : no) = mid;
  }
  return height - 2 * yes;
}

void one_piece(HDC dc, int escapement, int orientation, int x, int y, const char* text, int height, int length,
               int weight, BYTE pitch, const char* face) {
  const int count = static_cast<int>(std::strlen(text));
  auto fits = [&](int h) -> std::optional<bool> {
    HFONT font = make_font(h, escapement, orientation, weight, pitch, face);
    if (!font) {
      fault("Fault CreateFont()");
      return std::nullopt;
    }
    HGDIOBJ old = gdi::select_object(dc, font);
    // The layer draws without extra character spacing.
    SIZE size = extent(dc, std::string_view(text, count));
    gdi::TextMetric tm{};
    bool read = gdi::get_text_metrics(dc, &tm);
    gdi::select_object(dc, old);
    gdi::delete_object(font);
    if (!read) {
      fault("Fault GetTextMetrics() 1");
      return std::nullopt;
    }
    // A size the drawing layer cannot measure (its extent reads empty, as
    // above the largest font it makes) cannot be drawn either: no fit.
    if (size.cx <= 0 || size.cy <= 0) return false;
    return escapement == orientation ? size.cy <= height && size.cx <= length : size.cx <= height && size.cy <= length;
  };
  std::optional<int> h = fitted_height(height, fits);
  if (!h) return;
  HFONT font = make_font(*h, escapement, orientation, weight, pitch, face);
  if (!font) return fault("Fault CreateFont()");
  HGDIOBJ old = gdi::select_object(dc, font);
  gdi::text_out(dc, x, y, text, count);
  gdi::select_object(dc, old);
  gdi::delete_object(font);
}

struct Char {
  std::string_view text;
  uint16_t code;
};

std::vector<Char> chars_of(std::string_view text) {
  std::vector<Char> out;
  for (yorb::text::SjisScanner s(text); !s.done(); s.next()) out.push_back({s.current(), code_of(s.current())});
  return out;
}

// Each half-width kana followed by its voiced or semi-voiced mark changes
// places with the mark.
void marks_first(char* text) {
  size_t len = std::strlen(text);
  for (size_t i = 0; i < len;) {
    size_t w = yorb::text::char_width(std::string_view(text, len), i);
    if (w == 1 && i + 1 < len && is_mark(static_cast<unsigned char>(text[i + 1]))) {
      std::swap(text[i], text[i + 1]);
      i += 2;
      continue;
    }
    i += w;
  }
}

// The two fonts of the character layout at one height.
struct FontPair {
  HFONT upright = 0, turned = 0;
  ~FontPair() {
    gdi::delete_object(upright);
    gdi::delete_object(turned);
  }
};

void by_character(HDC dc, int escapement, int orientation, int x, int y, char* text, int n, int height, int length,
                  BYTE alignment, int weight, BYTE pitch, const char* face) {
  const bool upright_axis = escapement == 0 || escapement == 1800;
  const BYTE variable = static_cast<BYTE>(pitch | kVariablePitch);
  // Makes the pair at height h and measures the text with it: the sum
  // along the text, and whether it fits; nullopt after the message.
  auto measure = [&](int h, FontPair& fonts, int& sum) -> std::optional<bool> {
    fonts.upright = make_font(h, orientation, escapement, weight, variable, face);
    fonts.turned = fonts.upright ? make_font(h, escapement, orientation, weight, variable, face) : 0;
    if (!fonts.upright || !fonts.turned) {
      fault("Fault CreateFont()");
      return std::nullopt;
    }
    HGDIOBJ old = gdi::select_object(dc, fonts.upright);
    gdi::TextMetric tm{};
    if (!gdi::get_text_metrics(dc, &tm)) {
      gdi::select_object(dc, old);
      fault("Fault GetTextMetrics() 2");
      return std::nullopt;
    }
    sum = 0;
    int cross = 0;
    bool measured = true;
    for (const Char& c : chars_of(text)) {
      gdi::select_object(dc, is_turned(c.code) ? fonts.turned : fonts.upright);
      SIZE s = extent(dc, c.text);
      measured = measured && s.cx > 0 && s.cy > 0;
      int along = upright_axis ? s.cy : s.cx;
      cross = upright_axis ? s.cx : s.cy;
      sum += is_dash(c.code) ? along * 5 / 4 : is_mark(c.code) ? along / 2 : along;
    }
    gdi::select_object(dc, old);
    return measured && cross <= height && sum <= length;
  };
  std::optional<int> h = fitted_height(height, [&](int at) {
    FontPair trial;
    int sum = 0;
    return measure(at, trial, sum);
  });
  if (!h) return;
  FontPair fonts;
  int sum = 0;
  if (!measure(*h, fonts, sum)) return;
  HFONT upright = fonts.upright, turned = fonts.turned;
  HGDIOBJ old = gdi::select_object(dc, upright);

  const int slack = length - sum;
  int gap = 0;  // alignments 2 and 3, and any other value
  if (alignment == 1) {
    if (n > 1) {
      gap = slack / (n - 1);
    } else {
      y -= slack / 2;
    }
  } else if (alignment == 3) {
    y -= slack;
  }

  marks_first(text);
  const std::vector<Char> chars = chars_of(text);
  const bool has_double = std::any_of(chars.begin(), chars.end(), [](const Char& c) { return c.text.size() == 2; });
  for (const Char& c : chars) {
    const bool b = is_turned(c.code);
    gdi::select_object(dc, b ? turned : upright);
    SIZE s = extent(dc, c.text);
    int dx = 0, dy = 0;
    if (b) {
      dx = std::max(s.cx, s.cy);
      if (c.code == kFullOpen) dy = -(s.cx / 3);
    } else {
      if (is_mark(c.code)) dx = 2 * s.cy / 3;
      if (c.text.size() == 1 && has_double) dx += s.cy / 2;
      if (c.code == kSmallTsu || c.code == kSmallYo) dy = -(s.cx / 4);
    }
    gdi::text_out(dc, x + dx, y - dy, c.text.data(), static_cast<int>(c.text.size()));
    int advance;
    if (upright_axis) {
      advance = is_dash(c.code) ? 5 * s.cy / 4 : is_mark(c.code) ? s.cy / 4 : s.cy;
    } else {
      bool quarter = is_mark(c.code) || c.code == kOpen || c.code == kClose || c.code == kFullClose;
      advance = is_dash(c.code) ? 5 * s.cx / 4 : quarter ? s.cx / 4 : s.cx;
    }
    y = (y - dy) - advance - gap;
  }
  gdi::select_object(dc, old);
}

void scaleing_print(const HDC* dc, int escapement, int orientation, int x, int y, char* text, WORD height,
                    WORD length, BYTE alignment, int weight, BYTE pitch, const char* face) {
  if (!dc || !text || !*text) return;
  int n = count_and_strip(text, alignment);
  if (n == 0) return;
  if (escapement == orientation || std::abs(escapement - orientation) == 1800) {
    one_piece(*dc, escapement, orientation, x, y, text, height, length, weight, pitch, face);
  } else {
    by_character(*dc, escapement, orientation, x, y, text, n, height, length, alignment, weight, pitch, face);
  }
}

}  // namespace

YORB_EXPORT void ScaleingPrint(const HDC* dc, int escapement, int orientation, int x, int y, char* text, WORD height,
                               WORD length, BYTE alignment, int weight, BYTE pitch_and_family, const char* face) {
  yorb::file::guarded(0, [&] {
    scaleing_print(dc, escapement, orientation, x, y, text, height, length, alignment, weight, pitch_and_family,
                   face);
    return 0;
  });
}
