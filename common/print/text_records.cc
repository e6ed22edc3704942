// Character-by-character conversion of printer text.
#include "common/print/text_records.h"

#include <array>
#include <cstring>
#include <string>

#include "common/print/bit_image.h"
#include "common/print/printer_text.h"
#include "platform/codepage/sjis.h"

namespace yorb::print {
namespace {

namespace cp = platform::codepage;

// Each frame constant is two bytes and a NUL, so the copies below pass the length 2 explicitly to
// keep the NUL out of the record.
constexpr char kKanjiIn[] = "\x1C\x26";
constexpr char kKanjiOut[] = "\x1C\x2E";
constexpr char kHalfOn[] = "\x1C\x0F";
constexpr char kHalfOff[] = "\x1C\x12";

// The JIS code of each single byte's full-width form, worked out once.
const std::array<std::string, 256>& full_width_jis() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 1; c < 256; ++c) {
      std::string w = full_width(static_cast<unsigned char>(c));
      // A byte whose full-width form is not two bytes long keeps an empty entry, as does byte 0,
      // which the loop skips.
      if (w.size() == 2) t[static_cast<size_t>(c)] = jis_bytes(cp::char_code(w, 0));
    }
    return t;
  }();
  return table;
}

// Sends every character in its own kanji frame straight from `text`, which stays unchanged: a
// double-byte character takes 6 bytes, a single byte up to 10. A lead byte that ends the text has
// no partner and goes through the single-byte table.
TextResult framed(const char* text, size_t len, RecordSink& sink) {
  const auto& wide = full_width_jis();
  char buf[10];
  for (size_t i = 0; i < len;) {
    auto c = static_cast<unsigned char>(text[i]);
    if (cp::is_lead_byte(c) && i + 1 < len) {
      std::string jis = jis_bytes(static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[i + 1])));
      std::memcpy(buf, kKanjiIn, 2);
      std::memcpy(buf + 2, jis.data(), 2);
      std::memcpy(buf + 4, kKanjiOut, 2);
      if (!sink.record(RecordKind::FramedDouble, std::string_view(buf, 6))) return TextResult::Stopped;
      i += 2;
      continue;
    }
    const std::string& jis = wide[c];
    std::string rec;
    rec.reserve(10);
    // The half-width pair sits inside the kanji pair, so the frames close in reverse order. With a
    // two-byte code the record is 5 * 2 = 10 bytes; an empty table entry leaves 8 bytes of framing
    // only.
    rec.append(kKanjiIn, 2).append(kHalfOn, 2).append(jis).append(kHalfOff, 2).append(kKanjiOut, 2);
    if (!sink.record(RecordKind::FramedSingle, rec)) return TextResult::Stopped;
    ++i;
  }
  return TextResult::Done;
}

}  // namespace

// Walks the text once and hands over one record per character, or two where a prefix comes first.
// A refused record or a failed drawing ends the walk at once: records already accepted are not
// taken back, and the text stays converted up to that point.
TextResult convert_text(TextFamily family, HDC reference, char* text, PrintContext& pc, RecordSink& sink) {
  size_t len = std::strlen(text);
  if (pc.KanjiSw == 1) return framed(text, len, sink);
  const bool mode_aware = family == TextFamily::ModeAware;
  const int type = pc.PrinterType;
  char buf[4];
  for (size_t i = 0; i < len;) {
    auto c = static_cast<unsigned char>(text[i]);
    // A lead byte in last place counts as a single byte. Pairing it would take the NUL as its
    // second half, and the write-back below could overwrite the terminator.
    if (!cp::is_lead_byte(c) || i + 1 >= len) {
      bool ok;
      // In this mode a single byte travels as two, a zero and then the character, and needs no
      // KanjiPrefix record. The explicit length 2 keeps the leading zero from ending the view.
      if (mode_aware && type == 4 && pc.CharMode == 4) {
        buf[0] = 0;
        buf[1] = static_cast<char>(c);
        ok = sink.record(RecordKind::Single, std::string_view(buf, 2));
      } else {
        if (mode_aware && type == 4 && !sink.record(RecordKind::KanjiPrefix, {})) return TextResult::Stopped;
        ok = sink.record(RecordKind::Single, std::string_view(text + i, 1));
      }
      if (!ok) return TextResult::Stopped;
      ++i;
      continue;
    }
    auto code = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(text[i + 1]));
    // The remap comes before the exchange, so the exchange sees remapped codes. The two tests
    // differ: a mode-aware call for type 4 is only exchanged, while a PassThrough call for type 2
    // is only remapped.
    if (!mode_aware || type == 1) code = nec_remap(code);
    if (type == 1 || type == 4) code = jis83_swap(code);
    // Two bytes replace two bytes, so `len` and `i` stay right. This has to precede the sending,
    // because the plain case below sends its bytes from `text` itself.
    text[i] = static_cast<char>(code >> 8);
    text[i + 1] = static_cast<char>(code & 0xFF);
    uint16_t drawn = code;
    bool ok;
    // gaiji_check is asked only when the code is not user-defined; a user-defined code is
    // therefore drawn exactly as it stands.
    if (is_user_defined(code) || gaiji_check(type, drawn)) {
      BitCell cell;
      bool low_bit_first = mode_aware && type == 4;
      if (!render_bit_cell(reference, drawn, low_bit_first, pc, cell)) return TextResult::FontFailed;
      ok = sink.record(RecordKind::BitImage,
                       mode_aware ? bit_image_record(type, pc.CharMode, cell) : full_bit_image(type, cell));
    } else if (type == 2) {
      std::string jis = jis_bytes(code);
      char rec[6] = {kKanjiIn[0], kKanjiIn[1], jis[0], jis[1], kKanjiOut[0], kKanjiOut[1]};
      ok = sink.record(RecordKind::DoubleCode, std::string_view(rec, 6));
    } else if (type == 4 && mode_aware) {
      std::string jis = jis_bytes(code);
      char rec[4] = {'\x1B', '\x4B', jis[0], jis[1]};
      ok = sink.record(RecordKind::DoubleCode, std::string_view(rec, 4));
    } else {
      ok = sink.record(RecordKind::DoubleCode, std::string_view(text + i, 2));
    }
    if (!ok) return TextResult::Stopped;
    i += 2;
  }
  return TextResult::Done;
}

}  // namespace yorb::print
