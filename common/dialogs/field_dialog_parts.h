// What the three field dialogs share: their templates' form controls, the
// accepted-text stores and the bounded hand-back to the caller.
#pragma once
#include <array>
#include <string>

#include "common/dialogs/field_host.h"
#include "platform/win/dialog.h"

namespace yorb32 {

inline constexpr int kFieldStoreSize = 20;
inline constexpr size_t kCallerBufferSize = 21;

// A store of 20 characters (no terminator of its own).
struct FieldStore {
  std::array<char, kFieldStoreSize + 1> bytes{};
  void blanks();
  void take(const std::string& text);  // at most 20 bytes, the rest blank
  std::string cut() const;             // trailing blanks cut
  void wipe() { bytes.fill('\0'); }
};

// Label and field items of the field dialogs ("ＭＳ 明朝" 12 pt).
platform::win::DialogItem field_label(int id, int x, int y, int cx, int cy, const std::string& caption,
                                      int16_t bevel = 2);
platform::win::DialogItem field_input(int id, int x, int y, int cx, int cy, bool masked = false);
platform::win::DialogTemplate field_dialog_template(const char* caption, int cx, int cy);

// The settings every field gets when the dialog opens.
void prepare_field(HWND dlg, int id);
// Writes `text` into the caller's buffer of 21 bytes.
void hand_back(char* buffer, const std::string& text);

}  // namespace yorb32
