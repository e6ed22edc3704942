// Character-mode tracking after a control string went out.
#include "common/print/char_mode.h"

namespace yorb::print {

void track_char_mode(PrintContext& pc, const uint8_t* sent) {
  const uint8_t* slots[] = {&pc.Codes.CodeCharMode1.count, &pc.Codes.CodeCharMode2.count, &pc.Codes.CodeCharMode3.count,
                            &pc.Codes.CodeCharMode4.count};
  // The printer type 4 prefix of single-byte characters in each mode.
  static const uint8_t kType4Prefix[4][2] = {{0x1B, 0x4E}, {0x1B, 0x45}, {0x00, 0x00}, {0x1B, 0x51}};
  for (int m = 0; m < 4; ++m) {
    if (sent != slots[m]) continue;
    pc.CharMode = static_cast<uint8_t>(m + 1);
    if (pc.PrinterType == 4) {
      pc.KanjiCode.count = 2;
      pc.KanjiCode.bytes[0] = kType4Prefix[m][0];
      pc.KanjiCode.bytes[1] = kType4Prefix[m][1];
    }
    pc.KanjiSw = (m >= 2 && pc.PrinterType == 2) ? 1 : 0;
    return;
  }
}

}  // namespace yorb::print
