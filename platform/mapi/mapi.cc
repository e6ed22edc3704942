/*
 * Offers a mail library in the style of a loaded DLL: a caller gets a handle from load_library,
 * looks functions up by name, logs on, sends with the session and logs off. MAPISendMail turns the
 * caller's records into one MIME message, which goes to the submission program when one is
 * configured and otherwise to the outbox as a draft. Sessions, the hidden entry point and the last
 * failure report are shared state under g_mutex. That lock is not held while the address dialog is
 * open or a submission runs.
 */
#include "platform/mapi/mapi.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <tuple>

#include "platform/mapi/address_dialog.h"
#include "platform/mapi/outbox.h"
#include "platform/mapi/submission.h"
#include "platform/settings/settings.h"
#include "platform/smtp/mime_message.h"

namespace platform::mapi {
namespace {

namespace ps = platform::smtp;

constexpr uintptr_t kLibraryHandle = 0x4D415049;  // any value >= 32
constexpr ULONG kMaxRecipients = 255, kMaxFiles = 255;

std::mutex g_mutex;
std::set<LHANDLE> g_sessions;
// Counts up from 1 and is not turned back at logoff, so an ended session's handle is not given to
// the next one.
LHANDLE g_next_session = 1;
// The entry point whose next lookup is to fail; empty when there is none.
std::string g_hidden;
std::string g_report;  // what the submission program did, after a failed send

// Lets a setting dictate a call's result. An unset value, "0" or text that is not a number gives
// 0, and the call then runs normally.
ULONG forced(const char* setting) {
  std::string v = settings::get_or_empty(setting);
  return v.empty() ? 0 : static_cast<ULONG>(std::strtoul(v.c_str(), nullptr, 10));
}

bool known_session(LHANDLE s) {
  std::lock_guard lock(g_mutex);
  return g_sessions.count(s) != 0;
}

std::string sender() {
  std::string s = settings::get_or_empty("MapiSender");
  if (!s.empty()) return s;
  // Zeroed, with one byte withheld from gethostname, so the name stays NUL-terminated even when it
  // is cut.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  passwd* pw = getpwuid(getuid());
  return std::string(pw ? pw->pw_name : "user") + "@" + (host[0] ? host : "localhost");
}

// Only checks what could break the headers: a line break would begin a new header line, and a
// comma would split one recipient into two in the joined list. It does not check the address's
// full syntax.
bool is_address(const char* s) {
  if (!s || !*s || !std::strchr(s, '@')) return false;
  for (const char* p = s; *p; ++p)
    if (*p == '\r' || *p == '\n' || *p == '<' || *p == '>' || *p == ',') return false;
  return true;
}

// The address a recipient descriptor names ("SMTP:" prefixes dropped).
const char* address_of(const MapiRecipDesc& r) {
  // Falls back to the display name when the address is null or empty. The result points into the
  // descriptor and may be null, which is_address refuses.
  const char* a = r.lpszAddress && *r.lpszAddress ? r.lpszAddress : r.lpszName;
  if (a && std::strncmp(a, "SMTP:", 5) == 0) a += 5;
  return a;
}

ULONG read_attachment(const MapiFileDesc& f, ps::Attachment& out) {
  switch (ps::load_attachment(f.lpszPathName ? f.lpszPathName : "", out)) {
    case ps::AttachResult::Ok:
      break;
    case ps::AttachResult::NotFound:
      return MAPI_E_ATTACHMENT_NOT_FOUND;
    case ps::AttachResult::CannotOpen:
      return MAPI_E_ATTACHMENT_OPEN_FAILURE;
  }
  // The caller's file name, when given, replaces the name set by loading, so the recipient can see
  // a different name from the one on disk.
  if (f.lpszFileName && *f.lpszFileName) out.name = f.lpszFileName;
  return SUCCESS_SUCCESS;
}

ULONG MAPILogon(ULONG_PTR ui_param, const char* profile, const char* /*password*/, FLAGS flags, ULONG,
                LHANDLE* session) {
  if (ULONG r = forced("MapiLogonResult")) return r;
  if (!session) return MAPI_E_FAILURE;
  // No window to ask in and no profile named: nobody to log on.
  bool named = profile && *profile;
  // Without a profile name, both a window and MAPI_LOGON_UI are needed; either one alone fails.
  if (!named && !(ui_param && (flags & MAPI_LOGON_UI))) return MAPI_E_LOGIN_FAILURE;
  std::lock_guard lock(g_mutex);
  *session = g_next_session++;
  g_sessions.insert(*session);
  return SUCCESS_SUCCESS;
}

ULONG MAPILogoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG) {
  std::lock_guard lock(g_mutex);
  return g_sessions.erase(session) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

// Every recipient and attachment is checked before anything is dropped or submitted, so an early
// return sends nothing. The first bad item decides the error code.
ULONG MAPISendMail(LHANDLE session, ULONG_PTR ui_param, MapiMessage* m, FLAGS flags, ULONG) {
  if (ULONG r = forced("MapiSendResult")) return r;
  if (!known_session(session)) return MAPI_E_INVALID_SESSION;
  if (!m) return MAPI_E_FAILURE;
  if (m->nRecipCount > kMaxRecipients) return MAPI_E_TOO_MANY_RECIPIENTS;
  if (m->nFileCount > kMaxFiles) return MAPI_E_TOO_MANY_FILES;
  if (m->nRecipCount == 0 || !m->lpRecips) return MAPI_E_INVALID_RECIPS;
  {
    std::lock_guard lock(g_mutex);
    // Reached only after the argument checks, so a call refused above keeps the previous report.
    g_report.clear();
  }
  std::string to, cc, bcc;
  std::vector<std::string> corrected;
  // At most one correction per recipient is added, so the vector never reallocates and the
  // pointers taken from it stay valid.
  corrected.reserve(m->nRecipCount);
  for (ULONG i = 0; i < m->nRecipCount; ++i) {
    const MapiRecipDesc& r = m->lpRecips[i];
    // 1 is To, 2 is Cc and 3 is Bcc; the originator class 0 is refused.
    if (r.ulRecipClass < 1 || r.ulRecipClass > 3) return MAPI_E_BAD_RECIPTYPE;
    const char* a = address_of(r);
    if (!is_address(a) && (flags & MAPI_DIALOG)) {
      // The user may put the address right instead of the send failing.
      auto fixed = ask_address(static_cast<HWND>(ui_param), m->lpszSubject ? m->lpszSubject : "", a ? a : "");
      // Cancelling one address abandons the whole message, including the recipients already
      // accepted.
      if (!fixed) return MAPI_USER_ABORT;
      a = corrected.emplace_back(std::move(*fixed)).c_str();
    }
    // Tests the corrected text too. The user is asked once per recipient; a second bad address
    // fails the send.
    if (!is_address(a)) return MAPI_E_UNKNOWN_RECIPIENT;
    std::string& list = r.ulRecipClass == 1 ? to : r.ulRecipClass == 2 ? cc : bcc;
    if (!list.empty()) list += ", ";
    list += a;
  }
  ps::MimeMessage msg;
  for (ULONG i = 0; i < m->nFileCount; ++i) {
    // A count above zero with a null array is an error, but with a count of zero the array is not
    // looked at.
    if (!m->lpFiles) return MAPI_E_ATTACHMENT_NOT_FOUND;
    ps::Attachment a;
    if (ULONG r = read_attachment(m->lpFiles[i], a)) return r;
    msg.attachments.push_back(std::move(a));
  }
  msg.headers.push_back({"Date", ps::rfc5322_date(std::time(nullptr))});
  msg.headers.push_back({"From", sender()});
  if (!to.empty()) msg.headers.push_back({"To", to});
  if (!cc.empty()) msg.headers.push_back({"Cc", cc});
  // The outbox keeps blind copies for the delivery agent, which drops the
  // header when it sends.
  if (!bcc.empty()) msg.headers.push_back({"Bcc", bcc});
  msg.headers.push_back({"Subject", ps::header_text(m->lpszSubject ? m->lpszSubject : "")});
  msg.headers.push_back({"Message-ID", ps::message_id()});
  // Asked once and kept, so that the draft header and the choice of delivery below agree.
  const bool submit_now = submission_configured();
  // A message left in the outbox is a draft for the desktop's client.
  if (!submit_now) msg.headers.push_back({"X-Unsent", "1"});
  // Shift_JIS, or UTF-8 for a text with characters Shift_JIS lacks.
  std::tie(msg.charset, msg.body) = ps::body_text(m->lpszNoteText ? m->lpszNoteText : "");
  msg.body_base64 = true;
  // An empty result from drop_message is taken as failure.
  if (!submit_now) return drop_message(ps::render(msg)).empty() ? MAPI_E_FAILURE : SUCCESS_SUCCESS;
  std::string report;
  if (submit(ps::render(msg), &report)) return SUCCESS_SUCCESS;
  // Locked only after submit has returned, so other threads can log on or off during a slow
  // delivery.
  std::lock_guard lock(g_mutex);
  g_report = report;
  return MAPI_E_FAILURE;
}

ULONG not_supported() { return MAPI_E_NOT_SUPPORTED; }

struct EntryPoint {
  const char* name;
  void* fn;
};
// Lookup walks this table with an exact, case-sensitive comparison. The names tied to
// not_supported can be found, so a caller learns of the missing function from the call's result,
// not from the lookup.
const EntryPoint kEntryPoints[] = {
    {"MAPILogon", reinterpret_cast<void*>(&MAPILogon)},
    {"MAPILogoff", reinterpret_cast<void*>(&MAPILogoff)},
    {"MAPISendMail", reinterpret_cast<void*>(&MAPISendMail)},
    {"MAPISendDocuments", reinterpret_cast<void*>(&not_supported)},
    {"MAPIFindNext", reinterpret_cast<void*>(&not_supported)},
    {"MAPIReadMail", reinterpret_cast<void*>(&not_supported)},
    {"MAPISaveMail", reinterpret_cast<void*>(&not_supported)},
    {"MAPIDeleteMail", reinterpret_cast<void*>(&not_supported)},
    {"MAPIFreeBuffer", reinterpret_cast<void*>(&not_supported)},
    {"MAPIAddress", reinterpret_cast<void*>(&not_supported)},
    {"MAPIDetails", reinterpret_cast<void*>(&not_supported)},
    {"MAPIResolveName", reinterpret_cast<void*>(&not_supported)},
};

}  // namespace

uintptr_t load_library(const char* name) {
  // The name is compared without regard to case. 2 is below 32, the range in which the loader's
  // results mean failure.
  if (!name || strcasecmp(name, "MAPI32.DLL") != 0) return 2;  // file not found
  // Either an outbox folder or a configured submission is enough to load.
  if (outbox_folder().empty() && !submission_configured()) return 2;  // the mail service is not set up
  return kLibraryHandle;
}

void* get_proc_address(uintptr_t library, const char* name) {
  if (library != kLibraryHandle || !name) return nullptr;
  {
    std::lock_guard lock(g_mutex);
    // Fails one lookup and then forgets the name, so a second lookup finds it. Looking up other
    // names does not use it up.
    if (!g_hidden.empty() && g_hidden == name) {
      g_hidden.clear();
      return nullptr;
    }
  }
  for (const auto& e : kEntryPoints)
    if (std::strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

// The handle is a constant with nothing allocated behind it; open sessions stay open.
void free_library(uintptr_t) {}

// Returns a copy under the lock. It is empty after a successful send, and stays empty when
// dropping into the outbox fails, since only submit fills it.
std::string last_delivery_report() {
  std::lock_guard lock(g_mutex);
  return g_report;
}

// One name is held at a time: a new call replaces the last, and null cancels it.
void hide_entry_point_once(const char* name) {
  std::lock_guard lock(g_mutex);
  g_hidden = name ? name : "";
}

}  // namespace platform::mapi
