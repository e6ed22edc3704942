/*
 * Formats a fax device's status as labelled text lines and returns them as one string that ends
 * with a blank line. Each line passes through a bounded buffer before it is appended, and the two
 * times are reduced to hours, minutes and seconds, without a date.
 */
#include "common/comm/fax_status.h"

#include <cstdarg>
#include <cstdio>

#include "platform/proc/local_time.h"
#include "platform/proc/time_zone.h"

namespace yorb::comm {
namespace {

// A time of day in the locale's default form ("H:mm:ss"), at most 100
// characters.
std::string time_of_day(const platform::proc::TmRecord& t) {
  char buf[101];
  // The hour is not padded, while minutes and seconds are: five past nine gives 9:05:00.
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

// The attribute lets the compiler check the arguments against the format, which is the second
// parameter; the values start at the third.
void add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void add(std::string& out, const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  // Text beyond 1023 characters is cut, so a very long name cannot overrun the buffer.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  out += buf;
}

}  // namespace

std::string device_status_lines(const platform::fax::DeviceStatus& s) {
  namespace pp = platform::proc;
  std::string out;
  add(out, "Device Id:\t\t%d\n", static_cast<int>(s.device_id));
  add(out, "Device Name:\t\t%s\n", s.name.c_str());
  add(out, "CallerId:\t\t%s\n", s.caller_id.c_str());
  add(out, "CSID:\t\t\t%s\n", s.csid.c_str());
  add(out, "TSID:\t\t\t%s\n", s.tsid.c_str());
  add(out, "Page:\t\t\t%d of %d\n", static_cast<int>(s.current_page), static_cast<int>(s.total_pages));
  add(out, "DocumentName:\t\t%s\n", s.document.c_str());
  add(out, "JobType:\t\t%d\n", static_cast<int>(s.job_type));
  add(out, "PhoneNumber:\t\t%s\n", s.phone.c_str());
  add(out, "SenderName:\t\t%s\n", s.sender.c_str());
  add(out, "RecipientName:\t\t%s\n", s.recipient.c_str());
  add(out, "Size (in bytes):\t%d\n", static_cast<int>(s.size));
  add(out, "Status (see FPS flags):\t0x%x\n", s.status);
  // The submission time in local time; the start time as the service gives it.
  add(out, "Job Submited at %s\n", time_of_day(pp::local_time_at(s.submitted)).c_str());
  add(out, "Job transmission started at %s\n\n",
      time_of_day(pp::to_record(s.started, pp::TimeZone::from_rule(pp::PosixRule{}))).c_str());
  return out;
}

}  // namespace yorb::comm
