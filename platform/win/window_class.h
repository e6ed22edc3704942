// Window classes: a name with a procedure and class styles. Windows created
// with that name and no procedure of their own use the class's procedure.
// The built-in controls (controls/controls.h) are always known.
#pragma once
#include <string>

#include "platform/win/window.h"

namespace platform::win {

struct WindowClass {
  std::string name;
  WindowProc proc;
  UINT style = 0;  // CS_ bits
};

// Names compare ignoring ASCII case. Registering a name again replaces it.
bool register_class(const WindowClass& cls);
bool unregister_class(const std::string& name);
// Registered classes first, then the built-in controls.
bool find_class(const std::string& name, WindowClass* out);
void reset_classes();

}  // namespace platform::win
