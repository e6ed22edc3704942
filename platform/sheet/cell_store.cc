// The cell types a worksheet keeps.
#include "platform/sheet/cell_store.h"

#include <cstring>

#include "platform/sheet/sheet_error.h"

namespace platform::sheet {

// Assignment copies one of the eight known names into the inline buffer, whose 9 bytes just fit
// inlineStr. An unknown name throws before anything is written, so the old type stays.
CellType& CellType::operator=(std::string_view name) {
  static constexpr std::string_view kNames[] = {"", "b", "d", "e", "inlineStr", "n", "s", "str"};
  for (std::string_view known : kNames)
    if (name == known) {
      std::memcpy(m_name, known.data(), known.size());
      m_size = static_cast<unsigned char>(known.size());
      return *this;
    }
  throw SheetError("セルの型[" + std::string(name) + "]が正しくありません。");
}

}  // namespace platform::sheet
