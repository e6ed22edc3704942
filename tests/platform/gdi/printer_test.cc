/*
 * Drives printer DCs through whole jobs: start_doc, then start_page and end_page around the
 * drawing, then end_doc. The output is looked at from outside, as a PDF file, as a page saved to
 * PNG, or as what arrives in the raw_sink and deliver callbacks. Those callbacks also steer the
 * outcome, since the value they return can fail an escape or the whole document. For the job
 * calls, a result above zero means success.
 */
#include <fstream>
#include <sstream>
#include <vector>

#include "gdi_fixture.h"

namespace gditest {
namespace {

using PrinterTest = GdiTest;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pages in a PDF file: the page objects it declares.
int pdf_pages(const std::string& pdf) {
  int n = 0;
  // The marker is 11 characters long. The page tree's "/Type /Pages" begins with the same text, so
  // a match followed by "s" is not counted.
  for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; at += 11) {
    if (pdf.compare(at + 11, 1, "s") != 0) ++n;
  }
  return n;
}

TEST_F(PrinterTest, PagesBecomeAPdfOfThePaperSize) {
  g::PrinterSetup setup;
  setup.dpi = 100;
  setup.pdf_path = out("pages.pdf");
  HDC dc = g::create_printer_dc(setup);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(g::get_device_caps(dc, g::HORZRES), 827);  // 210 mm at 100 pixels per inch
  // 297 mm / 25.4 * 100 = 1169.3, rounded to whole pixels.
  EXPECT_EQ(g::get_device_caps(dc, g::VERTRES), 1169);
  EXPECT_EQ(g::get_device_caps(dc, g::LOGPIXELSY), 100);
  EXPECT_EQ(g::get_device_caps(dc, g::TECHNOLOGY), g::DT_RASPRINTER);
  EXPECT_LT(g::start_page(dc), 1);  // no document yet
  EXPECT_GT(g::start_doc(dc, "test"), 0);
  EXPECT_LT(g::start_doc(dc, "again"), 1);
  HFONT f = g::create_font(-40, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, "ＭＳ 明朝");
  for (int page = 0; page < 3; ++page) {
    EXPECT_GT(g::start_page(dc), 0);
    EXPECT_FALSE(g::rectangle(dc, 0, 0, 1, 1) == FALSE);
    g::set_map_mode(dc, g::MM_LOMETRIC);
    HGDIOBJ old = g::select_object(dc, f);
    g::text_out(dc, 100, -100, "印刷", 4);
    g::rectangle(dc, 100, -300, 1000, -600);
    g::select_object(dc, old);
    // Back to pixels, so that the small rectangle at the start of the next page is drawn in the
    // same units as on the first.
    g::set_map_mode(dc, g::MM_TEXT);
    EXPECT_GT(g::end_page(dc), 0);
  }
  // The last page is closed already, so there is none to end.
  EXPECT_LT(g::end_page(dc), 1);
  EXPECT_GT(g::end_doc(dc), 0);
  EXPECT_EQ(g::printer_page_count(dc), 3);
  std::string pdf = read(out("pages.pdf"));
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(pdf_pages(pdf), 3);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.27"), std::string::npos);  // A4 in points
  // A page as a picture: the rectangle's frame is where the low-metric
  // coordinates put it (100 units = 39.4 pixels at 100 per inch).
  ASSERT_TRUE(g::write_printer_page_png(dc, 1, out("page2.png")));
  HBITMAP page = g::load_png_bitmap(out("page2.png"));
  HDC view = g::create_compatible_dc(0);
  g::select_object(view, page);
  // The frame runs from 300 units down, about pixel row 118, to 600, about row 236, so row 150
  // crosses its left side at x = 39.
  EXPECT_EQ(g::get_pixel(view, 39, 150), 0u);
  EXPECT_EQ(g::get_pixel(view, 37, 150), 0xFFFFFFu);
  EXPECT_GT(count_dark(view, 39, 39, 80, 60), 20);  // the text
  EXPECT_FALSE(g::write_printer_page_png(dc, 3, out("none.png")));
  g::delete_object(f);
  EXPECT_TRUE(g::delete_dc(dc));
}

TEST_F(PrinterTest, LandscapeSwapsThePaper) {
  g::PrinterSetup setup;
  setup.dpi = 254;
  setup.paper_width = 1000;
  setup.paper_length = 2000;
  setup.orientation = 2;
  // At 254 dots per inch one pixel is a tenth of a millimetre, the unit of the paper sizes, so
  // 1000 and 2000 turn straight into pixels, and orientation 2 swaps them.
  HDC dc = g::create_printer_dc(setup);
  EXPECT_EQ(g::get_device_caps(dc, g::HORZRES), 2000);
  EXPECT_EQ(g::get_device_caps(dc, g::VERTRES), 1000);
  EXPECT_EQ(g::get_device_caps(dc, g::HORZSIZE), 200);
}

TEST_F(PrinterTest, PassThroughBytesReachTheSink) {
  std::string sent;
  g::PrinterSetup setup;
  setup.raw_sink = [&](const std::string& bytes) {
    sent += bytes;
    // Returning the full size tells the escape that everything was taken.
    return static_cast<int>(bytes.size());
  };
  HDC dc = g::create_printer_dc(setup);
  // The block opens with its length in two bytes, low byte first: {2, 0} announces the two bytes
  // 0x1B 0x40, and these alone are passed on.
  const unsigned char reset[] = {2, 0, 0x1B, 0x40};
  EXPECT_LT(g::escape(dc, g::PASSTHROUGH, sizeof reset, reset, nullptr), 1);  // outside a document
  g::start_doc(dc, "raw");
  g::start_page(dc);
  EXPECT_GT(g::escape(dc, g::PASSTHROUGH, sizeof reset, reset, nullptr), 0);
  const unsigned char text[] = {3, 0, 'A', 'B', 0x0C};
  EXPECT_GT(g::escape(dc, g::PASSTHROUGH, sizeof text, text, nullptr), 0);
  // Announces nine bytes but holds one, so it is refused.
  const unsigned char short_block[] = {9, 0, 'x'};
  EXPECT_LT(g::escape(dc, g::PASSTHROUGH, sizeof short_block, short_block, nullptr), 1);
  g::end_page(dc);
  g::end_doc(dc);
  // The two refused blocks, the one before the document and the short one, left no bytes here.
  EXPECT_EQ(sent, "\x1B@AB\x0C");
  EXPECT_EQ(g::printer_raw_bytes(dc), sent);
  short asked = g::PASSTHROUGH;
  EXPECT_EQ(g::escape(dc, g::QUERYESCSUPPORT, sizeof asked, &asked, nullptr), 1);
  // Other DCs have no printer escapes.
  HDC mem = g::create_compatible_dc(0);
  EXPECT_EQ(g::escape(mem, g::PASSTHROUGH, sizeof reset, reset, nullptr), 0);
}

TEST_F(PrinterTest, RefusingSinkFailsTheEscape) {
  g::PrinterSetup setup;
  setup.raw_sink = [](const std::string&) { return 0; };
  HDC dc = g::create_printer_dc(setup);
  g::start_doc(dc, "raw");
  const unsigned char reset[] = {2, 0, 0x1B, 0x40};
  EXPECT_EQ(g::escape(dc, g::PASSTHROUGH, sizeof reset, reset, nullptr), 0);
  // Bytes the sink did not take are not recorded as sent either.
  EXPECT_EQ(g::printer_raw_bytes(dc), "");
  EXPECT_GT(g::abort_doc(dc), 0);
  EXPECT_EQ(g::printer_page_count(dc), 0);
}

// The printer's kind decides the form: a page printer gets its drawn
// pages as PDF, a control-code printer the pass-through bytes; a document
// the printer cannot take whole fails and goes nowhere.
TEST_F(PrinterTest, FinishedDocumentsGoToThePrinterInItsForm) {
  std::vector<g::FinishedDocument> taken;
  // The deliver callbacks hold this by reference, so setting it to false further down makes them
  // refuse.
  bool accept = true;
  auto printer = [&](bool control_codes) {
    g::PrinterSetup setup;
    setup.dpi = 100;
    setup.control_codes = control_codes;
    setup.deliver = [&](const g::FinishedDocument& doc) {
      taken.push_back(doc);
      return accept;
    };
    return g::create_printer_dc(setup);
  };
  const unsigned char reset[] = {2, 0, 0x1B, 0x40};
  struct Case {
    bool control_codes, draw, codes;
    int result;             // > 0 or <= 0
    const char* delivered;  // "pdf", "raw" or nothing
  };
  // A page printer delivers a PDF even for an empty page, but pass-through bytes fail its job,
  // with drawing or without. A control-code printer fails on drawing in the same way; given
  // neither drawing nor bytes, it succeeds and delivers nothing.
  for (Case c : {Case{false, true, false, 1, "pdf"}, Case{false, false, false, 1, "pdf"},
                 Case{false, true, true, 0, nullptr}, Case{false, false, true, 0, nullptr},
                 Case{true, false, true, 1, "raw"}, Case{true, false, false, 1, nullptr},
                 Case{true, true, true, 0, nullptr}, Case{true, true, false, 0, nullptr}}) {
    taken.clear();
    HDC dc = printer(c.control_codes);
    g::start_doc(dc, "doc");
    g::start_page(dc);
    if (c.draw) g::rectangle(dc, 10, 10, 50, 50);
    if (c.codes) g::escape(dc, g::PASSTHROUGH, sizeof reset, reset, nullptr);
    g::end_page(dc);
    // The result of the escape above is not looked at: content that does not fit the printer has
    // to show up here.
    int result = g::end_doc(dc);
    std::string what = std::to_string(c.control_codes) + std::to_string(c.draw) + std::to_string(c.codes);
    EXPECT_EQ(result > 0, c.result > 0) << what;
    if (!c.delivered) {
      EXPECT_TRUE(taken.empty()) << what;
    } else {
      // A wrong count ends the test here, since taken[0] is read next.
      ASSERT_EQ(taken.size(), 1u) << what;
      EXPECT_EQ(taken[0].name, "doc");
      EXPECT_EQ(taken[0].raw, std::string(c.delivered) == "raw") << what;
      if (taken[0].raw) {
        EXPECT_EQ(taken[0].bytes, "\x1B\x40");
      } else {
        EXPECT_EQ(taken[0].bytes.substr(0, 5), "%PDF-");
        EXPECT_EQ(pdf_pages(taken[0].bytes), 1);
      }
    }
    g::delete_dc(dc);
  }
  // A document of no pages (and no bytes) is no job for either kind.
  for (bool control_codes : {false, true}) {
    taken.clear();
    HDC dc = printer(control_codes);
    g::start_doc(dc, "nothing");
    // The call succeeds although nothing is delivered.
    EXPECT_GT(g::end_doc(dc), 0);
    EXPECT_TRUE(taken.empty()) << control_codes;
    g::delete_dc(dc);
  }
  // A printer that does not take the document fails it.
  accept = false;
  HDC dc = printer(true);
  // No page is started: the pass-through bytes alone make this a document to deliver, and the
  // printer's refusal then fails end_doc.
  g::start_doc(dc, "codes");
  g::escape(dc, g::PASSTHROUGH, sizeof reset, reset, nullptr);
  EXPECT_LE(g::end_doc(dc), 0);
  g::delete_dc(dc);
}

}  // namespace
}  // namespace gditest
