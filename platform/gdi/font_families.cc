/*
 * Builds the list of face names for a device context by putting four fixed Japanese names before
 * the plain ASCII families that fontconfig reports. The handle is checked under the table's lock,
 * which is released before fontconfig is asked, so listing fonts does not hold up other drawing
 * calls.
 */
#include "platform/gdi/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/gdi/internal.h"

namespace platform::gdi {
using detail::Lock;
using detail::find_dc;
using detail::table;

namespace {

bool plain_ascii(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::vector<std::string> installed_ascii_families() {
  std::vector<std::string> out;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* name = nullptr;
    // One font can carry several family names, so indices are tried until fontconfig has no more.
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      std::string s(reinterpret_cast<const char*>(name));
      if (plain_ascii(s)) out.push_back(s);
    }
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(out.begin(), out.end());
  // Unique drops only neighbouring duplicates, so the sort must come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

std::vector<std::string> font_families(HDC hdc) {
  {
    Lock lock(table().mutex);
    if (!find_dc(hdc)) return {};
  }
  std::vector<std::string> out = {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック", "ＭＳ Ｐゴシック"};
  for (const std::string& f : installed_ascii_families()) out.push_back(f);
  return out;
}

}  // namespace platform::gdi
