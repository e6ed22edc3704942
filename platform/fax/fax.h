// The fax service as the platform's fax spool: a folder (setting FaxSpool)
// where each job lands as its document and a job record, and where an
// outside fax gateway reports the job's events and its devices' status.
//
// Layout below the spool folder:
//   next_job_id          the counter of job ids (ids are never reused, even
//                        when the gateway removes finished jobs)
//   jobs/<id>.job        the job record: "name=value" lines (Shift-JIS):
//                        kind, document, document_name, recipient_number,
//                        recipient_name, sender_name, sender_company,
//                        sender_department, submitted (Unix time)
//   jobs/<id>.<ext>      the document (a copy of the file sent, or the
//                        printed pages as jobs/<id>.pdf)
//   events/<id>.events   lines "<event id> <device id>" the gateway appends
//   devices/<id>.status  "name=value" lines: name, caller_id, csid, tsid,
//                        current_page, total_pages, document, job_type,
//                        phone, sender, recipient, size, status,
//                        submitted, started (Unix times)
//   status.log           device status written for people (owner only)
// The document and then the record are written under temporary names and
// renamed, so the gateway never sees half a job: a job whose document
// cannot be written whole (a full disk) is not sent and leaves nothing.
// jobs/ and everything in it are for the owner only.
#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/types.h"

namespace platform::fax {

// Event ids the gateway reports.
enum : uint32_t {
  FEI_DIALING = 1, FEI_SENDING = 2, FEI_RECEIVING = 3, FEI_COMPLETED = 4, FEI_BUSY = 5, FEI_NO_ANSWER = 6,
  FEI_BAD_ADDRESS = 7, FEI_NO_DIAL_TONE = 8, FEI_DISCONNECTED = 9, FEI_FATAL_ERROR = 10,
  FEI_MODEM_POWERED_ON = 17, FEI_MODEM_POWERED_OFF = 18, FEI_IDLE = 19, FEI_FAXSVC_ENDED = 20,
  FEI_JOB_QUEUED = 22,
};

// The error of a second event-queue set-up in one process.
inline constexpr uint32_t kEventQueueAlreadySet = 0xC002000D;

struct JobParams {
  std::string recipient_number, recipient_name, sender_name, sender_company, sender_department, document_name;
};

struct FaxEvent {
  uint32_t job_id = 0, device_id = 0, event_id = 0;
};

struct DeviceStatus {
  uint32_t device_id = 0;
  std::string name, caller_id, csid, tsid, document, phone, sender, recipient;
  uint32_t current_page = 0, total_pages = 0, job_type = 0, size = 0, status = 0;
  std::time_t submitted = 0, started = 0;
};

struct PrintJob {
  uint32_t job_id = 0;
  HDC dc = 0;  // a printer DC whose document becomes the job's pages
};

// The spool folder from the settings; empty when not configured.
std::filesystem::path spool_folder();

// Forgets that the event queue was set up, as in a process that has not
// set it up yet (tests start each case so).
void forget_event_queue();

class Server {
 public:
  // The service of this machine; nullopt when no spool is configured or
  // its folder is missing.
  static std::optional<Server> connect();

  // Events of this process's jobs; false with kEventQueueAlreadySet when an
  // earlier call of the process set it up (the events come all the same).
  bool initialize_event_queue(uint32_t& error);

  // Copies the document into the spool and records the job; the job id, or
  // nullopt with a system error (2 not found, 5 access denied, 87 invalid
  // parameter, 13 invalid data, 112 the spool's disk is full).
  std::optional<uint32_t> send_document(const std::filesystem::path& document, const JobParams& params,
                                        uint32_t& error);

  // The next event of `job` written after the job was made (events of
  // other jobs are left alone); nullopt when none comes within `timeout_ms`.
  std::optional<FaxEvent> wait_event(uint32_t job, int timeout_ms);

  // What the gateway last wrote about a device; nullopt when nothing.
  std::optional<DeviceStatus> device_status(uint32_t device_id);

  // A print job on the fax printer: pages drawn on its DC between the
  // page brackets; the document is started with the document name.
  std::optional<PrintJob> start_print_job(const JobParams& params);
  // Ends the document, deletes the DC and records the job; false (and
  // nothing of the job left) when the pages could not be written.
  bool end_print_job(PrintJob& job);

  // Appends lines to the owner-only status log.
  void log_status(const std::string& text);

  const std::filesystem::path& spool() const { return m_spool; }

 private:
  explicit Server(std::filesystem::path spool) : m_spool(std::move(spool)) {}
  std::optional<uint32_t> new_job();
  // 0 or the system error.
  int write_record(uint32_t job, const std::string& kind, const std::string& document, const JobParams& p);
  std::filesystem::path m_spool;
  size_t m_event_offset = 0;
  uint32_t m_event_job = 0;
  std::map<uint32_t, size_t> m_event_start;  // size of a job's events file when it was made
  struct PrintedDocument {
    JobParams params;
    std::shared_ptr<std::string> pdf;  // filled when the document ends
  };
  std::map<uint32_t, PrintedDocument> m_print;
};

}  // namespace platform::fax
