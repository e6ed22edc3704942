// Face-name mapping, fontconfig matching, font metrics and glyph layout.
#include "platform/gdi/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/codepage/sjis.h"
#include "platform/codepage/utf8.h"
#include "platform/gdi/font_instance.h"
#include "platform/gdi/user_chars.h"

namespace platform::gdi {
namespace {

// Each font instance copies this when it is built, so switching the mode leaves existing instances
// as they are.
std::atomic<bool> g_fixed{false};

// Substring test on Shift-JIS text, matching only at character starts.
bool contains(const std::string& s, std::string_view part) {
  for (size_t i = 0; i < s.size(); i += codepage::char_length(s, i)) {
    if (std::string_view(s).substr(i, part.size()) == part) return true;
  }
  return false;
}

std::string lower_ascii(std::string s) {
  // Also fits UTF-8 names, whose multi-byte characters contain no bytes in the ASCII range.
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string lower_sjis(std::string s) {
  // The second byte of a double-byte character can equal an ASCII capital. Lowering bytes blindly
  // would turn 0x83 0x41 into 0x83 0x61, a different character.
  for (size_t i = 0; i < s.size(); i += codepage::char_length(s, i)) {
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] - 'A' + 'a');
  }
  return s;
}

// Whether fontconfig knows a family of this name.
bool has_family(const std::string& family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  // Fontconfig answers with its nearest font even for an unknown name, so a match alone proves
  // nothing; the names it returns are compared below, ignoring ASCII case.
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  bool found = false;
  FcChar8* name = nullptr;
  for (int i = 0; match && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (lower_ascii(reinterpret_cast<const char*>(name)) == lower_ascii(family)) found = true;
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  return found;
}

struct FaceCache {
  std::mutex mutex;
  std::map<std::string, cairo_font_face_t*> faces;  // kept for the process
};

FaceCache& face_cache() {
  static FaceCache c;
  return c;
}

// The cache owns the returned face, so a caller that keeps it takes its own reference. Holding the
// lock through the match stops two threads from creating the same face twice.
cairo_font_face_t* face_for(const std::string& family, int weight, bool italic, const std::string& style = "") {
  std::string key = family + "|" + std::to_string(weight) + "|" + (italic ? "i" : "r") + "|" + style;
  auto& c = face_cache();
  std::lock_guard lock(c.mutex);
  if (auto it = c.faces.find(key); it != c.faces.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weights reduce to two: 600 and above ask for bold, everything below for regular.
  FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (!style.empty()) FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  cairo_font_face_t* face = match ? cairo_ft_font_face_create_for_pattern(match) : nullptr;
  if (match) FcPatternDestroy(match);
  // Without a match cairo's own face selection steps in, and that face is cached under the same
  // key.
  if (!face) face = cairo_toy_font_face_create(family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  c.faces.emplace(key, face);
  return face;
}

}  // namespace

std::string resolve_family(const LogFont& font) {
  // A name that fills the whole array has no terminating zero, so the length is bounded by the
  // array size.
  std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  if (auto tt = face.find(" (TrueType)"); tt != std::string::npos) face.erase(tt);
  std::string lower = lower_sjis(face);
  // "MS PGothic" is lowered to "ms pgothic", which contains "pgothic" and so ends as IPAPGothic;
  // "MS Gothic" ends as IPAGothic.
  bool proportional = contains(face, "Ｐ") || contains(lower, "pmincho") || contains(lower, "pgothic");
  if (contains(face, "明朝") || contains(lower, "mincho")) return proportional ? "IPAPMincho" : "IPAMincho";
  if (contains(face, "ゴシック") || contains(lower, "gothic")) return proportional ? "IPAPGothic" : "IPAGothic";
  if (!face.empty()) {
    std::string utf8 = detail::to_utf8(face);
    if (has_family(utf8)) return utf8;
  }
  // The low two bits hold the pitch and the high four the family. With no family bits, only an
  // explicit VARIABLE_PITCH leads to the proportional Gothic; the default pitch gives the fixed
  // one.
  bool fixed = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN;
  if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN) return fixed ? "IPAMincho" : "IPAPMincho";
  return (fixed || (font.lfPitchAndFamily & 0x03) != VARIABLE_PITCH) ? "IPAGothic" : "IPAPGothic";
}

void set_fixed_metrics(bool on) { g_fixed = on; }
bool fixed_metrics() { return g_fixed; }

namespace detail {

std::string to_utf8(std::string_view sjis) { return codepage::to_utf8(sjis); }

namespace {

// The largest size, in device pixels, that the font engine takes (its
// pixels per em are 16-bit). A larger one is never asked for: the engine's
// refusal would stay with the shared face and spoil every later size of it.
constexpr double kMaxPixelsPerEm = 65535;

// Null for a size beyond the engine's: such a font has no glyphs and
// measures nothing.
cairo_scaled_font_t* make_scaled(cairo_font_face_t* face, double xx, double yy) {
  // Written as a negated "fits" test so that NaN, which fails every comparison, is refused too.
  if (!(std::abs(xx) <= kMaxPixelsPerEm && std::abs(yy) <= kMaxPixelsPerEm)) return nullptr;
  cairo_matrix_t font_matrix, ctm;
  cairo_matrix_init_scale(&font_matrix, xx, yy);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* opts = cairo_font_options_create();
  // Hinted metrics would round advances to whole pixels, and sizes scaled from the reference
  // measurement would no longer agree with the drawn glyphs.
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  cairo_scaled_font_t* f = cairo_scaled_font_create(face, &font_matrix, &ctm, opts);
  cairo_font_options_destroy(opts);
  return f;
}

double advance_of(cairo_scaled_font_t* f, const char* utf8) {
  cairo_text_extents_t e;
  cairo_scaled_font_text_extents(f, utf8, &e);
  return e.x_advance;
}

}  // namespace

FontInstance::FontInstance(const LogFont& font) : m_font(font), m_fixed(fixed_metrics()) {
  m_face = face_for(resolve_family(font), font.lfWeight, font.lfItalic != 0);
  // This reference is the one the destructor gives back; the cache keeps its own.
  cairo_font_face_reference(m_face);
  if (m_fixed) {
    // In this mode the sign of the height makes no difference, and zero means 16. A height of 20
    // gives descent 2, ascent 18, average width 10 and double-byte width 20.
    double h = font.lfHeight > 0 ? font.lfHeight : font.lfHeight < 0 ? -font.lfHeight : 16;
    h = std::max(1.0, std::round(h));
    m_em = h;
    m_descent = std::floor(h / 8);
    m_ascent = h - m_descent;
    m_ave = font.lfWidth > 0 ? font.lfWidth : std::max(1.0, std::floor(h / 2));
    m_max = 2 * m_ave;
    m_scaled = make_scaled(m_face, m_max, m_em);
    return;
  }
  // Measure at a large size, then scale: the metrics stay linear.
  constexpr double kRef = 1000;
  cairo_scaled_font_t* ref = make_scaled(m_face, kRef, kRef);
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(ref, &fe);
  double a = fe.ascent / kRef, d = fe.descent / kRef;
  double nat_ave = advance_of(ref, "0") / kRef, nat_full = advance_of(ref, "\xE3\x81\x82") / kRef;  // "0", "あ"
  cairo_scaled_font_destroy(ref);
  // Fallback proportions for a face that reports no usable metrics, which also keep the divisions
  // below from dividing by zero.
  if (a + d <= 0) a = 0.88, d = 0.12;
  if (nat_ave <= 0) nat_ave = 0.5;
  if (nat_full <= 0) nat_full = 1;
  double cell = font.lfHeight > 0 ? font.lfHeight : 0;
  // A positive height is the whole cell, a negative one the em. With a = 0.9 and d = 0.3, height
  // 24 gives an em of 20, while -24 gives an em of 24.
  m_em = font.lfHeight < 0 ? -font.lfHeight : (cell > 0 ? cell : 16) / (a + d);
  // Stretches the glyphs so that "0" gets the requested width: a natural 0.5 at em 20 is 10
  // pixels, so width 15 gives a scale of 1.5.
  double x_scale = font.lfWidth > 0 ? font.lfWidth / (nat_ave * m_em) : 1.0;
  m_x_scale = x_scale;
  m_ascent = std::round(a * m_em);
  // Taking the remainder makes ascent and descent add up exactly to the requested cell, which
  // rounding both could miss.
  m_descent = cell > 0 ? cell - m_ascent : std::round(d * m_em);
  m_ave = font.lfWidth > 0 ? font.lfWidth : std::round(nat_ave * m_em);
  m_max = std::round(nat_full * m_em * x_scale);
  m_scaled = make_scaled(m_face, m_em * x_scale, m_em);
}

FontInstance::~FontInstance() {
  // The linked fonts belong to this instance, and layout results only borrow them, so results must
  // not be used after it is gone. A null from make_scaled is accepted by cairo's destroy call.
  for (auto& [key, f] : m_linked) cairo_scaled_font_destroy(f);
  cairo_scaled_font_destroy(m_scaled);
  cairo_font_face_destroy(m_face);
}

cairo_scaled_font_t* FontInstance::linked_font(const std::string& family, const std::string& style) const {
  std::string key = family + "|" + style;
  if (auto it = m_linked.find(key); it != m_linked.end()) return it->second;
  cairo_font_face_t* face = face_for(family, FW_NORMAL, false, style);
  // Uses the same horizontal and vertical size as the main font, so linked characters match the
  // text around them. A null result is cached as well.
  cairo_scaled_font_t* f = make_scaled(face, m_fixed ? m_max : m_em * m_x_scale, m_em);
  m_linked.emplace(key, f);
  return f;
}

std::vector<Glyphs> FontInstance::layout(std::string_view s) const {
  std::vector<Glyphs> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = codepage::char_length(s, i);
    Glyphs g;
    g.byte_length = n;
    cairo_scaled_font_t* scaled = m_scaled;
    std::string utf8;
    std::optional<UserCharLink> link;
    if (n == 2 && is_user_char(codepage::char_code(s, i))) link = user_char_link(codepage::char_code(s, i));
    if (link) {
      scaled = g.font = linked_font(link->family, link->style);
      utf8 = link->utf8;
    } else {
      utf8 = to_utf8(s.substr(i, n));
    }
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // When this fails the character keeps its entry, without glyphs, so byte lengths still add up
    // to the whole text.
    if (scaled && cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
      g.glyphs.assign(glyphs, glyphs + count);
      cairo_text_extents_t e;
      cairo_scaled_font_glyph_extents(scaled, glyphs, count, &e);
      g.advance = e.x_advance;
      cairo_glyph_free(glyphs);
    }
    // A user-defined character fills a full-width cell, its glyph centred.
    double cell = m_fixed ? m_ave * static_cast<double>(n) : (link ? m_max : -1);
    if (cell > 0) {
      double shift = g.advance < cell ? (cell - g.advance) / 2 : 0;
      for (auto& gl : g.glyphs) gl.x += shift;
      g.advance = cell;
    }
    out.push_back(std::move(g));
    i += n;
  }
  return out;
}

double FontInstance::width(std::string_view sjis) const {
  double w = 0;
  // Characters are laid out one by one, so widths of a text split at character boundaries add up
  // to the width of the whole.
  for (const auto& g : layout(sjis)) w += g.advance;
  return w;
}

}  // namespace detail
}  // namespace platform::gdi
