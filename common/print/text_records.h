// The records of a text for the control-code printers (the conversion of
// PassThroughPutS and PasThrStr): characters framed in kanji mode, or
// remapped, exchanged, sent as codes or as bit images by printer type.
// The caller's text is converted in place (remap and exchange).
#pragma once
#include <string_view>

#include "platform/win/types.h"
#include "shared/print_context.h"

namespace yorb::print {

// What a record holds; the mode-aware call names its failures by it.
enum class RecordKind { KanjiPrefix, Single, DoubleCode, BitImage, FramedDouble, FramedSingle };

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // False stops the text. KanjiPrefix records carry no bytes: the sink
  // sends the context's KanjiCode string itself.
  virtual bool record(RecordKind kind, std::string_view bytes) = 0;
};

enum class TextFamily { PassThrough, ModeAware };

enum class TextResult { Done, Stopped, FontFailed };

// Converts `text` (NUL-terminated, changed in place) and hands each record
// to `sink`. `reference` is the DC the bit images are drawn like.
TextResult convert_text(TextFamily family, HDC reference, char* text, PrintContext& pc, RecordSink& sink);

}  // namespace yorb::print
