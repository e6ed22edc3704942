// Hears the bell of an X server: counts the bells rung on it by any
// client (the keyboard extension's bell events).
#pragma once
#include <string>

struct _XDisplay;

namespace testsupport {

class XBellWatch {
 public:
  explicit XBellWatch(const std::string& display);
  ~XBellWatch();
  XBellWatch(const XBellWatch&) = delete;
  XBellWatch& operator=(const XBellWatch&) = delete;
  bool connected() const { return m_dpy != nullptr; }
  // The bells heard so far (reads what the server sent; never waits).
  int rung();

 private:
  _XDisplay* m_dpy = nullptr;
  int m_event_base = 0;
  int m_rung = 0;
};

}  // namespace testsupport
