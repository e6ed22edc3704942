// Trimming, cutting, replacing, splitting and searching Shift-JIS texts.
// Work is done on strings sized to the text, so no length is too long.
#include "common/util/text/trim_cut.h"

#include <cstring>

#include "common/util/text/sjis_scan.h"
#include "common/util/text/trim_cut_ops.h"

namespace yorb::text {
namespace {

bool is_blank(const SjisScanner& s) {
  return s.width() == 1 ? s.first() == 0x20 : s.first() == 0x81 && s.second() == 0x40;
}

}  // namespace

std::string blank_cut(std::string_view text, BlankMode mode) {
  std::string out;
  SjisScanner s(text);
  switch (mode) {
    case BlankMode::kLeading:
      while (!s.done() && is_blank(s)) s.next();
      return std::string(text.substr(s.pos()));
    case BlankMode::kTrailing: {
      // Trailing blanks are judged by whole characters, so the 0x81 0x40 of
      // "\x88\x81" + "@" is not taken for a full-width blank.
      size_t keep = 0;
      for (; !s.done(); s.next()) {
        if (!is_blank(s)) keep = s.pos() + s.width();
      }
      return std::string(text.substr(0, keep));
    }
    case BlankMode::kAll:
      out.reserve(text.size());
      for (; !s.done(); s.next()) {
        if (!is_blank(s)) out += s.current();
      }
      return out;
  }
  return std::string(text);
}

std::string chara_cut(std::string_view text, size_t n) {
  size_t keep = text.size() > n ? boundary_at_or_before(text, n) : text.size();
  std::string out(text.substr(0, keep));
  out.append(n - keep, ' ');
  return out;
}

namespace {

std::string chara_rep(std::string_view text, std::string_view search, std::string_view replacement) {
  std::string out;
  size_t done = 0;
  for (size_t at = find_chars(text, search); at != std::string_view::npos; at = find_chars(text, search, done)) {
    out.append(text.substr(done, at - done));
    out.append(replacement);
    done = at + search.size();
  }
  out.append(text.substr(done));
  return out;
}

size_t wild_find(std::string_view text, std::string_view pattern, char wildcard) {
  if (pattern.size() > text.size()) return std::string_view::npos;
  for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < pattern.size() && (pattern[i] == wildcard || pattern[i] == text[start + i])) ++i;
    if (i == pattern.size()) return start;
  }
  return std::string_view::npos;
}

// Walks at most n bytes; a lead byte always counts two, even as the last
// byte, and nothing beyond the terminator is read.
bool would_split(const char* text, size_t n) {
  size_t pos = 0;
  while (pos < n && text[pos] != '\0') {
    if (!is_lead_byte(text[pos])) {
      ++pos;
    } else if (text[pos + 1] == '\0') {
      pos += 2;
      break;
    } else {
      pos += 2;
    }
  }
  return pos > n;
}

bool repair_pairs(char* text) {
  bool replaced = false;
  for (size_t pos = 0; text[pos] != '\0';) {
    if (!is_lead_byte(text[pos])) {
      ++pos;
      continue;
    }
    unsigned char trail = static_cast<unsigned char>(text[pos + 1]);
    if (trail == 0) {
      // No room for a two-byte mark: the lone lead byte becomes "?".
      text[pos] = '?';
      return true;
    }
    if (!is_trail_byte(trail)) {
      text[pos] = '\x81';
      text[pos + 1] = '\x48';
      replaced = true;
    }
    pos += 2;
  }
  return replaced;
}

}  // namespace
}  // namespace yorb::text

namespace yt = yorb::text;

int BlankCut(HWND, const char*, const char* text, char* out, BYTE mode) {
  if (!out) return 0;
  if (mode < 1 || mode > 3) return static_cast<int>(std::strlen(out));
  std::string result = yt::blank_cut(yt::view_of(text), static_cast<yt::BlankMode>(mode));
  yt::copy_out(result, out);
  return static_cast<int>(result.size());
}

void CharaCut(HWND, const char*, const char* text, WORD n, char* out) {
  if (!out) return;
  // Only the first n + 1 bytes decide; the text may be far longer. Rows are
  // cut field by field: no string is made, and everything is read before
  // `out` (which may be `text`) is written.
  const size_t len = text ? strnlen(text, size_t{n} + 1) : 0;
  const size_t keep = len > n ? yt::boundary_at_or_before(std::string_view(text, len), n) : len;
  if (keep) std::memmove(out, text, keep);
  std::memset(out + keep, ' ', n - keep);
  out[n] = '\0';
}

void CharaRep(HWND, const char*, const char* text, const char* search, const char* replacement, char* out) {
  if (!out) return;
  yt::copy_out(yt::chara_rep(yt::view_of(text), yt::view_of(search), yt::view_of(replacement)), out);
}

BOOL Separate(HWND, const char*, char* text, const char* delimiter) {
  if (!text || !delimiter) return FALSE;
  size_t at = yt::find_single_byte(text, delimiter[0]);
  if (at == std::string_view::npos) return FALSE;
  text[at] = '\0';
  return TRUE;
}

char* WildStrStr(const char* text, const char* pattern, char wildcard) {
  if (!text) return nullptr;
  size_t at = yt::wild_find(text, yt::view_of(pattern), wildcard);
  return at == std::string_view::npos ? nullptr : const_cast<char*>(text) + at;
}

BOOL DbcsCheck(const char* text, WORD n) { return text && yt::would_split(text, n) ? TRUE : FALSE; }

int DbcsRangeCheck(char* text) { return text && yt::repair_pairs(text) ? 1 : 0; }
