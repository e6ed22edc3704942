// Simple MAPI as the platform's mail service: the library is "loaded" by
// name and its entry points looked up by name, as callers of the real one
// do. Sending hands each message (a standard message with its recipients
// and attachments) to the system's mail submission program when the
// setting MapiSendmail names one (submission.h), else writes it as a
// message file (.eml) into the outbox folder, where the desktop's mail
// client or a delivery agent takes it. With MAPI_DIALOG a recipient that
// is no address is shown for correction (address_dialog.h).
//
// Settings: MapiSendmail (the submission program and its arguments),
// MapiOutbox (the outbox folder; the library does not load without it or
// MapiSendmail), MapiSender (the From address; else user@host),
// MapiLogonResult and MapiSendResult (a Simple MAPI code every logon or send
// answers with instead, so that each failure can be shown).
//
// Records are packed in the 32-bit layout, each native pointer 4 bytes
// wider (64-bit build).
#pragma once
#include <cstdint>
#include <string>

namespace platform::mapi {

using ULONG = uint32_t;
using FLAGS = uint32_t;
using LHANDLE = uint64_t;
using ULONG_PTR = uint64_t;

#pragma pack(push, 1)
struct MapiRecipDesc {
  ULONG ulReserved;
  ULONG ulRecipClass;  // 0 originator, 1 to, 2 copy, 3 blind copy
  char* lpszName;
  char* lpszAddress;
  ULONG ulEIDSize;
  void* lpEntryID;
};
struct MapiFileDesc {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  char* lpszPathName;
  char* lpszFileName;
  void* lpFileType;
};
struct MapiMessage {
  ULONG ulReserved;
  char* lpszSubject;
  char* lpszNoteText;
  char* lpszMessageType;
  char* lpszDateReceived;
  char* lpszConversationID;
  FLAGS flFlags;
  MapiRecipDesc* lpOriginator;
  ULONG nRecipCount;
  MapiRecipDesc* lpRecips;
  ULONG nFileCount;
  MapiFileDesc* lpFiles;
};
#pragma pack(pop)
static_assert(sizeof(MapiRecipDesc) == 24 + 4 * 3);
static_assert(sizeof(MapiFileDesc) == 24 + 4 * 3);
static_assert(sizeof(MapiMessage) == 48 + 4 * 8);

// Result codes.
enum : ULONG {
  SUCCESS_SUCCESS = 0,
  MAPI_USER_ABORT = 1,
  MAPI_E_FAILURE = 2,
  MAPI_E_LOGIN_FAILURE = 3,
  MAPI_E_INSUFFICIENT_MEMORY = 5,
  MAPI_E_TOO_MANY_SESSIONS = 8,
  MAPI_E_TOO_MANY_FILES = 9,
  MAPI_E_TOO_MANY_RECIPIENTS = 10,
  MAPI_E_ATTACHMENT_NOT_FOUND = 11,
  MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
  MAPI_E_UNKNOWN_RECIPIENT = 14,
  MAPI_E_BAD_RECIPTYPE = 15,
  MAPI_E_TEXT_TOO_LARGE = 18,
  MAPI_E_INVALID_SESSION = 19,
  MAPI_E_AMBIGUOUS_RECIPIENT = 21,
  MAPI_E_INVALID_RECIPS = 25,
  MAPI_E_NOT_SUPPORTED = 26,
};

// Logon flags.
enum : FLAGS { MAPI_LOGON_UI = 0x1, MAPI_NEW_SESSION = 0x2, MAPI_DIALOG = 0x8 };

using LPMAPILOGON = ULONG (*)(ULONG_PTR ui_param, const char* profile, const char* password, FLAGS flags,
                              ULONG reserved, LHANDLE* session);
using LPMAPILOGOFF = ULONG (*)(LHANDLE session, ULONG_PTR ui_param, FLAGS flags, ULONG reserved);
using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, ULONG_PTR ui_param, MapiMessage* message, FLAGS flags,
                                 ULONG reserved);
// The other entry points: looked up, never called by this system; they
// answer MAPI_E_NOT_SUPPORTED.
using LPMAPIOTHER = ULONG (*)();

// The library handle (>= 32) or a value below 32 when it does not load.
uintptr_t load_library(const char* name);
// The entry point of that name, or null.
void* get_proc_address(uintptr_t library, const char* name);
void free_library(uintptr_t library);

// After a failed send: what the submission program did (its exit status,
// or why it did not run); empty otherwise.
std::string last_delivery_report();

// Tests: the next lookup of `name` finds nothing (null: no such fault).
void hide_entry_point_once(const char* name);

}  // namespace platform::mapi
