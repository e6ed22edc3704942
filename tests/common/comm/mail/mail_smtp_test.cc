// SendMail03 against the recording sink (exact bytes), aiosmtpd (delivery)
// and a server that never answers.
#include <gtest/gtest.h>


#include "common/comm/mail.h"
#include "platform/win/message_queue.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "mail_fixture.h"

namespace {

using namespace mailtest;

// Each test starts with the servers' earlier files removed and the server name set to localhost,
// then chooses how the server behaves by the port it puts into SmtpPort.
class SendMail03Test : public MailTest {
 protected:
  void SetUp() override {
    MailServers::get().clear();
    set("SmtpServer", "localhost");
  }
  MailServers& servers() { return MailServers::get(); }
  // Waits through files() for one recorded dialogue and returns the newest as raw bytes. When none
  // turns up in time the result is an empty string, so a comparison with an expected dialogue
  // fails cleanly.
  std::string raw_dialogue() {
    auto f = servers().files("raw-", 1);
    return f.empty() ? std::string() : read_bytes(f.back());
  }
};

// Returned by value, so each test changes its own copy. The expected headers below hold these
// texts in Base64: "AB" is QUI=, "To" is VG8= and "Sender" is U2VuZGVy.
SmtpMessage sample() {
  return SmtpMessage{"AB", "line 1\r\nline 2", "Sender", "from@example.jp", "To", "to@example.jp"};
}

TEST_F(SendMail03Test, TheDialogueOnTheWireIsStandardSmtpWithTheSystemsHeaders) {
  struct Case {
    std::string reply_to;
    std::string note;
    std::string headers_and_body;
  };
  const std::string fixed = "X-Mailer: Vusk01-Mailer\r\n";
  // The comparison is byte for byte, so the blank before the subject's CR LF and the order of the
  // headers count. The empty line at the end parts headers from body.
  const std::string words =
      "Subject: =?ISO-2022-JP?B?QUI=?= \r\nTo: =?ISO-2022-JP?B?VG8=?=\r\nFrom: =?ISO-2022-JP?B?U2VuZGVy?=\r\n"
      "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
  for (const Case& k : {Case{"", "line 1\r\nline 2", fixed + words + "line 1\r\nline 2\r\n"},
                        Case{"desk@example.jp", "ends\r\n", fixed + "Reply-To: desk@example.jp\r\n" + words + "ends\r\n"},
                        Case{"", "", fixed + words + "\r\n"}}) {
    // Without this, the file of the round before would satisfy the wait in raw_dialogue().
    servers().clear();
    set("SmtpPort", std::to_string(servers().port("raw")));
    set("SmtpReplyTo", k.reply_to);
    SmtpMessage m = sample();
    m.note = k.note;
    SendMail03(kOwner, 0, m.get());
    EXPECT_TRUE(shown().empty()) << shown()[0];
    EXPECT_EQ(raw_dialogue(),
              "HELO localhost\r\nMAIL FROM:<from@example.jp>\r\nRCPT TO:<to@example.jp>\r\nDATA\r\n" +
                  k.headers_and_body + ".\r\nQUIT\r\n");
  }
}

// The server answers 550 to this recipient. The box must carry that answer, and the recorded
// dialogue must hold no DATA, so no message text follows a refused envelope.
TEST_F(SendMail03Test, ARefusedRecipientStopsTheDialogueWithTheServersAnswer) {
  set("SmtpPort", std::to_string(servers().port("raw")));
  SmtpMessage m = sample();
  m.to_address = "reject@example.jp";
  SendMail03(kOwner, 0, m.get());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Yorb32.dll SendMail03() step 09");
  EXPECT_NE(boxes.shown()[0].text.find("550 5.1.1 no such user"), std::string::npos);
  std::string wire = raw_dialogue();
  EXPECT_EQ(wire.find("DATA"), std::string::npos) << wire;
}

// A line end inside an address would close the MAIL command and begin another one, so both CR LF
// and a bare LF have to be refused, at step 07 and before MAIL is written.
TEST_F(SendMail03Test, AddressesThatCouldCarryCommandsAreRefusedBeforeTheEnvelope) {
  set("SmtpPort", std::to_string(servers().port("raw")));
  for (std::string bad : {std::string("a@example.jp\r\nRCPT TO:<x@evil.example>"), std::string("a@example.jp\nDATA")}) {
    servers().clear();
    SmtpMessage m = sample();
    m.from_address = bad;
    SendMail03(kOwner, 0, m.get());
    EXPECT_EQ(raw_dialogue().find("MAIL"), std::string::npos);
  }
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].caption, "Yorb32.dll SendMail03() step 07");
  EXPECT_EQ(boxes.shown()[0].text, "メールアドレスが正しくありません");
}

TEST_F(SendMail03Test, ASilentServerTimesOut) {
  set("SmtpPort", std::to_string(servers().port("silent")));
  set("SmtpTimeout", "1");
  long long start = now_ms();
  SmtpMessage m = sample();
  SendMail03(kOwner, 0, m.get());
  EXPECT_LT(now_ms() - start, 5000);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0], "Yorb32.dll SendMail03() step 06|サーバーから1秒以内に応答がありません");
}

// A reply has one limit for its whole, however the server spreads it out,
// and the windows keep their messages flowing meanwhile.
TEST_F(SendMail03Test, AReplyThatTricklesOrNeverEndsIsCutAtTheLimitWhileTheWindowsStayAlive) {
  namespace pw = platform::win;
  set("SmtpTimeout", "1");
  HWND window = pw::create_window({.class_name = "Frame", .text = "waiting", .style = pw::WS_VISIBLE, .cx = 100, .cy = 100});
  constexpr UINT kPosted = pw::WM_USER + 77;
  for (const char* server : {"trickle", "endless"}) {
    SCOPED_TRACE(server);
    const size_t before = shown().size();
    set("SmtpPort", std::to_string(servers().port(server)));
    // Posted before the call, this message can leave the queue only if SendMail03 runs a message
    // loop while it waits for the server.
    pw::post_message(window, kPosted, 0, 0);
    long long start = now_ms();
    SmtpMessage m = sample();
    SendMail03(window, 0, m.get());
    EXPECT_LT(now_ms() - start, 6000);
    ASSERT_EQ(shown().size(), before + 1);
    EXPECT_EQ(shown()[before], "Yorb32.dll SendMail03() step 06|サーバーから1秒以内に応答がありません");
    pw::MSG msg;
    EXPECT_FALSE(pw::peek_message(&msg, 0, kPosted, kPosted, pw::PM_NOREMOVE)) << "the message loop did not run";
  }
  pw::destroy_window(window);
}

// The settings are put right one after another, so each call gets further: no server name, then a
// name that cannot be resolved, then a reachable server with an empty sender, which fails at step
// 07 instead of 02.
TEST_F(SendMail03Test, MissingSettingsAndUnknownHostsAreShown) {
  SmtpMessage m = sample();
  set("SmtpServer", "");
  SendMail03(kOwner, 0, m.get());
  set("SmtpServer", "no-such-host.invalid");
  SendMail03(kOwner, 0, m.get());
  set("SmtpServer", "localhost");
  set("SmtpPort", std::to_string(servers().port("raw")));
  m.from_address = "";
  SendMail03(kOwner, 0, m.get());
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "Yorb32.dll SendMail03() step 02|サーバーアドレスを入力してください。",
                         "Yorb32.dll SendMail03() step 02|no-such-host.invalidが見つかりません",
                         "Yorb32.dll SendMail03() step 07|差出人メールアドレスを入力してください"}));
}

TEST_F(SendMail03Test, DotsAndBareLineFeedsArriveIntactAtAStandardServer) {
  set("SmtpPort", std::to_string(servers().port("plain")));
  SmtpMessage m = sample();
  // SMTP ends a message at a line holding one dot, so lines that begin with a dot travel with an
  // extra one, which the receiving server removes. The stored body must show the dots as written
  // here, with each bare LF turned into CR LF and a line end added after "no end".
  m.note = ".\n..two\n.\r\nlast line\nno end";
  m.subject = "部品の見積り";
  SendMail03(kOwner, 0, m.get());
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto files = servers().files("plain-", 1);
  ASSERT_EQ(files.size(), 1u);
  std::string eml = read_bytes(files[0]);
  std::string body = eml.substr(eml.find("\r\n\r\n") + 4);
  EXPECT_EQ(body, ".\r\n..two\r\n.\r\nlast line\r\nno end\r\n");
  auto decoded = decode_message(files[0]);
  std::string all;
  for (const auto& l : decoded) all += l + "\n";
  // The blank the subject line carries before its CR LF stays part of it.
  EXPECT_NE(std::find(decoded.begin(), decoded.end(), "subject\t" + json_text(utf8(u8"部品の見積り "))), decoded.end())
      << all;
  EXPECT_NE(std::find(decoded.begin(), decoded.end(), "x-mailer\t\"Vusk01-Mailer\""), decoded.end());
}

TEST_F(SendMail03Test, LongLinesAndCharactersOutsideIso2022JpAreDeliveredAndReadBack) {
  set("SmtpPort", std::to_string(servers().port("plain")));
  for (const LongText& t : long_texts()) {
    SCOPED_TRACE(t.what);
    servers().clear();
    SmtpMessage m = sample();
    m.subject = t.subject;
    m.note = t.note;
    const size_t before = shown().size();
    SendMail03(kOwner, 0, m.get());
    EXPECT_EQ(shown().size(), before) << shown().back();
    auto files = servers().files("plain-", 1);
    ASSERT_EQ(files.size(), 1u);
    expect_read_back(files[0], t);
  }
}

}  // namespace
