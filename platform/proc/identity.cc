// Computer and user names.
#include "platform/proc/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/codepage/sjis.h"
#include "platform/settings/settings.h"

namespace platform::proc {

std::string computer_name() {
  std::string name = settings::get_or_empty("ComputerName");
  if (name.empty()) {
    char host[256] = {};
    // One byte is held back from the zeroed buffer, so the name is terminated even if the host
    // name was cut to fit.
    if (::gethostname(host, sizeof host - 1) == 0) name = host;
    name = name.substr(0, name.find('.'));
  }
  name = codepage::fold_upper(name);
  size_t keep = 0;
  for (size_t i = 0; i < name.size(); i += codepage::char_length(name, i)) {
    // The limit counts bytes but cuts between characters: after 14 single bytes, a two-byte
    // character would reach 16 and is left out whole.
    if (i + codepage::char_length(name, i) > 15) break;
    keep = i + codepage::char_length(name, i);
  }
  return name.substr(0, keep);
}

std::string user_name() {
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  // A user without an entry gives 0 with found null, so both are tested. The name points into buf
  // and is copied into the result before buf goes.
  if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) return found->pw_name;
  for (const char* var : {"USER", "LOGNAME"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

}  // namespace platform::proc
