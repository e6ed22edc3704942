// The build of a spreadsheet run: layout, pass 1, the intermediate
// workbook, passes 2 and 3 and the result.
#include "export/run/xls_run.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fs/paths.h"
#include "common/util/message_box.h"
#include "common/util/runtime/interrupt_dlg_box.h"
#include "common/util/runtime/message_pump.h"
#include "export/job/job_file.h"
#include "export/run/messages.h"
#include "export/run/office_limits.h"
#include "export/run/office_render.h"
#include "platform/codepage/utf8.h"
#include "platform/settings/settings.h"
#include "platform/sheet/sheet_error.h"
#include "platform/win/window.h"

namespace yorb::tabulo {

namespace sheet = platform::sheet;

XlsRun::XlsRun(HWND owner, const char* caption, const XlsJob& job)
    : m_owner(owner), m_caption(caption ? caption : ""), m_job(job), m_names(job_names(job)) {}

XlsRun::~XlsRun() = default;

void XlsRun::show(const std::string& text, const char* caption) {
  OkMessageBox(m_owner, caption ? caption : m_caption.c_str(), text.c_str());
}

void XlsRun::show_about(const char* format, const std::string& arg) { show(msg::fill(format, {arg})); }

void XlsRun::run() {
  CInterruptDlgBox progress(m_owner, m_caption.c_str(), yorb::runtime::kInterruptDlgTabulo32);
  if (m_job.UseLayout && !build(progress)) return;
  after_steps();
}

std::unique_ptr<sheet::Workbook> XlsRun::open_book(const std::string& path) {
  auto native = platform::fs::to_native(path);
  if (!native) {
    show_about(msg::kCannotOpen, path);
    return nullptr;
  }
  try {
    // The settings file is UTF-8 text; the password is used as this
    // system's text (Shift-JIS).
    std::string password = platform::codepage::from_utf8(platform::settings::get_or_empty(kLayoutPasswordSetting));
    return sheet::Workbook::open(native->string(), password);
  } catch (const sheet::SheetError& e) {
    if (e.kind() == sheet::SheetError::Kind::WrongPassword) show_about(msg::kWrongPassword, path);
    else if (e.kind() == sheet::SheetError::Kind::NotFound) show_about(msg::kCannotOpen, path);
    else show(msg::fill(msg::kCannotOpen, {path}) + "\n" + e.what());
  }
  return nullptr;
}

bool XlsRun::save_book(sheet::Workbook& book, const std::string& path) {
  auto native = platform::fs::to_native(path);
  try {
    if (!native) throw sheet::SheetError("");
    book.save_as(native->string());
    return true;
  } catch (const sheet::SheetError& e) {
    show(msg::fill(msg::kCannotSave, {path, e.what()}));
    return false;
  }
}

bool XlsRun::delete_file(const std::string& path, const char* fault) {
  auto native = platform::fs::to_native(path);
  std::error_code ec;
  if (native) std::filesystem::remove(*native, ec);
  if (!native || ec) {
    show_about(fault, path);
    return false;
  }
  return true;
}

bool XlsRun::compute_results(sheet::Workbook& book, const std::function<bool()>& cancelled) {
  // No saved result survives: a layout's were computed from other cells.
  book.drop_results();
  if (!book.has_formulas()) return true;
  bool taken = false;
  {
    TempFolder folder("tabulo32-calc-");
    try {
      if (folder.path().empty()) throw sheet::SheetError("");
      std::string copy = folder.path() + "/book.xlsx";
      book.save_as(copy);
      std::filesystem::create_directory(folder.path() + "/out");
      if (auto done = office_convert(copy, "xlsx", folder.path() + "/out", [&] { MessageQueue(m_owner); }, cancelled)) {
        book.take_results(*done);
        taken = true;
      }
      // What the program could not calculate keeps no result of its
      // making: the application calculates it on opening.
      if (taken) {
        auto uncomputable = uncomputable_formulas(book);
        for (const auto& u : uncomputable) book.sheet(u.sheet).forget_result(u.cell);
        if (!uncomputable.empty()) show(msg::fill(msg::kUncomputableSaved, {uncomputable_list(uncomputable)}));
      }
    } catch (const sheet::SheetError&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
  }
  if (!taken && cancelled && cancelled()) return false;
  if (!taken) show(msg::kResultsMissing);
  return true;
}

bool XlsRun::build(CInterruptDlgBox& progress) {
  auto book = open_book(m_names.layout);
  if (!book) return false;
  if (m_job.PageRows > 65535) return show(msg::kPageRowsOver), false;
  if (m_job.Columns > 255) return show(msg::kColumnsOver), false;
  // Shapes outside the format: refused before anything is written.
  if (m_job.PageRows == 0) return show(msg::kNoPageRows), false;
  if (m_job.Columns == 0) return show(msg::kNoColumns), false;
  if (m_job.PageMode == 0 && m_job.BlockRows == 0) return show(msg::kNoBlockRows), false;

  JobFile file(m_names.job);
  if (!file.open()) return show_about(msg::kCannotOpen, m_names.job), false;
  if (std::string fault = check_job_file(file); !fault.empty()) {
    show(msg::fill(msg::kBadJobLine, {m_names.job, fault}));
    return false;
  }
  file.open();  // from the start again

  int64_t maximum = 3 * file.size();
  progress.m_maximum = static_cast<DWORD>(std::min<int64_t>(maximum, 0x7FFFFFFF));
  progress.m_cancel_visible = 1;
  progress.create();
  if (progress.hwnd()) platform::win::set_window_text(progress.hwnd(), msg::kProgressTitle);

  if (!lay_out_pages(*book, file, progress)) return false;
  if (!file.close()) return show_about(msg::kCannotClose, m_names.job), false;
  if (!delete_file(m_names.temp, msg::kDeleteFault1) || !save_book(*book, m_names.temp)) return false;
  // The formats and values go on the book in memory, which holds what the
  // intermediate workbook was saved from: reading a large sheet back would
  // hold it twice.
  // From here on a run that ends early leaves no intermediate workbook.
  struct TempRemover {
    std::optional<std::filesystem::path> path;
    ~TempRemover() {
      std::error_code ec;
      if (path) std::filesystem::remove(*path, ec);
    }
  } temp_remover{platform::fs::to_native(m_names.temp)};

  if (!file.open()) return show_about(msg::kCannotOpen, m_names.job), false;
  if (!apply_formats(*book, file, progress)) return false;
  if (!file.close()) return show_about(msg::kCannotClose, m_names.job), false;
  if (!file.open()) return show_about(msg::kCannotOpen, m_names.job), false;
  if (!apply_values(*book, file, progress)) return false;
  // Cancel during the calculation keeps the old result; one in pass 1
  // has closed the box already.
  const bool cancelled_before = progress.m_interrupted != 0;
  if (!compute_results(*book, [&] { return !cancelled_before && progress.m_interrupted != 0; })) return false;
  if (!progress.m_interrupted) {
    progress.destroy();
    if (m_owner) {
      platform::win::invalidate(m_owner);
      platform::win::update_window(m_owner);
    }
  }
  if (!file.close()) return show_about(msg::kCannotClose, m_names.job), false;

  // The result replaces an old one only once it is written whole.
  if (!save_book(*book, m_names.result)) return false;
  book.reset();
  temp_remover.path.reset();
  return delete_file(m_names.temp, msg::kDeleteFault3) && delete_file(m_names.job, msg::kDeleteFault4);
}

}  // namespace yorb::tabulo
