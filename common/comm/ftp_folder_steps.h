// The pieces of the folder copy: the local folder test, the walk that
// makes a remote folder path current (creating missing parts), the test
// of names a server lists, and the boxes the copy shows.
#pragma once
#include <string>
#include <string_view>

#include "platform/net/ftp_session.h"
#include "platform/win/types.h"

namespace yorb::comm {

// Present when it can be made the current folder (it then stays current);
// otherwise created, one level. False when neither works.
bool ensure_local_folder(std::string_view win_path);

// Whether the local path is a symbolic link (to a folder or anything else).
bool is_local_link(std::string_view win_path);

// Makes each '/'-separated part of `remote` current in turn, creating the
// parts that are missing. A part that can be neither made current nor
// created (a refused name among them) shows `failure_format` (one %s for
// the part), captioned "Yorb32" with the stop icon, and ends the walk:
// false, and nothing after that part is made.
bool walk_remote_folder(HWND owner, platform::net::FtpSession& ftp, std::string_view remote,
                        const char* failure_format);

// Changes to the server's root; shows `failure_text` and answers false
// when it cannot.
bool change_to_root(HWND owner, platform::net::FtpSession& ftp, const char* failure_text);

// A name a server listed that may become a local file or folder name: not
// empty, not "." or "..", no '/' or '\' (so no absolute form either), no
// drive form ("C:"), no control bytes. Other names would land outside the
// target folder or somewhere else than the listing says.
bool safe_listed_name(std::string_view name);

// A stop box captioned `caption`, owned by `owner`.
void stop_box(HWND owner, const char* caption, const std::string& text);

// Sets the thread's last error from a transfer failure, for LastErrorMsg.
void set_transfer_error(platform::net::FtpResult result);

}  // namespace yorb::comm
