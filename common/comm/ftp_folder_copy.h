// The two recursive walks of the folder copy. Both run on the open
// connection of FtpCopyDirectory and dispatch the thread's messages
// between entries, so other windows stay usable.
#pragma once
#include <string>

#include "platform/net/ftp_session.h"
#include "platform/win/types.h"

namespace yorb::comm {

// How a folder copy ended. Partial: something was left out by a limit or
// a refused name, each said in a box, and the copy went on. Failed: a
// step failed or timed out (a change of folder, a listing, a file the user
// did not retry): its box was shown and nothing more was copied.
enum class FolderCopy { whole, partial, failed };

// Uploads the files of `local` (names beginning with '.', folders and
// links left out) into `remote` below the server's root, then each plain
// sub-folder into remote + "/" + name. Files stream in 32,768-byte pieces.
FolderCopy copy_folder_up(HWND owner, const std::string& remote, const std::string& local,
                          platform::net::FtpSession& ftp, bool progress);

// Downloads the files of `remote` (made current first when not empty) into
// `local`, then at most 300 sub-folders, each as remote + "/" + name.
// Names that could leave `local` are refused. `depth` counts the levels
// from the copied folder (1); below the setting FtpCopyDepth (64 when not
// set) nothing is copied and a box says where the copy stopped.
FolderCopy copy_folder_down(HWND owner, const std::string& remote, const std::string& local,
                            platform::net::FtpSession& ftp, bool progress, int depth = 1);

}  // namespace yorb::comm
