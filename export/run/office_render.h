// Rendering through LibreOffice Calc running headless (scripts/install-deps.sh
// installs it): it recalculates every formula and lays out pages as an
// office program does (print areas, scaling, margins, headers, repeated
// rows), which is what a dealer expects a printout and a preview to show.
//
// Each conversion runs the program once, in a profile folder of this user
// that no other conversion uses at the same time, while the caller's
// window messages go on (`pump`); `cancelled` ends it early.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace yorb::tabulo {

// A new folder in the temporary folder, named from `prefix`, removed with
// what it holds; path() is empty when it could not be made.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// The folder of this user for the module's own files (created).
std::string user_folder(const std::string& name);

// Converts the workbook `native_book` into `format` ("pdf", "xlsx") in
// `out_folder`; the path of the file made, nullopt on failure or cancel.
std::optional<std::string> office_convert(const std::string& native_book, const std::string& format,
                                          const std::string& out_folder, const std::function<void()>& pump,
                                          const std::function<bool()>& cancelled = nullptr);

}  // namespace yorb::tabulo
