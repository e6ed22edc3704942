// The steps after the build: starting the desktop's spreadsheet program
// on the result, the print preview and printing. The result is opened by
// this system, not by another application, so the workbook macro the
// print step names is not run.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/proc/desktop_apps.h"
#include "platform/fs/paths.h"
#include "common/util/runtime/message_pump.h"
#include "export/job/job_names.h"
#include "export/run/messages.h"
#include "export/run/pdf_printer.h"
#include "export/run/xls_run.h"
#include "platform/proc/spawn.h"
#include "platform/sheet/print_render.h"
#include "platform/sheet/sheet_error.h"

namespace yorb::tabulo {

namespace sheet = platform::sheet;

namespace {

// A PDF in the temporary folder that is removed when it goes out of scope.
class TempPdf {
 public:
  TempPdf() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tabulo32-XXXXXX.pdf").string();
    int fd = mkstemps(pattern.data(), 4);
    if (fd >= 0) {
      close(fd);
      m_path = pattern;
    }
  }
  ~TempPdf() {
    if (!m_path.empty()) std::remove(m_path.c_str());
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace

void XlsRun::after_steps() {
  if (m_job.StartExcel && !start_by_command()) return;
  if (m_job.PreviewAfter && !preview()) return;
  if (m_job.PrintAfter) print();
}

bool XlsRun::start_by_command() {
  // The desktop's program for workbooks, started from an argument list:
  // no shell sees the file name.
  auto native = platform::fs::to_native(m_names.result);
  std::string file = native ? native->string() : m_names.result;
  auto program = platform::proc::associated_program(".xlsx");
  std::string command = (program ? *program + " " : std::string()) + file;
  DWORD code = 2;  // no program: as a file the command cannot find
  if (program) {
    int error = 0;
    if (platform::proc::Process::start({*program, file}, &error)) return true;
    code = platform::proc::platform_error(error);
  }
  switch (code) {
    case 8: show(msg::kOutOfMemory, msg::kStartCaption); return false;
    case 3: show(msg::kPathNotFound, msg::kStartCaption); return false;
    case 193: show(msg::kBadExe, msg::kStartCaption); return false;
    case 2: show(msg::kFileNotFound, command.c_str()); return false;
    default: return true;  // as the original: other failures go on
  }
}

bool XlsRun::preview() {
  auto book = open_book(m_names.result);
  if (!book) return false;
  TempPdf pdf;
  auto viewer = platform::proc::associated_program(".pdf");
  if (!viewer) return show(msg::kNoViewer), false;
  if (pdf.path().empty() || sheet::render_print_pdf(*book, book->active_sheet(), pdf.path()) == 0)
    return show(msg::kNothingToPrint), false;
  int error = 0;
  auto process = platform::proc::Process::start({*viewer, pdf.path()}, &error);
  if (!process) return show(msg::kFileNotFound, (*viewer + " " + pdf.path()).c_str()), false;
  // The preview ends when its window is closed; the owner stays alive.
  process->wait_pumping([&] { MessageQueue(m_owner); });
  return true;
}

void XlsRun::print() {
  auto book = open_book(m_names.result);
  if (!book) return;
  try {
    book->select_sheet(m_job.SheetNo);
    std::string macro = field_text(m_job.MacroName);
    if (!macro.empty()) {
      show_about(msg::kMacroNotRun, macro);
      uint64_t last = uint64_t{m_pages} * m_job.PageRows;
      std::string letters = sheet::column_letters(static_cast<int>(m_job.Columns));
      // A run that built no page has no print area to set.
      if (last > 0 && last <= static_cast<uint64_t>(sheet::kMaxRow) && !letters.empty())
        book->set_print_area(book->active_sheet(), "$A$1:$" + letters + "$" + std::to_string(last));
    }
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kSheetFault, {m_names.result, e.what()}));
    return;
  }
  TempPdf pdf;
  if (pdf.path().empty() || sheet::render_print_pdf(*book, book->active_sheet(), pdf.path()) == 0)
    return show(msg::kNothingToPrint);
  if (!print_pdf(pdf.path(), m_names.result)) show(msg::kPrintFailed);
}

}  // namespace yorb::tabulo
