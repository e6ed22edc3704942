// SendnMail01 against aiosmtpd with TLS from the test CA and a login.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "common/comm/mail.h"
#include "mail_fixture.h"
#include "platform/smtp/client.h"
#include "platform/win/message_queue.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"

namespace {

using namespace mailtest;

// Each test starts with no files left from earlier ones and with settings that let a mail through:
// the STARTTLS port, the test CA and a login the server accepts. Tests of other servers or of
// failures override single settings afterwards.
class SendnMail01Test : public MailTest {
 protected:
  void SetUp() override {
    servers().clear();
    set("SmtpTlsPort", std::to_string(servers().port("tls")));
    set("ExtraCaFile", servers().ca_file());
    set("SmtpUser", "mailer");
    set("SmtpPassword", "s3cret");
    set("SmtpTimeout", "10");
  }
  MailServers& servers() { return MailServers::get(); }

  // SendnMail01 takes its recipient and file lists as writable char pointers, so the names are
  // copied into local arrays. An empty attachment still goes in as one entry with an empty name.
  // The body holds a line with a lone dot, which must survive the transfer.
  void send(const char* host, const char* attachment) {
    char to[] = "buyer@example.jp";
    char* recipients[] = {to};
    char file[512];
    std::snprintf(file, sizeof file, "%s", attachment);
    char* files[] = {file};
    SendnMail01(0, kOwner, "ignored", host, "shop@example.jp", recipients, nullptr, 1, "ブレーキパッドの件",
                "お見積りです。\r\n.\r\n以上", files, 1, 0);
  }
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(SendnMail01Test, DeliversOverStartTlsWithALoginAndTheAttachment) {
  std::filesystem::path att = servers().work() / "quote.csv";
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is sent.
  std::ofstream(att, std::ios::binary) << "04465,1280\r\n";
  send("localhost", att.c_str());
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto files = servers().files("tls-", 1);
  ASSERT_EQ(files.size(), 1u);
  // The server stores the envelope and the login name in a .json file that has the message file's
  // stem.
  std::string envelope = read_bytes(files[0].parent_path() / (files[0].stem().string() + ".json"));
  EXPECT_NE(envelope.find("\"mail_from\": \"shop@example.jp\""), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\"rcpt_tos\": [\"buyer@example.jp\"]"), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\"auth\": \"mailer\""), std::string::npos) << envelope;
  auto d = decode_message(files[0]);
  std::string all;
  for (const auto& l : d) all += l + "\n";
  EXPECT_TRUE(has(d, "subject\t" + json_text(utf8(u8"ブレーキパッドの件")))) << all;
  // The decoder gives the lines of the text part with "\n" ends.
  EXPECT_TRUE(has(d, "body\t" + json_text(utf8(u8"お見積りです。\n.\n以上")))) << all;
  // The content is compared as hex: 3034343635 is "04465", 2c the comma, 31323830 is "1280" and
  // 0d0a the line end.
  EXPECT_TRUE(has(d, "attachment\t\"quote.csv\"\t30343436352c313238300d0a")) << all;
}

TEST_F(SendnMail01Test, AttachmentNamesReachEveryReaderWhole) {
  for (const AttachmentName& n : attachment_names()) {
    SCOPED_TRACE(n.what);
    servers().clear();
    std::filesystem::path att = servers().work() / n.sjis;
    std::ofstream(att, std::ios::binary) << "04465\r\n";
    send("localhost", att.c_str());
    std::filesystem::remove(att);
    auto files = servers().files("tls-", 1);
    ASSERT_EQ(files.size(), 1u);
    expect_attachment_name(files[0], n, "30343436350d0a");
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

TEST_F(SendnMail01Test, ImplicitTlsWorksToo) {
  set("SmtpTlsPort", std::to_string(servers().port("implicit")));
  set("SmtpTlsMode", "implicit");
  send("localhost", "");
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_EQ(servers().files("implicit-", 1).size(), 1u);
}

// While the dialogue waits on a server that trickles, the windows keep
// their messages, and the limit ends the wait.
TEST_F(SendnMail01Test, TheWindowsStayAliveWhileTheDialogueWaits) {
  namespace pw = platform::win;
  set("SmtpTlsPort", std::to_string(servers().port("trickle")));
  set("SmtpTimeout", "1");
  HWND window = pw::create_window({.class_name = "Frame", .text = "waiting", .style = pw::WS_VISIBLE, .cx = 100, .cy = 100});
  constexpr UINT kPosted = pw::WM_USER + 79;
  // The message goes to a window that is not the mail's owner (send() passes kOwner), so the wait
  // has to serve other windows of the thread too.
  pw::post_message(window, kPosted, 0, 0);
  send("localhost", "");
  ASSERT_EQ(shown().size(), 1u);
  pw::MSG msg;
  EXPECT_FALSE(pw::peek_message(&msg, 0, kPosted, kPosted, pw::PM_NOREMOVE)) << "the message loop did not run";
  // A count of 0 is met at once, so this looks without waiting.
  EXPECT_TRUE(servers().files("tls-", 0).empty());
  pw::destroy_window(window);
}

TEST_F(SendnMail01Test, AMissingAttachmentIsLeftOutAndTheMailStillGoes) {
  send("localhost", "/no/such/file.pdf");
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto files = servers().files("tls-", 1);
  ASSERT_EQ(files.size(), 1u);
  // rfind with position 0 matches at the start only: no decoded line may begin with "attachment".
  for (const auto& l : decode_message(files[0])) EXPECT_NE(l.rfind("attachment", 0), 0u) << l;
}

// Each row breaks one thing: the certificate, the host name it is checked against, or the
// password, which the server answers with 535. The box must have an empty caption in all three.
TEST_F(SendnMail01Test, FailuresAreShownWithoutCaptionAndNothingIsDelivered) {
  struct Case {
    const char* what;
    std::string port;
    std::string host;
    std::string password;
    std::string expect;
  };
  for (const Case& k : {Case{"untrusted certificate", std::to_string(servers().port("untrusted")), "localhost", "s3cret",
                             "certificate check failed"},
                        // The certificate names localhost, not the address.
                        Case{"host name", std::to_string(servers().port("tls")), "127.0.0.1", "s3cret",
                             "certificate check failed"},
                        Case{"wrong password", std::to_string(servers().port("tls")), "localhost", "wrong", "535"}}) {
    boxes.script();
    set("SmtpTlsPort", k.port);
    set("SmtpPassword", k.password);
    size_t before = boxes.shown().size();
    send(k.host.c_str(), "");
    ASSERT_EQ(boxes.shown().size(), before + 1) << k.what;
    EXPECT_EQ(boxes.shown().back().caption, "") << k.what;
    EXPECT_NE(boxes.shown().back().text.find(k.expect), std::string::npos) << k.what << ": " << boxes.shown().back().text;
  }
  // No file is expected, so a short wait replaces the default of 30 s, which would otherwise pass
  // in full for both checks.
  EXPECT_TRUE(servers().files("tls-", 1, 300).empty());
  EXPECT_TRUE(servers().files("untrusted-", 1, 300).empty());
}

// With an owner, this port gives a failure and a box, as the test above shows. With owner 0 the
// same failure must stay silent.
TEST_F(SendnMail01Test, WithoutAnOwnerNothingIsShown) {
  set("SmtpTlsPort", std::to_string(servers().port("untrusted")));
  char to[] = "buyer@example.jp";
  char* recipients[] = {to};
  SendnMail01(0, 0, "", "localhost", "shop@example.jp", recipients, nullptr, 1, "s", "b", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty());
}

// Calls SendnMail01 directly, since send() has a fixed subject and body. The file list is null
// here and goes with a count of 0.
TEST_F(SendnMail01Test, LongLinesAndCharactersOutsideIso2022JpAreDeliveredAndReadBack) {
  for (const LongText& t : long_texts()) {
    SCOPED_TRACE(t.what);
    servers().clear();
    char to[] = "buyer@example.jp";
    char* recipients[] = {to};
    const size_t before = shown().size();
    SendnMail01(0, kOwner, "", "localhost", "shop@example.jp", recipients, nullptr, 1, t.subject.c_str(),
                t.note.c_str(), nullptr, 0, 0);
    EXPECT_EQ(shown().size(), before) << shown().back();
    auto files = servers().files("tls-", 1);
    ASSERT_EQ(files.size(), 1u);
    expect_read_back(files[0], t);
  }
}

// A server that drops the connection at one step of the dialogue, with TLS
// from STARTTLS or from the first byte: the program lives on (a write to
// the dropped connection must not raise SIGPIPE), the failure is shown in
// one box as the same drop on a plain connection shows it, nothing is
// left changed in the process's signal handling, a drop while the message
// goes names the message as the step that failed, and a drop after the
// message was accepted is no failure.
TEST_F(SendnMail01Test, ADroppedTlsConnectionIsReportedAsAPlainOneIs) {
  struct sigaction before {};
  // With a null new action sigaction only reads the current one, and pthread_sigmask with a null
  // set only reads the mask, whatever its first argument says.
  sigaction(SIGPIPE, nullptr, &before);
  sigset_t mask_before;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask_before);
  // An ignored or handled SIGPIPE would hide a write that raises it; under the default action such
  // a write ends the process.
  ASSERT_EQ(before.sa_handler, SIG_DFL) << "the test must run with SIGPIPE's default action";
  // Far more than the connection's buffers take: the drop comes while the
  // message is still being written.
  std::filesystem::path att = servers().work() / "large.bin";
  std::ofstream(att, std::ios::binary) << std::string(24 << 20, 'x');

  // What the same drop gives on a plain connection.
  auto plain = [&](const std::string& step) {
    namespace ps = platform::smtp;
    // The limit of 10000 ms equals the SmtpTimeout of 10 s that the TLS sends use, and the message
    // is again over 24 MB, so the two outcomes can be compared.
    ps::ClientOptions o;
    o.host = "localhost";
    o.port = servers().port("drop_plain_" + step);
    o.tls = ps::TlsMode::None;
    o.timeout_ms = 10000;
    ps::Client c;
    std::string error;
    std::string message;
    while (message.size() < (24u << 20)) message += std::string(76, 'x') + "\r\n";
    // The && keeps the first error, as nothing is sent after a failed open. The lambda returns an
    // empty string for success.
    bool ok = c.open(o, error) && c.send("shop@example.jp", {"buyer@example.jp"}, message, error);
    c.quit();
    return ok ? std::string() : error;
  };
  // A drop may be reported as a lost connection or as a missing answer, so either wording passes.
  auto lost = [](const std::string& text) {
    return text.find("the connection was lost") != std::string::npos ||
           text.find("the server did not answer") != std::string::npos;
  };
  int rows = 0;
  for (const char* mode : {"starttls", "implicit"}) {
    for (const char* step : {"greeting", "starttls", "data", "quit"}) {
      // With TLS from the first byte there is no STARTTLS command to drop after, so this pair is
      // skipped: 2 modes times 4 steps less 1 gives the 7 rows checked below.
      if (std::string(mode) == "implicit" && std::string(step) == "starttls") continue;
      std::string where = std::string(mode) + " dropped after " + step;
      set("SmtpTlsPort", std::to_string(servers().port(std::string("drop_") + mode + "_" + step)));
      set("SmtpTlsMode", std::string(mode) == "implicit" ? "implicit" : "starttls");
      size_t shown_before = boxes.shown().size();
      send("localhost", att.c_str());
      ++rows;
      // By QUIT the message has been accepted, so the send counts as done: no box here, and no
      // error on the plain connection either.
      if (std::string(step) == "quit") {
        EXPECT_EQ(boxes.shown().size(), shown_before) << where << ": " << boxes.shown().back().text;
        EXPECT_EQ(plain(step), "") << where;
        continue;
      }
      ASSERT_EQ(boxes.shown().size(), shown_before + 1) << where;
      const std::string text = boxes.shown().back().text;
      EXPECT_EQ(boxes.shown().back().caption, "") << where;
      // A plain connection has no such step to compare with, so it is enough that the box says
      // something.
      if (std::string(step) == "starttls") {
        EXPECT_FALSE(text.empty()) << where;
      } else {
        EXPECT_TRUE(lost(text)) << where << ": " << text;
        std::string on_plain = plain(step);
        EXPECT_TRUE(lost(on_plain)) << where << ": plain: " << on_plain;
        // The step that failed is named: the message, not its first line.
        if (std::string(step) == "data") {
          EXPECT_EQ(text.rfind("the message: ", 0), 0u) << where << ": " << text;
          EXPECT_EQ(on_plain.rfind("the message: ", 0), 0u) << where << ": plain: " << on_plain;
        }
      }
    }
  }
  EXPECT_EQ(rows, 7);
  struct sigaction after {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  sigset_t mask_after;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask_after);
  // Compares whether SIGPIPE is blocked before and after, so a send that blocks the signal and
  // does not restore the mask is caught.
  EXPECT_EQ(sigismember(&mask_after, SIGPIPE), sigismember(&mask_before, SIGPIPE));
}

}  // namespace
