// /proc readers.
#include "platform/proc/process_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/proc/last_error.h"

namespace platform::proc {
namespace {

// Builds process records from the text files under /proc. list_processes walks the numeric folder
// names and own_memory takes the caller's own id; both go through process_info, which reads stat,
// status and the exe link. A file that cannot be opened reads as an empty string, and an empty
// stat is how process_info recognises a process that is gone.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "VmRSS:   1234 kB" -> bytes.
uint64_t status_bytes(const std::string& status, const char* key) {
  // The newline ties the match to the start of a line, and the 2 skips that newline and the colon.
  // 1234 kB gives 1263616. A missing line, as with kernel threads, gives 0.
  size_t at = status.find(std::string("\n") + key + ":");
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + std::string(key).size() + 2, nullptr, 10) * 1024;
}

}  // namespace

std::optional<ProcessInfo> process_info(pid_t pid) {
  std::string base = "/proc/" + std::to_string(pid);
  std::string stat = read_all(base + "/stat");
  // The name may itself hold blanks and parentheses, so it runs from the first "(" to the last
  // ")"; splitting the whole line at blanks would shift the later fields.
  size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) {
    platform::set_last_error(platform::ERROR_INVALID_PARAMETER);  // no such process
    return std::nullopt;
  }
  ProcessInfo info;
  info.pid = pid;
  info.name = stat.substr(open + 1, close - open - 1);
  // Fields after the name: state ppid pgrp session tty tpgid flags minflt
  // cminflt majflt ...
  std::istringstream rest(stat.substr(close + 2));
  std::string state;
  long long ppid = 0, skip = 0;
  unsigned long long minflt = 0, cminflt = 0, majflt = 0;
  rest >> state >> ppid >> skip >> skip >> skip >> skip >> skip >> minflt >> cminflt >> majflt;
  info.parent = static_cast<pid_t>(ppid);
  info.memory.page_faults = minflt + majflt;
  // The added newline lets status_bytes match a key on the first line too.
  std::string status = "\n" + read_all(base + "/status");
  info.memory.working_set = status_bytes(status, "VmRSS");
  info.memory.peak_working_set = status_bytes(status, "VmHWM");
  info.memory.pagefile_usage = status_bytes(status, "VmData");
  info.memory.peak_pagefile_usage = status_bytes(status, "VmPeak");
  std::error_code ec;
  auto exe = std::filesystem::read_symlink(base + "/exe", ec);
  if (!ec) info.exe = exe.string();
  return info;
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  std::error_code ec;
  // An error during the walk ends the loop, and the processes gathered so far are still returned.
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (auto info = process_info(static_cast<pid_t>(std::stol(name)))) out.push_back(std::move(*info));
  }
  std::sort(out.begin(), out.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  return out;
}

MemoryCounters own_memory() {
  auto info = process_info(::getpid());
  return info ? info->memory : MemoryCounters{};
}

}  // namespace platform::proc
