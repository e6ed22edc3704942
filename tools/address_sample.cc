// Prints a postcard (with a page of bank-fax digits), a long envelope and
// a sheet of address labels, each to PNG and PDF, so that a person can
// check the address layouts by eye:
//   address_sample [folder]      (default ./address-sample)
// The labels go out as ESC/P control codes; their picture shows the
// codes laid out as the printer would.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/print/address_labels.h"
#include "common/print/address_pages.h"
#include "common/print/bank_fax_digit.h"
#include "common/util/printer_settings/control_codes.h"
#include "platform/gdi/gdi.h"
#include "platform/win/message_box.h"
#include "tools/control_code_picture.h"

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace yp = yorb::print;

namespace {

constexpr int kDpi = 300;

HDC printer(const char* name, int width, int length, const fs::path& pdf) {
  gdi::PrinterSetup setup;
  setup.device = name;
  setup.paper_width = width;
  setup.paper_length = length;
  setup.dpi = kDpi;
  setup.pdf_path = pdf.string();
  HDC dc = gdi::create_printer_dc(setup);
  gdi::start_doc(dc, name);
  // Turned characters' cells may overlap their neighbours.
  gdi::set_bk_mode(dc, gdi::TRANSPARENT);
  return dc;
}

void finish(HDC dc, const fs::path& out, const std::string& stem) {
  gdi::end_doc(dc);
  for (int i = 0; i < gdi::printer_page_count(dc); ++i) {
    std::string png = (out / (stem + (i ? "-" + std::to_string(i + 1) : "") + ".png")).string();
    gdi::write_printer_page_png(dc, i, png, 0.5);
    std::printf("%s\n", png.c_str());
  }
  std::printf("%s\n", (out / (stem + ".pdf")).c_str());
  gdi::delete_dc(dc);
}

// A postcard of 100 x 148 mm in tenths of a millimetre, written
// vertically; the postal digits in the printed boxes at the top.
void postcard(const fs::path& out) {
  HDC dc = printer("Postcard", 1000, 1480, out / "postcard.pdf");
  PostCardLayout l{};
  yp::set_address_texts(l, "100-0005", "東京都千代田区丸の内", "1-2-3 ﾌﾞﾋﾝﾋﾞﾙ(5F)", "(株)山田自動車　山田　太郎");
  yp::set_placement(l.Place, 0, {2700, 0, 800, -260, 80, 1050, 2});
  yp::set_placement(l.Place, 1, {2700, 0, 690, -380, 70, 900, 2});
  yp::set_placement(l.Place, 2, {2700, 0, 420, -300, 110, 1000, 1});
  const int box_x[] = {443, 513, 583, 666, 734, 802, 870};
  for (int k = 0; k < 7; ++k) yp::set_placement(l.Place, 3 + k, {0, 0, box_x[k] + 8, -125, 70, 45, 0});
  PostCard(0, "address_sample", dc, &l, "ＭＳ 明朝");

  // A second page: the bank-fax digit pictures, three times their size.
  gdi::start_page(dc);
  gdi::set_map_mode(dc, gdi::MM_LOMETRIC);
  PrintContext pc{};
  pc.PrintMode = 3;
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  BankFaxDigit(&pc, 60, -100, "0123456789", 2.5, 0, 85);
  BankFaxDigit(&pc, 60, -300, "1 2-34 5", 2.5, 0, 85);
  BankFaxDigit(&pc, 60, -500, "x9", 2.5, 0, 85);
  gdi::end_page(dc);
  finish(dc, out, "postcard");
}

// A long envelope No. 3 (120 x 235 mm) in printer pixels, written across.
void envelope(const fs::path& out) {
  HDC dc = printer("Envelope", 1200, 2350, out / "envelope.pdf");
  EnvelopeLayout l{};
  yp::set_address_texts(l, "530-0001", "大阪府大阪市北区梅田三丁目1番1号", "ｵｰﾄﾊﾟｰﾂ梅田ﾋﾞﾙ 12階",
                        "(有)鈴木商会 部品課 鈴木 花子");
  yp::set_placement(l.Place, 0, {0, 0, 180, 420, 90, 1100, 2});
  yp::set_placement(l.Place, 1, {0, 0, 260, 540, 80, 1000, 2});
  yp::set_placement(l.Place, 2, {0, 0, 180, 1100, 140, 1050, 2});
  for (int k = 0; k < 7; ++k)
    yp::set_placement(l.Place, 3 + k, {0, 0, 620 + k * 90 + (k >= 3 ? 20 : 0), 150, 90, 60, 0});
  Envelope_L3(0, "address_sample", dc, &l, "ＭＳ 明朝");
  finish(dc, out, "envelope");
}

// Seven labels (one of them blank) in rows of three, a row a page.
void print_labels(PrintContext& pc) {
  struct Label {
    const char* postal;
    const char* a1;
    const char* a2;
    const char* name;
  } list[] = {
      {"100-0005", "東京都千代田区", "丸の内1-2-3", "山田　太郎"},
      {"530-0001", "大阪府大阪市北区", "梅田3-1-1", "鈴木　花子"},
      {"460-0008", "愛知県名古屋市中区", "栄4-5-6", "佐藤　一郎"},
      {"812-0011", "福岡県福岡市博多区", "博多駅前7-8", "田中　次郎"},
      {nullptr, nullptr, nullptr, nullptr},
      {"060-0001", "北海道札幌市中央区", "北一条西2", "高橋　三郎"},
      {"980-0021", "宮城県仙台市青葉区", "中央9-10", "伊藤　四郎"},
  };
  AtenaRow row{};
  BYTE count = 0;
  WORD number = 0;
  for (const Label& l : list) {
    ++number;
    if (!l.postal) {
      Atena1(0, "address_sample", &count, kAtenaBlank, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
             &pc);
      continue;
    }
    Atena1(0, "address_sample", &count, kAtenaFill, row, l.postal, &number, l.a1, l.a2, l.name, "御中", &pc);
  }
  Atena1(0, "address_sample", &count, kAtenaPrintPartial, row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         &pc);
}

// The labels drawn (output mode 3) on a label sheet of 11 lines at six
// lines per inch (46.6 mm): one page per row, each line on its own grid
// line.
void drawn_labels(const fs::path& out) {
  HDC dc = printer("Drawn labels", 2100, 466, out / "labels-drawn.pdf");
  gdi::set_map_mode(dc, gdi::MM_LOMETRIC);
  HFONT font = gdi::create_font(-35, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::SHIFTJIS_CHARSET, 0, 0, 0,
                                gdi::FF_MODERN, "ＭＳ 明朝");
  gdi::select_object(dc, font);
  PrintContext pc{};
  pc.PrinterType = 2;
  yorb::printer::fill_control_codes(pc);
  pc.PrintMode = 3;
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  pc.ColPitch = 17.6f;  // a half-width column of the 35-unit font
  pc.LinePitch = 42.3f;  // six lines per inch
  pc.LeftOffset = 50;
  print_labels(pc);
  finish(dc, out, "labels-drawn");
  gdi::delete_object(font);
}

// The same labels as ESC/P control codes.
void labels(const fs::path& out) {
  gdi::PrinterSetup setup;
  setup.device = "Labels";
  HDC dc = gdi::create_printer_dc(setup);
  gdi::start_doc(dc, "labels");
  PrintContext pc{};
  pc.PrinterType = 2;
  yorb::printer::fill_control_codes(pc);
  pc.PrintMode = 1;
  pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
  print_labels(pc);
  std::string raw = gdi::printer_raw_bytes(dc);
  gdi::end_doc(dc);
  gdi::delete_dc(dc);
  std::string png = (out / "labels.png").string();
  write_control_code_picture(raw, 2, png, 2200, 1000);
  std::printf("%s\n", png.c_str());

  // The same picture on an A4 page as PDF.
  HDC pdf = printer("Labels PDF", 2100, 2970, out / "labels.pdf");
  gdi::start_page(pdf);
  HBITMAP bm = gdi::load_png_bitmap(png);
  HDC mem = gdi::create_compatible_dc(0);
  HGDIOBJ old = gdi::select_object(mem, bm);
  SIZE size = gdi::bitmap_size(bm);
  int width = gdi::get_device_caps(pdf, gdi::HORZRES) - 100;
  gdi::stretch_blt(pdf, 50, 50, width, size.cy * width / std::max<int>(size.cx, 1), mem, 0, 0, size.cx, size.cy,
                   gdi::SRCCOPY);
  gdi::select_object(mem, old);
  gdi::delete_dc(mem);
  gdi::delete_object(bm);
  gdi::end_page(pdf);
  gdi::end_doc(pdf);
  gdi::delete_dc(pdf);
  std::printf("%s\n", (out / "labels.pdf").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = fs::absolute(argc > 1 ? argv[1] : "address-sample");
  fs::create_directories(out);
  // Every box (none is expected) goes to the terminal.
  platform::win::set_answer_source(std::make_shared<platform::win::TerminalAnswers>());
  postcard(out);
  envelope(out);
  labels(out);
  drawn_labels(out);
  return 0;
}
