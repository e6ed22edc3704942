// The printer settings of a print context and of the program's section of
// the configuration file: printer, printer type and print method; the
// font face of drawn output; direct printing or preview.
#pragma once
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "shared/export.h"
#include "shared/print_context.h"

// 1 (了解: the section gets "printer", "paper", "printertype", the context
// PrinterName, PaperKind, PrinterType), 64 (キャンセル) or 32 (no printer).
YORB_EXPORT int PrinterInf(HWND owner, const char* ini_path, const char* section, PrintContext* context);
// 1 (OK: "facename" and FaceName), 64 (キャンセル) or 32 (no font).
YORB_EXPORT int FaceNameInf(HWND owner, const char* ini_path, const char* section, PrintContext* context);
// 1 (了解: OutputChoice, PrintMode, LeftOffset, TopOffset set) or 2 (Esc).
YORB_EXPORT int OutputPlace(HWND owner, PrintContext* context);

namespace yorb32 {

inline constexpr int kPrinterInfTemplate = 132, kFaceNameInfTemplate = 134, kOutputPlaceTemplate = 136;

// The self-layout of the two list dialogs, in pixels.
struct ListDialogLayout {
  RECT window;           // screen
  RECT list, type_list;  // client
  RECT group, radio1, radio2;
  RECT confirm, cancel;
};
// `longest`: the longest list entry in characters; `rows`: list rows;
// `printer`: the printer dialog's width limit of 270 dialog units.
ListDialogLayout list_dialog_layout(int bx, int by, int longest, int rows, bool printer);

}  // namespace yorb32

namespace yorb32 {
// Moves the dialog's child `id` (0: the dialog itself, in screen pixels).
void place(HWND dlg, int id, const RECT& r);
// The text of a combo box's row, and of its selected row.
std::string combo_text(HWND dlg, int id, int row);
std::string selected_text(HWND dlg, int id);
// Adds `rows` to combo box `id`; answers the first row equal to `current`
// (-1: none) and sets `longest` to the longest row's length.
int fill_combo(HWND dlg, int id, const std::vector<std::string>& rows, const std::string& current, size_t* longest);
}  // namespace yorb32
