// SendMail01 and SendMail02 through the platform's Simple MAPI outbox.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <filesystem>
#include <fstream>

#include "common/comm/mail.h"
#include "mail_fixture.h"
#include "platform/win/focus.h"
#include "platform/mapi/address_dialog.h"
#include "platform/mapi/submission.h"
#include "platform/win/message_queue.h"
#include "platform/win/styles.h"
#include "platform/win/test_driver.h"
#include "platform/win/window.h"

namespace {

using namespace mailtest;
namespace fsys = std::filesystem;

// Gives each test a fresh temporary directory, with the outbox as a subdirectory of it.
// Attachments, a captured message or a pid file written beside the outbox are therefore not
// counted as sent messages. The outbox and the sender are settings overrides, which a test may
// replace halfway through.
class MapiTest : public MailTest {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/yorb-outbox-XXXXXX";
    m_dir = mkdtemp(tmpl);
    set("MapiOutbox", (m_dir / "outbox").string());
    set("MapiSender", "desk@example.jp");
  }
  void TearDown() override {
    // This override hides the base class's TearDown, so it has to call it. Otherwise the outbox,
    // profile or forced result codes of one test would still be set in the next.
    MailTest::TearDown();
    fsys::remove_all(m_dir);
  }
  // Lists the .eml files of the outbox in path order. SetUp only names the directory and does not
  // create it, so opening it goes through an error code: an outbox that is not there yet gives an
  // empty list instead of an exception.
  std::vector<fsys::path> outbox() const {
    std::vector<fsys::path> v;
    std::error_code ec;
    for (fsys::directory_iterator it(m_dir / "outbox", ec), end; !ec && it != end; ++it)
      if (it->path().extension() == ".eml") v.push_back(it->path());
    // Directory iteration has no fixed order; sorting gives callers that take front or back a
    // stable choice.
    std::sort(v.begin(), v.end());
    return v;
  }
  fsys::path m_dir;
};

// Compares whole lines, so an expectation must spell out the field name, the tab and the complete
// quoted value as decode_message returns them. A value that merely contains the expected text does
// not match.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(MapiTest, SendMail01WritesAStandardMessageWithItsAttachment) {
  fsys::path att = m_dir / "a.txt";
  std::ofstream(att, std::ios::binary) << "hi";
  const char* files[] = {att.c_str()};
  SendMail01(0x200, kOwner, "c", " buyer @example.jp ", "見積り", "本文です\r\n二行目", files, 1, 0);
  // The text after << is evaluated only when the expectation fails, that is, when there is at
  // least one box. Indexing element 0 is therefore not reached on an empty list.
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  // Only the owner may read or write the message (0600). The mask with perms::all keeps the nine
  // access bits and drops set-uid, set-gid and sticky.
  EXPECT_EQ(fsys::status(out[0]).permissions() & fsys::perms::all, fsys::perms::owner_read | fsys::perms::owner_write);
  auto d = decode_message(out[0]);
  std::string all;
  for (const auto& l : d) all += l + "\n";
  EXPECT_TRUE(has(d, "to\t\"buyer@example.jp\"")) << all;
  EXPECT_TRUE(has(d, "from\t\"desk@example.jp\"")) << all;
  EXPECT_TRUE(has(d, "subject\t" + json_text(utf8(u8"見積り")))) << all;
  EXPECT_TRUE(has(d, "body\t" + json_text(utf8(u8"本文です\r\n二行目")))) << all;
  // The attachment's bytes are listed in hex: "hi" is 0x68 0x69, hence 6869.
  EXPECT_TRUE(has(d, "attachment\t\"a.txt\"\t6869")) << all;
  // A second send binds the entry points again and goes out as well.
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", "2", "2", nullptr, 0, 0);
  EXPECT_EQ(outbox().size(), 2u);
}

TEST_F(MapiTest, AttachmentNamesReachEveryReaderWhole) {
  for (const AttachmentName& n : attachment_names()) {
    SCOPED_TRACE(n.what);
    fsys::path att = m_dir / n.sjis;
    std::ofstream(att, std::ios::binary) << "hi";
    const char* files[] = {att.c_str()};
    SendMail01(0x200, kOwner, "c", "buyer@example.jp", "s", "n", files, 1, 0);
    auto out = outbox();
    ASSERT_EQ(out.size(), 1u);
    expect_attachment_name(out[0], n, "6869");
    // Emptying the outbox after each name keeps the count of exactly one message true for the next
    // round.
    fsys::remove(out[0]);
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// An address without an @ is dropped silently when the flags are 0, whether it holds a word or
// only blanks. The same address with a flag does reach the service, whose refusal is then shown.
TEST_F(MapiTest, SendMail01WithoutAnAtAndNoFlagsDoesNothing) {
  SendMail01(0x200, kOwner, "c", "nobody", "s", "n", nullptr, 0, 0);
  SendMail01(0x200, kOwner, "c", "   ", "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(outbox().empty());
  // With a flag the client is left to ask; here it knows no such person.
  SendMail01(0x200, kOwner, "c", "nobody", "s", "n", nullptr, 0, 2);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|A recipient did not appear in the address list. "
                                              "No message was sent. "});
}

// Forces each result code through the MapiSendResult setting and checks the box that follows.
// Codes 1 and 26 have a null text here, which stands for "no box at all".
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
    // The list of boxes grows over the whole test, so each round compares with the count taken
    // just before its own send. The twelve cases with a text stay within the twenty OK answers the
    // fixture has ready.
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
  // None of the forced results, the silent ones included, may leave a message behind.
  EXPECT_TRUE(outbox().empty());
}

// Sends twice for each forced logon result: first with a parent window, which must add a box with
// the SendMail2 caption, then with parent 0, which must add none.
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
  // The addresses are writable arrays because SendMail02 strips their blanks in the caller's own
  // buffer.
  char a[] = "a@example.jp";
  char* addresses[] = {a};
  DWORD classes[] = {1};
  for (const Case& k : cases) {
    set("MapiLogonResult", std::to_string(k.code));
    SendMail02(0x200, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
    // An ASSERT, as the next two lines call back(), which is undefined on an empty list.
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
  // The blank sits before, after and inside the three addresses, so each position is covered once.
  char a[] = " to@example.jp", b[] = "cc@example.jp ", c[] = "bcc @example.jp";
  char* addresses[] = {a, b, c};
  DWORD classes[] = {1, 2, 3};
  // No profile in the settings: the unattended logon fails silently.
  SendMail02(0, kOwner, "c", addresses, classes, 3, "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(outbox().empty());
  // The blanks are stripped in the caller's buffer even though this send failed at the logon. The
  // second send below therefore starts from addresses that are already clean.
  EXPECT_STREQ(a, "to@example.jp");
  set("MapiProfile", "Shop");
  set("MapiPassword", "from-the-settings");
  SendMail02(0, kOwner, "c", addresses, classes, 3, "s", "n", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty());
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  auto d = decode_message(out[0]);
  // Classes 1, 2 and 3 come back as to, cc and bcc. The bcc recipient can be checked because the
  // outbox file still names it.
  EXPECT_TRUE(has(d, "to\t\"to@example.jp\""));
  EXPECT_TRUE(has(d, "cc\t\"cc@example.jp\""));
  EXPECT_TRUE(has(d, "bcc\t\"bcc@example.jp\""));
}

// The logon succeeds here and the refusal comes from the send itself, so the box has the SendMail
// caption and the text of result 15, not the SendMail2 caption of the logon failures.
TEST_F(MapiTest, ABadRecipientClassIsRefusedByTheService) {
  char a[] = "to@example.jp";
  char* addresses[] = {a};
  DWORD classes[] = {7};
  SendMail02(0x200, kOwner, "c", addresses, classes, 1, "s", "n", nullptr, 0, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|The type of a recipient was not MAPI_TO, MAPI_CC, "
                                              "or MAPI_BCC. No message was sent. "});
}

// Binding fails in two ways, with the outbox setting empty and with one entry point hidden, and
// both give the same box. The outbox is set again in between so that the second failure can only
// come from the hidden name.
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
  // Still the two boxes of the SendMail01 calls above; the unattended call added none.
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(MapiTest, AMissingAttachmentIsTheServicesRefusal) {
  const char* files[] = {"/no/such/file"};
  SendMail01(0x200, kOwner, "c", "a@example.jp", "s", "n", files, 1, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|The specified attachment was not found. No message was sent. "});
}

// The flag that shows the client's dialog lets the user put a bad address
// right, or cancel, instead of the send failing.
TEST_F(MapiTest, WithTheDialogFlagAnAddressWithoutAnAtCanBeCorrected) {
  namespace pw = platform::win;
  // The client's dialog is really shown in this test, so the parent is a real window and not the
  // bare number 0x200 used where no dialog opens.
  HWND parent = pw::create_window({.class_name = "Frame", .text = "caller", .style = pw::WS_VISIBLE, .cx = 300, .cy = 200});
  const pw::ScriptedInput::Options by_script{.virtual_clock = false, .boxes_by_input = false};
  {
    // The script has to exist before the send, because SendMail01 does not return until the dialog
    // is closed. The block ends the script's life before the next one is made.
    pw::ScriptedInput input(pw::InputScript()
                                .then("correct the address",
                                      [] { pw::set_window_text(pw::find_control(pm::kAddressField), "buyer@example.jp"); })
                                .click(pw::IDOK),
                            by_script);
    SendMail01(parent, kOwner, "c", "buyer", "見積り", "本文", nullptr, 0, pm::MAPI_DIALOG);
    // No step may be left over. If the dialog had not opened, the correction and the click would
    // still be waiting here.
    EXPECT_EQ(input.left(), 0u);
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(has(decode_message(out[0]), "to\t\"buyer@example.jp\""));
  {
    pw::ScriptedInput input(pw::InputScript().click(pw::IDCANCEL), by_script);
    SendMail01(parent, kOwner, "c", "buyer", "s", "n", nullptr, 0, pm::MAPI_DIALOG);
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
  // The one message is that of the first send; cancelling added nothing to it.
  EXPECT_EQ(outbox().size(), 1u);
  pw::destroy_window(parent);
}

// The dialog says what to check, shows the subject and the address, takes
// the keys in the address field and belongs to the caller's window.
TEST_F(MapiTest, TheAddressDialogShowsTheSubjectAndTheAddressToPutRight) {
  namespace pw = platform::win;
  HWND parent = pw::create_window({.class_name = "Frame", .text = "caller", .style = pw::WS_VISIBLE, .cx = 600, .cy = 400});
  const pw::ScriptedInput::Options by_script{.virtual_clock = false, .boxes_by_input = false};
  std::string caption, field_text;
  std::vector<std::string> texts;
  // Everything is copied out while the dialog is open, since it is closed by the time SendMail01
  // returns and its texts could no longer be read.
  HWND owner = 0, focus = 0, field = 0;
  {
    pw::ScriptedInput input(pw::InputScript()
                                .then("look",
                                      [&] {
                                        // The address field is found by its control id, and the
                                        // dialog is then reached as its parent.
                                        field = pw::find_control(pm::kAddressField);
                                        HWND dlg = pw::get_parent(field);
                                        caption = pw::get_window_text(dlg);
                                        field_text = pw::get_window_text(field);
                                        for (HWND c : pw::child_windows(dlg)) texts.push_back(pw::get_window_text(c));
                                        owner = pw::get_owner(dlg);
                                        focus = pw::get_focus();
                                      })
                                .click(pw::IDCANCEL),
                            by_script);
    SendMail01(parent, kOwner, "c", "buyer", "ブレーキパッドの見積り", "n", nullptr, 0, pm::MAPI_DIALOG);
    EXPECT_EQ(input.left(), 0u);
  }
  EXPECT_EQ(caption, "メールの宛先");
  EXPECT_EQ(field_text, "buyer");
  // The list fixes the order of the child windows as well as their texts: instruction, subject,
  // address field, then the send and cancel buttons.
  EXPECT_EQ(texts, (std::vector<std::string>{"宛先のメールアドレスを確かめて下さい。", "件名: ブレーキパッドの見積り", "buyer",
                                             "送信", "キャンセル"}));
  EXPECT_EQ(owner, parent);
  EXPECT_EQ(focus, field);
  // Cancelled: nothing sent, nothing shown.
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_TRUE(outbox().empty());
  pw::destroy_window(parent);
}

// With a submission program the message goes to it, on its standard input,
// and its exit status decides; the outbox stays empty.
TEST_F(MapiTest, TheSubmissionProgramTakesEachMessageAndItsExitStatusIsShown) {
  const fsys::path taken = m_dir / "taken.eml";
  set("MapiSendmail", "/bin/sh -c \"cat > '" + taken.string() + "'\"");
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", "見積り", "本文です", nullptr, 0, 0);
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_TRUE(outbox().empty());
  auto d = decode_message(taken);
  std::string all;
  for (const auto& l : d) all += l + "\n";
  EXPECT_TRUE(has(d, "to\t\"buyer@example.jp\"")) << all;
  EXPECT_TRUE(has(d, "subject\t" + json_text(utf8(u8"見積り")))) << all;
  EXPECT_TRUE(has(d, "body\t" + json_text(utf8(u8"本文です")))) << all;
  // Searches the raw bytes, not the decoded fields, as the decoder's lines would not necessarily
  // mention an extra header.
  EXPECT_EQ(read_bytes(taken).find("X-Unsent"), std::string::npos);

  // The program reads its whole input before it exits. The send is thus refused by status 75 alone
  // and not by a pipe closed while the message is still being written.
  const std::string refusing = "/bin/sh -c \"cat > /dev/null; exit 75\"";
  set("MapiSendmail", refusing);
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", "s", "n", nullptr, 0, 0);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|One or more unspecified errors occurred. No message "
                                              "was sent. \n" + refusing + ": exit status 75"});
  EXPECT_TRUE(outbox().empty());
}

// A submission program that hangs is killed at the limit and the send
// fails with what happened; the windows keep their messages meanwhile.
TEST_F(MapiTest, AHangingSubmissionProgramIsEndedAtItsLimitWhileTheWindowsStayAlive) {
  namespace pw = platform::win;
  // The limit is in milliseconds: 1000 here is the "1 s" of the expected text. It is not a
  // settings override, so the test sets it back itself, right after the send and before any check.
  pm::set_longest_wait(1000);
  const fsys::path pid_file = m_dir / "pid";
  // The shell writes its own pid and then becomes sleep through exec, keeping that pid. The number
  // in the file is therefore that of the process which hangs, not of a shell waiting for it.
  const std::string hanging = "/bin/sh -c \"echo $$ > '" + pid_file.string() + "'; exec sleep 30\"";
  set("MapiSendmail", hanging);
  HWND window = pw::create_window({.class_name = "Frame", .text = "waiting", .style = pw::WS_VISIBLE, .cx = 100, .cy = 100});
  constexpr UINT kPosted = pw::WM_USER + 78;
  // Posted before the send, so it can only leave the queue if messages are dispatched while the
  // send waits for the program.
  pw::post_message(window, kPosted, 0, 0);
  // Uses the monotonic clock, so a change of the system time cannot distort the measured wait.
  auto now_ms = [] {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
  };
  const long long start = now_ms();
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", "s", "n", nullptr, 0, 0);
  const long long took = now_ms() - start;
  pm::set_longest_wait(0);
  // The lower bound shows that the limit was waited for. The upper one is far below the 30 seconds
  // of the sleep, so the program cannot have ended by itself.
  EXPECT_GE(took, 1000);
  EXPECT_LT(took, 10000);
  EXPECT_EQ(shown(), std::vector<std::string>{"Yorb32.dll(SendMail)|One or more unspecified errors occurred. No message "
                                              "was sent. \n" + hanging + ": did not end within 1 s"});
  pw::MSG msg;
  // The filter admits only the posted message. Finding none means that it was dispatched during
  // the wait.
  EXPECT_FALSE(pw::peek_message(&msg, 0, kPosted, kPosted, pw::PM_NOREMOVE)) << "the message loop did not run";
  // The program is gone, not left running.
  const pid_t pid = std::stoi(read_bytes(pid_file));
  // Signal 0 is not delivered; it only tests whether the process exists. A killed child that was
  // not waited for would still exist as a zombie, so this also shows that it was reaped.
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_TRUE(outbox().empty());
  pw::destroy_window(window);
}

// Characters Shift_JIS lacks (NEC row 13, IBM extensions) go as UTF-8, so
// that a strict reader decodes the message; a long subject is folded.
TEST_F(MapiTest, TextOutsideShiftJisIsLabelledUtf8AndLongSubjectsAreFolded) {
  std::string long_sjis, long8;
  // 200 kanji: within the 511 bytes the send keeps of a subject.
  for (int i = 0; i < 200; ++i) long_sjis += "品", long8 += utf8(u8"品");
  struct Case {
    std::string subject, note, subject8, note8, charset;
  };
  // The first case needs UTF-8 for both its subject and its text. The second fits Shift_JIS and
  // must keep that label, unlike the SMTP texts of the fixture, which expect iso-2022-jp.
  for (const Case& c : {Case{"\x87\x40\xFB\xFC", "\xFA\x40 ok", utf8(u8"①髙"), utf8(u8"ⅰ ok"), "utf-8"},
                        Case{long_sjis, "short", long8, "short", "shift_jis"}}) {
    SendMail01(0x200, kOwner, "c", "buyer@example.jp", c.subject.c_str(), c.note.c_str(), nullptr, 0, 0);
    auto out = outbox();
    ASSERT_FALSE(out.empty());
    auto d = decode_message(out.back());
    std::string all;
    for (const auto& l : d) all += l.substr(0, 120) + "\n";
    EXPECT_TRUE(has(d, "subject\t" + json_text(c.subject8))) << all;
    EXPECT_TRUE(has(d, "body\t" + json_text(c.note8))) << all;
    EXPECT_TRUE(has(d, "charset\t\"" + c.charset + "\"")) << all;
    // The number after the tab of the first decoded line is checked as the longest line, against
    // the 998 characters a mail line may have without its line end.
    EXPECT_LE(std::stoi(d[0].substr(d[0].find('\t') + 1)), 998) << all;
    // Removes the message just read, so that back() in the next round cannot return this one.
    fsys::remove(out.back());
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// A long ASCII subject is folded into words like the SMTP road's, so no
// header line passes 78 characters, and reads back whole.
TEST_F(MapiTest, LongAsciiSubjectsAreFoldedAndReadBackWhole) {
  std::string subject;
  // The running numbers make every piece different, so a piece lost or doubled in folding would
  // show. Ten pieces of 7 characters and 54 of 8 give 502; the cut to 500 leaves "part 6" at the
  // end, so no trailing blank is at stake.
  for (int i = 0; subject.size() < 500; ++i) subject += "part " + std::to_string(i) + " ";
  subject.resize(500);
  SendMail01(0x200, kOwner, "c", "buyer@example.jp", subject.c_str(), "n", nullptr, 0, 0);
  auto out = outbox();
  ASSERT_EQ(out.size(), 1u);
  auto d = decode_message(out[0]);
  std::string all;
  for (const auto& l : d) all += l.substr(0, 120) + "\n";
  EXPECT_TRUE(has(d, "subject\t" + json_text(subject))) << all;
  EXPECT_LE(std::stoi(d[0].substr(d[0].find('\t') + 1)), 78) << all;
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

}  // namespace
