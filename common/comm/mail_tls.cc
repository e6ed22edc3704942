// SendnMail01: one message over SMTP with TLS (and a login when the
// settings name a user), its first attachment when that file exists.
#include <ctime>
#include <string>

#include "common/comm/comm_settings.h"
#include "common/comm/mail.h"
#include "common/comm/mail_header.h"
#include "common/util/message_box.h"
#include "common/util/runtime/message_pump.h"
#include "platform/settings/settings.h"
#include "platform/smtp/client.h"
#include "platform/smtp/mime_message.h"

namespace ps = platform::smtp;
namespace ycomm = yorb::comm;

namespace {

// On port 465 TLS starts with the first byte, while on 587 the talk starts in plain text and
// STARTTLS upgrades it, so the port can stand in for the mode when the settings name none.
constexpr int kTlsPort = 587, kImplicitTlsPort = 465;

ps::ClientOptions tls_options(const std::string& host) {
  namespace st = platform::settings;
  ps::ClientOptions o;
  o.host = host;
  o.port = ycomm::int_setting("SmtpTlsPort", kTlsPort);
  std::string mode = st::get_or_empty("SmtpTlsMode");
  // A mode in the settings wins over the port. Without one, 465 gives Implicit and 587 or another
  // port gives StartTls. The match is by exact spelling: "IMPLICIT" gives StartTls, even on 465.
  bool implicit = mode.empty() ? o.port == kImplicitTlsPort : (mode == "implicit" || mode == "Implicit");
  o.tls = implicit ? ps::TlsMode::Implicit : ps::TlsMode::StartTls;
  o.ca_file = st::get_or_empty("ExtraCaFile");
  o.user = st::get_or_empty("SmtpUser");
  o.password = st::get_or_empty("SmtpPassword");
  o.timeout_ms = ycomm::smtp_timeout_ms();
  return o;
}

// Builds the whole message before connecting, so a bad argument costs no connection. The early
// checks use the comma operator: `error` is assigned first, then false is returned.
bool send_one(HWND owner, const char* host, const char* sender, const char* recipient, const char* subject, const char* body,
              const char* file, std::string& error) {
  if (!host || !*host) return error = "no mail server named", false;
  if (!recipient || !*recipient) return error = "no recipient address", false;
  std::string from = sender ? sender : "";
  ps::MimeMessage m;
  m.headers = {{"Date", ps::rfc5322_date(std::time(nullptr))},
               {"From", from},
               {"To", recipient},
               {"Subject", ycomm::encoded_header_word(subject ? subject : "")},
               {"Message-ID", ps::message_id()}};
  // Charset, bytes and the base64 flag come from one conversion and must reach the message
  // together, or its headers would describe a different body.
  ycomm::MailBody text = ycomm::mail_body(body ? body : "");
  m.charset = text.charset;
  m.body = std::move(text.bytes);
  m.body_base64 = text.base64;
  // The first attachment, only when the path names an existing file.
  ps::Attachment a;
  if (file && ps::load_attachment(file, a) == ps::AttachResult::Ok) m.attachments.push_back(std::move(a));
  if (!ps::envelope_address_ok(from) || !ps::envelope_address_ok(recipient))
    return error = "invalid mail address", false;
  ps::Client client;
  // Set before open, so that the callback is in place for the connection as well as for the
  // sending.
  client.set_waiting([owner] { MessageQueue(owner); });
  if (!client.open(tls_options(host), error)) return false;
  // The result is held in `ok` so that quit runs after a failed send too and does not change what
  // is returned.
  bool ok = client.send(from, {recipient}, ps::render(m), error);
  client.quit();
  return ok;
}

}  // namespace

// A non-null `recipients` or `files` must have a readable first entry. That entry may be null: it
// then means a refused mail or no attachment.
void SendnMail01(HWND, HWND owner, const char*, const char* host, const char* sender, char** recipients,
                 const DWORD*, BYTE, const char* subject, const char* body, char** files, BYTE, DWORD) {
  std::string error;
  const char* recipient = recipients ? recipients[0] : nullptr;
  const char* file = files ? files[0] : nullptr;
  if (!send_one(owner, host, sender, recipient, subject, body, file, error) && owner) OkMessageBox(owner, "", error.c_str());
}
