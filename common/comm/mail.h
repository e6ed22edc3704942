// Mail sending (YORB32 exports): through the platform's mail service
// (Simple MAPI: SendMail01, SendMail02), over SMTP (SendMail03) and over
// SMTP with TLS (SendnMail01). Each runs on the caller's thread and reports
// failures in message boxes only. The MAPI message state is process-wide:
// two MAPI sends may not overlap.
#pragma once
#include "platform/mapi/mapi.h"
#include "platform/win/types.h"
#include "shared/export.h"

// One recipient, after an interactive logon. `files` holds `file_count`
// paths; `flags` go to the send call as they are. The platform's mail
// service hands the message to the program of the setting MapiSendmail
// (its exit status shown when it refuses), else to the outbox MapiOutbox.
YORB_EXPORT void SendMail01(HWND parent, HWND owner, const char* caption, const char* address, const char* subject,
                            const char* note, const char* const* files, BYTE file_count, DWORD flags);

// Several recipients with their classes (1 to, 2 copy, 3 blind copy); the
// addresses lose their blanks in place. Without a parent window it logs on
// to the unattended profile of the settings (MapiProfile, MapiPassword) and
// shows nothing.
YORB_EXPORT void SendMail02(HWND parent, HWND owner, const char* caption, char** addresses, const DWORD* classes,
                            BYTE count, const char* subject, const char* note, const char* const* files,
                            BYTE file_count, DWORD flags);

// The message's subject, note text, originator and first recipient over
// SMTP to the server of the settings (SmtpServer; SmtpReplyTo, SmtpPort and
// SmtpTimeout optional: the seconds each whole reply may take, 60 when not
// set). The owner's messages are dispatched while the server is waited for.
YORB_EXPORT void SendMail03(HWND owner, DWORD unused, platform::mapi::MapiMessage* message);

// Over SMTP with TLS and, when the settings name a user (SmtpUser,
// SmtpPassword), a login. Arguments 1, 3, 7, 8, 12 and 13 are not used.
YORB_EXPORT void SendnMail01(HWND parent, HWND owner, const char* caption, const char* host, const char* sender,
                             char** recipients, const DWORD* classes, BYTE count, const char* subject,
                             const char* body, char** files, BYTE file_count, DWORD flags);
