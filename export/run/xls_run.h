// One spreadsheet run (Tabulo32XlsCreate): the layout's pages laid out
// (pass 1), saved and opened again, formats (pass 2) and values (pass 3)
// applied, the result saved, then the after-steps.
//
// Calling thread: the user-interface thread of the owner window. Runs must
// not overlap (the progress dialog and ColumnCharN are shared).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "export/job/job_names.h"
#include "platform/sheet/workbook.h"
#include "platform/win/types.h"
#include "shared/xls_job.h"

class CInterruptDlgBox;

namespace yorb::tabulo {

// The setting that holds the layout workbooks' password.
inline constexpr const char* kLayoutPasswordSetting = "XlsLayoutPassword";

class XlsRun {
 public:
  XlsRun(HWND owner, const char* caption, const XlsJob& job);
  ~XlsRun();
  void run();

 private:
  bool build(CInterruptDlgBox& progress);
  bool lay_out_pages(platform::sheet::Workbook& book, class JobFile& file, CInterruptDlgBox& progress);
  bool apply_formats(platform::sheet::Workbook& book, JobFile& file, CInterruptDlgBox& progress);
  bool apply_values(platform::sheet::Workbook& book, JobFile& file, CInterruptDlgBox& progress);
  void after_steps();
  bool start_by_command();
  bool preview();
  void print();
  // The active sheet's pages as a PDF in `folder`, laid out by the office
  // program, with a progress box; nullopt after the message. The book is
  // let go once its copy is saved, before the (long) conversion.
  std::optional<std::string> render_pages(std::unique_ptr<platform::sheet::Workbook> book, const std::string& folder);
  // The formulas' results, computed by the office program from the
  // workbook's own cells, kept in it for every reader. When the program
  // cannot run, a warning says the results are missing (readers that
  // calculate compute them on load); false when `cancelled` stopped it.
  bool compute_results(platform::sheet::Workbook& book, const std::function<bool()>& cancelled);

  std::unique_ptr<platform::sheet::Workbook> open_book(const std::string& path);
  bool save_book(platform::sheet::Workbook& book, const std::string& path);
  // Deletes a file; a missing one is no failure. False after the message.
  bool delete_file(const std::string& path, const char* fault);
  void show(const std::string& text, const char* caption = nullptr);
  void show_about(const char* format, const std::string& arg);

  HWND m_owner;
  std::string m_caption;
  XlsJob m_job;
  JobNames m_names;
  uint32_t m_pages = 0;  // pages made by the build
};

}  // namespace yorb::tabulo
