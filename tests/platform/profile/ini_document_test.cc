#include "platform/profile/ini_document.h"

#include <gtest/gtest.h>

using platform::profile::IniDocument;

namespace {

TEST(IniDocumentTest, ReadsSectionsKeysAndIgnoresTheRest) {
  auto doc = IniDocument::parse(
      "; head\r\nstray=1\r\n[4070]\r\n  printer = PDF,pdf,FILE:  \r\n;paper=9\r\nno equals\r\n"
      "[ 0000 ]\r\npaper=1\r\npaper=2\r\n[4070]\r\nfacename=other\r\n");
  EXPECT_EQ(doc.sections(), (std::vector<std::string>{"4070", "0000", "4070"}));
  EXPECT_EQ(doc.get("4070", "PRINTER"), "PDF,pdf,FILE:");
  EXPECT_FALSE(doc.get("4070", "paper"));      // commented out
  EXPECT_FALSE(doc.get("4070", "facename"));   // the first section of a name wins
  EXPECT_EQ(doc.get("0000", "paper"), "1");    // and the first key
  EXPECT_FALSE(doc.get("", "stray"));
  EXPECT_EQ(doc.keys("4070"), (std::vector<std::string>{"printer"}));
}

TEST(IniDocumentTest, EditsKeepEverythingElse) {
  std::string text = "; settings\r\n[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2\r\n";
  auto doc = IniDocument::parse(text);
  doc.set("a", "X", "10");   // replaces in place, keeps the key's spelling
  doc.set("A", "z", "3");    // after the section's last line that is not blank
  doc.set("C", "w", "表ソ");  // new section at the end
  EXPECT_EQ(doc.text(), "; settings\r\n[A]\r\nx=10\r\n; note\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=表ソ\r\n");
  EXPECT_TRUE(doc.remove_key("b", "Y"));
  EXPECT_FALSE(doc.remove_key("B", "y"));
  EXPECT_TRUE(doc.remove_section("a"));
  EXPECT_EQ(doc.text(), "; settings\r\n[B]\r\n[C]\r\nw=表ソ\r\n");
}

TEST(IniDocumentTest, KeepsTheFilesLineEnds) {
  auto doc = IniDocument::parse("[A]\nx=1");
  doc.set("A", "y", "2");
  EXPECT_EQ(doc.text(), "[A]\nx=1\ny=2\n");
  auto fresh = IniDocument::parse("");
  fresh.set("S", "k", "v");
  EXPECT_EQ(fresh.text(), "[S]\r\nk=v\r\n");
}

TEST(IniDocumentTest, ShiftJisNamesAndValuesAreWholeCharacters) {
  // 表 ends in 0x5C and ポ in 0x7C; ｱ is a one-byte kana.
  auto doc = IniDocument::parse("[表示]\r\nポート=ｱ=b\r\n");
  EXPECT_EQ(doc.get("表示", "ポート"), "ｱ=b");
  EXPECT_EQ(doc.get("ＡＢ", "x"), std::nullopt);
  doc.set("ａｂ", "キー", "値");
  EXPECT_EQ(doc.get("ＡＢ", "キー"), "値");  // full-width letters fold too
}

}  // namespace
