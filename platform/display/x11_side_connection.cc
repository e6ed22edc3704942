// Side connections whose loss ends their own thread, not the program.
#include "platform/display/x11_side_connection.h"

#include "platform/display/x11_display.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::display {
namespace {

std::mutex& side_mutex() {
  static std::mutex m;
  return m;
}

// Never destroyed: a reading thread may meet its loss while the program ends.
std::vector<Display*>& side_list() {
  static auto* list = new std::vector<Display*>;
  return *list;
}

void forget(Display* dpy) {
  std::lock_guard lock(side_mutex());
  auto& list = side_list();
  list.erase(std::remove(list.begin(), list.end(), dpy), list.end());
}

}  // namespace

Display* open_side_connection(const char* display_name, void (*on_lost)()) {
  prepare_xlib();  // a helper may come before the program's own connection
  Display* dpy = XOpenDisplay(display_name);
  if (!dpy) return nullptr;
  XSetIOErrorExitHandler(
      dpy,
      [](Display* d, void* lost) {
        forget(d);
        if (lost) reinterpret_cast<void (*)()>(lost)();
        pthread_exit(nullptr);
      },
      reinterpret_cast<void*>(on_lost));
  std::lock_guard lock(side_mutex());
  side_list().push_back(dpy);
  return dpy;
}

void close_side_connection(Display* dpy) {
  forget(dpy);
  XCloseDisplay(dpy);
}

bool is_side_connection(Display* dpy) {
  std::lock_guard lock(side_mutex());
  const auto& list = side_list();
  return dpy && std::find(list.begin(), list.end(), dpy) != list.end();
}

}  // namespace platform::display
