// The message-box service: a modal box answered by a replaceable answer
// source, and the beep. Tests script the answers; an interactive run asks
// on the terminal; a box left to its input runs its own message loop (so
// timers and paints of the caller's windows go on) until a key, a click on
// one of its buttons or the test driver (test_driver.h) closes it.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win {

struct MessageBoxRequest {
  HWND owner = 0;
  std::string caption;  // Shift-JIS
  std::string text;     // Shift-JIS
  UINT style = 0;
};

// What answer() returns to leave the box up until its input closes it.
inline constexpr int kAnswerWithInput = -1;
// What answer() returns when nobody can answer: the box is closed without a
// button, which counts as Cancel where the box has one.
inline constexpr int kAnswerClosed = 0;

class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  // Returns the button id (IDOK, IDCANCEL, ...) that closes the box at once,
  // or kAnswerWithInput.
  virtual int answer(const MessageBoxRequest& box) = 0;
  // For a box left to its input: it is up (its window exists), and gone.
  virtual void box_shown(HWND box, const MessageBoxRequest& request) {}
  virtual void box_closed(HWND box) {}
};

// Answers from a queue given in advance and records every box shown. A box
// with no answer left is a test failure: it reports the box and aborts the
// process at once rather than wait for input that never comes.
class ScriptedAnswers : public AnswerSource {
 public:
  explicit ScriptedAnswers(std::deque<int> answers = {}) : m_answers(std::move(answers)) {}
  int answer(const MessageBoxRequest& box) override;
  void push(int answer) { m_answers.push_back(answer); }
  const std::vector<MessageBoxRequest>& shown() const { return m_shown; }
  size_t left() const { return m_answers.size(); }

 private:
  std::deque<int> m_answers;
  std::vector<MessageBoxRequest> m_shown;
};

// Prints the box on the terminal (UTF-8) and reads the choice while the
// box's loop runs. Without a terminal on the standard input, or at the end
// of that input, nobody can answer: the box is closed (Cancel where it has
// one), so that a box asked again until Cancel ends at once.
class TerminalAnswers : public AnswerSource {
 public:
  int answer(const MessageBoxRequest& box) override;
  void box_shown(HWND box, const MessageBoxRequest& request) override;
  void box_closed(HWND box) override;

 private:
  int m_watch = 0;
};

// Leaves every box to its input (keys, clicks, the test driver's answers)
// and records the boxes shown.
class InputAnswers : public AnswerSource {
 public:
  int answer(const MessageBoxRequest& box) override;
  const std::vector<MessageBoxRequest>& shown() const { return m_shown; }

 private:
  std::vector<MessageBoxRequest> m_shown;
};

// The source in use; the terminal one until replaced. Returns the previous.
std::shared_ptr<AnswerSource> set_answer_source(std::shared_ptr<AnswerSource> source);
std::shared_ptr<AnswerSource> answer_source();

// Shows a modal box (the platform's argument order: text, then caption) and
// returns the button that closed it. A closing without a button (Esc,
// system menu) counts as Cancel where the box has one.
int message_box(HWND owner, const char* text, const char* caption, UINT style);

// The default button a box with this style has.
int default_button(UINT style);
// The buttons of a box with this style, in the order they are shown.
std::vector<int> box_buttons(UINT style);

// The innermost box up on this thread (0: none), and closing it as if the
// button `answer` had been pressed (an answer the box does not offer counts
// as closing it: Cancel where it has one). False when no box is up.
HWND current_message_box();
bool answer_message_box(int answer);

// Sounds a beep; the recorder lets tests see that one sounded.
void message_beep(UINT type);
const std::vector<UINT>& beeps();
void reset_beeps();

}  // namespace platform::win
