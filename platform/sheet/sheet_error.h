// The object model's failures: what a spreadsheet application reports when
// an automation call cannot be carried out. The text is Shift-JIS and meant
// for the user.
#pragma once
#include <stdexcept>
#include <string>

namespace platform::sheet {

class SheetError : public std::runtime_error {
 public:
  enum class Kind { Failed, WrongPassword, NotFound };
  explicit SheetError(const std::string& text, Kind kind = Kind::Failed) : std::runtime_error(text), m_kind(kind) {}
  Kind kind() const { return m_kind; }

 private:
  Kind m_kind;
};

}  // namespace platform::sheet
