// Documents printed directly (mode 1) and the same documents spooled
// (mode 2) and replayed page by page as the print command does (page
// start, the page's spool file replayed, YorbEndPage): the printer gets
// the same escapes, and so the same sheets, on every printer type.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/print/address_labels.h"
#include "common/print/mode_aware_calls.h"
#include "common/print/spool_replay.h"
#include "tests/common/print/print_fixture.h"

namespace printtest {
namespace {

// What the program keeps between calls of the label functions.
struct Labels {
  AtenaRow row{};
  BYTE count = 0;
  WORD no = 1;
};

using Body = std::function<void(PrintContext&, Labels&)>;

// A page of the program: what it prints, and whether it brackets the page
// itself with YorbStartPage and YorbEndPage (Atena1 makes a page of each
// row on its own).
struct Page {
  Body body;
  bool bracketed = true;
};

struct Document {
  const char* name;
  std::vector<Page> pages;
  // Form feeds the printer gets as escapes of their own: on types 1, 2
  // and 4 (whose pages YorbEndPage ejects), and on type 3 (never).
  int sheets_paged, sheets_type3;
};

void PrintTo(const Document& d, std::ostream* os) { *os << d.name; }

void text(PrintContext& pc, const char* s) {
  std::string buffer = s;
  PasThrStr(&pc, buffer.data());
}

Page page(std::function<void(PrintContext&)> body) {
  return {[body](PrintContext& pc, Labels&) { body(pc); }};
}
Page letters(const char* s) {
  return page([s](PrintContext& pc) { text(pc, s); });
}
Page empty() {
  return page([](PrintContext&) {});
}

// Labels `first` to `last`, and the partial row when `close`.
Body labels(void (*call)(HWND, const char*, BYTE*, BYTE, AtenaRow, const char*, const WORD*, const char*, const char*,
                         const char*, const char*, PrintContext*),
            WORD last, bool close) {
  return [=](PrintContext& pc, Labels& l) {
    for (; l.no <= last; ++l.no)
      call(0, "ラベル", &l.count, kAtenaFill, l.row, "100-0001", &l.no, "東京都", "千代田区", "山田", "御中", &pc);
    if (close)
      call(0, "ラベル", &l.count, kAtenaPrintPartial, l.row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pc);
  };
}

const Document kDocuments[] = {
    {"EmptyFirstPage", {empty(), letters("A"), letters("B")}, 3, 0},
    {"EmptyMiddlePage", {letters("A"), empty(), letters("B")}, 3, 0},
    {"EmptyLastPage", {letters("A"), letters("B"), empty()}, 3, 0},
    {"OnlyEmptyPages", {empty(), empty()}, 2, 0},
    {"PagesEndingInTheirOwnEject",
     {page([](PrintContext& pc) {
        text(pc, "A");
        PasThrCon(&pc, &pc.Codes.CodeFormFeed.count);
      }),
      page([](PrintContext& pc) {
        text(pc, "B");
        PasThrCon(&pc, &pc.Codes.CodeFormFeed.count);
      })},
     4,
     2},
    {"PagesEndingInAFormFeedByte",
     {page([](PrintContext& pc) {
        text(pc, "A");
        PasThrChr(&pc, 0x0C);
      }),
      page([](PrintContext& pc) { PasThrChr(&pc, 0x0C); }), letters("C")},
     5,
     2},
    // On type 1 the fifth auxiliary string ends in the byte 0C and ejects
    // nothing; on the other types it is empty.
    {"APageEndingInAControlStringThatEndsIn0C",
     {page([](PrintContext& pc) {
        text(pc, "A");
        PasThrCon(&pc, &pc.Codes.CodeAux5.count);
      }),
      letters("B")},
     2,
     0},
    // Atena1: a page of each row, the rows of the program's second page
    // into one spool file; Atena2 in the program's own pages.
    {"Atena1Labels", {{labels(Atena1, 3, false), false}, {labels(Atena1, 7, true), false}}, 3, 0},
    {"Atena2Labels", {{labels(Atena2, 3, false)}, {labels(Atena2, 7, true)}, empty()}, 3, 0},
};

class SpooledDocumentTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<Document, int>> {
 protected:
  // A control-code printer's DC in a document, as the program's cDC1;
  // its escapes are kept in `got`, but for those of no bytes, which give
  // the printer nothing (empty strings are not spooled at all).
  HDC printer(std::vector<std::string>& got) {
    gdi::PrinterSetup setup;
    setup.device = "Dot";
    setup.control_codes = true;
    setup.raw_sink = [&got](const std::string& bytes) {
      if (!bytes.empty()) got.push_back(hex(bytes));
      return static_cast<int>(bytes.size()) + 1;
    };
    HDC dc = gdi::create_printer_dc(setup);
    m_dcs.push_back(dc);
    gdi::start_doc(dc, "document");
    pc.cDC1.hDC = pc.cDC1.hAttribDC = dc;
    return dc;
  }
  void TearDown() override {
    for (HDC dc : m_dcs) gdi::delete_dc(dc);
    PrintTest::TearDown();
  }
  bool paged() const { return std::get<1>(GetParam()) != 3; }

  // The program's run over the pages; `on_page` comes before each (a
  // spooling program opens the page's file there).
  void run(const Document& doc, const std::function<void(unsigned)>& on_page) {
    Labels l;
    for (unsigned n = 1; n <= doc.pages.size(); ++n) {
      const Page& p = doc.pages[n - 1];
      on_page(n);
      // Type 3's pages are never ended: only the others' brackets answer.
      if (p.bracketed && YorbStartPage(&pc) < 1 && paged()) ADD_FAILURE() << "page " << n << " not started";
      p.body(pc, l);
      if (p.bracketed && YorbEndPage(&pc) < 1) ADD_FAILURE() << "page " << n << " not ended";
    }
  }
  static std::string spool_name(unsigned page) {
    char name[32];
    std::snprintf(name, sizeof name, "PM407000.%05u", page);
    return name;
  }

 private:
  std::vector<HDC> m_dcs;
};

TEST_P(SpooledDocumentTest, TheReplayGivesThePrinterWhatDirectPrintingDoes) {
  const auto& [doc, type] = GetParam();
  std::vector<std::string> direct, spooling, replayed;

  use_type(type);
  printer(direct);
  pc.PrintMode = 1;
  run(doc, [](unsigned) {});

  use_type(type);
  printer(spooling);
  pc.PrintMode = 2;
  int file = -1;
  run(doc, [&](unsigned n) {
    if (file >= 0) ::close(file);
    file = ::open((m_drives.folder('C') / spool_name(n)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    pc.OutputFile = file;
  });
  ::close(file);
  EXPECT_TRUE(spooling.empty()) << "spooling sent the printer " << spooling.size() << " escapes";

  // The print command's loop.
  HDC dc = printer(replayed);
  for (unsigned n = 1; n <= doc.pages.size(); ++n) {
    gdi::start_page(dc);
    EXPECT_TRUE(PlayPMetaFile(dc, ("C:\\" + spool_name(n)).c_str())) << n;
    pc.CurrentPage = n;
    EXPECT_GT(YorbEndPage(&pc), 0) << n;
  }

  EXPECT_EQ(replayed, direct);
  EXPECT_EQ(std::count(direct.begin(), direct.end(), "0C"), paged() ? doc.sheets_paged : doc.sheets_type3);
  EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryPrinterType, SpooledDocumentTest,
                         ::testing::Combine(::testing::ValuesIn(kDocuments), ::testing::Values(1, 2, 3, 4)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_Type" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace printtest
