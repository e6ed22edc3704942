// Message boxes through the replaceable answer source.
#include "platform/win/message_box.h"

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/win/messages.h"

namespace platform::win {
namespace {

std::mutex g_mutex;
std::shared_ptr<AnswerSource>& current() {
  static std::shared_ptr<AnswerSource> source = std::make_shared<TerminalAnswers>();
  return source;
}
std::vector<UINT>& beep_log() {
  static std::vector<UINT> log;
  return log;
}

// Buttons of a box style, in the order they are shown.
std::vector<int> buttons(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

const char* button_name(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

// Shift-JIS to UTF-8 for the terminal only; unconvertible bytes show as '?'.
std::string to_terminal(const std::string& sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == (iconv_t)-1) return sjis;
  std::string out;
  char buf[256];
  char* in = const_cast<char*>(sjis.data());
  size_t in_left = sjis.size();
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, o - buf);
    if (r == (size_t)-1 && errno != E2BIG) {
      out += '?';
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

int ScriptedAnswers::answer(const MessageBoxRequest& box) {
  m_shown.push_back(box);
  if (m_answers.empty()) {
    std::fprintf(stderr, "unscripted message box: caption [%s] text [%s]\n",
                 to_terminal(box.caption).c_str(), to_terminal(box.text).c_str());
    std::fflush(stderr);
    std::abort();
  }
  int a = m_answers.front();
  m_answers.pop_front();
  return a;
}

int TerminalAnswers::answer(const MessageBoxRequest& box) {
  auto choices = buttons(box.style);
  std::cerr << "[" << to_terminal(box.caption) << "] " << to_terminal(box.text) << "\n";
  if (!isatty(STDIN_FILENO)) return default_button(box.style);
  for (;;) {
    for (size_t i = 0; i < choices.size(); ++i)
      std::cerr << "  " << i + 1 << ") " << button_name(choices[i]) << "\n";
    std::cerr << "> " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return default_button(box.style);
    size_t n = std::strtoul(line.c_str(), nullptr, 10);
    if (n >= 1 && n <= choices.size()) return choices[n - 1];
  }
}

std::shared_ptr<AnswerSource> set_answer_source(std::shared_ptr<AnswerSource> source) {
  std::lock_guard lock(g_mutex);
  auto old = current();
  current() = source ? std::move(source) : std::make_shared<TerminalAnswers>();
  return old;
}

std::shared_ptr<AnswerSource> answer_source() {
  std::lock_guard lock(g_mutex);
  return current();
}

int default_button(UINT style) {
  auto choices = buttons(style);
  size_t index = (style & MB_DEFMASK) >> 8;
  return index < choices.size() ? choices[index] : choices.front();
}

int message_box(HWND owner, const char* text, const char* caption, UINT style) {
  MessageBoxRequest box{owner, caption ? caption : "", text ? text : "", style};
  int a = answer_source()->answer(box);
  auto choices = buttons(style);
  for (int c : choices)
    if (c == a) return a;
  // Anything else closed the box: Cancel where there is one, else the only button.
  for (int c : choices)
    if (c == IDCANCEL) return IDCANCEL;
  return choices.size() == 1 ? choices.front() : default_button(style);
}

void message_beep(UINT type) {
  std::lock_guard lock(g_mutex);
  beep_log().push_back(type);
}

const std::vector<UINT>& beeps() { return beep_log(); }

void reset_beeps() {
  std::lock_guard lock(g_mutex);
  beep_log().clear();
}

}  // namespace platform::win
