// Hosting controls in windows. Once containment is enabled, a window (or
// dialog item) whose class name is a class id, "{3F961570-...}", is a
// control site: its creation creates the control through the server
// (server.h), loads the template's creation data as the control's
// persisted stream (or gives it its defaults) and hands the window to the
// control. The control's events go, synchronously, to the event handler
// of the site's parent window.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/win/types.h"

namespace platform::com {

// Idempotent; the hosts call it at start-up.
void enable_control_containment();

// Creates a control site as a child of `parent`; `persisted` (may be null)
// is the control's persisted stream. 0 when the control cannot be made.
HWND create_control(const Guid& clsid, HWND parent, int id, const RECT& rect, DWORD style,
                    const std::string* persisted = nullptr);

// The control living in a site window (null for any other window).
std::shared_ptr<OleControl> control_of(HWND wnd);
// Its dispatch interface; throws DispatchError (E_NOINTERFACE) for a
// window that holds no control, as the framework's call on such a window
// fails.
Dispatch& dispatch_of(HWND wnd);

// The control's persisted stream, for dialog templates.
std::string persisted_stream(OleControl& control);

using EventHandler =
    std::function<void(HWND control, int control_id, DISPID event, const std::vector<Variant>& args)>;
// The handler of the controls whose parent is `container`; an empty one
// removes it. Handlers of destroyed windows are dropped.
void set_event_handler(HWND container, EventHandler handler);

// Shows the pages (by class id) for the objects in a modal frame owned by
// `owner`: a list of the pages' titles, the chosen page, OK, Cancel and
// Apply. OK and Apply write every page that changed. Returns IDOK/IDCANCEL.
int show_property_frame(HWND owner, const std::string& caption, std::vector<std::shared_ptr<Dispatch>> objects,
                        const std::vector<Guid>& pages);

}  // namespace platform::com
