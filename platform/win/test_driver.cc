// The scripted input driver.
#include "platform/win/test_driver.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/win/controls/controls.h"
#include "platform/win/focus.h"
#include "platform/win/geometry.h"
#include "platform/win/input.h"
#include "platform/win/keys.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace platform::win {
namespace {

// Turns a script into queued closures and applies them one at a time when a loop of the thread
// would otherwise wait for input. The InputScript methods just append events; controls are looked
// up when an event is applied, so a script may name controls of a dialog that doesn't exist yet.
// ScriptedInput owns a Feeder, which registers itself in the thread's state, may replace the clock
// and the message-box answer source, and puts the previous ones back when destroyed. A script that
// can't go on ends the process through fail(), which prints the reason and aborts.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "input script: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Breadth-first search below root, which isn't tested itself: of several visible controls with
// this id, one nearest the root wins. A hidden child doesn't match, but its own children are still
// searched.
HWND search(HWND root, int id) {
  std::deque<HWND> todo{root};
  while (!todo.empty()) {
    HWND h = todo.front();
    todo.pop_front();
    for (HWND c : child_windows(h)) {
      if (get_dlg_ctrl_id(c) == id && is_window_visible(c)) return c;
      todo.push_back(c);
    }
  }
  return 0;
}

HWND need_control(int id) {
  HWND c = find_control(id);
  if (!c) fail("no visible control with id " + std::to_string(id) + " to click");
  return c;
}

void click_middle(int id, MouseButton button, bool twice) {
  HWND c = need_control(id);
  RECT r;
  get_client_rect(c, &r);
  // The client rectangle starts at 0,0, so halving right and bottom gives the middle: 75 x 23
  // gives 37,11.
  inject_click(c, POINT{r.right / 2, r.bottom / 2}, button, twice);
}

}  // namespace

HWND find_control(int control_id) {
  // The active window goes first, so an id used in several windows resolves to the one in use.
  if (HWND active = get_active_window())
    if (HWND c = search(active, control_id)) return c;
  for (HWND top : top_level_windows())
    if (is_window_visible(top))
      if (HWND c = search(top, control_id)) return c;
  return 0;
}

InputScript& InputScript::add(std::string description, std::function<void()> apply) {
  m_events.push_back({std::move(description), std::move(apply)});
  return *this;
}

InputScript& InputScript::key(UINT vk) {
  return add("key " + std::to_string(vk), [vk] { press_key(vk); });
}

InputScript& InputScript::key_down(UINT vk) {
  return add("key down " + std::to_string(vk), [vk] { inject_key(vk, true); });
}

InputScript& InputScript::key_up(UINT vk) {
  return add("key up " + std::to_string(vk), [vk] { inject_key(vk, false); });
}

InputScript& InputScript::key_with(UINT modifier, UINT vk) {
  return add("key " + std::to_string(vk) + " with " + std::to_string(modifier), [modifier, vk] {
    inject_key(modifier, true);
    press_key(vk);
    inject_key(modifier, false);
  });
}

InputScript& InputScript::chars(const std::string& text) {
  // The text is captured by value because the event runs later, when the caller's string may be
  // gone.
  return add("characters", [text] { inject_chars(text); });
}

InputScript& InputScript::click(int control_id) {
  return add("click " + std::to_string(control_id), [control_id] { click_middle(control_id, MouseButton::Left, false); });
}

InputScript& InputScript::double_click(int control_id) {
  return add("double click " + std::to_string(control_id),
             [control_id] { click_middle(control_id, MouseButton::Left, true); });
}

InputScript& InputScript::right_click(int control_id) {
  return add("right click " + std::to_string(control_id),
             [control_id] { click_middle(control_id, MouseButton::Right, false); });
}

InputScript& InputScript::choose_item(int control_id, int index, bool double_click) {
  return add("choose item " + std::to_string(index) + " of " + std::to_string(control_id), [=] {
    HWND c = need_control(control_id);
    // A disabled control ignores the choice and the event still counts as fed, whereas a missing
    // control or item ends the test.
    if (!is_window_enabled(c)) return;
    if (HWND top = get_top_level(c); get_active_window() != top) set_active_window(top);
    if (!send_message(c, WMX_CHOOSE_ITEM, static_cast<WPARAM>(index), double_click))
      fail("control " + std::to_string(control_id) + " has no item " + std::to_string(index));
  });
}

InputScript& InputScript::advance(DWORD ms) {
  return add("advance " + std::to_string(ms) + " ms", [ms] {
    if (!clock_is_virtual()) fail("advancing the clock needs the virtual clock");
    // The target is worked out when the event is applied: with the clock at 1200, advance(500)
    // passes it to 1700.
    pass_clock_until(now_ms() + ms);
  });
}

InputScript& InputScript::answer(int button) {
  return add("answer " + std::to_string(button), [button] {
    if (!answer_message_box(button)) fail("an answer with no message box up");
  });
}

InputScript& InputScript::then(std::string description, std::function<void()> step) {
  return add(std::move(description), std::move(step));
}

// Saves what it replaces and restores it in the destructor, so nested drivers have to be destroyed
// in reverse order, on the thread that created them.
class ScriptedInput::Feeder : public detail::IdleFeeder {
 public:
  Feeder(InputScript script, Options options) : m_events(std::move(script.events())) {
    auto& ts = detail::this_thread();
    m_previous_feeder = ts.feeder;
    ts.feeder = this;
    if (options.virtual_clock) {
      m_clock = std::make_shared<VirtualClock>();
      m_previous_clock = win::set_clock(m_clock);
    }
    if (options.boxes_by_input) {
      m_boxes = std::make_shared<InputAnswers>();
      m_previous_answers = set_answer_source(m_boxes);
    }
  }

  ~Feeder() override {
    detail::this_thread().feeder = m_previous_feeder;
    if (m_clock) win::set_clock(m_previous_clock);
    if (m_boxes) set_answer_source(m_previous_answers);
  }

  void feed(const std::string& loop) override {
    if (m_events.empty()) fail("exhausted: " + loop + " waits for input with nothing left to feed");
    auto event = std::move(m_events.front());
    // The event leaves the queue before it runs, because apply() may open a dialog whose own loop
    // calls feed() again; that inner call then takes the next event and not the same one twice.
    m_events.pop_front();
    event.apply();
  }

  std::deque<InputScript::Event> m_events;
  detail::IdleFeeder* m_previous_feeder = nullptr;
  std::shared_ptr<VirtualClock> m_clock;
  std::shared_ptr<Clock> m_previous_clock;
  std::shared_ptr<InputAnswers> m_boxes;
  std::shared_ptr<AnswerSource> m_previous_answers;
};

ScriptedInput::ScriptedInput(InputScript script) : ScriptedInput(std::move(script), Options{}) {}

ScriptedInput::ScriptedInput(InputScript script, Options options)
    : m_feeder(std::make_unique<Feeder>(std::move(script), options)) {}

// Defaulted here, where Feeder is a complete type, because unique_ptr needs that to delete it.
ScriptedInput::~ScriptedInput() = default;

size_t ScriptedInput::left() const { return m_feeder->m_events.size(); }

std::shared_ptr<VirtualClock> ScriptedInput::clock() const { return m_feeder->m_clock; }

std::vector<MessageBoxRequest> ScriptedInput::boxes_shown() const {
  return m_feeder->m_boxes ? m_feeder->m_boxes->shown() : std::vector<MessageBoxRequest>{};
}

}  // namespace platform::win
