// Settings, scripted message boxes and a Simple MAPI message record for the
// mail tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mail_servers.h"
#include "platform/mapi/mapi.h"
#include "platform/win/messages.h"
#include "platform/settings/settings.h"
#include "tests/support/scripted_boxes.h"

namespace mailtest {

namespace pm = platform::mapi;

// The owner window of the messages.
inline constexpr HWND kOwner = 0x100;

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class MailTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::settings::clear_overrides(); }
  void set(const char* name, const std::string& value) { platform::settings::set_override(name, value); }

  // The captions and texts of the boxes shown, "caption|text".
  std::vector<std::string> shown() const {
    std::vector<std::string> v;
    for (const auto& r : boxes.shown()) v.push_back(r.caption + "|" + r.text);
    return v;
  }

  // Every box is answered with OK.
  testsupport::ScriptedBoxes boxes{std::deque<int>(20, platform::win::IDOK)};
};

// A message record as the suite's programs fill it for SendMail03.
struct SmtpMessage {
  std::string subject, note, from_name, from_address, to_name, to_address;
  pm::MapiRecipDesc from{}, to{};
  pm::MapiMessage message{};

  pm::MapiMessage* get() {
    from = {0, 0, from_name.data(), from_address.data(), 0, nullptr};
    to = {0, 1, to_name.data(), to_address.data(), 0, nullptr};
    message = {};
    message.lpszSubject = subject.data();
    message.lpszNoteText = note.data();
    message.lpOriginator = &from;
    message.nRecipCount = 1;
    message.lpRecips = &to;
    return &message;
  }
};

// Texts servers would refuse or strict readers misread: lines past 998
// bytes, and characters ISO-2022-JP lacks. Each is delivered whole to a
// standard server (which refuses longer lines) and reads back exactly.
struct LongText {
  const char* what;
  std::string subject, note;      // Shift-JIS
  std::string subject8, note8;    // what a reader must get (UTF-8)
  const char* charset;
};

inline std::vector<LongText> long_texts() {
  std::string ascii_line(1500, 'a'), kanji_sjis, kanji8, subject_sjis, subject8;
  for (int i = 0; i < 600; ++i) kanji_sjis += "部", kanji8 += utf8(u8"部");
  for (int i = 0; i < 700; ++i) subject_sjis += "品", subject8 += utf8(u8"品");
  return {
      {"1,500-byte line", "AB", ascii_line + "\r\nnext", "AB", ascii_line + "\nnext", "iso-2022-jp"},
      {"600-kanji paragraph", "AB", kanji_sjis, "AB", kanji8, "iso-2022-jp"},
      {"700-kanji subject", subject_sjis, "short", subject8, "short", "iso-2022-jp"},
      // ① (NEC row 13), 髙 (NEC-selected IBM, 0xFB 0xFC) and ⅰ (IBM, 0xFA 0x40).
      {"NEC and IBM characters", "\x87\x40\x81\x40\xFB\xFC\x8E\x52", "\xFA\x40 \x87\x40 and \x8B\x9E",
       utf8(u8"①　髙山"), utf8(u8"ⅰ ① and 京"), "utf-8"},
  };
}

// Attachment names: Shift-JIS as the file is named, and what a reader of
// the RFC 2231 name and a reader of the Content-Type name must both show.
struct AttachmentName {
  const char* what;
  std::string sjis, utf8;
  const char* word;  // the charset of the old readers' encoded word
};

inline std::vector<AttachmentName> attachment_names() {
  std::string long_sjis, long8;
  for (int i = 0; i < 60; ++i) long_sjis += "品", long8 += utf8(u8"品");
  return {
      // 髙 (0xFB 0xFC) and ① (0x87 0x40) lie outside JIS X 0208.
      {"NEC and IBM characters", "\xFB\xFC\x8B\xB4\x87\x40\x8C\xA9\x90\xCF.csv", utf8(u8"髙橋①見積.csv"), "UTF-8"},
      {"JIS X 0208 only", "見積書 (2).csv", utf8(u8"見積書 (2).csv"), "ISO-2022-JP"},
      {"half-width kana", "\xB6\xC5 list.txt", utf8(u8"ｶﾅ list.txt"), "UTF-8"},
      {"60 kanji", long_sjis + ".csv", long8 + ".csv", "ISO-2022-JP"},
  };
}

// The message carries the attachment under its whole name for both kinds
// of reader, and no line is longer than a mail line should be.
inline void expect_attachment_name(const std::filesystem::path& eml, const AttachmentName& n,
                                   const std::string& data_hex) {
  auto d = decode_message(eml);
  std::string all;
  for (const auto& l : d) all += l.substr(0, 200) + "\n";
  auto has = [&](const std::string& line) { return std::find(d.begin(), d.end(), line) != d.end(); };
  EXPECT_TRUE(has("attachment\t" + json_text(n.utf8) + "\t" + data_hex)) << all;
  EXPECT_TRUE(has("typename\t" + json_text(n.utf8))) << all;
  const std::string raw = read_bytes(eml);
  EXPECT_NE(raw.find(std::string("name=\"=?") + n.word + "?B?"), std::string::npos);
  // Current readers take the RFC 2231 name, in UTF-8.
  EXPECT_NE(raw.find("filename*"), std::string::npos);
  EXPECT_NE(raw.find("*=UTF-8''"), std::string::npos);
  ASSERT_FALSE(d.empty());
  EXPECT_LE(std::stoi(d[0].substr(d[0].find('\t') + 1)), 78) << all;
}

inline void expect_read_back(const std::filesystem::path& eml, const LongText& t) {
  auto d = decode_message(eml);
  std::string all;
  for (const auto& l : d) all += l.substr(0, 200) + "\n";
  auto has = [&](const std::string& line) { return std::find(d.begin(), d.end(), line) != d.end(); };
  EXPECT_TRUE(has("subject\t" + json_text(t.subject8)) || has("subject\t" + json_text(t.subject8 + " "))) << all;
  // Line ends come back as LF, or as CR LF from a base64 part (its canonical form).
  std::string crlf;
  for (char c : t.note8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(has("body\t" + json_text(t.note8)) || has("body\t" + json_text(t.note8 + "\n")) ||
              has("body\t" + json_text(crlf)))
      << all;
  EXPECT_TRUE(has(std::string("charset\t\"") + t.charset + "\"")) << all;
  ASSERT_FALSE(d.empty());
  EXPECT_LE(std::stoi(d[0].substr(d[0].find('\t') + 1)), 998) << all;
}

}  // namespace mailtest
