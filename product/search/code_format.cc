// CodeFormat and EngineCp.
#include "product/search/code_format.h"

#include <cstring>
#include <initializer_list>

#include "common/util/text/trim_cut.h"
#include "product/setup/sjis_text.h"

namespace search {
namespace {

struct MakerHyphens {
  std::initializer_list<uint16_t> makers;
  std::initializer_list<size_t> positions;
};

// Positions count in the text that the previous insertion left.
const MakerHyphens kHyphens[] = {
    {{1, 2, 8, 9, 10, 12, 110}, {5, 11}},
    {{4}, {4, 7, 12}},
    {{5}, {5, 9}},
    {{6}, {1, 10}},
    {{80}, {3, 7}},
    {{83}, {4, 9}},
    {{84}, {2, 5}},
    {{103}, {6}},
};

}  // namespace

std::string hyphenated(std::string_view number, unsigned maker) {
  std::string text(number);
  for (const MakerHyphens& m : kHyphens) {
    bool listed = false;
    for (uint16_t code : m.makers) listed = listed || code == maker;
    if (!listed) continue;
    // Only inside the text: a number never ends with a hyphen.
    for (size_t p : m.positions)
      if (text.size() > p) text.insert(p, 1, '-');
  }
  return text;
}

}  // namespace search

YORB_EXPORT void CodeFormat(PCC* lpPCC, HWND owner, uint8_t kind, uint16_t maker, uint8_t width, const char* source,
                            char* result) {
  if (!result) return;
  std::string cut(source ? source : "");
  BlankCut(owner, lpPCC ? lpPCC->MsgCaption : "", cut.c_str(), cut.data(), 2);
  std::string text(cut.c_str());
  if (kind == 1 && maker >= 1 && maker <= 110) text = search::hyphenated(text, maker);
  if (text.size() < width) text.resize(width, ' ');
  // The working text's room: never more than 239 bytes, never half a
  // double-byte character.
  text.resize(setup::fit_chars(text, search::kCodeFormatRoom - 1));
  std::memcpy(result, text.c_str(), text.size() + 1);
}

YORB_EXPORT uint16_t EngineCp(uint16_t value) { return static_cast<uint16_t>(value / 10 * 10); }
