// Loading YORB32 enables control hosting: from then on the dialogs of any
// module of the process can name form controls by class id.
#include "platform/com/containment.h"

namespace {

struct ControlHosting {
  ControlHosting() { platform::com::enable_control_containment(); }
};

const ControlHosting g_control_hosting;

}  // namespace
