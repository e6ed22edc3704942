// The three input fields: command field (CmdIn), data-entry field (Input)
// and the click-armed field (Input1). A host arms a field by setting
// ActFlag, gives it the focus and waits for OLECReturn; the field filters
// characters by Mode, answers the function keys, and on an ending key
// normalises its text, clears and unlinks its guide buttons, disarms
// itself and fires OLECReturn.
#pragma once
#include <string>

#include "controls/control_base.h"
#include "controls/trace_log.h"

namespace yorbolec {

// ActFlag bits.
enum ActBits : uint16_t {
  NXTPAGE = 2, PRVPAGE = 4, PRVITEM = 8, ENDING = 16, CLRITEM = 32, CANITEM = 64,
  OKITEM = 512, MODITEM = 1024, PRLITEM = 2048, NXLITEM = 4096,
};

// Commands posted to the grandparent.
inline constexpr UINT ID_HARDCOPY = 202;
inline constexpr UINT ID_OLEC_PAGEKEY = 205;
inline constexpr UINT ID_OLEC_UPKEY = 209;
inline constexpr UINT ID_OLEC_DOWNKEY = 210;

// The clipboard menu's commands.
inline constexpr UINT ID_OLEC_PASTE = 32768;
inline constexpr UINT ID_OLEC_COPY = 32769;

// The work copy of the text: 1,024 bytes and the terminating zero.
inline constexpr size_t kWorkSize = 1024;

// `text` cut to at most `max` bytes, never through a double-byte character.
std::string cut_to(std::string text, size_t max);

class InputField : public ControlBase {
 public:
  explicit InputField(Kind kind);
  ~InputField() override;

  // Editing state, for tests and the sample tool.
  bool armed() const { return m_armed; }
  size_t caret() const { return m_caret; }
  // A masked field draws its text as asterisks (ForeColor == BackColor).
  bool masked() const { return fore_color() == back_color(); }
  // The text as the field draws it: "&" doubled, or asterisks when masked.
  std::string display_text() const;

  // The ending normalisation of `text` under the field's Mode and counts.
  std::string normalised(const std::string& text) const;

 protected:
  void on_draw(HDC dc, const RECT& bounds) override;
  bool on_lbutton_down(POINT pt) override;
  void on_rbutton_down(POINT pt) override;
  void on_mouse_move(POINT pt) override;
  void on_set_focus(HWND previous) override;
  void on_kill_focus(HWND next) override;
  bool on_key_down(UINT vk) override;
  void on_char(BYTE c) override;
  LRESULT on_get_dlg_code() override;
  bool on_command(UINT id) override;
  void on_font_changed() override;
  void on_act_flag_set() override;
  void on_reset() override;
  std::string accepted_text(std::string text) const override;
  void on_destroy() override;
  void trace(const char* step, bool start) override;

 private:
  // Key handling pieces (input_keys.cc).
  void commit_with(uint16_t value);
  bool allowed(uint16_t bit) const { return (prop(dispid::ActFlag) & bit) != 0; }
  bool focused() const;
  void beep() const;
  void post_to_grandparent(UINT command, bool or_parent) const;
  HWND grandparent() const;
  bool shift_down(bool generic_too) const;
  void clear_text();
  void key_left();
  void key_right();
  void key_insert();
  void key_delete();
  void key_backspace();
  // Characters (input_chars.cc).
  void numeric_char(BYTE c);
  void text_char(const std::string& ch);
  // Whether the field's Mode takes the character `ch` (one or two bytes).
  bool takes_char(const std::string& ch) const;
  bool numeric() const { return prop(dispid::Mode) == 1; }
  std::string pad() const;
  size_t limit() const;
  // Commit (input_field.cc).
  void send_event_return();
  void set_guide_labels(bool on);
  void trace_focus_step(int n);
  void place_caret();
  void take_metrics(HDC dc);
  void set_text_and_repaint(std::string text);
  // Clipboard (input_clipboard.cc).
  void show_clipboard_menu();
  void copy_to_clipboard();
  void paste_from_clipboard();

  bool m_armed = false;
  size_t m_caret = 0;
  bool m_point_typed = false;
  size_t m_point_pos = 0;
  int m_lead = -1;  // pending lead byte
  int m_tm_height = 0;
  int m_tm_ave_width = 0;
  bool m_font_seen = false;
  bool m_committing = false;
  TraceLog m_log;
};

}  // namespace yorbolec
