// CompatibleSearch on the real server: both directions merged in their
// order, duplicates dropped, the 500-row bound, part numbers whose
// characters are SQL or LIKE syntax, and the list carried between calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/util/text/trim_cut.h"
#include "product/search/search_exports.h"
#include "tests/product/search/search_support.h"

namespace {

using namespace searchtest;

// Texts come back at their full width, padded with blanks of either width.
std::string trimmed(const char* text) {
  std::string s(text);
  BlankCut(0, "", s.c_str(), s.data(), 2);
  return s.c_str();
}

class CompatibleSearchOnServer : public OnServer {
 protected:
  CompatibleList& list() { return pcc->RecordArea1.Compatible; }

  uint8_t search(uint8_t kind, uint16_t code, const std::string& number) {
    list().SearchKind = kind;
    list().SearchCode = code;
    set_text(list().SearchNumber, number);
    return CompatibleSearch(pcc.get());
  }

  // "kind/code/number/side text" of each list row, blanks trimmed.
  std::vector<std::string> hits() {
    std::vector<std::string> out;
    for (int r = 0; r < list().HitCount; ++r)
      out.push_back(std::to_string(list().HitKind[r]) + "/" + std::to_string(list().HitCode[r]) + "/" +
                    trimmed(list().HitNumber[r]) + "/" + trimmed(list().HitSideText[r]));
    return out;
  }

  static Compatible pair(uint8_t ka, uint16_t ca, std::string a, uint8_t kb, uint16_t cb, std::string b,
                         uint8_t tempry = 0) {
    Compatible c{ka, ca, a, kb, cb, b};
    c.f05012 = a + " side A";
    c.f05013 = b + " side B";
    c.f05008 = ca * 1000u + cb;
    c.tempry = tempry;
    return c;
  }
};

TEST_F(CompatibleSearchOnServer, BothDirectionsInTheirOrderWithoutDuplicates) {
  load(*pcc, {
                 pair(1, 10, "AB-1X", 2, 20, "CD-2"),    // pass 1, second by its side A
                 pair(1, 10, "AB-1", 2, 20, "CD-1"),     // pass 1, first
                 pair(2, 20, "CD-1", 1, 10, "AB-1Y"),    // pass 2: CD-1 again, dropped
                 pair(3, 30, "EF-1", 1, 10, "AB-1"),     // pass 2
                 pair(1, 11, "AB-1", 9, 9, "ZZ-1"),      // another code
                 pair(2, 10, "AB-1", 9, 9, "ZZ-2"),      // another kind
                 pair(1, 10, "AB-1Z", 9, 9, "ZZ-3", 1),  // not in use
                 pair(1, 10, "AB-2", 9, 9, "ZZ-4"),      // another number
                 pair(9, 9, "ZZ-5", 1, 10, "AB-"),       // shorter than the number
             });
  ASSERT_EQ(search(1, 10, "AB-1  "), 0);
  EXPECT_EQ(hits(),
            (std::vector<std::string>{"2/20/CD-1/AB-1 side A", "2/20/CD-2/AB-1X side A", "3/30/EF-1/AB-1 side B"}));
  EXPECT_EQ(list().HitF05008[2], 30010u);

  // The list is never cleared: a second call finds only duplicates.
  ASSERT_EQ(search(1, 10, "AB-1"), 0);
  EXPECT_EQ(list().HitCount, 3);
  // Another number appends behind what is there.
  ASSERT_EQ(search(9, 9, "ZZ-"), 0);
  EXPECT_EQ(hits().size(), 7u);
  EXPECT_EQ(hits()[3], "1/10/AB-/ZZ-5 side A");
  EXPECT_EQ(hits()[4], "1/11/AB-1/ZZ-1 side B");
}

TEST_F(CompatibleSearchOnServer, ARowPairingTheNumberWithItselfGivesOneResult) {
  load(*pcc, {pair(1, 10, "SELF", 1, 10, "SELF")});
  ASSERT_EQ(search(1, 10, "SELF"), 0);
  EXPECT_EQ(hits(), (std::vector<std::string>{"1/10/SELF/SELF side A"}));
}

TEST_F(CompatibleSearchOnServer, TheListStopsAtFiveHundredRows) {
  std::vector<Compatible> rows;
  for (int i = 0; i < 620; ++i) {
    char a[16], b[16];
    std::snprintf(a, sizeof a, "BIG%04d", i);
    std::snprintf(b, sizeof b, "B%04d", i);
    rows.push_back(pair(1, 10, a, 2, 20, b));
  }
  load(*pcc, rows);
  list().HitCount = 0;
  ASSERT_EQ(search(1, 10, "BIG"), 0);
  ASSERT_EQ(list().HitCount, 500);
  EXPECT_EQ(trimmed(list().HitNumber[0]), "B0000");
  EXPECT_EQ(trimmed(list().HitNumber[499]), "B0499");

  // A list that is nearly full takes what fits.
  list().HitCount = 498;
  ASSERT_EQ(search(1, 10, "BIG06"), 0);
  EXPECT_EQ(list().HitCount, 500);
  EXPECT_EQ(trimmed(list().HitNumber[498]), "B0600");
  EXPECT_EQ(trimmed(list().HitNumber[499]), "B0601");
}

TEST_F(CompatibleSearchOnServer, QuotesBackslashesAndWildcardsStandForThemselves) {
  load(*pcc, {
                 pair(1, 1, "A'B\\C%D_E", 2, 2, "HIT"),
                 pair(1, 1, "A'B\\CxDyE", 2, 2, "MISS-WILDCARDS"),
                 pair(1, 1, "A'B\\C%DxE", 2, 2, "MISS-UNDERSCORE"),
                 pair(1, 1, "A'B\\\\C%D_E", 2, 2, "MISS-BACKSLASH"),
                 pair(1, 1, "A''B\\C%D_E", 2, 2, "MISS-QUOTE"),
                 pair(1, 1, "A'B\\CD_E", 2, 2, "MISS-PERCENT"),
             });
  ASSERT_EQ(search(1, 1, "A'B\\C%D_E"), 0);
  EXPECT_EQ(hits(), (std::vector<std::string>{"2/2/HIT/A'B\\C%D_E side A"}));

  // A statement-breaking number finds nothing and breaks nothing.
  list().HitCount = 0;
  ASSERT_EQ(search(1, 1, "'; DROP TABLE f050; --"), 0);
  EXPECT_EQ(list().HitCount, 0);
  EXPECT_EQ(role->value("SELECT count(*) FROM f050"), "6");

  // Only blanks: a lone "%", every row of the kind and code.
  ASSERT_EQ(search(1, 1, "   "), 0);
  EXPECT_EQ(list().HitCount, 6);
}

TEST_F(CompatibleSearchOnServer, HalfAndFullWidthSpellingsFindTheSameRows) {
  load(*pcc, {pair(1, 1, "\xB6\xDD-\x82\x60\x82\x61", 2, 2, "WIDE")});  // ｶﾝ-ＡＢ
  ASSERT_EQ(search(1, 1,
                   "\x83\x4A\x83\x93\x81\x7C"
                   "AB"),
            0);  // カン－AB
  EXPECT_EQ(list().HitCount, 1);
}

TEST_F(CompatibleSearchOnServer, ATransactionThatCannotBeginEndsTheSearchWithOne) {
  load(*pcc, {pair(1, 10, "AB-1", 2, 20, "CD-1")});
  // Without a connection the BEGIN fails; messages off, so nothing shows.
  dbms1(*pcc, rec::A_TERMINATE);
  pcc->Dbms1.ShowMessage = 0;
  EXPECT_EQ(search(1, 10, "AB-1"), 1);
  EXPECT_EQ(list().HitCount, 0);
}

}  // namespace
