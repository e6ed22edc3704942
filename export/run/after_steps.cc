// The steps after the build: starting the desktop's spreadsheet program
// on the result, the print preview and printing. The pages are laid out
// and the formulas computed by LibreOffice Calc (office_render.h), so
// they show what an office program shows. The result is opened by this
// system, not by another application, so the workbook macro the print
// step names is not run.
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/util/runtime/interrupt_dlg_box.h"
#include "common/util/runtime/message_pump.h"
#include "export/job/job_names.h"
#include "export/run/messages.h"
#include "export/run/office_limits.h"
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

// Previews older than this are shown no more.
constexpr auto kPreviewLife = std::chrono::hours(24);

// The name of this process's previews in the preview folder.
std::string preview_prefix() { return "p" + std::to_string(::getpid()) + "-"; }

// A new folder for one preview. This process's earlier previews and any a
// day old go first; others' recent ones stay.
std::string own_preview_folder() {
  const stdfs::path base = user_folder("preview");
  const std::string mine = preview_prefix();
  const auto now = stdfs::file_time_type::clock::now();
  std::error_code ec;
  std::vector<stdfs::path> gone;
  for (const auto& entry : stdfs::directory_iterator(base, ec)) {
    std::string name = entry.path().filename().string();
    auto written = entry.last_write_time(ec);
    if (name.rfind(mine, 0) == 0 || (!ec && now - written > kPreviewLife)) gone.push_back(entry.path());
  }
  for (const auto& p : gone) stdfs::remove_all(p, ec);
  std::string pattern = (base / (mine + "XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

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

std::optional<std::string> XlsRun::render_pages(std::unique_ptr<sheet::Workbook> owned, const std::string& folder) {
  sheet::Workbook& book = *owned;
  // Only the active sheet is printed, as the Print dialog does by default.
  std::string stem = stdfs::path(platform::fs::to_native(m_names.base).value_or("Tabulo32")).filename().string();
  std::string copy = (stdfs::path(folder) / (stem.empty() ? "Tabulo32" : stem)).string() + ".xlsx";
  try {
    // The results come from the cells as they are, not as last saved.
    book.drop_results();
    book.show_only(book.active_sheet());
    book.save_as(copy);
    auto uncomputable = uncomputable_formulas(book);
    std::erase_if(uncomputable, [&](const UncomputableFormula& u) { return u.sheet != book.active_index(); });
    owned.reset();
    // The freed cells go back to the system, not only to this process's
    // heap, for the conversion's whole length.
    malloc_trim(0);
    if (!uncomputable.empty()) show(msg::fill(msg::kUncomputablePrinted, {uncomputable_list(uncomputable)}));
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
  // Each preview has a folder of its own in this user's preview folder,
  // kept after the viewer ends (a viewer may hand the file to one already
  // running and end at once): another process may still show its own.
  std::string folder = own_preview_folder();
  if (folder.empty()) return show(msg::kRenderFailed), false;
  auto pdf = render_pages(std::move(book), folder);
  if (!pdf) return false;
  int error = 0;
  auto process = platform::proc::Process::start({*viewer, *pdf}, &error);
  if (!process) return show(msg::kFileNotFound, (*viewer + " " + *pdf).c_str()), false;
  // The preview ends when its window is closed; the owner stays alive.
  process->wait_pumping([&] { MessageQueue(m_owner); });
  return true;
}

void XlsRun::print() {
  // A control-code printer takes its codes only: no page goes to it.
  if (auto name = control_code_default_printer()) return show_about(msg::kControlCodePrinter, *name);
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
  TempFolder folder("tabulo32-");
  if (folder.path().empty()) return show(msg::kPrintFailed);
  auto pdf = render_pages(std::move(book), folder.path());
  if (!pdf) return;
  if (!print_pdf(*pdf, m_names.result)) show(msg::kPrintFailed);
}

}  // namespace yorb::tabulo
