// SendMail01 and SendMail02 through the platform's Simple MAPI outbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/comm/mail.h"
#include "mail_fixture.h"

namespace {

using namespace mailtest;
namespace fsys = std::filesystem;

class MapiTest : public MailTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/yorb-outbox-XXXXXX";
    m_dir = mkdtemp(tmpl);
    set("MapiOutbox", (m_dir / "outbox").string());
    set("MapiSender", "desk@example.jp");
  }
  void TearDown() override {
    MailTest::TearDown();
    fsys::remove_all(m_dir);
  }
  std::vector<fsys::path> outbox() const {
    std::vector<fsys::path> v;
    std::error_code ec;
    for (fsys::directory_iterator it(m_dir / "outbox", ec), end; !ec && it != end; ++it)
      if (it->path().extension() == ".eml") v.push_back(it->path());
    std::sort(v.begin(), v.end());
    return v;
  }
  fsys::path m_dir;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(MapiTest, SendMail01WritesAStandardMessageWithItsAttachment) {
  fsys::path att = m_dir / "a.txt";
  std::ofstream(att, std::ios::binary) << "hi";
  const char* files[] = {att.c_str()};
  SendMail01(0x200, kOwner, "c", " buyer @example.jp ", "見積り", "本文です\r\n二行目", files, 1, 0);
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(fsys::status(out[0]).permissions() & fsys::perms::all, fsys::perms::owner_read | fsys::perms::owner_write);
  auto d = decode_message(out[0]);
  std::string all;
  for (const auto& l : d) all += l + "\n";
  EXPECT_TRUE(has(d, "to\t\"buyer@example.jp\"")) << all;
  EXPECT_TRUE(has(d, "from\t\"desk@example.jp\"")) << all;
  EXPECT_TRUE(has(d, "subject\t" + json_text(utf8(u8"見積り")))) << all;
  EXPECT_TRUE(has(d, "body\t" + json_text(utf8(u8"本文です\r\n二行目")))) << all;
  EXPECT_TRUE(has(d, "attachment\t\"a.txt\"\t6869")) << all;
  // A second send binds the entry points again and goes out as well.
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", "2", "2", nullptr, 0, 0);
  EXPECT_EQ(outbox().size(), 2u);
}

TEST_F(MapiTest, SendMail01WithoutAnAtAndNoFlagsDoesNothing) {
  SendMail01(0x200, kOwner, "c", "nobody", "s", "n", nullptr, 0, 0);
  SendMail01(0x200, kOwner, "c", "   ", "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(outbox().empty());
  // With a flag the client is left to ask; here it knows no such person.
  SendMail01(0x200, kOwner, "c", "nobody", "s", "n", nullptr, 0, 8);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|A recipient did not appear in the address list. "
                                              "No message was sent. "});
}

TEST_F(MapiTest, EverySendResultShowsItsText) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {2, "One or more unspecified errors occurred. No message was sent. "},
      {3, "There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No message was sent. "},
      {5, "There was insufficient memory to proceed. No message was sent. "},
      {9, "There were too many file attachments. No message was sent. "},
      {10, "There were too many recipients. No message was sent. "},
      {11, "The specified attachment was not found. No message was sent. "},
      {12, "The specified attachment could not be opened. No message was sent. "},
      {14, "A recipient did not appear in the address list. No message was sent. "},
      {15, "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent. "},
      {18, "The text in the message was too large. No message was sent. "},
      {21, "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No message was sent. "},
      {25, "One or more recipients were invalid or did not resolve to any address. "},
      {1, nullptr},
      {26, nullptr},
  };
  for (const Case& k : cases) {
    set("MapiSendResult", std::to_string(k.code));
    size_t before = boxes.shown().size();
    SendMail01(0x200, kOwner, "c", "a@example.jp", "s", "n", nullptr, 0, 0);
    if (k.text) {
      ASSERT_EQ(boxes.shown().size(), before + 1) << k.code;
      EXPECT_EQ(boxes.shown().back().caption, "Yorb32.dll(SendMail)");
      EXPECT_EQ(boxes.shown().back().text, k.text);
    } else {
      EXPECT_EQ(boxes.shown().size(), before) << k.code;
    }
  }
  EXPECT_TRUE(outbox().empty());
}

TEST_F(MapiTest, LogonFailuresOfSendMail02ShowOnlyWithAParentWindow) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {1, "MAPILogon MAPI_E_USER_ABORT(The user canceled)"},
      {2, "MAPILogon MAPI_E_FAILURE(One or more unspecified errors occurred during logon. No session handle was returned.)"},
      {3, "MAPILogon MAPI_E_LOGIN_FAILURE(There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No session handle was returned.)"},
      {5, "MAPILogon MAPI_E_INSUFFICIENT_MEMORY(There was insufficient memory to proceed. No session handle was returned.)"},
      {8, "MAPILogon MAPI_E_TOO_MANY_SESSIONS(The user had too many sessions open simultaneously. No session handle was returned.)"},
  };
  char a[] = "a@example.jp";
  char* addresses[] = {a};
  DWORD classes[] = {1};
  for (const Case& k : cases) {
    set("MapiLogonResult", std::to_string(k.code));
    SendMail02(0x200, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().caption, "Yorb32.dll(SendMail2)");
    EXPECT_EQ(boxes.shown().back().text, k.text);
    size_t before = boxes.shown().size();
    SendMail02(0, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
    EXPECT_EQ(boxes.shown().size(), before);
  }
  EXPECT_TRUE(outbox().empty());
}

TEST_F(MapiTest, SendMail02KeepsTheRecipientClassesAndLogsOnToTheUnattendedProfile) {
  char a[] = " to@example.jp", b[] = "cc@example.jp ", c[] = "bcc @example.jp";
  char* addresses[] = {a, b, c};
  DWORD classes[] = {1, 2, 3};
  // No profile in the settings: the unattended logon fails silently.
  SendMail02(0, kOwner, "c", addresses, classes, 3, "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(outbox().empty());
  EXPECT_STREQ(a, "to@example.jp");
  set("MapiProfile", "Shop");
  set("MapiPassword", "from-the-settings");
  SendMail02(0, kOwner, "c", addresses, classes, 3, "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty());
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  auto d = decode_message(out[0]);
  EXPECT_TRUE(has(d, "to\t\"to@example.jp\""));
  EXPECT_TRUE(has(d, "cc\t\"cc@example.jp\""));
  EXPECT_TRUE(has(d, "bcc\t\"bcc@example.jp\""));
}

TEST_F(MapiTest, ABadRecipientClassIsRefusedByTheService) {
  char a[] = "to@example.jp";
  char* addresses[] = {a};
  DWORD classes[] = {7};
  SendMail02(0x200, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|The type of a recipient was not MAPI_TO, MAPI_CC, "
                                              "or MAPI_BCC. No message was sent. "});
}

TEST_F(MapiTest, WithoutTheServiceOrAnEntryPointBindingFails) {
  set("MapiOutbox", "");
  SendMail01(0x200, kOwner, "c", "a@example.jp", "s", "n", nullptr, 0, 0);
  set("MapiOutbox", (m_dir / "outbox").string());
  platform::mapi::hide_entry_point_once("MAPIResolveName");
  SendMail01(0x200, kOwner, "c", "a@example.jp", "s", "n", nullptr, 0, 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Yorb32.dll(SendMail)|LoadLibrary Fault",
                                               "Yorb32.dll(SendMail)|LoadLibrary Fault"}));
  // Without a parent window SendMail02 says nothing.
  set("MapiOutbox", "");
  char a[] = "a@example.jp";
  char* addresses[] = {a};
  DWORD classes[] = {1};
  SendMail02(0, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(MapiTest, AMissingAttachmentIsTheServicesRefusal) {
  const char* files[] = {"/no/such/file"};
  SendMail01(0x200, kOwner, "c", "a@example.jp", "s", "n", files, 1, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|The specified attachment was not found. No message was sent. "});
}

}  // namespace
