// A temporary drive table (A: removable, C: fixed) for the file-helper
// tests, with helpers to lay out and read back files by their paths in
// the system's form.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/util/file/file_handle.h"
#include "platform/fs/temp_drives.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace filetest {

// `size` bytes of a pattern that differs from one position to the next.
inline std::string pattern_bytes(size_t size, unsigned seed = 7) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xFF);
  return out;
}

// Files of this process cannot grow beyond `bytes` while it lives: a write
// past the limit comes back short, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_handler);
  }

 private:
  rlimit m_saved{};
  sighandler_t m_handler;
};

// For death tests: answers every box with Cancel and writes "box-matched"
// to stderr when a box shows the expected text, so the test can tell which
// fatal message ended the program.
class ExpectFatalText : public platform::win::AnswerSource {
 public:
  explicit ExpectFatalText(std::string text) : m_text(std::move(text)) {}
  int answer(const platform::win::MessageBoxRequest& box) override {
    if (box.text == m_text) std::fputs("box-matched\n", stderr);
    return platform::win::IDCANCEL;
  }
  static void install(const std::string& text) {
    platform::win::set_answer_source(std::make_shared<ExpectFatalText>(text));
  }

 private:
  std::string m_text;
};

class DriveTest : public ::testing::Test {
 protected:
  platform::fs::TempDrives m_drives{"A:removable;C:fixed"};

  std::filesystem::path native(const std::string& win_path) {
    auto p = yorb::file::native_path(win_path);
    EXPECT_TRUE(p.has_value()) << win_path;
    return p.value_or("");
  }
  void write(const std::string& win_path, const std::string& bytes) {
    auto p = native(win_path);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void make_folder(const std::string& win_path) { std::filesystem::create_directories(native(win_path)); }
  std::string read(const std::string& win_path) {
    std::ifstream in(native(win_path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& win_path) { return yorb::file::path_exists(win_path); }
  // Names in a folder (native listing), dot-files included.
  std::vector<std::string> names_in(const std::string& win_folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(native(win_folder))) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace filetest
