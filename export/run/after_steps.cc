// The steps after the build: starting the desktop's spreadsheet program
// on the result, the print preview and printing. The pages are laid out
// and the formulas computed by LibreOffice Calc (office_render.h), so
// they show what an office program shows. The result is opened by this
// system, not by another application, so the workbook macro the print
// step names is not run.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/util/runtime/interrupt_dlg_box.h"
#include "common/util/runtime/message_pump.h"
#include "export/job/job_names.h"
#include "export/run/messages.h"
#include "export/run/office_render.h"
#include "export/run/pdf_printer.h"
#include "export/run/xls_run.h"
#include "platform/fs/paths.h"
#include "platform/proc/desktop_apps.h"
#include "platform/proc/spawn.h"
#include "platform/sheet/sheet_error.h"
#include "platform/win/window.h"

namespace yorb::tabulo {

namespace sheet = platform::sheet;
namespace stdfs = std::filesystem;

namespace {

// A folder of its own in the temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (stdfs::temp_directory_path() / "tabulo32-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) stdfs::remove_all(m_path, ec);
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

std::optional<std::string> XlsRun::render_pages(sheet::Workbook& book, const std::string& folder) {
  // Only the active sheet is printed, as the Print dialog does by default.
  std::string stem = stdfs::path(platform::fs::to_native(m_names.base).value_or("Tabulo32")).filename().string();
  std::string copy = (stdfs::path(folder) / (stem.empty() ? "Tabulo32" : stem)).string() + ".xlsx";
  try {
    book.show_only(book.active_sheet());
    book.save_as(copy);
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kSheetFault, {m_names.result, e.what()}));
    return std::nullopt;
  }
  // The window goes on and the box shows that work is under way.
  CInterruptDlgBox box(m_owner, m_caption.c_str(), yorb::runtime::kInterruptDlgTabulo32);
  box.m_maximum = 1;
  box.m_cancel_visible = 1;
  box.create();
  if (box.hwnd()) platform::win::set_window_text(box.hwnd(), msg::kRenderTitle);
  auto pdf = office_convert(copy, "pdf", folder, [&] { MessageQueue(m_owner); }, [&] { return box.m_interrupted != 0; });
  bool cancelled = box.m_interrupted != 0;
  if (!cancelled) box.destroy();
  std::error_code ec;
  stdfs::remove(copy, ec);
  if (!pdf && !cancelled) show(msg::kRenderFailed);
  return pdf;
}

bool XlsRun::preview() {
  auto book = open_book(m_names.result);
  if (!book) return false;
  auto viewer = platform::proc::associated_program(".pdf");
  if (!viewer) return show(msg::kNoViewer), false;
  // The preview stays in this user's folder until the next one replaces
  // it: a viewer may hand the file to one already running and end at once.
  std::string folder = user_folder("preview");
  std::error_code ec;
  for (const auto& old : stdfs::directory_iterator(folder, ec)) stdfs::remove_all(old.path(), ec);
  auto pdf = render_pages(*book, folder);
  if (!pdf) return false;
  int error = 0;
  auto process = platform::proc::Process::start({*viewer, *pdf}, &error);
  if (!process) return show(msg::kFileNotFound, (*viewer + " " + *pdf).c_str()), false;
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
  TempFolder folder;
  if (folder.path().empty()) return show(msg::kPrintFailed);
  auto pdf = render_pages(*book, folder.path());
  if (!pdf) return;
  if (!print_pdf(*pdf, m_names.result)) show(msg::kPrintFailed);
}

}  // namespace yorb::tabulo
