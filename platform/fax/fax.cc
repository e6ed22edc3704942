/*
 * Turns send and print requests into a numbered document plus a record in the spool's jobs folder,
 * and reads events and device status back from sibling folders. Sent and printed jobs both take
 * their id from new_job() and store the document before the record, so a record names a document
 * that is already there. wait_event() polls from an offset new_job() noted, so the Server that
 * made the job should also wait for it. Printed pages stay in memory between start_print_job() and
 * end_print_job(). The read position and print table belong to one Server and have no lock, while
 * the event-queue flag is shared by the process.
 */
#include "platform/fax/fax.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/fs/paths.h"
#include "platform/fs/whole_file.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer.h"
#include "platform/settings/settings.h"

namespace platform::fax {
namespace {

namespace fsys = std::filesystem;

std::atomic<bool> g_event_queue{false};

// Whole or not at all, owner only. 0 or the system error.
int write_whole(const fsys::path& path, const std::string& bytes) {
  // error() is asked only after write() or commit() has failed; 0 means both succeeded.
  fs::WholeFile file(AT_FDCWD, path.string(), 0600);
  return file.write(bytes.data(), bytes.size()) && file.commit() ? 0 : file.error();
}

// The platform's error for a spool that cannot take a job.
uint32_t spool_error(int error) {
  // EACCES and EPERM give 5; every other error, EIO for instance, is reported as 112.
  constexpr uint32_t kDiskFull = 112, kAccessDenied = 5;
  return error == EACCES || error == EPERM ? kAccessDenied : kDiskFull;
}

bool read_document(const fsys::path& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1 << 16];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // read() returns 0 at the end of the file and -1 on failure, so a document cut short by an error
  // is refused, though `bytes` may hold part of it.
  return n == 0;
}

// The highest job id a file of `folder` is named by.
uint32_t highest_id(const fsys::path& folder) {
  uint32_t high = 0;
  // Errors land in `ec` instead of throwing; a folder that cannot be read gives 0.
  std::error_code ec;
  for (fsys::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // "12.job" and "12.pdf" both count as 12; a name that does not start with a number counts as
    // 0.
    uint32_t n = static_cast<uint32_t>(std::strtoul(it->path().stem().c_str(), nullptr, 10));
    if (n > high) high = n;
  }
  return high;
}

// A missing file gives an empty map, and a repeated name keeps its last value.
std::map<std::string, std::string> read_record(const fsys::path& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at the first '=', so a value may contain more of them; lines without one are skipped.
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

uint32_t number(const std::map<std::string, std::string>& v, const char* key) {
  auto it = v.find(key);
  return it == v.end() ? 0 : static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, 10));
}

std::string text(const std::map<std::string, std::string>& v, const char* key) {
  auto it = v.find(key);
  return it == v.end() ? std::string() : it->second;
}

// A value on one record line: line breaks would start a field of their own.
std::string one_line(std::string s) {
  for (auto& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

void sleep_ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// The monotonic clock keeps a wait's length right when the system time is changed.
long long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

fsys::path spool_folder() {
  std::string s = settings::get_or_empty("FaxSpool");
  if (s.empty()) return {};
  // A drive path such as "C:\fax" is mapped to its native folder; one that cannot be mapped
  // becomes empty, which connect() treats as no spool.
  if (s.size() > 1 && s[1] == ':') return fs::to_native(s).value_or(fsys::path{});
  return fsys::path(s);
}

std::optional<Server> Server::connect() {
  fsys::path spool = spool_folder();
  std::error_code ec;
  // The spool folder itself must exist beforehand; just its subfolders are created here.
  if (spool.empty() || !fsys::is_directory(spool, ec)) return std::nullopt;
  for (const char* sub : {"jobs", "events", "devices"}) fsys::create_directories(spool / sub, ec);
  // The documents and records are nobody else's business.
  ::chmod((spool / "jobs").c_str(), 0700);
  return Server(spool);
}

void forget_event_queue() { g_event_queue = false; }

bool Server::initialize_event_queue(uint32_t& error) {
  // exchange() sets the flag and reads its old value in one step, so of two threads calling at
  // once only one succeeds.
  if (g_event_queue.exchange(true)) {
    error = kEventQueueAlreadySet;
    return false;
  }
  error = 0;
  return true;
}

std::optional<uint32_t> Server::new_job() {
  // One sender at a time takes the next id from the counter (a spool kept
  // without one starts above its highest job).
  int fd = ::open((m_spool / "next_job_id").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  std::optional<uint32_t> job;
  // Blocks until other senders are done; closing the descriptor releases the lock.
  if (::flock(fd, LOCK_EX) == 0) {
    char buf[16] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    uint32_t next = n > 0 ? static_cast<uint32_t>(std::strtoul(buf, nullptr, 10)) : 0;
    // With a counter of 7 and a highest file of 9.job, this job gets 10 and the counter becomes
    // 11. An empty spool starts at 1.
    next = std::max(next, highest_id(m_spool / "jobs") + 1);
    std::string text = std::to_string(next + 1) + "\n";
    // The id is handed out only once the new counter is written in full; otherwise the next sender
    // could take the same one.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
      job = next;
  }
  ::close(fd);
  if (!job) return std::nullopt;
  // Whatever an events file of this id already holds is not this job's.
  std::error_code ec;
  auto size = fsys::file_size(m_spool / "events" / (std::to_string(*job) + ".events"), ec);
  // With no events file yet, file_size() fails and reading starts at 0.
  m_event_start[*job] = ec ? 0 : static_cast<size_t>(size);
  return job;
}

int Server::write_record(uint32_t job, const std::string& kind, const std::string& document, const JobParams& p) {
  std::ostringstream r;
  r << "kind=" << kind << "\n"
    << "document=" << document << "\n"
    << "document_name=" << one_line(p.document_name) << "\n"
    << "recipient_number=" << one_line(p.recipient_number) << "\n"
    << "recipient_name=" << one_line(p.recipient_name) << "\n"
    << "sender_name=" << one_line(p.sender_name) << "\n"
    << "sender_company=" << one_line(p.sender_company) << "\n"
    << "sender_department=" << one_line(p.sender_department) << "\n"
    << "submitted=" << std::time(nullptr) << "\n";
  return write_whole(m_spool / "jobs" / (std::to_string(job) + ".job"), r.str());
}

std::optional<uint32_t> Server::send_document(const fsys::path& document, const JobParams& params, uint32_t& error) {
  // Parameters and document are checked before new_job(), so a refused request uses up no id and
  // writes nothing.
  if (params.recipient_number.empty()) {
    error = 87;
    return std::nullopt;
  }
  struct stat st;
  if (::stat(document.c_str(), &st) != 0) {
    error = errno == EACCES ? 5 : 2;
    return std::nullopt;
  }
  // Folders, devices and pipes are refused before opening; opening a pipe could block.
  if (!S_ISREG(st.st_mode)) {
    error = 13;
    return std::nullopt;
  }
  std::string bytes;
  if (!read_document(document, bytes)) {
    error = errno == EACCES ? 5 : 13;
    return std::nullopt;
  }
  auto job = new_job();
  if (!job) {
    error = spool_error(errno);
    return std::nullopt;
  }
  // For job 12, "report.tif" is stored as "12.tif".
  std::string stored = std::to_string(*job) + document.extension().string();
  fsys::path stored_path = m_spool / "jobs" / stored;
  int failed = write_whole(stored_path, bytes);
  if (!failed) failed = write_record(*job, "send", stored, params);
  if (failed) {
    error = spool_error(failed);
    std::error_code ec;
    // The document may be in place although its record failed, so it is removed. The id stays
    // used.
    fsys::remove(stored_path, ec);
    return std::nullopt;
  }
  error = 0;
  return job;
}

std::optional<FaxEvent> Server::wait_event(uint32_t job, int timeout_ms) {
  // One read position is kept, for the job last asked about. Switching jobs starts at the new
  // job's noted size, or at 0 for a job this Server did not make.
  if (job != m_event_job) {
    m_event_job = job;
    m_event_offset = m_event_start.count(job) ? m_event_start[job] : 0;
  }
  fsys::path path = m_spool / "events" / (std::to_string(job) + ".events");
  long long deadline = now_ms() + timeout_ms;
  for (;;) {
    // Opened afresh on each round, so a file that appears or grows during the wait is noticed.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      in.seekg(static_cast<std::streamoff>(m_event_offset));
      std::string line;
      // Only whole lines: the gateway may be writing the next one.
      if (std::getline(in, line) && !in.eof()) {
        // The extra 1 is the newline getline() dropped: "4 1" moves the offset by 4.
        m_event_offset += line.size() + 1;
        std::istringstream fields(line);
        FaxEvent e;
        e.job_id = job;
        // A line that does not start with a number is passed over and the next is tried at once; a
        // missing device id stays 0.
        if (fields >> e.event_id) {
          fields >> e.device_id;
          return e;
        }
        continue;
      }
    }
    // Checked after a look at the file, so a timeout of 0 still looks once.
    if (now_ms() >= deadline) return std::nullopt;
    sleep_ms(20);
  }
}

std::optional<DeviceStatus> Server::device_status(uint32_t device_id) {
  fsys::path path = m_spool / "devices" / (std::to_string(device_id) + ".status");
  std::error_code ec;
  // Without a status file there is no answer; a file lacking some fields leaves those empty or 0.
  if (!fsys::exists(path, ec)) return std::nullopt;
  auto v = read_record(path);
  DeviceStatus s;
  s.device_id = device_id;
  s.name = text(v, "name");
  s.caller_id = text(v, "caller_id");
  s.csid = text(v, "csid");
  s.tsid = text(v, "tsid");
  s.document = text(v, "document");
  s.phone = text(v, "phone");
  s.sender = text(v, "sender");
  s.recipient = text(v, "recipient");
  s.current_page = number(v, "current_page");
  s.total_pages = number(v, "total_pages");
  s.job_type = number(v, "job_type");
  s.size = number(v, "size");
  s.status = number(v, "status");
  s.submitted = number(v, "submitted");
  s.started = number(v, "started");
  return s;
}

std::optional<PrintJob> Server::start_print_job(const JobParams& params) {
  auto job = new_job();
  if (!job) return std::nullopt;
  // Shared by the deliver callback and m_print, so the bytes outlive this call and end_print_job()
  // can find them.
  auto pdf = std::make_shared<std::string>();
  gdi::PrinterSetup setup;
  setup.device = "Fax";
  setup.dpi = 200;  // fine fax resolution
  setup.deliver_empty = true;  // no pages still make a job: an empty document
  // The pages come back as bytes and go into the spool only when whole.
  setup.deliver = [pdf](const gdi::FinishedDocument& doc) {
    *pdf = doc.bytes;
    return true;
  };
  HDC dc = gdi::create_printer_dc(setup);
  if (!dc || gdi::start_doc(dc, params.document_name.c_str()) <= 0) {
    if (dc) gdi::delete_dc(dc);
    return std::nullopt;
  }
  m_print[*job] = PrintedDocument{params, pdf};
  return PrintJob{*job, dc};
}

bool Server::end_print_job(PrintJob& job) {
  // Ending the document is what delivers the pages, so it comes before the bytes are looked at.
  bool ok = gdi::end_doc(job.dc) > 0;
  gdi::delete_dc(job.dc);
  job.dc = 0;
  // An unknown job id gives an entry with a null `pdf`, which the checks below turn into false.
  PrintedDocument printed = m_print[job.job_id];
  m_print.erase(job.job_id);
  std::string stored = std::to_string(job.job_id) + ".pdf";
  fsys::path pdf = m_spool / "jobs" / stored;
  // Stops at the first failure, so no record is written for a document that was not stored.
  ok = ok && printed.pdf && !printed.pdf->empty() && write_whole(pdf, *printed.pdf) == 0 &&
       write_record(job.job_id, "print", stored, printed.params) == 0;
  if (!ok) {
    std::error_code ec;
    fsys::remove(pdf, ec);
  }
  return ok;
}

void Server::log_status(const std::string& text) {
  fsys::path path = m_spool / "status.log";
  // O_APPEND puts each write at the file's current end. The text goes in as given, with no newline
  // added.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Device names and numbers are nobody else's business.
  ::fchmod(fd, 0600);
  ssize_t n = ::write(fd, text.data(), text.size());
  (void)n;
  ::close(fd);
}

}  // namespace platform::fax
