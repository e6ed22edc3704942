// Device jobs of the file family: written into an unnamed temporary file,
// delivered whole to the printer when closed.
#include "common/print/printer_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "common/util/file/file_messages.h"
#include "platform/codepage/sjis.h"
#include "platform/print/device_names.h"
#include "platform/print/ports.h"
#include "platform/print/printers.h"
#include "platform/profile/win_ini.h"

namespace yorb::print {
namespace {

namespace pp = platform::print;
namespace prof = platform::profile;

struct DeviceJob {
  pp::Port port;
  std::string name;
};

std::mutex g_mutex;
std::map<HFILE, DeviceJob> g_jobs;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool cups_name(std::string_view name) { return name.size() >= 5 && upper(name.substr(0, 5)) == "CUPS:"; }

// "LPT1:", "lpt1", "LPT1.TXT" and "C:\LPT1" are one device; "CUPS:"
// keeps its queue name; empty for a path that names a file.
std::string device_key(std::string_view name) {
  if (cups_name(name)) return "CUPS:" + std::string(name.substr(5));
  return pp::reserved_device(name).value_or(std::string());
}

// The declared control-code printer on the device, as its port says.
std::optional<pp::Port> printer_on(std::string_view name) {
  std::string key = device_key(name);
  std::optional<prof::PrinterDeclaration> found;
  if (key.empty()) return std::nullopt;
  if (key == "PRN") {
    auto parts = prof::split_device_line(prof::default_printer_device());
    if (parts.size() >= 3) found = prof::PrinterDeclaration{parts[0], parts[1], parts[2]};
  } else {
    for (const auto& p : prof::declared_printers()) {
      bool same = cups_name(key) ? cups_name(p.port) && p.port.substr(5) == key.substr(5) : device_key(p.port) == key;
      if (same) {
        found = p;
        break;
      }
    }
  }
  // The file family writes control codes: a page printer cannot take them;
  // nor can a port that leads nowhere (a missing folder, a device port).
  if (!found || !pp::control_code_driver(found->driver)) return std::nullopt;
  auto port = pp::parse_port(found->port);
  if (!port || !pp::reachable(*port)) return std::nullopt;
  return port;
}

HFILE unnamed_file() {
  std::string dir = std::filesystem::temp_directory_path().string();
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd >= 0 ? fd : HFILE_ERROR;
}

}  // namespace

bool is_device_name(std::string_view path) { return !device_key(path).empty(); }

HFILE open_device(std::string_view name) {
  auto port = printer_on(name);
  HFILE file = port ? unnamed_file() : HFILE_ERROR;
  if (file == HFILE_ERROR) {
    file::warn_path(0, "PrinterOpen()", file::kCannotOpen, name);
    return HFILE_ERROR;
  }
  std::lock_guard lock(g_mutex);
  g_jobs[file] = DeviceJob{*port, std::string(name)};
  return file;
}

bool close_device(HFILE file) {
  DeviceJob job;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_jobs.find(file);
    if (it == g_jobs.end()) return false;
    job = it->second;
    g_jobs.erase(it);
  }
  platform::gdi::FinishedDocument doc;
  doc.name = job.name;
  doc.raw = true;
  char buf[65536];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(file, buf, sizeof buf, at)) > 0; at += n) doc.bytes.append(buf, static_cast<size_t>(n));
  ::close(file);
  if (!pp::deliver(job.port, doc)) file::warn_path(0, "PrinterClose()", file::kCannotClose, job.name);
  return true;
}

}  // namespace yorb::print
