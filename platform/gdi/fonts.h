// Fonts come through fontconfig. The system's face names are mapped onto
// the IPA fonts (Debian's fonts-ipafont-gothic and fonts-ipafont-mincho):
// a face with 明朝 in its name (ＭＳ 明朝, 標準明朝, ...) becomes IPAMincho,
// one with ゴシック IPAGothic; a face marked proportional (Ｐ明朝, Ｐゴシック)
// takes the proportional member of the family (IPAPMincho, IPAPGothic).
// Any other face is asked of fontconfig; when it has no such family, the
// pitch and family bits choose (roman: Mincho, else Gothic).
//
// Fixed-metrics mode makes measuring independent of the installed fonts:
// a font of cell height h (device pixels) then has ascent h - h/8, descent
// h/8, no leading, an average width of the font's width or h/2 (at least
// 1) per single-byte character and twice that per double-byte character;
// drawing places each character in its cell.
#pragma once
#include <string>

#include "platform/gdi/types.h"

namespace platform::gdi {

// The fontconfig family a logical font is drawn with (UTF-8).
std::string resolve_family(const LogFont& font);

void set_fixed_metrics(bool on);
bool fixed_metrics();

}  // namespace platform::gdi
