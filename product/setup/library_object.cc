// The library's application object: one static instance, built when the
// library is loaded. Loading maps the shared state at once, so that the
// first program to load the library creates it zero-filled.
#include "platform/win/types.h"
#include "product/setup/session_state.h"

namespace {

class CR77140App {
 public:
  CR77140App() { InitInstance(); }

  // Control hosting needs no switching on here: every window of the
  // platform layer can hold the form controls.
  BOOL InitInstance() {
    (void)setup::shared_session();
    return TRUE;
  }
};

const CR77140App theApp;

}  // namespace
