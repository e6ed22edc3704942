// One FTP session on libcurl, with what the system's FTP calls expect of
// their platform and libcurl alone does not keep: a current folder on the
// server (relative names resolved as the server resolves them, starting at
// the login folder), folder listings with folder flags, creation and test
// of folders, streamed puts and gets, modification times, active or
// passive data connections and per-operation time-outs.
//
// Every operation names its file or folder by the absolute path it
// resolves to, so the server's own idea of its current folder never
// matters. Names holding control bytes (CR, LF, ...) are refused before
// any command is built. Time-outs bound the connect and the whole of each reply (the
// receive time-out, at most the ReplyTimeout setting); each operation as
// a whole (its replies and its file data or listing) keeps the pace of
// transfer_limits.h from its start, so large files that move are not cut
// and trickles are. While an operation waits it calls the
// waiting function (the caller's message loop) at least every 100 ms.
//
// Calling thread: any one thread at a time. Not copyable.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/ftp_listing.h"

namespace platform::net {

enum class FtpResult {
  ok,
  cannot_connect,  // no server at the address, or the name does not resolve
  login_denied,    // user or password refused
  refused,         // the server refused the command (missing file or folder, no right)
  bad_name,        // refused here, before anything was sent: the name holds control bytes
  timed_out,       // no progress within the time-out
  local_error,     // the local file could not be read or written
  stopped,         // the caller's callback asked to stop
  failed,          // anything else (lost connection, protocol error)
};

const char* describe(FtpResult result);

enum class FtpTimeout { connect, receive, send };

class FtpSession {
 public:
  // Null when the transfer library cannot make a session.
  static std::unique_ptr<FtpSession> create(std::string_view user_agent);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Milliseconds, 1 or more; false for 0.
  bool set_timeout(FtpTimeout which, unsigned long ms);
  // Called while an operation waits for the server.
  void set_waiting(std::function<void()> waiting) { m_waiting = std::move(waiting); }

  // Connects and logs in (port 0: 21). An empty user logs in anonymously.
  // Passive: the client opens the data connections; active: the server does.
  FtpResult connect(std::string_view host, uint16_t port, std::string_view user, std::string_view password,
                    bool passive);

  // The current folder, absolute ("/" or "/a/b"); after connect() the login folder.
  const std::string& current_directory() const { return m_cwd; }
  // The absolute path a name stands for, relative names taken from the
  // current folder; "." and ".." resolved ("/.." is "/").
  std::string resolve(std::string_view path) const;

  FtpResult set_current_directory(std::string_view path);
  FtpResult create_directory(std::string_view path);

  // Puts bytes from `read` (which fills up to n bytes and returns how many,
  // 0 at the end, or std::string::npos for a read error) into the remote
  // file, replacing it. `size` is the length when known, -1 otherwise.
  // Where the server answers SIZE, a file it kept with another length
  // than was sent fails.
  FtpResult put(std::string_view remote, const std::function<size_t(char*, size_t)>& read, int64_t size = -1);
  FtpResult put_file(std::string_view remote, const std::filesystem::path& local);
  // Gets the remote file piece by piece, until its data connection ends;
  // `write` returns false to stop. A file whose length differs from the
  // size the server announced fails.
  FtpResult get(std::string_view remote, const std::function<bool(const char*, size_t)>& write);
  // Gets the remote file into the local one (created with mode 0644, or
  // replaced keeping its mode; never written through a link). The local
  // file is not touched when the get fails.
  FtpResult get_file(std::string_view remote, const std::filesystem::path& local);

  // Each entry of a folder as its line arrives ("." and ".." included when
  // the server lists them); the listing is never held whole. `each`
  // returns false to stop (the result is then `stopped`).
  FtpResult list(std::string_view folder, const std::function<bool(const FtpEntry&)>& each);
  // The modification time (MDTM: universal time, to the second) as
  // seconds since 1970; ok with nullopt when the file is there but the
  // server tells no time.
  FtpResult modified_time(std::string_view path, std::optional<int64_t>* unix_seconds);

  // The transfer library's text for the last failure.
  const std::string& last_error() const { return m_error; }

 private:
  FtpSession() = default;
  void prepare(const std::string& url);
  FtpResult run(const bool* local_failed = nullptr, const bool* stopped = nullptr);
  FtpResult quote(const std::string& command);
  // True (with the error set) for a name holding control bytes, which no
  // command may carry.
  bool refuse_name(std::string_view name);
  std::string url_of(const std::string& absolute, bool folder) const;

  void* m_curl = nullptr;
  void* m_multi = nullptr;  // keeps the control connection between operations
  std::function<void()> m_waiting;
  std::string m_base;  // "ftp://host:port"
  std::string m_user, m_password;
  bool m_passive = true;
  unsigned long m_timeouts[3] = {0, 0, 0};
  std::string m_cwd = "/";
  std::string m_error;
  char m_error_buffer[256] = {};
};

}  // namespace platform::net
