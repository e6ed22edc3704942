// Work-area set-up and release.
#include "product/setup/data_create.h"

#include <cstdio>
#include <cstring>

#include "common/util/message_box.h"
#include "common/util/printer_settings/control_codes.h"
#include "common/util/printer_settings/ini_settings.h"
#include "platform/profile/profile.h"
#include "platform/win/system_metrics.h"
#include "product/setup/data_paths.h"
#include "product/setup/drawing_objects.h"
#include "product/setup/palette_file.h"
#include "product/setup/session_id.h"
#include "product/setup/session_state.h"

namespace setup {
namespace {

constexpr std::size_t kColorBytes = sizeof(PCC::ColorTable);

// Needs FixedDrive and DataFolder from control_get. When no paths can be derived, IniPath and
// DataDir keep their old contents, a box is shown and the set-up goes on.
void set_paths(PCC& pcc, HWND owner) {
  copy_bounded(pcc.HelpPath, sizeof pcc.HelpPath, "?:\\R77140\\HLP\\R77140.HLP");
  // Replaces the "?" of the template with the drive letter.
  pcc.HelpPath[0] = pcc.FixedDrive;

  if (auto paths = data_paths(pcc.DataFolder, pcc.FixedDrive)) {
    copy_bounded(pcc.IniPath, sizeof pcc.IniPath, paths->ini_path.c_str());
    copy_bounded(pcc.DataDir, sizeof pcc.DataDir, paths->data_dir.c_str());
    return;
  }
  std::snprintf(pcc.MsgBuf, sizeof pcc.MsgBuf, "コンピュータ名(%.50s)が不正です。)", pcc.DataFolder);
  OkMessageBox(owner, pcc.MsgCaption, pcc.MsgBuf);
}

// Fills Palette from the file and copies its leading bytes to ColorTable. A file server skips the
// file and keeps both tables as they are.
void load_palette(PCC& pcc, HWND owner) {
  if (is_file_server(pcc.ComputerName)) return;
  read_palette(owner, pcc.MsgCaption, pcc.MsgBuf, pcc.DataDir, pcc.Palette, sizeof pcc.Palette);
  std::memcpy(pcc.ColorTable, pcc.Palette, kColorBytes);
}

// Reads the start of the same file again, this time straight into ColorTable. After a short read,
// entries the file did not reach still hold what load_palette copied, except 11 to 17, which take
// entry 8.
void load_color_table(PCC& pcc, HWND owner) {
  if (is_file_server(pcc.ComputerName)) return;
  std::size_t read = read_palette(owner, pcc.MsgCaption, pcc.MsgBuf, pcc.DataDir,
                                  reinterpret_cast<uint8_t*>(pcc.ColorTable), kColorBytes);
  // A short table lends entry 8 to the entries the forms use most.
  if (read < kColorBytes)
    for (int i = 11; i <= 17; ++i) pcc.ColorTable[i] = pcc.ColorTable[8];
}

void set_color_indexes(PCC& pcc) {
  // The fourth and the eighth word stay as they are.
  uint16_t next = 0;
  // The counter moves only on filled slots: slot 2 gets 2, slot 4 gets 3, slot 8 gets 6 and slot
  // 18 gets 16.
  for (int slot = 0; slot < 19; ++slot)
    if (slot != 3 && slot != 7) pcc.ColorIndex[slot] = next++;
}

// Fixed values matching the 24 x 11 print font, not measured from it. The pitch is character plus
// spacing: 11 + 1 = 12 across, 24 + 1 = 25 down.
void set_metrics(PCC& pcc) {
  pcc.CharSpaceX = 1;
  pcc.CharSpaceY = 1;
  pcc.CharMetricFlag = 0;
  pcc.TextMetric.tmMaxCharWidth = 11;
  pcc.TextMetric.tmHeight = 24;
  pcc.CharPitchX = static_cast<uint16_t>(pcc.TextMetric.tmMaxCharWidth + pcc.CharSpaceX);
  pcc.CharPitchY = static_cast<uint16_t>(pcc.CharSpaceY + pcc.TextMetric.tmHeight);
}

void load_printer_settings(PCC& pcc, HWND owner) {
  GetIniFile(pcc.ProgramNoText, pcc.IniPath, &pcc.Print);
  // Type 0 counts as not set: 1 is used and also stored in the program's own INI section, so the
  // next start finds it there.
  if (pcc.Print.PrinterType == 0) {
    pcc.Print.PrinterType = 1;
    std::snprintf(pcc.WorkBuf, sizeof pcc.WorkBuf, "%1u", static_cast<unsigned>(pcc.Print.PrinterType));
    platform::profile::write_private_profile_string(pcc.ProgramNoText, "printertype", pcc.WorkBuf, pcc.IniPath);
  }
  GetPrinterControlCode(owner, pcc.MsgCaption, &pcc.Print);
}

}  // namespace

// The pointers lead into this same PCC, so a copied work area has to be linked again. ConnStatus 1
// makes base_inf_get open the connection itself. One SessionId for all three blocks makes row
// locks name the work area, not a connection.
void link_control_blocks(PCC& pcc) {
  pcc.lpIocs = &pcc.Iocs;
  pcc.lpDbms1 = &pcc.Dbms1;
  pcc.lpDbms2 = &pcc.Dbms2;
  pcc.lpDbms3 = &pcc.Dbms3;
  uint32_t session_id = draw_session_id();
  for (DbmsBlock* block : {pcc.lpDbms1, pcc.lpDbms2, pcc.lpDbms3}) {
    block->ConnStatus = 1;
    block->ShowMessage = 1;
    block->SessionId = session_id;
  }
}

// Runs after control_get, whose caption, folder, drive, computer name and printer type it uses.
// set_paths comes first because the palette steps read DataDir and the printer step reads and
// writes IniPath.
void data_create(PCC& pcc, HWND owner) {
  pcc.ShortInterval = kShortInterval;
  pcc.KeepAliveInterval = kKeepAliveInterval;
  pcc.TimerId = 0;
  set_paths(pcc, owner);
  load_palette(pcc, owner);
  create_brushes_and_pens(pcc);
  set_color_indexes(pcc);
  load_color_table(pcc, owner);
  // The system's shared wait cursor: never destroyed.
  pcc.WaitCursor = platform::win::load_standard_cursor(platform::win::IDC_WAIT);
  copy_bounded(pcc.Blank10, sizeof pcc.Blank10, "          ");
  copy_bounded(pcc.Blank20, sizeof pcc.Blank20, "                    ");
  pcc.TextFont = create_text_font(pcc.Print.PrinterType);
  set_metrics(pcc);
  load_printer_settings(pcc, owner);
  link_control_blocks(pcc);
}

void data_delete(PCC& pcc) { delete_drawing_objects(pcc); }

}  // namespace setup
