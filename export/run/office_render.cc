// LibreOffice Calc conversions.
#include "export/run/office_render.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/proc/spawn.h"

namespace yorb::tabulo {
namespace {

namespace stdfs = std::filesystem;

// Profiles a user's conversions take turns on: two conversions on one
// profile would meet in one program instance, which then converts nothing.
constexpr int kProfiles = 8;

// A file URL for the profile option.
std::string file_url(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Holds the lock of one free profile; waits (pumping) while all are busy.
class ProfileLock {
 public:
  ProfileLock(const std::function<void()>& pump, const std::function<bool()>& cancelled) {
    std::string base = user_folder("office");
    for (;;) {
      for (int n = 0; n < kProfiles && m_fd < 0; ++n) {
        std::string lock = base + "/profile" + std::to_string(n) + ".lock";
        int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
          m_fd = fd;
          m_profile = base + "/profile" + std::to_string(n);
        } else if (fd >= 0) {
          ::close(fd);
        }
      }
      if (m_fd >= 0 || (cancelled && cancelled())) return;
      if (pump) pump();
      ::usleep(50000);  // another conversion of this user ends first
    }
  }
  ~ProfileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  const std::string& profile() const { return m_profile; }

 private:
  int m_fd = -1;
  std::string m_profile;
};

// Settings of every conversion's profile. The program keeps a workbook's
// saved formula results unless told to recalculate on load; results must
// come from the cells as they are. It calculates and prints in its own
// locale, taken from the caller's environment unless set: era dates
// ("ggge"), weekday names ("aaa") and the Japanese number forms of the
// application need the Japanese one, whatever locale the caller runs in.
struct ProfileSetting {
  const char* path;
  const char* name;
  const char* value;
};
constexpr ProfileSetting kProfileSettings[] = {
    {"/org.openoffice.Office.Calc/Formula/Load", "OOXMLRecalcMode", "0"},
    {"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ja-JP"},
    {"/org.openoffice.Office.Linguistic/General", "DefaultLocale", "ja-JP"},
    {"/org.openoffice.Office.Linguistic/General", "DefaultLocale_CJK", "ja-JP"},
};

void set_profile(const std::string& profile) {
  stdfs::path file = stdfs::path(profile) / "user" / "registrymodifications.xcu";
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string before = text;
  if (text.rfind("</oor:items>") == std::string::npos)
    text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "</oor:items>\n";
  for (const auto& s : kProfileSettings) {
    const std::string head = std::string("<item oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name + "\"";
    const std::string item = head + " oor:op=\"fuse\"><value>" + s.value + "</value></prop></item>\n";
    if (text.find(item) != std::string::npos) continue;
    // The program writes one item a line: another value of ours goes.
    for (size_t at; (at = text.find(head)) != std::string::npos;) {
      size_t end = text.find('\n', at);
      text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    text.insert(text.rfind("</oor:items>"), item);
  }
  if (text == before) return;
  std::error_code ec;
  stdfs::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (stdfs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!m_path.empty()) stdfs::remove_all(m_path, ec);
}

std::string user_folder(const std::string& name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  stdfs::path base = cache && *cache ? stdfs::path(cache)
                     : home && *home ? stdfs::path(home) / ".cache"
                                     : stdfs::temp_directory_path() / ("tabulo32-" + std::to_string(::getuid()));
  stdfs::path folder = base / "tabulo32" / name;
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  stdfs::permissions(base / "tabulo32", stdfs::perms::owner_all, stdfs::perm_options::replace, ec);
  return folder.string();
}

std::optional<std::string> office_convert(const std::string& native_book, const std::string& format,
                                          const std::string& out_folder, const std::function<void()>& pump,
                                          const std::function<bool()>& cancelled) {
  ProfileLock lock(pump, cancelled);
  if (lock.profile().empty()) return std::nullopt;
  set_profile(lock.profile());
  // The program's own temporary files go to a folder of this conversion,
  // removed afterwards however the program ended.
  TempFolder temp("tabulo32-office-");
  if (temp.path().empty()) return std::nullopt;
  stdfs::path made = stdfs::path(out_folder) / stdfs::path(native_book).stem();
  made += "." + format;
  std::error_code ec;
  stdfs::remove(made, ec);
  auto process = platform::proc::Process::start(
      {"/usr/bin/env", "TMPDIR=" + temp.path(), "soffice", "-env:UserInstallation=" + file_url(lock.profile()),
       "--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo", "--convert-to", format, "--outdir",
       out_folder, native_book},
      nullptr, {.folder = "", .quiet = true});
  if (!process) return std::nullopt;
  bool stopped = false;
  DWORD code = process->wait_pumping([&] {
    if (pump) pump();
    if (!stopped && cancelled && cancelled()) {
      stopped = true;
      ::kill(process->pid(), SIGTERM);
    }
  });
  if (stopped || code != 0 || !stdfs::is_regular_file(made, ec) || stdfs::file_size(made, ec) == 0) {
    stdfs::remove(made, ec);
    return std::nullopt;
  }
  return made.string();
}

}  // namespace yorb::tabulo
