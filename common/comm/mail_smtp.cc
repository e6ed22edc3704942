// SendMail03: the message over SMTP on a plain TCP connection, every reply
// checked, the text with its charset declared, dot-stuffed with CR LF line
// ends (or in base64 when its lines are too long).
#include <netdb.h>

#include <cstdio>
#include <string>

#include "common/comm/comm_settings.h"
#include "common/comm/mail.h"
#include "common/comm/mail_header.h"
#include "common/util/message_box.h"
#include "common/util/runtime/message_pump.h"
#include "platform/settings/settings.h"
#include "platform/smtp/base64.h"
#include "platform/smtp/client.h"
#include "platform/smtp/connection.h"

namespace ps = platform::smtp;

namespace {

constexpr int kSubmissionPort = 587, kDefaultPort = 25;

class Dialogue {
 public:
  explicit Dialogue(HWND owner) : m_owner(owner) {
    // The windows stay alive while the server takes its time.
    m_conn.set_waiting([owner] { MessageQueue(owner); });
  }

  void show(int step, const std::string& text) const {
    char caption[64];
    std::snprintf(caption, sizeof caption, "Yorb32.dll SendMail03() step %02d", step);
    OkMessageBox(m_owner, caption, text.c_str());
  }

  // Sends `line` (when not empty) and reads a reply of the expected class;
  // shows the failure under `step` otherwise.
  bool exchange(int step, const std::string& line, int expect_class) {
    if (!line.empty() && !m_conn.send(line)) {
      show(step, "サーバーとの接続が切れました");
      return false;
    }
    ps::Reply r = m_conn.read_reply();
    if (r.code / 100 == expect_class) return true;
    if (r.code) show(step, "サーバーがエラーを返しました。\n" + r.text);
    else if (r.timed_out) show(step, "サーバーから" + std::to_string(m_conn.timeout_ms() / 1000) + "秒以内に応答がありません");
    else show(step, "サーバーから応答がありません");
    return false;
  }

  bool send(const std::string& bytes) {
    if (m_conn.send(bytes)) return true;
    show(10, "サーバーとの接続が切れました");
    return false;
  }

  ps::Connection& connection() { return m_conn; }

 private:
  HWND m_owner;
  ps::Connection m_conn;
};

int smtp_port(const Dialogue& d) {
  if (int port = yorb::comm::int_setting("SmtpPort", 0); port > 0 && port < 65536) return port;
  if (getservbyname("mail", "tcp")) return kSubmissionPort;
  d.show(4, "ポート指定がされていないので、デフォルトを使います");
  return kDefaultPort;
}

const char* text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

void SendMail03(HWND owner, DWORD, platform::mapi::MapiMessage* message) {
  Dialogue d(owner);
  std::string host = platform::settings::get_or_empty("SmtpServer");
  if (host.empty()) {
    d.show(2, "サーバーアドレスを入力してください。");
    return;
  }
  if (!ps::resolves(host)) {
    d.show(2, host + "が見つかりません");
    return;
  }
  int port = smtp_port(d);
  std::string error;
  if (!d.connection().connect(host, port, yorb::comm::smtp_timeout_ms(), error)) {
    d.show(5, "サーバーソケットに接続失敗");
    return;
  }
  if (!d.exchange(6, "", 2) || !d.exchange(7, "HELO " + host + "\r\n", 2)) return;

  const platform::mapi::MapiRecipDesc* from = message ? message->lpOriginator : nullptr;
  const platform::mapi::MapiRecipDesc* to = message ? message->lpRecips : nullptr;
  std::string from_address = from ? text_or_empty(from->lpszAddress) : "";
  if (from_address.empty()) {
    d.show(7, "差出人メールアドレスを入力してください");
    return;
  }
  std::string to_address = to ? text_or_empty(to->lpszAddress) : "";
  // An address that could end the command early would let it smuggle in
  // commands of its own.
  if (!ps::envelope_address_ok(from_address) || !ps::envelope_address_ok(to_address)) {
    d.show(7, "メールアドレスが正しくありません");
    return;
  }
  if (!d.exchange(9, "MAIL FROM:<" + from_address + ">\r\n", 2) ||
      !d.exchange(9, "RCPT TO:<" + to_address + ">\r\n", 2) || !d.exchange(9, "DATA\r\n", 3))
    return;

  std::string reply_to = platform::settings::get_or_empty("SmtpReplyTo");
  std::vector<std::string> headers = {"X-Mailer: Vusk01-Mailer\r\n"};
  if (!reply_to.empty()) headers.push_back("Reply-To: " + reply_to + "\r\n");
  headers.push_back("Subject: " + yorb::comm::encoded_header_word(text_or_empty(message->lpszSubject)) + " \r\n");
  headers.push_back("To: " + yorb::comm::encoded_header_word(text_or_empty(to->lpszName)) + "\r\n");
  headers.push_back("From: " + yorb::comm::encoded_header_word(text_or_empty(from->lpszName)) + "\r\n");
  // The text's charset said, and long lines carried in base64.
  const yorb::comm::MailBody text = yorb::comm::mail_body(text_or_empty(message->lpszNoteText));
  headers.push_back("MIME-Version: 1.0\r\n");
  headers.push_back("Content-Type: text/plain; charset=" + text.charset + "\r\n");
  headers.push_back(std::string("Content-Transfer-Encoding: ") + (text.base64 ? "base64" : "7bit") + "\r\n");
  headers.push_back("\r\n");
  for (const auto& h : headers)
    if (!d.send(h)) return;
  std::string body = text.bytes.empty() ? std::string("\r\n")
                     : text.base64      ? ps::base64(text.bytes, 76)
                                        : ps::data_lines(text.bytes);
  if (!d.send(body) || !d.exchange(11, ".\r\n", 2)) return;
  d.exchange(12, "QUIT\r\n", 2);
}
