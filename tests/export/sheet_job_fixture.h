// A job folder on a test drive, layouts made and results read back by the
// independent tool (openpyxl, msoffcrypto-tool), scripted message boxes
// and a desktop of its own for the after-steps.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs/paths.h"
#include "export/run/message_pace.h"
#include "export/tabulo32.h"
#include "platform/codepage/utf8.h"
#include "platform/fs/temp_drives.h"
#include "platform/proc/clock.h"
#include "platform/profile/win_ini.h"
#include "platform/settings/settings.h"
#include "shared/xls_job.h"
#include "tests/support/saved_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/sheet_tool.h"

namespace exporttest {

namespace stdfs = std::filesystem;

inline std::string run_tool(const std::string& args) {
  int status = 0;
  std::string out = testsupport::run_sheet_tool(args, &status);
  EXPECT_EQ(status, 0) << args;
  return out;
}

// A tool's answer as Shift-JIS lines, sorted: facts whose order says nothing.
inline std::vector<std::string> sorted_lines(const std::string& utf8) {
  std::string text = platform::codepage::from_utf8(utf8);
  std::vector<std::string> lines;
  for (size_t pos = 0, nl; pos < text.size(); pos = nl + 1) {
    nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class SheetJobTest : public ::testing::Test {
 protected:
  platform::fs::TempDrives m_drives{"C:fixed"};
  testsupport::ScriptedBoxes m_boxes{std::deque<int>(64, 1)};
  std::string m_base = "C:\\JOB\\OUT";

  void SetUp() override {
    // The office program's profile, caches and settings stay in the
    // test's own folder: the user's home is left as found.
    const stdfs::path home = m_drives.root() / "home";
    stdfs::create_directories(home);
    set_env("HOME", home.string());
    set_env("XDG_CACHE_HOME", (home / ".cache").string());
    set_env("XDG_CONFIG_HOME", (home / ".config").string());
    stdfs::create_directories(native("C:\\JOB"));
    platform::settings::set_override("XlsLayoutPassword", "");
    // Messages go through before every line, as the cancel test counts lines.
    yorb::tabulo::MessagePace::set_interval_ms(0);
  }
  void TearDown() override {
    platform::settings::clear_overrides();
    yorb::tabulo::MessagePace::set_interval_ms(10);
    m_env.restore();
  }

  stdfs::path native(const std::string& win) { return platform::fs::to_native(win).value_or(""); }
  std::string file(const std::string& ext) { return native(m_base + ext).string(); }
  bool exists(const std::string& ext) { return stdfs::exists(file(ext)); }

  // The layout: template rows 1..rows, columns, made by openpyxl and, with
  // a password, encrypted and checked by msoffcrypto-tool.
  // `options`: the tool's "palette", "refs".
  void layout(int rows, int columns, const std::string& password = "", const std::string& options = "") {
    std::string plain = file(".plain.xlsx");
    run_tool("layout '" + plain + "' " + std::to_string(rows) + " " + std::to_string(columns) + " " + options);
    if (password.empty()) {
      stdfs::rename(plain, file(".lay"));
    } else {
      run_tool("encrypt '" + plain + "' '" + file(".lay") + "' '" + password + "'");
      stdfs::remove(plain);
    }
  }

  // Records, each ended by CR LF (Shift-JIS text as written).
  void job_file(const std::vector<std::string>& lines, bool last_line_ended = true) {
    std::ofstream out(file(".txt"), std::ios::binary);
    for (size_t i = 0; i < lines.size(); ++i) {
      out << lines[i];
      if (i + 1 < lines.size() || last_line_ended) out << "\r\n";
    }
  }

  XlsJob job(uint8_t mode, uint32_t page_rows, uint32_t columns) {
    XlsJob j;
    std::memset(&j, 0, sizeof j);
    std::snprintf(j.BasePath, sizeof j.BasePath, "%s", m_base.c_str());
    std::snprintf(j.Extension, sizeof j.Extension, "xlsx");
    j.PageMode = mode;
    j.PageRows = page_rows;
    j.Columns = columns;
    j.UseLayout = 1;
    j.BlockRows = 1;
    return j;
  }

  // Page mode 0 with its header and detail-block rows.
  XlsJob growing_job(uint32_t page_rows, uint32_t columns, uint32_t header_rows, uint32_t block_rows) {
    XlsJob j = job(0, page_rows, columns);
    j.HeaderRows = header_rows;
    j.BlockRows = block_rows;
    return j;
  }

  void run(XlsJob& j) { Tabulo32XlsCreate(0, "テスト", &j); }

  // A small result made by a job, and the job then set to print it on
  // sheet 1 without a build.
  XlsJob printing_a_small_result() {
    layout(5, 2);
    job_file({"DAT,1,1,x\t"});
    XlsJob j = job(1, 5, 2);
    run(j);
    EXPECT_TRUE(exists(".xlsx"));
    j.UseLayout = 0;
    j.PrintAfter = 1;
    j.SheetNo = 1;
    return j;
  }

  // The result as the independent reader sees it, one fact a line
  // (Shift-JIS, like everything the tests compare).
  std::vector<std::string> dump(const std::string& ext = ".xlsx") {
    std::string text = platform::codepage::from_utf8(run_tool("dump '" + file(ext) + "'"));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      lines.push_back(text.substr(pos, nl - pos));
      pos = nl == std::string::npos ? text.size() : nl + 1;
    }
    if (std::getenv("YORB_SHOW_DUMP")) std::fputs(text.c_str(), stderr);
    return lines;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& b : m_boxes.shown()) t.push_back(b.text);
    return t;
  }

  void set_env(const std::string& name, const std::string& value) { m_env.set(name, value); }

  // A desktop whose workbook program and PDF viewer append their
  // arguments to `record`.
  stdfs::path fake_desktop(const std::string& sheet_program_exec = "") {
    stdfs::path root = m_drives.root() / "desktop";
    auto put = [&](const std::string& rel, const std::string& text) {
      stdfs::create_directories((root / rel).parent_path());
      std::ofstream(root / rel) << text;
    };
    put("data/mime/globs2",
        "50:application/vnd.openxmlformats-officedocument.spreadsheetml.sheet:*.xlsx\n50:application/pdf:*.pdf\n");
    put("config/mimeapps.list",
        "[Default Applications]\napplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet=sheet.desktop;\n"
        "application/pdf=viewer.desktop;\n");
    std::string sheet = sheet_program_exec.empty() ? (root / "bin/sheet").string() : sheet_program_exec;
    put("data/applications/sheet.desktop", "[Desktop Entry]\nType=Application\nExec=" + sheet + " %f\n");
    put("data/applications/viewer.desktop", "[Desktop Entry]\nType=Application\nExec=" + (root / "bin/viewer").string() + " %f\n");
    for (const char* prog : {"sheet", "viewer"}) {
      put(std::string("bin/") + prog, "#!/bin/sh\necho " + std::string(prog) + " \"$@\" >> '" + (root / "record").string() +
                                          "'\n[ -f \"$1\" ] && head -c 4 \"$1\" >> '" + (root / "record").string() + "'\necho >> '" +
                                          (root / "record").string() + "'\n");
      chmod((root / "bin" / prog).c_str(), 0755);
    }
    set_env("XDG_DATA_HOME", (root / "data").string());
    set_env("XDG_DATA_DIRS", (root / "none").string());
    set_env("XDG_CONFIG_HOME", (root / "config").string());
    set_env("XDG_CONFIG_DIRS", (root / "none").string());
    return root;
  }

  // A default printer whose port is a folder; the folder.
  stdfs::path default_printer() {
    stdfs::create_directories(native("C:\\WINDOWS"));
    EXPECT_TRUE(platform::profile::declare_printer({"Sheets", "YPDF", "C:\\PRINTOUT\\"}));
    EXPECT_TRUE(platform::profile::set_default_printer("Sheets"));
    stdfs::create_directories(native("C:\\PRINTOUT"));
    return native("C:\\PRINTOUT");
  }

  // What the fake programs recorded, once `lines` lines are there (or what
  // they had after 30 s: they run as programs of their own, late on a busy
  // machine).
  static std::string wait_record(const stdfs::path& root, size_t lines) {
    std::string text;
    platform::proc::SystemClock clock;
    for (const uint64_t until = clock.monotonic_ms() + 30000;;) {
      std::ifstream in(root / "record");
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines || clock.monotonic_ms() >= until) break;
      usleep(10000);
    }
    return text;
  }

 private:
  testsupport::SavedEnv m_env;
};

}  // namespace exporttest
