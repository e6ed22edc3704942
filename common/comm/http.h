// Web helpers: one HTTP request whose reply page is appended to the
// caller's buffer, the phone-directory map look-up, opening a web address
// in the desktop's browser, and the user's cookies.
//
// Calling thread: the user-interface thread. Texts are zero-terminated.
#pragma once
#include <deque>
#include <string>

#include "platform/win/types.h"
#include "shared/export.h"

// Sends one request to `server` on `port` (443: TLS, others plain) and
// appends the reply page of a 200 reply to `reply` (at most `reply_size` -
// 1 bytes with the terminator, TABs left out, read until "</html>" or
// "</HTML>"). `method` 1 POSTs, 2 GETs. `path` is requested whole (query
// included) and is then cut at its first '?'. `headers`: header lines
// separated by CR LF, or null. A redirect to the same host is followed as
// a GET, a few times at most. `user` and `password` are sent over TLS only.
// Result: 1 when the request could not be sent or its status not read,
// else 0 (look at the buffer to know whether a page came). The status and
// headers must come within ReplyTimeout seconds (60 when not set; else a
// box and 1) and the page at an average TransferMinRate bytes a second
// after that (1024; else a box and 0 with the whole blocks read so far);
// the owner's messages are dispatched while the call waits.
YORB_EXPORT BYTE GetHtmlReturn1(HWND owner, const char* caption, const char* server, char* path, const char* headers,
                                char* reply, DWORD reply_size, const char* user, const char* password, BYTE method,
                                WORD port);

// As GetHtmlReturn1, but a POST sends the part of `path` after its first
// '?' as the body (`path` is cut there), a GET requests the whole path and
// leaves it; header lines come one per string from `headers`, which is
// emptied; ports other than 80 and 443 open no request.
YORB_EXPORT BYTE GetHtmlReturn2(HWND owner, const char* caption, const char* server, char* path,
                                std::deque<std::string>* headers, char* reply, DWORD reply_size, const char* user,
                                const char* password, BYTE method, WORD port);

// Looks the telephone number up on the phone-directory site (setting
// PhoneDirectoryHost) and opens the map page it links to; an empty number
// only checks the map site (setting MapSiteHost). `address` is not used.
YORB_EXPORT void MapDisp(HWND owner, const char* phone, const char* address);
// Kept for the library's interface; does nothing.
YORB_EXPORT void MapSearch(DWORD a, DWORD b, DWORD c, DWORD d);

// Opens an http:// or https:// address (blanks removed) with the desktop's
// opener (setting DesktopOpener, else xdg-open) as one argument, without a
// shell. Other texts open nothing. `parameters` is not passed on.
YORB_EXPORT void Browser(HWND owner, const char* caption, const char* url, const char* parameters);

// The cookies the address would be sent ("a=1; b=2") into `buffer` of
// *size bytes; *size becomes the length with the terminator. False with
// the last error set when there are none (259) or the buffer is too small
// (122; *size then says the size needed and the buffer is untouched).
YORB_EXPORT BOOL GetCookie(const char* url, const char* name, char* buffer, DWORD* size);
// Stores a cookie for the address: `data` is the value and its attributes.
// One without an expiry lasts as long as this program; a lasting one needs
// the user's own store (CookieStore, else under XDG_DATA_HOME or HOME): when
// there is no safe one, a box says why and the result is FALSE (last error 5).
YORB_EXPORT BOOL SetCookie(const char* url, const char* name, const char* data);
// Kept for the library's interface; they do nothing and return TRUE.
YORB_EXPORT BOOL GetCookieEx(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e, DWORD f);
YORB_EXPORT BOOL SetCookieEx(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
