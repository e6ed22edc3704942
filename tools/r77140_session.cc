// r77140_session: sets the product library's shared state from a file, as
// the suite's other programs do before they start a program of this set,
// and shows what it holds.
//
//   r77140_session FILE      set the values the file names
//   r77140_session --show    print the values (the password only as set/empty)
//
// The file has lines "Name=Value" ('#' or ';' starts a comment): the names
// EnvironmentSw, ManagerSw, CorporationSw, AlreadySw, T020Sw, T030Sw,
// MemberCode (numbers), LoginID, LoginPW, VuskHostName (Shift-JIS texts).
// Names not in the file keep their values. It may hold the database
// password: keep it readable by its owner only. Exit codes: 0 done, 1 a bad
// file, 2 bad arguments, 3 the shared section is refused.
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "platform/shm/shared_section.h"
#include "product/setup/session_exports.h"
#include "product/setup/session_state.h"
#include "shared/shared_session.h"

namespace {

struct Switch {
  const char* name;
  BYTE (*get)();
  void (*set)(BYTE);
};

constexpr Switch kSwitches[] = {
    {"EnvironmentSw", GetEnvironmentSw, SetEnvironmentSw},
    {"ManagerSw", GetManagerSw, SetManagerSw},
    {"CorporationSw", GetCorporationSw, SetCorporationSw},
    {"AlreadySw", GetAlreadySw, SetAlreadySw},
    {"T020Sw", GetT020Sw, SetT020Sw},
    {"T030Sw", GetT030Sw, SetT030Sw},
};

struct Text {
  const char* name;
  char* (*get)();
  void (*set)(const char*);
};

constexpr Text kTexts[] = {{"LoginID", GetLoginID, SetLoginID},
                           {"LoginPW", GetLoginPW, SetLoginPW},
                           {"VuskHostName", GetVuskHostName, SetVuskHostName}};

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Shift-JIS to UTF-8 for the terminal.
std::string to_terminal(const char* sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return sjis;
  std::string in(sjis), out(in.size() * 3 + 1, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  size_t done = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return in;
  out.resize(out.size() - room);
  return out;
}

bool read_number(const std::string& name, const std::string& value, unsigned long limit, unsigned long* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno != 0 || n > limit) {
    std::fprintf(stderr, "r77140_session: %s: not a number from 0 to %lu: %s\n", name.c_str(), limit, value.c_str());
    return false;
  }
  *out = n;
  return true;
}

int show() {
  for (const Switch& s : kSwitches) std::printf("%s=%u\n", s.name, s.get());
  std::printf("MemberCode=%u\n", GetMemberCode());
  std::printf("LoginID=%s\n", to_terminal(GetLoginID()).c_str());
  std::printf("LoginPW=%s\n", GetLoginPW()[0] ? "(set)" : "(empty)");
  std::printf("VuskHostName=%s\n", to_terminal(GetVuskHostName()).c_str());
  return 0;
}

int apply(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) {
    std::fprintf(stderr, "r77140_session: cannot read %s\n", path);
    return 1;
  }
  if (st.st_mode & 077) std::fprintf(stderr, "r77140_session: warning: %s is readable by others\n", path);
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(in, line);) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    size_t eq = t.find('=');
    if (eq != std::string::npos) values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
  }
  // Check everything before writing anything.
  std::map<std::string, unsigned long> numbers;
  for (const auto& [name, value] : values) {
    bool known = name == "MemberCode";
    for (const Switch& s : kSwitches) known = known || name == s.name;
    for (const Text& t : kTexts) known = known || name == t.name;
    if (!known) {
      std::fprintf(stderr, "r77140_session: unknown name: %s\n", name.c_str());
      return 1;
    }
    unsigned long n = 0;
    if (name == "MemberCode" && !read_number(name, value, 65535, &n)) return 1;
    for (const Switch& s : kSwitches)
      if (name == s.name && !read_number(name, value, 255, &n)) return 1;
    numbers[name] = n;
  }
  for (const Switch& s : kSwitches)
    if (values.count(s.name)) s.set(static_cast<BYTE>(numbers[s.name]));
  if (values.count("MemberCode")) SetMemberCode(static_cast<WORD>(numbers["MemberCode"]));
  for (const Text& t : kTexts)
    if (values.count(t.name)) t.set(values[t.name].c_str());
  return 0;
}

// The values must reach the section every process shares: when it is
// refused (made by another account, or open to others) the library falls
// back on a private copy that ends with this process.
bool section_refused() {
  if (platform::shm::map_section(setup::kSharedSessionSection, sizeof(SharedSession))) return false;
  std::fprintf(stderr,
               "r77140_session: the shared section %s is refused (made by another account or open to others); "
               "nothing is set or shown\n",
               platform::shm::section_path(setup::kSharedSessionSection).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool show_asked = argc == 2 && std::strcmp(argv[1], "--show") == 0;
  const bool file_given = argc == 2 && argv[1][0] != '-';
  if (!show_asked && !file_given) {
    std::fprintf(stderr, "usage: r77140_session FILE | --show\n");
    return 2;
  }
  if (section_refused()) return 3;
  return show_asked ? show() : apply(argv[1]);
}
