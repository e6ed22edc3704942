// Postcard and envelope addresses by control codes: the byte-exact
// sequences of the three calls, the feeds of printer type 2, margins,
// the name modes and the page failure.
#include "common/print/address_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/common/print/address_fixture.h"

namespace printtest {
namespace {

class AddressCodesTest : public PrintTest {
 protected:
  void SetUp() override {
    std::strcpy(a.PostalCode, "123-4567");
    std::strcpy(a.Address1, "東京都千代田区");
    std::strcpy(a.Address2, "丸の内1-2");
    std::strcpy(a.Name, "山田太郎");
    a.Feed = 7;
    a.Margin = 2;
    a.NameMode = 0;
  }
  // A recording printer DC with its document open and no page.
  HDC printer_dc(int type) {
    // The type is set before the DC is made and before expectations are built, since those read
    // pc.Codes and pc.PrinterType.
    use_type(type);
    HDC dc = recorder();
    // The recorder comes with a page open. It is ended here because the calls under test start and
    // end a page of their own.
    gdi::end_page(dc);
    return dc;
  }

  // The expected records, built step by step in the notation of the
  // sequences: slots, bytes, texts (type 1: one record per character).
  struct Expect {
    // Held by reference, so each step reads the slots of the printer type in force when the
    // sequence is built.
    const PrintContext& pc;
    int margin;
    std::vector<std::string> r;
    template <size_t N>
    Expect& s(const ControlString<N>& slot) {
      r.push_back(slot_hex(slot));
      return *this;
    }
    // Two hex digits, as the recorder writes a byte: 7 becomes "07" and 66 becomes "42". The
    // buffer has room for values up to 255.
    Expect& b(int n) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X", n);
      r.push_back(buf);
      return *this;
    }
    Expect& t(const std::string& text) {
      for (auto& rec : char_records(text)) r.push_back(rec);
      return *this;
    }
    // A margin is sent as blanks, one record each: 2 gives two "20" records and 0 gives none.
    Expect& m() { return t(std::string(margin, ' ')); }
    // Type 2 expects a second feed of half the amount, rounded down: 7 is followed by 3, and 12 by
    // 6.
    Expect& f(int n) {
      s(pc.Codes.CodePaperFeed).b(n);
      if (pc.PrinterType == 2) s(pc.Codes.CodePaperFeed).b(n / 2);
      return *this;
    }
  };

  // Reads a.Margin and a.Feed when called, so a test sets both before it builds its expectation.
  Expect opening() {
    Expect e{pc, a.Margin, {}};
    const PrinterCodes& c = pc.Codes;
    e.s(c.CodeCharMode1).s(c.CodeLineSpacing5).s(c.CodePageLength).b(66).f(a.Feed).s(c.CodeAux2).s(c.CodeAux4);
    return e;
  }
  void closing(Expect& e) {
    const PrinterCodes& c = pc.Codes;
    e.s(c.CodeFormFeed).s(c.CodeCharMode1).s(c.CodeAux5).s(c.CodeAux3);
  }
  // The postal digits go out last to first, full-width and without the hyphen, one to a line.
  // Address1 shares the line of digit 6, Address2 that of digit 4 and the name that of digit 2.
  // `name` is the text as printed, after any cut; the 様 is added here.
  std::vector<std::string> postcard(const std::string& name, bool mode4) {
    const PrinterCodes& c = pc.Codes;
    Expect e = opening();
    e.m().t(" ").t("７").s(c.CodeNewLine);
    e.m().f(12).t(" ").t("６").s(c.CodeCharMode4).s(c.CodeAux6).t("      東京都千代田区").s(c.CodeAux7);
    e.s(c.CodeCharMode1).s(c.CodeNewLine);
    e.m().f(12).t(" ").t("５").s(c.CodeNewLine);
    e.m().f(12).t(" ").t("４").s(c.CodeCharMode4).s(c.CodeAux6).t("      丸の内1-2").s(c.CodeAux7);
    e.s(c.CodeCharMode1).s(c.CodeNewLine);
    // The one line fed by 10 instead of 12; it carries a digit and no address text.
    e.m().f(10).s(c.CodeAux6).t("３").s(c.CodeAux7).s(c.CodeNewLine);
    e.m().f(12).s(c.CodeAux6).t("２").s(c.CodeAux7);
    if (mode4) {
      e.s(c.CodeCharMode4);
    } else {
      e.s(c.CodeCharMode3);
    }
    e.s(c.CodeAux6).t(" " + name + "様").s(c.CodeAux7).s(c.CodeCharMode1).s(c.CodeNewLine);
    e.m().f(12).s(c.CodeAux6).t("１").s(c.CodeAux7);
    e.s(c.CodeNewLine).s(c.CodeNewLine);
    closing(e);
    return e.r;
  }
  // Digits 5 to 1 go out, and the addresses stand on lines of their own behind 14 blanks, in the
  // opening character mode. Unlike the postcard, nothing returns to CodeCharMode1 after the name:
  // that comes in closing(), after the form feed.
  std::vector<std::string> envelope(bool mode4) {
    const PrinterCodes& c = pc.Codes;
    Expect e = opening();
    e.m().t(" ").t("５").s(c.CodeNewLine);
    e.m().t(std::string(14, ' ') + "東京都千代田区").s(c.CodeNewLine);
    e.m().t(" ").t("４").s(c.CodeNewLine);
    e.m().t(std::string(14, ' ') + "丸の内1-2").s(c.CodeNewLine);
    e.m().f(6).s(c.CodeAux6).t("３").s(c.CodeAux7).s(c.CodeNewLine).s(c.CodeNewLine);
    e.m().f(6).s(c.CodeAux6).t("２").s(c.CodeAux7).s(c.CodeNewLine).s(c.CodeNewLine);
    e.m().s(c.CodeAux6).t("１");
    if (mode4) {
      e.s(c.CodeCharMode4);
    } else {
      e.s(c.CodeCharMode3);
    }
    e.s(c.CodeAux6).t(" 山田太郎様").s(c.CodeAux7).s(c.CodeNewLine).s(c.CodeNewLine);
    closing(e);
    return e.r;
  }

  HagakiAddress a{};
};

TEST_F(AddressCodesTest, APostcardSendsItsSequenceWithinOnePageAfterThePrompt) {
  HDC dc = printer_dc(1);
  DrawLog log;
  // The answer must be queued before the call, which shows its prompt while it runs.
  boxes.script().push(platform::win::IDOK);
  Hagaki(0, "宛名", dc, &a, &pc);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "葉書をセットして下さい。");
  EXPECT_EQ(boxes.shown()[0].caption, "宛名");
  EXPECT_EQ(records, postcard("山田太郎", false));
  // The log starts after printer_dc(), so the page ended there is not in it: the two lines are the
  // call's own page.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"start_page", "end_page"}));
}

TEST_F(AddressCodesTest, NameModesOfThePostcard) {
  struct Case {
    int mode;
    const char* name;
    const char* printed;
    // True when the name is expected in CodeCharMode4, as for modes 1 and 2. Mode 7 expects
    // CodeCharMode3, like the 0 of SetUp.
    bool mode4;
  } cases[] = {
      {1, "山田太郎", "山田太郎", true},
      {2, "山田太郎", "山田太郎", true},
      // 30 bytes: the first 22 go.
      {2, "一二三四五六七八九十一二三四五", "一二三四五六七八九十一", true},
      // The 22nd byte would start a kanji: 21 bytes go, never half of one.
      {2, "A一二三四五六七八九十一二三四", "A一二三四五六七八九十", true},
      {7, "山田太郎", "山田太郎", false},
  };
  for (const Case& c : cases) {
    HDC dc = printer_dc(1);
    // Drops what earlier steps recorded, so the comparison sees this call alone.
    records.clear();
    a.NameMode = static_cast<uint8_t>(c.mode);
    std::strcpy(a.Name, c.name);
    boxes.script().push(platform::win::IDOK);
    Hagaki(0, "宛名", dc, &a, &pc);
    EXPECT_EQ(records, postcard(c.printed, c.mode4)) << c.mode << " " << c.name;
    EXPECT_STREQ(a.Name, c.name) << "the caller's record keeps its name";
  }
}

TEST_F(AddressCodesTest, BothEnvelopesSendTheSameBytesWithTheirOwnPrompts) {
  for (int mode : {0, 1, 2}) {
    a.NameMode = static_cast<uint8_t>(mode);
    std::strcpy(a.Name, "山田太郎");
    HDC dc = printer_dc(1);
    records.clear();
    boxes.script().push(platform::win::IDOK);
    boxes.script().push(platform::win::IDCANCEL);  // any button goes on
    Letter_L4(0, "封筒", dc, &a, &pc);
    std::vector<std::string> l4 = records;
    records.clear();
    Letter_L3(0, "封筒", dc, &a, &pc);
    // Only mode 1 changes the envelope's name to CodeCharMode4. Mode 2, which does so on the
    // postcard, is expected to print here exactly as mode 0.
    EXPECT_EQ(l4, envelope(mode == 1)) << mode;
    EXPECT_EQ(records, l4) << mode;
    EXPECT_STREQ(a.Name, "山田太郎");
  }
  // Three modes with two prompts each; the first pair shows the order, L4 and then L3.
  ASSERT_EQ(boxes.shown().size(), 6u);
  EXPECT_EQ(boxes.shown()[0].text, "封筒(長４)をセットして下さい。");
  EXPECT_EQ(boxes.shown()[1].text, "封筒(長３)をセットして下さい。");
}

// The bytes after each paper-feed record.
std::vector<int> feeds(const std::vector<std::string>& recs, const std::string& feed_slot) {
  std::vector<int> out;
  // Stops one short of the end, because each match reads the record after it. Records are hex
  // text, hence base 16: "0C" gives 12.
  for (size_t i = 0; i + 1 < recs.size(); ++i)
    if (recs[i] == feed_slot) out.push_back(std::stoi(recs[i + 1], nullptr, 16));
  return out;
}

TEST_F(AddressCodesTest, TypeTwoSendsEveryFeedTwiceTheSecondHalved) {
  HDC dc = printer_dc(2);
  boxes.script().push(platform::win::IDOK);
  Hagaki(0, "宛名", dc, &a, &pc);
  // Seven feeds, each with its half: the opening 7, then 12, 12, 12, 10, 12 and 12 for the lines
  // below the first.
  EXPECT_EQ(feeds(records, slot_hex(pc.Codes.CodePaperFeed)),
            (std::vector<int>{7, 3, 12, 6, 12, 6, 12, 6, 10, 5, 12, 6, 12, 6}));
  records.clear();
  boxes.script().push(platform::win::IDOK);
  Letter_L4(0, "宛名", dc, &a, &pc);
  // Three feeds: the opening 7 and the 6 before digits 3 and 2. The other envelope lines have
  // none.
  EXPECT_EQ(feeds(records, slot_hex(pc.Codes.CodePaperFeed)), (std::vector<int>{7, 3, 6, 3, 6, 3}));
  // The texts go as JIS between kanji-in and kanji-out.
  EXPECT_NE(std::find(records.begin(), records.end(), "1C 26 23 31 1C 2E"), records.end());
}

TEST_F(AddressCodesTest, MarginsOfZeroAndOf132Blanks) {
  // The margin is repeated on each of the seven postcard lines, so 132 means 924 blank records,
  // and 0 means that a line starts straight with its feed or text.
  for (int margin : {0, 132}) {
    a.Margin = static_cast<uint8_t>(margin);
    HDC dc = printer_dc(1);
    records.clear();
    boxes.script().push(platform::win::IDOK);
    Hagaki(0, "宛名", dc, &a, &pc);
    EXPECT_EQ(records, postcard("山田太郎", false)) << margin;
  }
}

TEST_F(AddressCodesTest, APageThatCannotStartSendsNothing) {
  HDC dc = printer_dc(1);
  // With the document closed, the page start fails.
  gdi::end_doc(dc);
  boxes.script().push(platform::win::IDOK);
  Letter_L3(0, "宛名", dc, &a, &pc);
  // The single box is the fault, not the paper prompt: the page is started before the user is
  // asked to load an envelope.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Fault StartPage()");
  EXPECT_EQ(boxes.shown()[0].caption, "宛名");
  EXPECT_TRUE(records.empty());
}

}  // namespace
}  // namespace printtest
