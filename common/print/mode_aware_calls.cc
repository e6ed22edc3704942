// The mode-aware family of control-code printing.
#include "common/print/mode_aware_calls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/print/char_mode.h"
#include "common/print/ocr_b.h"
#include "common/print/pass_through.h"
#include "common/print/text_records.h"
#include "common/util/file/file_messages.h"

namespace yp = yorb::print;

namespace {

// Mode 1: each record through the escape at once, failures named by the
// record's kind.
class EscapeSink : public yp::RecordSink {
 public:
  explicit EscapeSink(PrintContext& pc) : m_pc(pc) {}
  // Sends one record at once, so whatever went out before a failure stays sent.
  bool record(yp::RecordKind kind, std::string_view bytes) override {
    if (kind == yp::RecordKind::KanjiPrefix) {
      // The record's own bytes are ignored: the prefix is the context's KanjiCode, and going
      // through PasThrCon also updates the character-mode tracking.
      PasThrCon(&m_pc, &m_pc.KanjiCode.count);
      return true;
    }
    if (yp::pass_through(m_pc.cDC1.hDC, bytes) > 0) return true;
    // No case has a break, so the switch relies on fatal not returning.
    switch (kind) {
      case yp::RecordKind::BitImage:
        yp::fatal("PasThrPutS()", "Fault Escape(PassThrough) 3");
      case yp::RecordKind::DoubleCode:
        yp::fatal("PasThrStr()", "Fault Escape(PassThrough) 4");
      case yp::RecordKind::Single:
        yp::fatal("PasThrStr()", "Fault Escape(PassThrough) 5");
      case yp::RecordKind::FramedDouble:
        yp::fatal("PasThrStr()", "Fault Escape(PassThrough) 6");
      default:
        yp::fatal("PasThrStr()", "Fault Escape(PassThrough)");
    }
  }

 private:
  PrintContext& m_pc;
};

// Mode 2: the records gathered and appended to the spool file at the end.
class SpoolSink : public yp::RecordSink {
 public:
  explicit SpoolSink(PrintContext& pc) : m_pc(pc) {}
  bool record(yp::RecordKind kind, std::string_view bytes) override {
    // The prefix is taken from the context here too, but gathered rather than sent through
    // PasThrCon, which in mode 2 would write it to the file ahead of the records still held in
    // m_records.
    if (kind == yp::RecordKind::KanjiPrefix) bytes = yp::control_bytes(&m_pc.KanjiCode.count);
    if (!bytes.empty()) yp::append_record(m_records, bytes);
    return true;
  }
  void reserve(size_t n) { m_records.reserve(n); }
  // With nothing gathered the spool file is not touched, and that is no failure.
  void flush() {
    if (!m_records.empty() && !yp::append_records(m_pc.OutputFile, m_records))
      yp::fatal("PasThrStr()", "Fault _lwrite()");
  }

 private:
  PrintContext& m_pc;
  std::string m_records;
};

}  // namespace

static void pas_thr_con(PrintContext* context, const BYTE* control) {
  if (!context || !control) return;
  yp::SendResult r = yp::send_by_mode(*context, yp::control_bytes(control));
  if (r.kind == yp::SendResult::EscapeFailed) {
    // The fixed part takes 35 characters and an int at most 11, so 64 bytes hold the message with
    // its terminator.
    char text[64];
    std::snprintf(text, sizeof text, "Fault Escape(PassThrough) RtnValue=%d", r.escape_result);
    yp::fatal("PasThrCon()", text);
  }
  if (r.kind == yp::SendResult::ShortWrite) yp::fatal("PasThrCon()", "Fault _lwrite()");
  // Reached only when the send has not failed, so the tracked mode does not run ahead of the
  // output.
  yp::track_char_mode(*context, control);
}

YORB_EXPORT void PasThrCon(PrintContext* context, const BYTE* control) {
  yorb::file::guarded(0, [&] {
    pas_thr_con(context, control);
    return 0;
  });
}

static void pas_thr_chr(PrintContext* context, BYTE c) {
  if (!context) return;
  // The length is given explicitly, so a zero byte is sent like any other. No character-mode
  // tracking follows, unlike in PasThrCon.
  yp::SendResult r = yp::send_by_mode(*context, std::string_view(reinterpret_cast<char*>(&c), 1));
  if (r.kind == yp::SendResult::EscapeFailed) yp::fatal("PasThrStr()", "Fault Escape(PassThrough)");
  if (r.kind == yp::SendResult::ShortWrite) yp::fatal("PasThrChr()", "Fault _lwrite()");
}

YORB_EXPORT void PasThrChr(PrintContext* context, BYTE c) {
  yorb::file::guarded(0, [&] {
    pas_thr_chr(context, c);
    return 0;
  });
}

// Chooses the sink by mode and lets convert_text feed it; the conversion itself is the same for
// both, only the way out differs.
static void pas_thr_str(PrintContext* context, char* text) {
  if (!context || !text) return;
  yp::TextResult result;
  if (context->PrintMode == 1) {
    EscapeSink sink(*context);
    result = yp::convert_text(yp::TextFamily::ModeAware, context->cDC1.hDC, text, *context, sink);
  } else if (context->PrintMode == 2) {
    SpoolSink sink(*context);
    // A capacity guess to save regrowth, not a limit: a text of 10 bytes reserves 60, and longer
    // output still fits.
    sink.reserve(std::strlen(text) * 6);
    result = yp::convert_text(yp::TextFamily::ModeAware, context->cDC1.hDC, text, *context, sink);
    // After a font failure the gathered records are dropped, so the spool file gets nothing from
    // this call. Mode 1 cannot do this, its records having left one by one.
    if (result != yp::TextResult::FontFailed) sink.flush();
  } else {
    return;
  }
  if (result == yp::TextResult::FontFailed) yp::fatal("PasThrStr()", "Fault CreateFont()");
}

YORB_EXPORT void PasThrStr(PrintContext* context, char* text) {
  yorb::file::guarded(0, [&] {
    pas_thr_str(context, text);
    return 0;
  });
}

static void pas_thr_ocr_b_font_str(PrintContext* context, const char* digits) {
  if (!context || !digits) return;
  // Checked before KanjiSw is touched, so a refused string leaves the context as it was.
  if (!yp::ocr_b_printable(digits)) {
    yp::fatal("PassThrougnOCR_BFontPutS()", "Fault OCR B Font");
  }
  // The glyphs are user-defined characters: bit images outside kanji mode.
  uint8_t kanji_sw = context->KanjiSw;
  context->KanjiSw = 0;
  // Both callbacks follow the current PrintMode. In mode 2 each PasThrStr flushes before it
  // returns, so a backspace lands in the file between the glyph texts it separates.
  yp::print_ocr_b(yp::ocr_b_units(digits), {[&](char* t) { PasThrStr(context, t); },
                                            [&] { PasThrCon(context, &context->Codes.CodeBackSpace.count); }});
  // Later text depends on the caller's kanji setting, so it is put back once the glyphs are out.
  context->KanjiSw = kanji_sw;
}

YORB_EXPORT void PasThrOCR_BFontStr(PrintContext* context, const char* digits) {
  yorb::file::guarded(0, [&] {
    pas_thr_ocr_b_font_str(context, digits);
    return 0;
  });
}
