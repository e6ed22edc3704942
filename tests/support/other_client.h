// Another program on the test's display: a window of its own that takes
// the input focus and keeps the keys typed into it (as a person's text
// editor, terminal or screen locker would), optionally with the keyboard
// grabbed; and key codes rebound for good, as xmodmap does.
#pragma once
#include <cstdint>
#include <string>

typedef struct _XDisplay Display;

namespace testsupport {

class OtherClient {
 public:
  explicit OtherClient(const std::string& display);
  ~OtherClient();
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;
  bool connected() const { return m_dpy != nullptr; }
  // Its window, mapped at the place given (viewable once shown() holds).
  uint32_t window() const { return static_cast<uint32_t>(m_window); }
  bool shown();
  // Gives its window the input focus (as a click on it would).
  void take_focus();
  // Grabs the keyboard as a screen locker does; false when refused.
  bool grab_keyboard();
  void ungrab_keyboard();
  // The text typed into it so far (Latin-1 of the key symbols, Return as
  // '\r'); reads what has come.
  const std::string& typed();
  void forget_typed() { m_typed.clear(); }
  // The key events it got so far.
  int keys();
  // Binds `keysym` to `keycode` for good, one ChangeKeyboardMapping
  // request as xmodmap sends for each line.
  void rebind(unsigned keycode, unsigned long keysym);
  // The key code bound to `keysym` now (0: none).
  unsigned keycode_of(unsigned long keysym);

 private:
  void read();
  Display* m_dpy = nullptr;
  unsigned long m_window = 0;
  std::string m_typed;
  int m_keys = 0;
};

}  // namespace testsupport
