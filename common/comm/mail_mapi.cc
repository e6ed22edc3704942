// SendMail01 and SendMail02: the platform's Simple MAPI, bound by name.
#include <cstring>
#include <string>

#include "common/comm/mail.h"
#include "common/util/message_box.h"
#include "common/util/runtime/bounded_copy.h"
#include "common/util/text/trim_cut.h"
#include "platform/settings/settings.h"

namespace pm = platform::mapi;

namespace {

constexpr const char* kCaption = "Yorb32.dll(SendMail)";
constexpr const char* kLogonCaption = "Yorb32.dll(SendMail2)";
constexpr size_t kWorkBuffer = 16384;
constexpr size_t kSubjectBuffer = 512, kNoteBuffer = 4096;
constexpr int kMaxDescriptors = 255;
constexpr pm::FLAGS kLogonFlags = pm::MAPI_LOGON_UI | pm::MAPI_NEW_SESSION;

// The order is fixed: logon(), logoff() and send() take entries 0, 1 and 2 by position.
const char* const kEntryNames[12] = {"MAPILogon",      "MAPILogoff",    "MAPISendMail",  "MAPISendDocuments",
                                     "MAPIFindNext",   "MAPIReadMail",  "MAPISaveMail",  "MAPIDeleteMail",
                                     "MAPIFreeBuffer", "MAPIAddress",   "MAPIDetails",   "MAPIResolveName"};

// The binding and the message state: one per process.
struct Binding {
  uintptr_t library = 0;
  void* entries[12] = {};
  bool bound = false;
  // These three may be called only after bind() has returned 0; until then the entries are null.
  pm::LPMAPILOGON logon() const { return reinterpret_cast<pm::LPMAPILOGON>(entries[0]); }
  pm::LPMAPILOGOFF logoff() const { return reinterpret_cast<pm::LPMAPILOGOFF>(entries[1]); }
  pm::LPMAPISENDMAIL send() const { return reinterpret_cast<pm::LPMAPISENDMAIL>(entries[2]); }
} g_mapi;

// The message's pointers lead into this object's own arrays, which need static storage because the
// message stays set after a send. Descriptor slots keep old values between sends; the counts in
// the message say how many are valid.
struct MessageState {
  pm::MapiMessage message{};
  char subject[kSubjectBuffer] = {};
  char note[kNoteBuffer] = {};
  pm::MapiRecipDesc recips[kMaxDescriptors] = {};
  pm::MapiFileDesc files[kMaxDescriptors] = {};
  pm::LHANDLE session = 0;
} g_state;

// Writable because lpszDateReceived is a plain char pointer; each message carries this same fixed
// date.
char g_date_received[] = "1991/03/23 12:00";

// 0 bound, 2 the library does not load, 4 an entry point is missing.
int bind() {
  g_mapi = Binding{};
  g_mapi.library = pm::load_library("MAPI32.DLL");
  // Values below 32 count as failure, not as handles; unbind() uses the same limit before freeing.
  if (g_mapi.library < 32) return 2;
  // All twelve must be found, though only three are called. One missing name frees the library and
  // blanks the binding, so no half-filled table remains.
  for (int i = 0; i < 12; ++i) {
    g_mapi.entries[i] = pm::get_proc_address(g_mapi.library, kEntryNames[i]);
    if (!g_mapi.entries[i]) {
      pm::free_library(g_mapi.library);
      g_mapi = Binding{};
      return 4;
    }
  }
  g_mapi.bound = true;
  return 0;
}

void unbind() {
  if (g_mapi.library >= 32) pm::free_library(g_mapi.library);
  g_mapi = Binding{};
}

// Must run before the recipients and files are set, since it zeroes the counts and list pointers
// that those steps fill in.
void reset_message() {
  pm::MapiMessage& m = g_state.message;
  char* conversation = m.lpszConversationID;  // kept as it was
  m = pm::MapiMessage{};
  m.lpszSubject = g_state.subject;
  m.lpszNoteText = g_state.note;
  m.lpszDateReceived = g_date_received;
  m.lpszConversationID = conversation;
  m.flFlags = 1;  // unread
  // Slot 0 is shared with the first recipient, so set_recipient(0, ...) fills the originator too.
  m.lpOriginator = &g_state.recips[0];
}

void set_recipient(int i, const char* address, pm::ULONG recip_class) {
  // Only the pointer is stored: the address must stay alive until the send has returned.
  g_state.recips[i] = pm::MapiRecipDesc{0, recip_class, const_cast<char*>(address), nullptr, 0, nullptr};
}

// The names are borrowed like the addresses. An empty list gets a null pointer rather than
// descriptors left from an earlier message.
void set_files(const char* const* files, int count) {
  count = std::min(count, kMaxDescriptors);
  for (int i = 0; i < count; ++i)
    g_state.files[i] = pm::MapiFileDesc{0, 0, static_cast<pm::ULONG>(i - 1), const_cast<char*>(files[i]), nullptr, nullptr};
  g_state.message.nFileCount = static_cast<pm::ULONG>(count);
  g_state.message.lpFiles = count ? g_state.files : nullptr;
}

// Subject and note, by contrast, are copied, so the caller's texts are not needed afterwards;
// longer ones are cut to the buffers and null counts as empty.
void set_texts(const char* subject, const char* note) {
  yorb::runtime::copy_bounded(subject ? subject : "", g_state.subject, kSubjectBuffer);
  yorb::runtime::copy_bounded(note ? note : "", g_state.note, kNoteBuffer);
}

// Null means there is nothing to show, which is not the same as success: 0 gives null, and so does
// an unlisted code such as 1.
const char* send_result_text(pm::ULONG r) {
  switch (r) {
    case 2: return "One or more unspecified errors occurred. No message was sent. ";
    case 3: return "There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No message was sent. ";
    case 5: return "There was insufficient memory to proceed. No message was sent. ";
    case 9: return "There were too many file attachments. No message was sent. ";
    case 10: return "There were too many recipients. No message was sent. ";
    case 11: return "The specified attachment was not found. No message was sent. ";
    case 12: return "The specified attachment could not be opened. No message was sent. ";
    case 14: return "A recipient did not appear in the address list. No message was sent. ";
    case 15: return "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent. ";
    case 18: return "The text in the message was too large. No message was sent. ";
    case 21: return "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No message was sent. ";
    case 25: return "One or more recipients were invalid or did not resolve to any address. ";
  }
  return nullptr;
}

const char* logon_result_text(pm::ULONG r) {
  switch (r) {
    case 1: return "MAPILogon MAPI_E_USER_ABORT(The user canceled)";
    case 2: return "MAPILogon MAPI_E_FAILURE(One or more unspecified errors occurred during logon. No session handle was returned.)";
    case 3: return "MAPILogon MAPI_E_LOGIN_FAILURE(There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No session handle was returned.)";
    case 5: return "MAPILogon MAPI_E_INSUFFICIENT_MEMORY(There was insufficient memory to proceed. No session handle was returned.)";
    case 8: return "MAPILogon MAPI_E_TOO_MANY_SESSIONS(The user had too many sessions open simultaneously. No session handle was returned.)";
  }
  return nullptr;
}

bool unusable(const char* address) { return !*address || !std::strchr(address, '@'); }

// Send, then log off; the binding is dropped after a good logoff.
void send_and_logoff(HWND owner, pm::ULONG_PTR ui, DWORD flags) {
  // The logoff below follows whatever the send returned, because the caller's logon opened a
  // session that has to be closed.
  pm::ULONG r = g_mapi.send()(g_state.session, ui, &g_state.message, flags, 0);
  if (const char* text = send_result_text(r)) {
    // The submission program's exit status, when it refused the message.
    const std::string report = r == pm::MAPI_E_FAILURE ? pm::last_delivery_report() : std::string();
    OkMessageBox(owner, kCaption, report.empty() ? text : (std::string(text) + "\n" + report).c_str());
  }
  // After a failed logoff the library stays loaded and bound, and the next SendMail01 uses it
  // again without calling bind().
  if (g_mapi.logoff()(g_state.session, ui, 0, 0) != 0) {
    OkMessageBox(owner, kCaption, "LogOff Fault");
    return;
  }
  unbind();
}

}  // namespace

void SendMail01(HWND parent, HWND owner, const char* caption, const char* address, const char* subject,
                const char* note, const char* const* files, BYTE file_count, DWORD flags) {
  // Static because recipient slot 0 keeps pointing here after the call; a local array would leave
  // that pointer dangling.
  static char work[kWorkBuffer];
  // At most 16,383 bytes are kept, leaving room in work for the terminator.
  std::string given = address ? std::string(yorb::runtime::cut_to(address, kWorkBuffer - 1)) : std::string();
  BlankCut(owner, caption, given.c_str(), work, 3);
  // Checked only when flags is 0; with a flag set even an empty address goes on. The return shows
  // no box.
  if (flags == 0 && unusable(work)) return;
  if (!g_mapi.bound && bind() != 0) {
    OkMessageBox(owner, kCaption, "LoadLibrary Fault");
    return;
  }
  reset_message();
  if (g_mapi.logon()(parent, nullptr, nullptr, kLogonFlags, 0, &g_state.session) != 0) {
    OkMessageBox(owner, kCaption, "LogOn Fault");
    return;
  }
  set_recipient(0, work, 1);
  g_state.message.nRecipCount = 1;
  g_state.message.lpRecips = g_state.recips;
  set_files(files, files ? file_count : 0);
  set_texts(subject, note);
  send_and_logoff(owner, parent, flags);
}

void SendMail02(HWND parent, HWND owner, const char* caption, char** addresses, const DWORD* classes, BYTE count,
                const char* subject, const char* note, const char* const* files, BYTE file_count, DWORD flags) {
  // A null list is accepted with a count of 0; the message then has no recipients.
  if (!addresses && count) return;
  for (int i = 0; i < count; ++i) {
    if (!addresses[i]) return;
    // Source and target are the same string. When a later address is refused, the earlier ones
    // have already lost their blanks.
    BlankCut(owner, caption, addresses[i], addresses[i], 3);
    if (flags == 0 && unusable(addresses[i])) return;
  }
  if (bind() != 0) {
    if (parent) OkMessageBox(owner, kCaption, "LoadLibrary Fault");
    return;
  }
  reset_message();
  // Declared outside the block so that the c_str() pointers are still valid during the logon call.
  std::string profile, password;
  if (!parent) {
    profile = platform::settings::get_or_empty("MapiProfile");
    password = platform::settings::get_or_empty("MapiPassword");
  }
  pm::ULONG r = g_mapi.logon()(parent, parent ? nullptr : profile.c_str(), parent ? nullptr : password.c_str(),
                               kLogonFlags, 0, &g_state.session);
  if (const char* text = logon_result_text(r)) {
    if (parent) OkMessageBox(owner, kLogonCaption, text);
    return;
  }
  // Without classes each recipient is class 1, a direct one.
  for (int i = 0; i < count && i < kMaxDescriptors; ++i) set_recipient(i, addresses[i], classes ? classes[i] : 1);
  g_state.message.nRecipCount = count;
  g_state.message.lpRecips = count ? g_state.recips : nullptr;
  set_files(files, files ? file_count : 0);
  set_texts(subject, note);
  send_and_logoff(owner, parent, flags);
}
