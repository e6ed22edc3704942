// FTP transfers and file time stamps: whole files up and down, a remote
// file into memory, folder trees both ways, and when a file was last
// written, here or on a server.
//
// Text arguments are zero-terminated Shift-JIS; server names may be service
// aliases (DomainPortConversion). Local paths are in the system's form
// ("C:\..."), remote paths use '/'. Calling thread: the user-interface
// thread; each call opens and closes its own session.
#pragma once
#include "platform/win/types.h"
#include "shared/date_record.h"
#include "shared/export.h"
#include "shared/host_port_record.h"

// Result codes of the three transfers.
enum : BYTE {
  kFtpDone = 0,
  kFtpNoSession = 1,
  kFtpConnectTimeoutRefused = 2,
  kFtpReceiveTimeoutRefused = 3,
  kFtpSendTimeoutRefused = 4,
  kFtpNotUrl = 5,
  kFtpConnectFailed = 6,
  kFtpNotFtpUrl = 7,
  kFtpUploadFailed = 8,
  kFtpDownloadFailed = 9,
};

// Mode 1 puts `local` to `remote`, 2 gets `remote` into `local` (replaced);
// other modes connect and transfer nothing. `passive` non-zero: passive
// mode on the record's FTP port; 0: active mode on port 21.
YORB_EXPORT BYTE FtpCopyFile(HWND owner, HostPortRecord* record, const char* server, const char* remote,
                             const char* local, BYTE mode, const char* user, const char* password, BYTE passive);

// Mode 2 reads up to 65,536 bytes of `remote` into `buffer` (at least
// 65,536 bytes); nothing is added after the data. A failed read gives 9.
YORB_EXPORT BYTE FtpMemFile(HWND owner, HostPortRecord* record, const char* server, const char* remote, void* buffer,
                            BYTE mode, const char* user, const char* password, BYTE passive);

// Mode 1 uploads the local folder tree into `remote_dir`, mode 2 downloads
// the remote tree into `local_dir`. Names beginning with '.' are not
// uploaded; downloaded names that would leave the target folder are
// refused. A non-zero `progress` shows a progress box per folder. A step
// that fails or times out (a folder made current or created, a listing, a
// file not retried) shows its box and ends the copy with 8 (mode 1) or 9
// (other modes); so does a copy that left something out after saying so
// (beyond 300 sub-folders of one folder or the depth limit, a refused
// listed name): a partial tree is never reported as copied.
YORB_EXPORT BYTE FtpCopyDirectory(HWND owner, HostPortRecord* record, const char* server, const char* remote_dir,
                                  const char* local_dir, BYTE mode, const char* user, const char* password,
                                  BYTE passive, BYTE progress);

// When the local file was last written, in local time (month 1-12, full
// year). Not found: 0 in the first six fields; other errors: 32767 there.
YORB_EXPORT BOOL FileTimeStamp(HWND owner, const char* caption, const char* path, TmRecord* time);

// When the first file of `folder` (empty: the login folder) matching
// `name` (wildcards allowed) was last written, from the server's MDTM reply
// (universal time) turned into local time. Port 21, passive mode.
YORB_EXPORT BOOL FileTimeStampFTP(HWND owner, const char* caption, const char* server, const char* folder,
                                  const char* name, const char* user, const char* password, TmRecord* time);
