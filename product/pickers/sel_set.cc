// SelSet: the product lists on the shared code-list dialog (template 130),
// with 48-unit buttons and the list three characters wider than its texts.
#include "product/pickers/sel_set.h"

#include <cstdio>
#include <cstring>

#include "common/dialogs/code_list_dialog.h"
#include "common/dialogs/list_template.h"
#include "common/util/message_box.h"
#include "common/util/runtime/memory_block.h"
#include "platform/win/controls/controls.h"
#include "platform/win/styles.h"
#include "product/pickers/code_lists.h"

namespace {

namespace pw = platform::win;
using yorb::dialogs::CodeListFill;

// Room for any list of one-byte codes (the longest, kind 40, has 105 rows).
constexpr DWORD kCodeTableBytes = 256;

// The arguments of the last mode-1 call, copied by the dialog at its start.
struct Parameters {
  PCC* pcc = nullptr;
  WORD mask = 0;
  BYTE group = 0, detail = 0;
  BYTE* code = nullptr;
  char* text = nullptr;
};
Parameters g_parameters;

pw::DialogTemplate template_130() {
  return yorb::dialogs::list_template({"選択", pw::WS_POPUP | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME,
                                       pw::kListBoxClass, 1007,
                                       yorb::dialogs::kPickerListStyle | pw::LBS_USETABSTOPS,
                                       {1008, 1009, 1010, 1011}, {"了解", "取消", "終了(Home)", "戻る(F12)"}, 48});
}

void count_error(PCC* pcc, HWND owner, int group, int detail) {
  std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "SelSet() Cnt Error GroupCnt=%d DetailCnt=%d", group, detail);
  OkMessageBox(owner, pcc->MsgCaption, pcc->MsgBuf);
}

[[noreturn]] void table_failure(PCC* pcc, HWND dlg, const char* step) {
  std::snprintf(pcc->MsgBuf, sizeof pcc->MsgBuf, "%s%s[WCD]", "[ハード　エラー]\n", step);
  AbnormalEndMessageBox(dlg, pcc->MsgCaption, pcc->MsgBuf);
}

WORD pick(HWND owner) {
  yorb::dialogs::CodeListDialogSpec spec;
  Parameters p;  // the dialog's own copy, taken as it starts
  HGLOBAL handle = 0;
  spec.tmpl = template_130();
  spec.list_id = 1007;
  const WORD buttons[4] = {1008, 1009, 1010, 1011};
  std::copy(buttons, buttons + 4, spec.buttons);
  spec.button_units = 48;
  spec.owner = owner;
  spec.mask = g_parameters.mask;
  spec.code_in = g_parameters.code ? *g_parameters.code : 0;
  spec.table_rows = kCodeTableBytes;
  spec.take_table = [&](HWND dlg) {
    p = g_parameters;
    auto* table = static_cast<BYTE*>(GMemoryAlloc(0, p.pcc->MsgCaption, 2, kCodeTableBytes, "WCD", &handle));
    if (!table) table_failure(p.pcc, dlg, "fail LocalAlloc\n");
    return table;
  };
  spec.give_table = [&](HWND, BYTE*) { GMemoryFree(0, p.pcc->MsgCaption, &handle, "WCD"); };
  spec.fill = [&](CodeListFill* fill) {
    const pickers::CodeList* list = pickers::product_code_list(p.group, p.detail);
    if (!list) return false;
    fill->title = list->title;
    for (const pickers::CodeRow& r : list->rows) fill->rows.push_back({r.code, r.text});
    // The list is three characters wider than its (last) text.
    fill->layout_width = static_cast<unsigned>(list->rows.back().text.size()) + 3;
    return true;
  };
  spec.count_error = [&](HWND dlg) { count_error(p.pcc, dlg, p.group, p.detail); };

  yorb::dialogs::CodeListDialog dialog(std::move(spec));
  yorb::dialogs::CodeListOutcome out = dialog.run();
  if (out.end < 0) return 65535;
  if (out.row >= 0) {
    if (p.code) *p.code = out.code;
    if (p.text) std::memcpy(p.text, out.text.c_str(), out.text.size() + 1);
  }
  return static_cast<WORD>(out.end);
}

}  // namespace

WORD SelSet(PCC* lpPCC, HWND owner, BYTE mode, WORD mask, BYTE group, BYTE detail, BYTE* code, char* text) {
  if (!lpPCC) return 1;
  if (mode == 1) {
    g_parameters = {lpPCC, mask, group, detail, code, text};
    return pick(owner);
  }
  if (mode != 2) return 1;
  auto converted = pickers::product_code_text(group, detail, code ? *code : 0);
  if (converted) {
    if (text) std::memcpy(text, converted->c_str(), converted->size() + 1);
  } else if (group != 22) {  // kind 22's other variants neither convert nor report
    count_error(lpPCC, owner, group, detail);
  }
  return 1;
}
