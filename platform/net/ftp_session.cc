// FTP sessions on one libcurl easy handle: the control connection stays
// open between operations (the handle keeps it), every option is set
// again before each operation.
#include "platform/net/ftp_session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fs/kept_mode.h"
#include "platform/fs/whole_file.h"
#include "platform/net/curl_global.h"
#include "platform/net/transfer_limits.h"
#include "platform/net/url_parts.h"

namespace platform::net {

namespace {

// Large pieces keep loopback and LAN transfers at the speed of the disk.
constexpr long kBufferSize = 512 * 1024;
// 2 MiB is the most libcurl takes for an upload buffer, so a larger value here would gain nothing.
constexpr long kUploadBufferSize = 2 * 1024 * 1024;

CURL* handle(void* p) { return static_cast<CURL*>(p); }

// Handed to libcurl as a bare pointer and filled in during the transfer. It lives on the stack of
// put(), which also reads `failed` through run().
struct PutState {
  const std::function<size_t(char*, size_t)>* read;
  bool failed = false;
};

size_t on_read(char* buf, size_t size, size_t n, void* user) {
  auto* s = static_cast<PutState*>(user);
  size_t got = (*s->read)(buf, size * n);
  // The flag is set before the abort because libcurl reports only that a callback aborted. Without
  // the flag, run() would fall to its default case and answer `failed` instead of `local_error`.
  if (got == std::string::npos) {
    s->failed = true;
    return CURL_READFUNC_ABORT;
  }
  return got;
}

struct GetState {
  const std::function<bool(const char*, size_t)>* write;
  bool stopped = false;
};

size_t on_write(char* data, size_t size, size_t n, void* user) {
  auto* s = static_cast<GetState*>(user);
  // Taking 0 bytes of a non-empty piece makes libcurl end with CURLE_WRITE_ERROR. The switch in
  // run() would read that as a local error, so `stopped` records that the sink asked for it.
  if (!(*s->write)(data, size * n)) {
    s->stopped = true;
    return 0;
  }
  return size * n;
}

// What an operation without a sink of its own receives (the library's
// header-like lines of a file query) goes nowhere.
size_t on_discard(char*, size_t size, size_t n, void*) { return size * n; }

// The size a server gives for a file: its SIZE answer ("213 n"), else the
// "(n bytes)" of its transfer reply.
struct AnnouncedSize {
  // Kept apart because the two replies can both arrive in one transfer and the SIZE answer wins.
  // put() looks at `size_reply` alone, get() at value().
  std::optional<int64_t> size_reply, transfer_reply;
  std::optional<int64_t> value() const { return size_reply ? size_reply : transfer_reply; }
};

// Reads leading digits only, so "1234 bytes)" gives 1234 and text without a digit in front gives
// nullopt. Stopping at 18 digits keeps the value below 10^18, which an int64_t holds without
// overflow.
std::optional<int64_t> number_at(std::string_view text) {
  int64_t v = 0;
  size_t i = 0;
  for (; i < text.size() && i < 18 && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
  if (i == 0) return std::nullopt;
  return v;
}

// libcurl passes the server's reply lines to the header callback one at a time. The full length is
// returned even for lines of no interest, since any other count would end the transfer.
size_t on_reply_line(char* data, size_t size, size_t n, void* user) {
  auto* a = static_cast<AnnouncedSize*>(user);
  std::string_view line(data, size * n);
  if (line.rfind("213 ", 0) == 0) {
    a->size_reply = number_at(line.substr(4));
  } else if (line.rfind("150", 0) == 0) {
    // The last parenthesis is taken because the file name may hold some too: "150 Opening data
    // connection for a(1).txt (1234 bytes)" gives 1234, not 1.
    size_t open = line.rfind('(');
    if (open != std::string_view::npos && line.find(" bytes)", open) != std::string_view::npos)
      a->transfer_reply = number_at(line.substr(open + 1));
  }
  return size * n;
}

// The size check a transfer carries: "*" lets the operation go on where
// the server does not know SIZE.
curl_slist* size_query(const std::string& absolute) { return curl_slist_append(nullptr, ("*SIZE " + absolute).c_str()); }

std::string size_mismatch(int64_t got, int64_t announced) {
  return "the file arrived with " + std::to_string(got) + " of the " + std::to_string(announced) +
         " bytes the server announced";
}

// Listing lines parsed as they arrive; a line longer than any name could
// make is dropped rather than kept growing.
constexpr size_t kLongestLine = 65536;

// Network pieces end anywhere, so `line` carries an unfinished line from one call to the next:
// "... a.t" followed by "xt\n" becomes one entry named a.txt.
struct ListState {
  const std::function<bool(const FtpEntry&)>* each;
  std::string line;
  bool overlong = false;
  bool stopped = false;
  bool take(std::string_view text) {
    while (!text.empty()) {
      size_t nl = text.find('\n');
      std::string_view part = text.substr(0, nl);
      // Once a line is overlong, its later pieces are skipped too, until its line end. With 65000
      // bytes held, a piece of 1000 would pass 65536, so it is not appended and the whole line is
      // given up.
      if (!overlong && line.size() + part.size() <= kLongestLine) line.append(part);
      else overlong = true;
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
      if (!end_line()) return false;
    }
    return true;
  }
  bool end_line() {
    // The line is parsed before the buffer is cleared, and the entry owns its name, so it outlives
    // the clearing. An overlong line or one that names no entry is passed over without calling
    // `each`, and the listing goes on.
    std::optional<FtpEntry> e = overlong ? std::nullopt : parse_listing_line(line);
    line.clear();
    overlong = false;
    // The assignment inside the return sets `stopped` and yields false in one step. take() then
    // returns at once, leaving the rest of the piece unread.
    if (e && !(*each)(*e)) return !(stopped = true);
    return true;
  }
};

size_t on_list(char* data, size_t size, size_t n, void* user) {
  return static_cast<ListState*>(user)->take(std::string_view(data, size * n)) ? size * n : 0;
}

// Control bytes in a name would end the FTP command it goes into and
// start another: such names are never sent.
bool has_control_bytes(std::string_view name) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
  // 0x20, and every UTF-8 name with accents would be refused.
  return std::any_of(name.begin(), name.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

}  // namespace

const char* describe(FtpResult result) {
  switch (result) {
    case FtpResult::ok: return "done";
    case FtpResult::cannot_connect: return "cannot connect";
    case FtpResult::login_denied: return "login denied";
    case FtpResult::refused: return "refused by the server";
    case FtpResult::bad_name: return "refused here: the name holds control characters";
    case FtpResult::timed_out: return "timed out";
    case FtpResult::local_error: return "local file error";
    case FtpResult::stopped: return "stopped";
    case FtpResult::failed: return "failed";
  }
  return "failed";
}

// The library's global start has to come before the first easy handle. If the multi handle cannot
// be made, the half-built session's destructor releases the easy handle.
std::unique_ptr<FtpSession> FtpSession::create(std::string_view user_agent) {
  ensure_curl_global();
  CURL* curl = curl_easy_init();
  if (!curl) return nullptr;
  std::unique_ptr<FtpSession> s(new FtpSession);
  s->m_curl = curl;
  s->m_multi = curl_multi_init();
  if (!s->m_multi) return nullptr;
  (void)user_agent;  // FTP has no user agent; kept for the session's callers
  return s;
}

FtpSession::~FtpSession() {
  // The easy handle goes first, the order libcurl asks for when both are closed. `m_multi` is
  // still null when create() gave up on it.
  if (m_curl) curl_easy_cleanup(handle(m_curl));
  if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

// The enum value is the index, and prepare() and run() read the slots by number (0 connect, 1
// receive, 2 send), so the enum's order must not change. 0 is refused because a stored 0 means
// "not set".
bool FtpSession::set_timeout(FtpTimeout which, unsigned long ms) {
  if (ms == 0) return false;
  m_timeouts[static_cast<int>(which)] = ms;
  return true;
}

// Builds a stack of names and joins it again, so the result starts with one slash and has no
// doubled or trailing ones. From "/a/b", "../c//d/" pops b and pushes c and d, giving "/a/c/d".
std::string FtpSession::resolve(std::string_view path) const {
  std::vector<std::string> parts;
  auto add = [&parts](std::string_view text) {
    while (!text.empty()) {
      size_t slash = text.find('/');
      std::string_view name = text.substr(0, slash);
      if (name == "..") {
        // At the root there is nothing to pop, so a surplus ".." has no effect.
        if (!parts.empty()) parts.pop_back();
      } else if (!name.empty() && name != ".") {
        parts.emplace_back(name);
      }
      if (slash == std::string_view::npos) break;
      text.remove_prefix(slash + 1);
    }
  };
  // A relative path starts from the names of the current folder; an absolute one starts from an
  // empty stack.
  if (path.empty() || path[0] != '/') add(m_cwd);
  add(path);
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Expects a path from resolve(), whose leading slash is cut off here because "%2F" stands for it.
std::string FtpSession::url_of(const std::string& absolute, bool folder) const {
  // "%2F" first: the path counts from the server's root, not the login folder.
  std::string url = m_base + "/%2F" + percent_encode(std::string_view(absolute).substr(1), true);
  // The closing slash makes libcurl list the folder rather than fetch a file of that name. The
  // root, whose encoded rest is empty, ends as "/%2F/".
  if (folder && url.back() != '/') url += '/';
  return url;
}

// Must run before each operation's own options, because the reset drops all earlier ones. It keeps
// the handle's live connections, so no new login is needed for the next operation.
void FtpSession::prepare(const std::string& url) {
  CURL* c = handle(m_curl);
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_error_buffer);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // YORB_NET_TRACE=1 shows the protocol dialogue on standard error.
  if (const char* trace = std::getenv("YORB_NET_TRACE"); trace && *trace == '1')
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  // Without a write callback libcurl prints received data on standard output. Operations that want
  // the data or the replies replace these two afterwards.
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_discard);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_discard);
  // With no user name set, libcurl logs in as anonymous by itself.
  if (!m_user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  // "-" selects active mode with the machine's own default address. When the option is left unset,
  // libcurl uses passive mode.
  if (!m_passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
  unsigned long connect_ms = m_timeouts[0], receive_ms = m_timeouts[1], send_ms = m_timeouts[2];
  if (connect_ms) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms));
    // In active mode the server has to connect back, and the wait for that gets the same bound as
    // the outgoing connect.
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(connect_ms));
  }
  // The library's reply limit counts from the command to the whole reply.
  const long reply_ms = std::min<long>(receive_ms ? static_cast<long>(receive_ms) : 60000, transfer_limits().reply_ms);
  // This option counts whole seconds, so the value is rounded up: 1500 ms becomes 2, and 1 ms
  // becomes 1 rather than 0, which would not mean a short limit.
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, (reply_ms + 999) / 1000);
  // No progress for the longer of the receive and send time-outs ends a
  // transfer; a transfer that keeps moving is never cut.
  unsigned long stall_ms = std::max(receive_ms, send_ms);
  if (stall_ms) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte per second for this long counts as a stall. A receive time-out of 30000 and
    // a send time-out of 45000 give 45 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stall_ms + 999) / 1000));
  }
  // Cleared so that run() cannot report the text of an earlier operation.
  m_error_buffer[0] = 0;
}

// Performs what prepare() and the caller have set up. The two flags are passed as pointers because
// the callbacks set them during the transfer, and they are read only after it has ended.
FtpResult FtpSession::run(const bool* local_failed, const bool* stopped) {
  CURL* c = handle(m_curl);
  // File data and listings keep their pace from the operation's start.
  TransferLimits limits = transfer_limits();
  // The session's receive time-out can tighten the general reply limit but not loosen it.
  if (m_timeouts[1]) limits.reply_ms = std::min<long>(limits.reply_ms, static_cast<long>(m_timeouts[1]));
  const DataPace pace(limits, monotonic_ms());
  auto keep_going = [&] {
    curl_off_t down = 0, up = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &up);
    return !pace.too_slow(down + up, monotonic_ms());
  };
  CURLcode rc = static_cast<CURLcode>(perform_waiting(c, m_multi, m_waiting, keep_going));
  // The error buffer names the particular cause when libcurl filled it; otherwise the general text
  // for the code is used.
  m_error = m_error_buffer[0] ? m_error_buffer : curl_easy_strerror(rc);
  if (rc == CURLE_OK) return FtpResult::ok;
  // The callers' flags are looked at before the code, since libcurl's code cannot tell a local
  // read error or a wish to stop from other aborts.
  if (local_failed && *local_failed) return FtpResult::local_error;
  if (stopped && *stopped) return FtpResult::stopped;
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FtpResult::cannot_connect;
    case CURLE_LOGIN_DENIED:
      return FtpResult::login_denied;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return FtpResult::timed_out;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
      return FtpResult::refused;
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
      return FtpResult::local_error;
    default:
      return FtpResult::failed;
  }
}

FtpResult FtpSession::connect(std::string_view host, uint16_t port, std::string_view user,
                              std::string_view password, bool passive) {
  // Checked before any member changes, so a refused call leaves the session's address, login and
  // folder as they were.
  if (has_control_bytes(host) || has_control_bytes(user) || has_control_bytes(password)) {
    m_error = "a name holds control characters";
    return has_control_bytes(host) ? FtpResult::cannot_connect : FtpResult::login_denied;
  }
  std::string h(host);
  if (h.find(':') != std::string::npos && h.front() != '[') h = "[" + h + "]";
  m_base = "ftp://" + h + ":" + std::to_string(port ? port : 21);
  m_user = std::string(user);
  m_password = std::string(password);
  m_passive = passive;
  prepare(m_base + "/");
  // No body is asked for, so this only connects and logs in without opening a data connection.
  curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
  FtpResult r = run();
  if (r != FtpResult::ok) return r;
  char* entry = nullptr;
  curl_easy_getinfo(handle(m_curl), CURLINFO_FTP_ENTRY_PATH, &entry);
  // Reset first, so that a login folder given without a leading slash is resolved from the root
  // and not from the folder of an earlier connection. The string behind `entry` belongs to the
  // handle; resolve() makes a copy.
  m_cwd = "/";
  if (entry && *entry) m_cwd = resolve(entry);
  return FtpResult::ok;
}

bool FtpSession::refuse_name(std::string_view name) {
  if (!has_control_bytes(name)) return false;
  m_error = "a name holds control characters";
  return true;
}

// Sends one raw command with no transfer after it. The command carries no "*" in front, so an
// error reply from the server ends as `refused`. Callers must pass names through refuse_name()
// first, as the text goes out unencoded.
FtpResult FtpSession::quote(const std::string& command) {
  prepare(m_base + "/");
  curl_slist* list = curl_slist_append(nullptr, command.c_str());
  curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, list);
  curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
  FtpResult r = run();
  // libcurl keeps a pointer to the list and does not copy it. The handle lives on, so the option
  // is cleared before the list is freed.
  curl_easy_setopt(handle(m_curl), CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(list);
  return r;
}

FtpResult FtpSession::set_current_directory(std::string_view path) {
  if (refuse_name(path)) return FtpResult::bad_name;
  std::string target = resolve(path);
  // The command serves as a test that the folder exists and may be entered; `m_cwd` changes only
  // when the server agrees.
  FtpResult r = quote("CWD " + target);
  if (r == FtpResult::ok) m_cwd = target;
  return r;
}

FtpResult FtpSession::create_directory(std::string_view path) {
  if (refuse_name(path)) return FtpResult::bad_name;
  return quote("MKD " + resolve(path));
}

FtpResult FtpSession::put(std::string_view remote, const std::function<size_t(char*, size_t)>& read, int64_t size) {
  if (refuse_name(remote)) return FtpResult::bad_name;
  const std::string absolute = resolve(remote);
  prepare(url_of(absolute, false));
  int64_t sent = 0;
  std::function<size_t(char*, size_t)> counted = [&](char* buf, size_t n) {
    size_t got = read(buf, n);
    // The error mark is left out of the sum; cast to int64_t it would count as -1.
    if (got != std::string::npos) sent += static_cast<int64_t>(got);
    return got;
  };
  PutState state{&counted};
  CURL* c = handle(m_curl);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, on_read);
  curl_easy_setopt(c, CURLOPT_READDATA, &state);
  // Without a known length the upload runs until `read` returns 0.
  if (size >= 0) curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  // What the server kept, asked on the same connection once it answered
  // the upload.
  AnnouncedSize kept;
  curl_slist* after = size_query(absolute);
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, after);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_reply_line);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &kept);
  FtpResult r = run(&state.failed);
  curl_easy_setopt(c, CURLOPT_POSTQUOTE, nullptr);
  curl_slist_free_all(after);
  // Catches a short file that the server accepted: 1000 bytes sent and "213 900" answered is a
  // failure. If SIZE gave no number, the upload's own result stands.
  if (r == FtpResult::ok && kept.size_reply && *kept.size_reply != sent) {
    m_error = "the server kept " + std::to_string(*kept.size_reply) + " of the " + std::to_string(sent) + " bytes sent";
    return FtpResult::failed;
  }
  return r;
}

FtpResult FtpSession::put_file(std::string_view remote, const std::filesystem::path& local) {
  int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    m_error = "cannot open " + local.string();
    return FtpResult::local_error;
  }
  std::function<size_t(char*, size_t)> read = [fd](char* buf, size_t n) -> size_t {
    ssize_t got = ::read(fd, buf, n);
    return got < 0 ? std::string::npos : static_cast<size_t>(got);
  };
  // The end offset is the file's size, and the second seek returns to the start before the first
  // read. A pipe cannot seek and gives -1, which put() takes as an unknown length.
  off_t size = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  FtpResult r = put(remote, read, size);
  ::close(fd);
  return r;
}

FtpResult FtpSession::get(std::string_view remote, const std::function<bool(const char*, size_t)>& write) {
  if (refuse_name(remote)) return FtpResult::bad_name;
  const std::string absolute = resolve(remote);
  prepare(url_of(absolute, false));
  int64_t got = 0;
  std::function<bool(const char*, size_t)> counted = [&](const char* d, size_t n) {
    got += static_cast<int64_t>(n);
    return write(d, n);
  };
  GetState state{&counted};
  CURL* c = handle(m_curl);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
  // The data is read until its connection ends, whatever size the server
  // gave (the library would stop at it); that size is asked before and
  // compared after.
  curl_easy_setopt(c, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  AnnouncedSize announced;
  curl_slist* before = size_query(absolute);
  // Prequote commands go out after the transfer type is set and just before the file is requested,
  // so the size answered is the one for this kind of transfer.
  curl_easy_setopt(c, CURLOPT_PREQUOTE, before);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_reply_line);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &announced);
  FtpResult r = run(nullptr, &state.stopped);
  curl_easy_setopt(c, CURLOPT_PREQUOTE, nullptr);
  curl_slist_free_all(before);
  // A connection that closes early looks like a normal end here, so 600 bytes received of 1000
  // announced must be turned into a failure. With no announced size, the check is skipped.
  if (r == FtpResult::ok && announced.value() && *announced.value() != got) {
    m_error = size_mismatch(got, *announced.value());
    return FtpResult::failed;
  }
  return r;
}

FtpResult FtpSession::get_file(std::string_view remote, const std::filesystem::path& local) {
  if (refuse_name(remote)) return FtpResult::bad_name;
  // Written beside the local file and renamed over it when whole: a link
  // already there is replaced, never written through, and a failed get
  // leaves the local file as it was.
  fs::WholeFile file(AT_FDCWD, local.string(), 0644);
  if (!file.is_open()) {
    m_error = "cannot write " + local.string();
    return FtpResult::local_error;
  }
  bool failed = false;
  std::function<bool(const char*, size_t)> write = [&](const char* d, size_t n) {
    // The comma expression notes the local write error and still yields false, which stops the
    // transfer.
    return file.write(d, n) || (failed = true, false);
  };
  FtpResult r = get(remote, write);
  // get() reports any false from the sink as `stopped`; here the cause was the local disk, so the
  // result is corrected.
  if (r == FtpResult::stopped && failed) r = FtpResult::local_error;
  // The old file's mode is put on the new one before commit(), so the file never appears under its
  // final name with the wrong mode. Neither step is reached unless the whole file arrived.
  if (r == FtpResult::ok && (!fs::keep_mode(AT_FDCWD, local.string(), file.fd()) || !file.commit()))
    r = FtpResult::local_error;
  if (r == FtpResult::local_error) m_error = "cannot write " + local.string();
  return r;
}

FtpResult FtpSession::list(std::string_view folder, const std::function<bool(const FtpEntry&)>& each) {
  if (refuse_name(folder)) return FtpResult::bad_name;
  prepare(url_of(resolve(folder), true));
  ListState state{&each};
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEFUNCTION, on_list);
  curl_easy_setopt(handle(m_curl), CURLOPT_WRITEDATA, &state);
  FtpResult r = run(nullptr, &state.stopped);
  // The last line may come without its line end.
  if (r == FtpResult::ok && !state.line.empty() && !state.end_line()) r = FtpResult::stopped;
  return r;
}

// Asks for the time without fetching the file. On any failure `*unix_seconds` is left as it was.
FtpResult FtpSession::modified_time(std::string_view path, std::optional<int64_t>* unix_seconds) {
  if (refuse_name(path)) return FtpResult::bad_name;
  prepare(url_of(resolve(path), false));
  curl_easy_setopt(handle(m_curl), CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle(m_curl), CURLOPT_FILETIME, 1L);
  FtpResult r = run();
  if (r != FtpResult::ok) return r;
  // -1 is libcurl's mark for an unknown time, so 0, the first second of 1970, still counts as a
  // real time.
  curl_off_t t = -1;
  curl_easy_getinfo(handle(m_curl), CURLINFO_FILETIME_T, &t);
  if (t >= 0) *unix_seconds = static_cast<int64_t>(t);
  else unix_seconds->reset();
  return FtpResult::ok;
}

}  // namespace platform::net
