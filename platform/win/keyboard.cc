// Key state and the translation of key-downs into characters.
#include "platform/win/keyboard.h"

#include <cstring>

#include "platform/win/internal.h"
#include "platform/win/keys.h"
#include "platform/win/messages.h"
#include "platform/win/thread_state.h"

namespace platform::win {
namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
constexpr int kScanLeftShift = 0x2A;
constexpr int kScanRightShift = 0x36;

bool down(const BYTE* keys, UINT vk) { return keys[vk] & kDown; }

bool toggle_key(UINT vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

// Applies one key transition to a key-state table, keeping the generic
// Shift, Control and Alt entries in step with their left and right keys.
void apply(BYTE* keys, UINT vk, bool is_down) {
  if (is_down) {
    // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone.
    // Caps Lock goes 0x00, 0x81 on the press, 0x01 on the release, then 0x80 and 0x00 for the next
    // press and release.
    if (toggle_key(vk) && !down(keys, vk)) keys[vk] ^= kToggled;
    keys[vk] |= kDown;
  } else {
    keys[vk] &= static_cast<BYTE>(~kDown);
  }
  // The generic entry is recomputed from both sides after each transition, so releasing left Shift
  // while right Shift is held keeps VK_SHIFT down. It also means that `vk` must be a sided code: a
  // bare VK_SHIFT set above would be cleared here.
  auto sync = [&](UINT generic, UINT left, UINT right) {
    if (down(keys, left) || down(keys, right))
      keys[generic] |= kDown;
    else
      keys[generic] &= static_cast<BYTE>(~kDown);
  };
  sync(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  sync(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  sync(VK_MENU, VK_LMENU, VK_RMENU);
}

// The left or right key behind a generic key message.
UINT sided(UINT vk, LPARAM lp) {
  int scan = (lp >> 16) & 0xFF;
  bool extended = (lp >> 24) & 1;
  switch (vk) {
    // Shift is told apart by scan code and the other two by the extended bit, matching what
    // key_lparam writes. An lParam without these details means the left key.
    case VK_SHIFT: return scan == kScanRightShift ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return vk;
  }
}

SHORT state_of(const BYTE* keys, int vk) {
  if (vk < 0 || vk > 255) return 0;
  // 0x8000 is the sign bit of a SHORT, which is why callers can test for a negative result.
  SHORT s = (keys[vk] & kDown) ? static_cast<SHORT>(0x8000) : 0;
  return static_cast<SHORT>(s | (keys[vk] & kToggled));
}

}  // namespace

SHORT get_key_state(int vk) { return state_of(detail::this_thread().keys, vk); }

SHORT get_async_key_state(int vk) { return state_of(detail::this_thread().async_keys, vk); }

// The caller's buffer must hold 256 bytes.
void get_keyboard_state(BYTE* keys) { std::memcpy(keys, detail::this_thread().keys, 256); }

void set_keyboard_state(const BYTE* keys) {
  auto& ts = detail::this_thread();
  std::memcpy(ts.keys, keys, 256);
  // Both tables are set, so the queued and the asynchronous view agree until the next key is
  // injected.
  std::memcpy(ts.async_keys, keys, 256);
}

namespace detail {

// Expects a sided code, since the generic ones carry no side. The low word is a repeat count of 1,
// bits 16 to 23 the scan code, bit 24 the extended flag, bit 30 the previous state and bit 31 the
// release. A first press of right Shift gives 0x00360001; releasing a held right Control gives
// 0xC1000001 in the low 32 bits. Keys other than the Shifts have scan code 0 here.
LPARAM key_lparam(UINT vk, bool is_down, bool was_down) {
  int scan = 0;
  bool extended = false;
  switch (vk) {
    case VK_LSHIFT: scan = kScanLeftShift; break;
    case VK_RSHIFT: scan = kScanRightShift; break;
    case VK_RCONTROL:
    case VK_RMENU: extended = true; break;
    default: break;
  }
  LPARAM lp = 1 | (scan << 16) | (extended ? 1 << 24 : 0);
  if (was_down) lp |= 1L << 30;
  if (!is_down) lp |= 1L << 31;
  return lp;
}

void note_key_message(UINT msg, WPARAM wp, LPARAM lp) {
  bool is_down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  if (!is_down && msg != WM_KEYUP && msg != WM_SYSKEYUP) return;
  // Only the table behind get_key_state changes here; the asynchronous one was already updated
  // when the key was injected.
  apply(this_thread().keys, sided(static_cast<UINT>(wp), lp), is_down);
}

void note_injected_key(UINT vk, bool is_down) { apply(this_thread().async_keys, vk, is_down); }

int char_for_key(UINT vk, const BYTE* keys) {
  bool shift = down(keys, VK_SHIFT);
  bool ctrl = down(keys, VK_CONTROL);
  bool caps = keys[VK_CAPITAL] & kToggled;
  if (vk >= 'A' && vk <= 'Z') {
    // Letters are handled before the general Control test below, so Ctrl+C gives 3 while Control
    // with a key that is no letter gives no character.
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other: with both on, the letter is lower case.
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) return -1;
  if (vk >= '0' && vk <= '9') {
    if (!shift) return static_cast<int>(vk);
    static const char shifted[] = "\0!\"#$%&'()";  // 0 gives nothing on this keyboard
    // The digit is the index: Shift+2 takes entry 2, the double quote. Entry 0 is a NUL, turned
    // into -1 below.
    int c = shifted[vk - '0'];
    return c ? c : -1;
  }
  // Neither Shift nor Num Lock is consulted for the number pad.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
  struct Pair {
    UINT vk;
    char plain, shifted;
  };
  static const Pair table[] = {
      {VK_SPACE, ' ', ' '},      {VK_RETURN, '\r', '\r'},   {VK_TAB, '\t', '\t'},      {VK_BACK, '\b', '\b'},
      {VK_ESCAPE, 0x1B, 0x1B},   {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
      {VK_DECIMAL, '.', '.'},    {VK_DIVIDE, '/', '/'},     {VK_OEM_1, ':', '*'},      {VK_OEM_PLUS, ';', '+'},
      {VK_OEM_COMMA, ',', '<'},  {VK_OEM_MINUS, '-', '='},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
      {VK_OEM_3, '@', '`'},      {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},
      {VK_OEM_7, '^', '~'},      {VK_OEM_102, '\\', '_'},
  };
  for (const auto& p : table)
    if (p.vk == vk) return static_cast<BYTE>(shift ? p.shifted : p.plain);
  return -1;
}

}  // namespace detail
}  // namespace platform::win
