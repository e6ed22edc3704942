// The test driver: a script of input events (keys, characters, clicks on a
// control id, item choices, clock advances, message-box answers, free steps)
// that the calling thread's loops are fed one event at a time whenever they
// would otherwise wait for input. A loop that waits with nothing left to
// feed fails the test at once with the name of the loop, never hangs.
//
//   ScriptedInput input(InputScript().chars("A001").key(VK_RETURN).answer(IDOK));
//   int r = dialog_box(tmpl, owner, proc);
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_box.h"
#include "platform/win/types.h"

namespace platform::win {

class InputScript {
 public:
  struct Event {
    std::string description;
    std::function<void()> apply;
  };

  // A key pressed and released, or one transition.
  InputScript& key(UINT vk);
  InputScript& key_down(UINT vk);
  InputScript& key_up(UINT vk);
  // A key pressed with a modifier held (VK_LSHIFT, VK_RSHIFT, VK_CONTROL ...).
  InputScript& key_with(UINT modifier, UINT vk);
  // Shift-JIS text, one WM_CHAR per byte.
  InputScript& chars(const std::string& text);
  // A click in the middle of the visible control with this id: in the
  // active window first, then in every top-level window. A control that
  // is hidden or disabled takes no click (nothing happens).
  InputScript& click(int control_id);
  InputScript& double_click(int control_id);
  InputScript& right_click(int control_id);
  // Chooses item `index` of the list box or combo box with this id.
  InputScript& choose_item(int control_id, int index, bool double_click = false);
  // Moves the virtual clock on.
  InputScript& advance(DWORD ms);
  // Closes the message box that is up as if `button` had been pressed.
  InputScript& answer(int button);
  // Any other step (it may open dialogs of its own).
  InputScript& then(std::string description, std::function<void()> step);

  std::deque<Event>& events() { return m_events; }

 private:
  InputScript& add(std::string description, std::function<void()> apply);
  std::deque<Event> m_events;
};

// Feeds the script to the loops of the thread that creates it, for its
// lifetime. By default it also installs a virtual clock and leaves message
// boxes to their input (InputAnswers), restoring both afterwards.
class ScriptedInput {
 public:
  struct Options {
    bool virtual_clock = true;
    bool boxes_by_input = true;
  };
  explicit ScriptedInput(InputScript script);
  ScriptedInput(InputScript script, Options options);
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Events not fed yet.
  size_t left() const;
  // The virtual clock installed (null with virtual_clock false).
  std::shared_ptr<VirtualClock> clock() const;
  // Boxes shown while the driver ran (with boxes_by_input).
  std::vector<MessageBoxRequest> boxes_shown() const;

 private:
  class Feeder;
  std::unique_ptr<Feeder> m_feeder;
};

// Finds the visible control with this id as the driver does (0: none).
HWND find_control(int control_id);

}  // namespace platform::win
