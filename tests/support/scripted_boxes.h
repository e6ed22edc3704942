// Installs scripted message-box answers for the life of a test.
#pragma once
#include <memory>

#include "platform/win/message_box.h"

namespace testsupport {

class ScriptedBoxes {
 public:
  explicit ScriptedBoxes(std::deque<int> answers = {})
      : m_script(std::make_shared<platform::win::ScriptedAnswers>(std::move(answers))),
        m_previous(platform::win::set_answer_source(m_script)) {
    platform::win::reset_beeps();
  }
  // Puts back what set_answer_source returned at construction, so nested instances must end in
  // reverse order, as block scope makes them.
  ~ScriptedBoxes() { platform::win::set_answer_source(m_previous); }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  platform::win::ScriptedAnswers& script() { return *m_script; }
  const std::vector<platform::win::MessageBoxRequest>& shown() const { return m_script->shown(); }

 private:
  // Must stay declared before m_previous: members initialise in declaration order, and the
  // initialiser of m_previous hands this one to set_answer_source.
  std::shared_ptr<platform::win::ScriptedAnswers> m_script;
  std::shared_ptr<platform::win::AnswerSource> m_previous;
};

}  // namespace testsupport
