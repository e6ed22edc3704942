// A temporary C: drive with helpers to lay out files, run archiver
// commands and run the independent LHA tools (lhasa reads, jlha writes).
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive/archiver.h"
#include "platform/fs/temp_drives.h"

namespace archivetest {

namespace fsys = std::filesystem;

// The archiver's results, written out as numbers so that a changed code
// fails the tests.
constexpr int kBadCommand = 0x8001;
constexpr int kCannotOpen = 0x8002;
constexpr int kNoFiles = 0x8004;
constexpr int kUnsafeName = 0x8007;
constexpr int kBadData = 0x8008;
constexpr int kBadFolder = 0x8009;
constexpr int kDamaged = 0x800A;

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

// What a shell command writes to its standard output.
inline std::string shell_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// jlha in `dir` with `args`: the UTF-8 file names of the folder are read
// as UTF-8 whatever the test's locale, and its "y" option stores them as
// Shift-JIS.
inline int jlha(const fsys::path& dir, const std::string& args) {
  return shell("cd " + quote(dir) + " && env LC_ALL=C.UTF-8 jlha " + args);
}

// The CRC-16 of LHA (reflected 0xA001), bit by bit.
inline uint16_t lha_crc(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return static_cast<uint16_t>(crc);
}

// A level-0 or level-1 entry laid out byte by byte as the format has it,
// with the name exactly as given (Shift-JIS, "\" between folders): the
// old headers most Japanese archives carry. `data` is stored (-lh0-) and
// its header declares `declared` bytes. Level 1 carries `extensions`
// (type, data) after its fixed part.
struct OldEntry {
  int level = 0;
  std::string name, data, method = "-lh0-";
  int64_t declared = -1;  // -1: the data's own length
  std::vector<std::pair<unsigned char, std::string>> extensions;
};

inline std::string old_entry(const OldEntry& e) {
  auto put16 = [](std::string& s, uint32_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8 & 0xFF); };
  auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
  std::string ext;
  for (const auto& [type, data] : e.extensions) {
    ext += static_cast<char>(type);
    ext += data;
    put16(ext, 0);  // patched below to the next one's size
  }
  std::string h = "xx" + e.method;
  put32(h, static_cast<uint32_t>(e.data.size() + ext.size()));
  put32(h, static_cast<uint32_t>(e.declared < 0 ? static_cast<int64_t>(e.data.size()) : e.declared));
  put32(h, (40u << 25) | (1u << 21) | (2u << 16) | (3u << 11) | (4u << 5) | 3u);  // 2020-01-02 03:04:06
  h += '\x20';
  h += static_cast<char>(e.level);
  h += static_cast<char>(e.name.size());
  h += e.name;
  put16(h, lha_crc(e.data));
  if (e.level == 1) {
    h += 'U';
    put16(h, e.extensions.empty() ? 0 : static_cast<uint32_t>(e.extensions[0].second.size() + 3));
    // Each extension ends with the size of the next.
    size_t at = 0;
    for (size_t i = 0; i < e.extensions.size(); ++i) {
      at += e.extensions[i].second.size() + 3;
      uint32_t next = i + 1 < e.extensions.size() ? static_cast<uint32_t>(e.extensions[i + 1].second.size() + 3) : 0;
      ext[at - 2] = static_cast<char>(next & 0xFF);
      ext[at - 1] = static_cast<char>(next >> 8);
    }
  }
  h[0] = static_cast<char>(h.size() - 2);
  unsigned sum = 0;
  for (size_t i = 2; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
  h[1] = static_cast<char>(sum & 0xFF);
  return h + ext + e.data;
}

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
