// A temporary C: drive with helpers to lay out files, run archiver
// commands and run the independent LHA tools (lhasa reads, jlha writes).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/archive/archiver.h"
#include "platform/fs/temp_drives.h"

namespace archivetest {

namespace fsys = std::filesystem;

inline std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Text-like data: words from a small vocabulary, so that it compresses.
inline std::string text_bytes(size_t n, unsigned seed) {
  static const char* words[] = {"part ", "number ", "ブレーキ", "パッド ", "compatible ", "\r\n", "0123 ", "品番 "};
  std::mt19937 gen(seed);
  std::string s;
  while (s.size() < n) s += words[gen() % 8];
  s.resize(n);
  return s;
}

inline void write_file(const fsys::path& p, const std::string& data) {
  fsys::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

inline std::string read_file(const fsys::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string quote(const fsys::path& p) { return "'" + p.string() + "'"; }

// Runs a shell command of the test (tools only, never the code under test).
inline int shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

class ArchiveTest : public ::testing::Test {
 protected:
  platform::fs::TempDrives drives{"C:fixed"};
  fsys::path c() const { return drives.folder('C'); }

  int run(const std::string& line, std::string* output = nullptr) {
    char buf[8192] = {};
    int r = platform::archive::run(0, line.c_str(), buf, sizeof buf);
    if (output) *output = buf;
    return r;
  }
};

}  // namespace archivetest
