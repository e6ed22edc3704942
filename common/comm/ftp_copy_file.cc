// FtpCopyFile and FtpMemFile: one file up or down, or into memory.
#include <algorithm>
#include <cstring>

#include "common/comm/ftp.h"
#include "common/comm/ftp_call.h"
#include "common/comm/ftp_target.h"
#include "platform/fs/paths.h"

namespace net = platform::net;

namespace {

// Five minutes for each of the three time-outs, against 30 seconds in the folder copy.
constexpr unsigned long kFileTimeoutMs = 300000;
// Must not exceed what callers provide: the buffer comes without a length, so this constant is the
// only bound on the writes.
constexpr size_t kMemFileSize = 65536;

// Modes: 1 up, 2 down.
constexpr BYTE kPut = 1, kGet = 2;

}  // namespace

// The steps run in the order of their codes: session and time-outs, server name and connection,
// then the transfer. The FtpCall object closes the session on each return.
YORB_EXPORT BYTE FtpCopyFile(HWND owner, HostPortRecord* record, const char* server, const char* remote,
                             const char* local, BYTE mode, const char* user, const char* password, BYTE passive) {
  try {
    yorb::comm::FtpTarget target = yorb::comm::resolve_ftp_target(record, server);
    yorb::comm::FtpCall call(owner, true);
    if (BYTE code = call.open("my session", kFileTimeoutMs)) return code;
    if (BYTE code = call.connect(target.host, user, password, passive ? target.ftp_port : 0, passive != 0)) return code;
    // Tested after connecting, so another mode still reports a bad server name or a failed
    // connection before it answers 0.
    if (mode != kPut && mode != kGet) return kFtpDone;
    // A path with no native form gives an empty result. Both branches test it before the transfer,
    // so it is never dereferenced empty and the server is not asked.
    auto native = platform::fs::to_native(local ? local : "");
    const std::string remote_path = remote ? remote : "";
    if (mode == kPut) {
      if (!native || call.ftp().put_file(remote_path, *native) != net::FtpResult::ok) return kFtpUploadFailed;
    } else {
      if (!native || call.ftp().get_file(remote_path, *native) != net::FtpResult::ok) return kFtpDownloadFailed;
    }
    return kFtpDone;
  } catch (...) {
    // Nothing of the transfer layer leaves the call.
    return mode == kPut ? kFtpUploadFailed : kFtpDownloadFailed;
  }
}

YORB_EXPORT BYTE FtpMemFile(HWND owner, HostPortRecord* record, const char* server, const char* remote, void* buffer,
                            BYTE mode, const char* user, const char* password, BYTE passive) {
  try {
    yorb::comm::FtpTarget target = yorb::comm::resolve_ftp_target(record, server);
    yorb::comm::FtpCall call(owner, true);
    if (BYTE code = call.open("my session", kFileTimeoutMs)) return code;
    if (BYTE code = call.connect(target.host, user, password, passive ? target.ftp_port : 0, passive != 0)) return code;
    if (mode != kGet) return kFtpDone;
    if (!buffer) return kFtpDownloadFailed;
    // Read until the buffer is full or the file ends, however the data
    // arrives in pieces.
    size_t filled = 0;
    auto* out = static_cast<char*>(buffer);
    // Returning false stops the transfer. With 60,000 bytes filled and a piece of 10,000, take is
    // 5,536, filled becomes 65,536 and the answer is false. The rest of the piece is dropped.
    auto write = [&](const char* data, size_t n) {
      size_t take = std::min(n, kMemFileSize - filled);
      std::memcpy(out + filled, data, take);
      filled += take;
      return filled < kMemFileSize;
    };
    net::FtpResult r = call.ftp().get(remote ? remote : "", write);
    // A stop counts as success only when the buffer is full, which is the stop that `write` itself
    // asked for. A shorter file has to end with ok.
    if (r != net::FtpResult::ok && !(r == net::FtpResult::stopped && filled == kMemFileSize)) return kFtpDownloadFailed;
    return kFtpDone;
  } catch (...) {
    // Pieces that arrived before the exception stay in the buffer.
    return kFtpDownloadFailed;
  }
}
