// The print tests' fixture: a print context with the control strings of a
// printer type, a recording printer DC that keeps each pass-through
// record as it came, and a spool file read back record by record.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/print/multi_calls.h"
#include "common/print/spool_replay.h"
#include "common/util/printer_settings/control_codes.h"
#include "platform/fs/temp_drives.h"
#include "platform/gdi/gdi.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "shared/print_context.h"
#include "tests/support/scripted_boxes.h"

namespace printtest {

namespace gdi = platform::gdi;

// Bytes written as hexadecimal pairs: "1B 40".
inline std::string hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

// The records of a spool file's bytes, each as hexadecimal.
inline std::vector<std::string> spool_records(const std::string& file) {
  std::vector<std::string> out;
  for (size_t i = 0; i + 2 <= file.size();) {
    size_t n = static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8;
    out.push_back(hex(std::string_view(file).substr(i + 2, n)));
    i += 2 + n;
  }
  return out;
}

// For death tests: every box's caption and text go to stderr, then
// Cancel (which ends a fatal box).
class EchoCancel : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest& box) override {
    std::fprintf(stderr, "BOX<%s|%s>\n", box.caption.c_str(), box.text.c_str());
    return platform::win::IDCANCEL;
  }
  static void install() { platform::win::set_answer_source(std::make_shared<EchoCancel>()); }
};

class PrintTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (m_recorder) gdi::delete_dc(m_recorder);
    if (m_spool >= 0) ::close(m_spool);
  }

  void use_type(int type, int char_mode = 0) {
    pc.PrinterType = static_cast<uint8_t>(type);
    yorb::printer::fill_control_codes(pc);
    pc.CharMode = static_cast<uint8_t>(char_mode);
  }

  // A printer DC in a page, in cDC1, mode 1; its escapes keep each record
  // (or, with `accept` false, refuse it).
  HDC recorder(bool accept = true) {
    if (m_recorder) gdi::delete_dc(m_recorder);
    gdi::PrinterSetup setup;
    setup.device = "Recorder";
    setup.raw_sink = [this, accept](const std::string& bytes) {
      if (!accept) return -1;
      records.push_back(hex(bytes));
      return static_cast<int>(bytes.size()) + 1;
    };
    m_recorder = gdi::create_printer_dc(setup);
    gdi::start_doc(m_recorder, "test");
    gdi::start_page(m_recorder);
    pc.cDC1.hDC = pc.cDC1.hAttribDC = m_recorder;
    pc.PrintMode = 1;
    return m_recorder;
  }

  // Mode 2 into a fresh spool file.
  void spool() {
    if (m_spool >= 0) ::close(m_spool);
    m_spool_path = m_drives.root() / "page.spl";
    m_spool = ::open(m_spool_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    pc.OutputFile = m_spool;
    pc.PrintMode = 2;
  }
  std::string spool_bytes() {
    std::ifstream in(m_spool_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  platform::fs::TempDrives m_drives{"C:fixed"};
  testsupport::ScriptedBoxes boxes;
  PrintContext pc{};
  std::vector<std::string> records;  // escapes that reached the recorder

 private:
  HDC m_recorder = 0;
  int m_spool = -1;
  std::filesystem::path m_spool_path;
};

// One drawn page (a rectangle) as a document named `title` on the
// printer of `pc`, which must take it whole.
inline void print_drawn_page(PrintContext& pc, const std::string& title) {
  gdi::start_doc(pc.cDC1.hDC, title.c_str());
  pc.PrintMode = 3;
  YorbStartPage(&pc);
  MultiRectangle(&pc, 100, 100, 400, 400);
  YorbEndPage(&pc);
  ASSERT_GT(gdi::end_doc(pc.cDC1.hDC), 0);
}

}  // namespace printtest
