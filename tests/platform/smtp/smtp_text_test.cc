// The byte-level pieces of the SMTP family: message text between DATA and
// the final dot, envelope addresses, Base64 and encoded words.
#include <gtest/gtest.h>

#include "platform/smtp/base64.h"
#include "platform/smtp/client.h"
#include "platform/smtp/mime_message.h"

namespace {

namespace ps = platform::smtp;

// CR LF, a lone CR and a lone LF each count as one line end, and a last line without one gets it.
// Only a dot at the start of a line is doubled, so "..y" becomes "...y" and "a.b" stays.
TEST(SmtpDataLines, LineEndsAreCrLfAndLeadingDotsDoubled) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case k : {Case{"", ""}, Case{"a", "a\r\n"}, Case{"a\r\n", "a\r\n"}, Case{"a\nb", "a\r\nb\r\n"},
                 Case{"a\rb\r", "a\r\nb\r\n"}, Case{".", "..\r\n"}, Case{"x\n.\n..y", "x\r\n..\r\n...y\r\n"},
                 Case{"a.b\r\n.\r\n", "a.b\r\n..\r\n"}, Case{"\n\n", "\r\n\r\n"}})
    EXPECT_EQ(ps::data_lines(k.in), k.out) << k.in;
}

TEST(SmtpEnvelope, AddressesThatCouldEndTheCommandAreRefused) {
  EXPECT_TRUE(ps::envelope_address_ok("a@example.jp"));
  // The explicit length of 5 keeps the NUL and the "c" in the string; without it the address would
  // be a plain "a@b".
  for (std::string bad : {std::string(""), std::string("a@b\r\nRCPT TO:<c@d>"), std::string("a@b\n"),
                          std::string("a@b>"), std::string("<a@b"), std::string("a@b\0c", 5)})
    EXPECT_FALSE(ps::envelope_address_ok(bad));
}

TEST(SmtpBase64, StandardAlphabetPaddingAndLines) {
  EXPECT_EQ(ps::base64(""), "");
  EXPECT_EQ(ps::base64("f"), "Zg==");
  EXPECT_EQ(ps::base64("fo"), "Zm8=");
  EXPECT_EQ(ps::base64("foo"), "Zm9v");
  EXPECT_EQ(ps::base64("\xFB\xFF"), "+/8=");
  // 60 bytes make 80 Base64 characters, so the first line break comes after 76.
  EXPECT_EQ(ps::base64(std::string(60, 'a'), 76).find("\r\n"), 76u);
  EXPECT_EQ(ps::header_text("plain ascii"), "plain ascii");
  // The second byte, 5C, is a backslash in ASCII; the pair must be encoded as one character.
  EXPECT_EQ(ps::header_text("\x83\x5C"), "=?Shift_JIS?B?g1w=?=");
}

}  // namespace
