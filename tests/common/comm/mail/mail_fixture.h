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
