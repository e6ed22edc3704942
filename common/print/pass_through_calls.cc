// The pass-through family of control-code printing.
#include "common/print/pass_through_calls.h"

#include <cstring>

#include "common/print/char_mode.h"
#include "common/print/ocr_b.h"
#include "common/print/pass_through.h"
#include "common/print/text_records.h"
#include "common/util/file/file_messages.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace yp = yorb::print;

namespace {

// A plain OK box owned by the active window.
void notice(const char* text, const char* caption) {
  platform::win::message_box(platform::win::get_active_window(), text, caption, platform::win::MB_OK);
}

// Takes the records that convert_text makes and hands them to the escape on one DC. The result of
// record() says whether the text may go on.
class DcSink : public yp::RecordSink {
 public:
  explicit DcSink(HDC dc) : m_dc(dc) {}
  bool record(yp::RecordKind kind, std::string_view bytes) override {
    if (kind == yp::RecordKind::BitImage) {
      // The image goes out byte by byte through a call that gives no result, so a refused byte
      // does not stop the text as a refused record does.
      for (char b : bytes) PassThroughPutC(m_dc, static_cast<BYTE>(b));
      return true;
    }
    return yp::pass_through(m_dc, bytes) > 0;
  }

 private:
  HDC m_dc;
};

}  // namespace

static void pass_through_control(HDC dc, const BYTE* control, PrintContext* context) {
  // A null string sends nothing, while a string with a count of zero still sends a record with an
  // empty body.
  if (!control) return;
  // A null context skips only the tracking; the record is sent all the same.
  if (yp::pass_through(dc, yp::control_bytes(control)) > 0 && context) yp::track_char_mode(*context, control);
}

YORB_EXPORT void PassThroughControl(HDC dc, const BYTE* control, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    pass_through_control(dc, control, context);
    return 0;
  });
}

static void pass_through_put_c(HDC dc, BYTE c) {
  // c is this call's own copy, so its address stays valid until the escape returns. The byte 0x0C
  // becomes the record 01 00 0C.
  yp::pass_through(dc, std::string_view(reinterpret_cast<char*>(&c), 1));
}

YORB_EXPORT void PassThroughPutC(HDC dc, BYTE c) {
  yorb::file::guarded(0, [&] {
    pass_through_put_c(dc, c);
    return 0;
  });
}

static void pass_through_put_s(HDC dc, char* text, PrintContext* context) {
  if (!text || !context) return;
  DcSink sink(dc);
  if (yp::convert_text(yp::TextFamily::PassThrough, dc, text, *context, sink) == yp::TextResult::FontFailed) {
    notice("PassThroughPutS()", "Fault CreateFont()");
  }
}

YORB_EXPORT void PassThroughPutS(HDC dc, char* text, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    pass_through_put_s(dc, text, context);
    return 0;
  });
}

static void pass_through_ocr_b_font_put_s(HDC dc, const char* digits, PrintContext* context) {
  if (!digits || !context) return;
  // The whole text is checked before the first glyph, so a refused one leaves no partial print and
  // KanjiSw is still untouched.
  if (!yp::ocr_b_printable(digits)) {
    notice("PassThrougnOCR_BFontPutS()", "Fault OCR B Font");
    return;
  }
  // The glyphs are user-defined characters: bit images outside kanji mode.
  uint8_t kanji_sw = context->KanjiSw;
  context->KanjiSw = 0;
  // PassThroughPutS converts in place, which is why print_ocr_b gives it a scratch copy of each
  // unit. The back space is passed from its count byte on, the form that control_bytes expects.
  yp::print_ocr_b(yp::ocr_b_units(digits),
                  {[&](char* text) { PassThroughPutS(dc, text, context); },
                   [&] { PassThroughControl(dc, &context->Codes.CodeBackSpace.count, context); }});
  // The context belongs to the caller, so its kanji switch has to be put back once the last unit
  // is out.
  context->KanjiSw = kanji_sw;
}

YORB_EXPORT void PassThroughOCR_BFontPutS(HDC dc, const char* digits, PrintContext* context) {
  yorb::file::guarded(0, [&] {
    pass_through_ocr_b_font_put_s(dc, digits, context);
    return 0;
  });
}

static void pass_through_flush(HDC dc) {}

YORB_EXPORT void PassThroughFlush(HDC dc) {
  yorb::file::guarded(0, [&] {
    pass_through_flush(dc);
    return 0;
  });
}
