// Message boxes through the replaceable answer source; a box left to its
// input is a dialog with the message and its buttons.
#include "platform/win/message_box.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/codepage/sjis.h"
#include "platform/win/controls/controls.h"
#include "platform/win/dialog.h"
#include "platform/win/display_link.h"
#include "platform/win/focus.h"
#include "platform/win/messages.h"
#include "platform/win/system_metrics.h"
#include "platform/win/thread_state.h"
#include "platform/win/window.h"

namespace platform::win {
namespace {

// Held while the answer source is read or swapped and while the beep log is added to or cleared.
std::mutex g_mutex;
// Does not lock; callers hold g_mutex while they use the reference. The terminal source is created
// on first use.
std::shared_ptr<AnswerSource>& current() {
  static std::shared_ptr<AnswerSource> source = std::make_shared<TerminalAnswers>();
  return source;
}
std::vector<UINT>& beep_log() {
  static std::vector<UINT> log;
  return log;
}

// Plain names for the terminal prompt, where button_label's mnemonic marks would only be noise.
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

// The labels the box shows (Shift-JIS at run time).
const char* button_label(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "再試行(&R)";
    case IDIGNORE: return "無視(&I)";
    case IDYES: return "はい(&Y)";
    case IDNO: return "いいえ(&N)";
    default: return "";
  }
}

// Shift-JIS to UTF-8 for the terminal only; unconvertible bytes show as '?'.
std::string to_terminal(const std::string& sjis) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  // Without a converter the bytes are passed through as they are.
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
    // E2BIG only means that `buf` is full, and the next pass goes on from where iconv stopped. Any
    // other error skips one byte, which guarantees progress: a text ending in a lone lead byte
    // ends in one '?'.
    if (r == (size_t)-1 && errno != E2BIG) {
      out += '?';
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

// The button a box closes with for an answer: one of its buttons, else
// Cancel where there is one, else its only button, else its default.
int normalize(int answer, UINT style) {
  // For an answer that is no button, MB_YESNOCANCEL gives Cancel, MB_OK gives OK, and MB_YESNO,
  // having neither a Cancel nor a single button, gives its default.
  auto choices = box_buttons(style);
  for (int c : choices)
    if (c == answer) return answer;
  for (int c : choices)
    if (c == IDCANCEL) return IDCANCEL;
  return choices.size() == 1 ? choices.front() : default_button(style);
}

// Stored in the dialog's Host slot so that answer_message_box, which has only the handle, can
// normalize an answer for the box's style.
struct BoxInfo {
  UINT style;
};

// Lines longer than `columns` half-width cells break at the last blank
// of the line's second half, else at the limit; never inside a double-byte
// character.
std::string wrap_lines(const std::string& text, size_t columns) {
  // Bytes stand for cells, as a double-byte character is two cells wide. `columns` must leave room
  // for at least one whole character, or `cut` would stay 0 and the line never get shorter;
  // box_layout passes 8 or more.
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    while (line.size() > columns) {
      size_t cut = 0, blank = 0;
      for (size_t i = 0; i < line.size();) {
        size_t n = platform::codepage::char_length(line, i);
        if (i + n > columns) break;
        // A blank in the first half is ignored, as breaking there would leave a very short line.
        // An accepted blank cannot be at index 0 with the widths used, so 0 can stand for none.
        if (line[i] == ' ' && i >= columns / 2) blank = i;
        i += n;
        cut = i;
      }
      if (blank) cut = blank;
      out += line.substr(0, cut) + "\n";
      // The blank at the break is dropped. With 10 columns "hello world foo" breaks at index 5 and
      // becomes "hello" and "world foo".
      line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
    }
    out += line;
    if (nl == std::string::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

// A wrapped text cut into pages of whole lines, for a box that would be
// taller than the screen: the box shows one page at a time, with buttons
// to the previous and next page beside its answers.
std::vector<std::string> box_pages(const std::string& wrapped, int lines_per_page) {
  // Starting with one empty page means that even an empty text has a front page for box_layout.
  std::vector<std::string> pages(1);
  int lines = 0;
  for (char c : wrapped) {
    // The newline that fills a page is dropped, not carried over: at two lines a page, "a\nb\nc"
    // gives "a\nb" and "c".
    if (c == '\n' && ++lines == lines_per_page) {
      pages.emplace_back();
      lines = 0;
      continue;
    }
    pages.back() += c;
  }
  // A text ending in the newline that filled its last page would otherwise show a blank page.
  if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

// The page buttons arrive as WM_COMMAND just like the answers, so their ids must differ from those
// box_buttons returns.
constexpr int kTextId = 0x7F0, kPrevPage = 0x7F1, kNextPage = 0x7F2, kIconId = 0x7F3;
// The icon's side in dialog units.
constexpr int kIconSize = 20;

// The standard icon the box's style names, as an icon static's text
// names it; null for none.
const char* box_icon(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return "#32513";
    case MB_ICONQUESTION: return "#32514";
    case MB_ICONEXCLAMATION: return "#32515";
    case MB_ICONASTERISK: return "#32516";
    default: return nullptr;
  }
}

// The template holds the first page's text; run_box puts the other pages into the same control.
struct BoxLayout {
  DialogTemplate tmpl;
  std::vector<std::string> pages;
};

BoxLayout box_layout(const MessageBoxRequest& request) {
  // At most three quarters of the screen wide (a cell is 4 units) and,
  // page by page, three quarters of it high (a line is 8 units).
  LONG units = get_dialog_base_units();
  // On a 1024 by 768 screen with base units of 8 by 16 this is 768 pixels, or 384 units. The
  // divisor is kept at 1 or more to avoid dividing by zero.
  int most_units = get_system_metrics(SM_CXSCREEN) * 3 / 4 * 4 / std::max<int>(1, LOWORD(units));
  // The 40 units taken off are the room around the text that t.cy adds again below. In the same
  // example 576 pixels are 288 units, which leaves 248, or 31 lines.
  int most_lines = std::max(1, (get_system_metrics(SM_CYSCREEN) * 3 / 4 * 8 / std::max<int>(1, HIWORD(units)) - 40) / 8);
  // The icon the style names sits left of the text.
  const char* icon = box_icon(request.style);
  // With an icon the text starts at 36: margin, icon, gap.
  const int text_x = icon ? 8 + kIconSize + 8 : 8;
  MessageBoxRequest box = request;
  // In the example above a box without an icon gets (384 - 8 - 8) / 4 = 92 columns.
  box.text = wrap_lines(request.text, static_cast<size_t>(std::max(8, (most_units - text_x - 8) / 4)));
  BoxLayout layout;
  layout.pages = box_pages(box.text, most_lines);
  const bool paged = layout.pages.size() > 1;
  auto choices = box_buttons(box.style);
  if (paged) {
    // Each goes in at the front, so the later insertion comes first: previous, next, then the
    // answers.
    choices.insert(choices.begin(), kNextPage);
    choices.insert(choices.begin(), kPrevPage);
  }
  // Measured over the whole text and not only the first page, so the box is wide enough for each
  // page it will show.
  int lines = 1, widest = 0, run = 0;
  for (char c : box.text) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else {
      widest = std::max(widest, ++run);
    }
  }
  // A paged box is as high as one full page.
  lines = std::min(lines, most_lines);
  constexpr int kButtonWidth = 50, kGap = 6;
  // The gap after the last button is taken off: OK and Cancel need 2 * 56 - 6 = 106 units, which
  // makes the box at least 122 wide.
  int buttons_width = static_cast<int>(choices.size()) * (kButtonWidth + kGap) - kGap;
  int width = std::max({widest * 4 + text_x + 8, buttons_width + 16, 120});
  int text_height = std::max(lines * 8, icon ? kIconSize : 0);
  DialogTemplate& t = layout.tmpl;
  t.caption = box.caption;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = width;
  t.cy = text_height + 40;
  if (icon)
    t.items.push_back({.class_name = kStaticClass, .id = kIconId, .x = 8, .y = 8, .cx = kIconSize, .cy = kIconSize,
                       .text = icon, .style = SS_ICON});
  // SS_NOPREFIX keeps an ampersand in the message from being taken as a mnemonic mark.
  t.items.push_back({.class_name = kStaticClass, .id = kTextId, .x = text_x, .y = 8, .cx = width - text_x - 8,
                     .cy = text_height, .text = layout.pages.front(), .style = SS_LEFT | SS_NOPREFIX});
  int x = (width - buttons_width) / 2;
  // The default is found by id, so the page buttons put in front do not shift it.
  int def = default_button(box.style);
  for (size_t i = 0; i < choices.size(); ++i) {
    const int id = choices[i];
    const char* label = id == kPrevPage ? "前頁" : id == kNextPage ? "次頁" : button_label(id);
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (id == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back({.class_name = kButtonClass, .id = id, .x = x, .y = text_height + 18,
                       .cx = kButtonWidth, .cy = 14, .text = label, .style = style});
    x += kButtonWidth + kGap;
  }
  return layout;
}

// Runs a box that waits for its input in its own modal loop.
int run_box(const MessageBoxRequest& box, const std::shared_ptr<AnswerSource>& source) {
  auto& boxes = detail::this_thread().boxes;
  // Leaves out the page buttons, so the command handler below can never close the box with one of
  // them.
  auto choices = box_buttons(box.style);
  BoxLayout layout = box_layout(box);
  size_t page = 0;
  // The button that would lead past either end is disabled. Called only for a box with several
  // pages, since the others have no page buttons.
  auto show_page = [&](HWND dlg, size_t to) {
    page = to;
    set_window_text(get_dlg_item(dlg, kTextId), layout.pages[page].c_str());
    enable_window(get_dlg_item(dlg, kPrevPage), page > 0);
    enable_window(get_dlg_item(dlg, kNextPage), page + 1 < layout.pages.size());
  };
  // The procedure refers to this function's locals, which is sound because dialog_box returns only
  // when the modal loop is over.
  DialogProc proc = [&](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    switch (msg) {
      case WM_INITDIALOG:
        // The style is stored before the box joins `boxes`, so a box found through
        // current_message_box already has it.
        set_window_data(dlg, WindowSlot::Host, std::make_shared<BoxInfo>(BoxInfo{box.style}));
        boxes.push_back(dlg);
        if (layout.pages.size() > 1) show_page(dlg, 0);
        set_focus(get_dlg_item(dlg, default_button(box.style)));
        // Told last, when the box is registered, shows its first page and has its focus set.
        source->box_shown(dlg, box);
        // FALSE keeps the focus on the default button set above; TRUE would let the dialog choose
        // its first control.
        return FALSE;
      case WM_COMMAND: {
        int id = LOWORD(wp);
        if (id == kPrevPage && page > 0)
          show_page(dlg, page - 1);
        else if (id == kNextPage && page + 1 < layout.pages.size())
          show_page(dlg, page + 1);
        else if (std::find(choices.begin(), choices.end(), id) != choices.end())
          end_dialog(dlg, id);
        else if (id == IDCANCEL && choices.size() == 1)
          end_dialog(dlg, choices.front());  // Esc closes a box with only OK
        return 0;
      }
      case WM_DESTROY:
        // Removed by handle and not popped, so the list stays right whatever order nested boxes
        // are destroyed in.
        boxes.erase(std::remove(boxes.begin(), boxes.end(), dlg), boxes.end());
        source->box_closed(dlg);
        return std::nullopt;
      default:
        return std::nullopt;
    }
  };
  LoopScope scope("the loop of message box \"" + to_terminal(box.text) + "\"");
  INT_PTR r = dialog_box(layout.tmpl, box.owner, proc);
  return static_cast<int>(r);
}

}  // namespace

int ScriptedAnswers::answer(const MessageBoxRequest& box) {
  // Recorded before the script is checked, and answers are used up in the order they were queued.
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
  std::cerr << "[" << to_terminal(box.caption) << "] " << to_terminal(box.text) << "\n";
  // With no terminal to ask, no dialog is created at all; message_box turns this answer into one
  // of the box's buttons.
  if (!isatty(STDIN_FILENO)) return kAnswerClosed;
  return kAnswerWithInput;
}

void TerminalAnswers::box_shown(HWND box, const MessageBoxRequest& request) {
  auto choices = box_buttons(request.style);
  // The choices are captured by value because the prompt is copied into the watch below, which
  // outlives this call.
  auto prompt = [choices] {
    for (size_t i = 0; i < choices.size(); ++i) std::cerr << "  " << i + 1 << ") " << button_name(choices[i]) << "\n";
    std::cerr << "> " << std::flush;
  };
  prompt();
  // box_closed has to remove this watch, as the callback uses both this object and the box's
  // handle.
  m_watch = add_input_watch(STDIN_FILENO, [this, box, choices, prompt, style = request.style] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      // The end of the input: nobody is left to answer, and the descriptor
      // would report ready for ever.
      remove_input_watch(m_watch);
      m_watch = 0;
      // Posted as a command, so the box closes through the same handler as a click on the button.
      post_message(box, WM_COMMAND, static_cast<WPARAM>(normalize(kAnswerClosed, style)), 0);
      return;
    }
    // Text that is no number parses as 0 and asks again. For Yes, No and Cancel, "2" answers No.
    size_t n = std::strtoul(line.c_str(), nullptr, 10);
    if (n >= 1 && n <= choices.size())
      post_message(box, WM_COMMAND, static_cast<WPARAM>(choices[n - 1]), 0);
    else
      prompt();
  });
}

void TerminalAnswers::box_closed(HWND box) {
  // The watch is already gone, and m_watch 0, when the input ended first.
  if (m_watch) remove_input_watch(m_watch);
  m_watch = 0;
}

int InputAnswers::answer(const MessageBoxRequest& box) {
  m_shown.push_back(box);
  return kAnswerWithInput;
}

std::shared_ptr<AnswerSource> set_answer_source(std::shared_ptr<AnswerSource> source) {
  std::lock_guard lock(g_mutex);
  auto old = current();
  // A null source restores the terminal one, so the current source is never null.
  current() = source ? std::move(source) : std::make_shared<TerminalAnswers>();
  return old;
}

std::shared_ptr<AnswerSource> answer_source() {
  std::lock_guard lock(g_mutex);
  // The caller gets its own reference, so a source replaced while its box is open lives until that
  // box is done.
  return current();
}

// The order matters: it is the order of the button row, the numbering of the terminal prompt and
// what default_button indexes.
std::vector<int> box_buttons(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int default_button(UINT style) {
  auto choices = box_buttons(style);
  // The mask's field starts at bit 8, so MB_DEFBUTTON2 (0x100) is index 1, which is No for
  // MB_YESNO. An index past the last button falls back to the first.
  size_t index = (style & MB_DEFMASK) >> 8;
  return index < choices.size() ? choices[index] : choices.front();
}

int message_box(HWND owner, const char* text, const char* caption, UINT style) {
  MessageBoxRequest box{owner, caption ? caption : "", text ? text : "", style};
  auto source = answer_source();
  // The source either answers at once or asks for a real dialog, which is the only case that runs
  // a modal loop.
  int a = source->answer(box);
  if (a == kAnswerWithInput) a = run_box(box, source);
  // Applied to both kinds of result, so the caller gets one of the box's own buttons whatever the
  // source returned.
  return normalize(a, style);
}

HWND current_message_box() {
  auto& boxes = detail::this_thread().boxes;
  // The last entry is the box opened most recently on this thread; boxes of other threads are not
  // seen.
  return boxes.empty() ? 0 : boxes.back();
}

bool answer_message_box(int answer) {
  HWND box = current_message_box();
  if (!box) return false;
  auto info = window_data<BoxInfo>(box, WindowSlot::Host);
  // A box without its stored style is treated as one with only OK.
  return end_dialog(box, normalize(answer, info ? info->style : MB_OK));
}

void message_beep(UINT type) {
  {
    // The inner block releases the mutex before the display is told, so a beep handler that calls
    // back into the beep log does not deadlock.
    std::lock_guard lock(g_mutex);
    beep_log().push_back(type);
  }
  detail::run_display_beep();
}

const std::vector<UINT>& beeps() { return beep_log(); }

void reset_beeps() {
  std::lock_guard lock(g_mutex);
  beep_log().clear();
}

}  // namespace platform::win
