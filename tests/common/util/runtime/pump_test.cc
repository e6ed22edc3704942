#include "common/util/runtime/pump.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win/message_queue.h"
#include "tests/common/util/runtime/runtime_test_support.h"

namespace pw = platform::win;
using runtimetest::count;
using runtimetest::Logged;

namespace {

class PumpWhileNotTest : public runtimetest::WindowTest {};

// The keys typed ahead of a wait's end belong to whoever reads after it.
struct TypedAheadCase {
  const char* name;
  UINT ends_on;  // the first key's message that ends the wait
  bool hooked;   // each message goes past a hook that lets it through
};

void PrintTo(const TypedAheadCase& c, std::ostream* os) { *os << c.name; }

class KeysTypedAhead : public PumpWhileNotTest, public ::testing::WithParamInterface<TypedAheadCase> {};

TEST_P(KeysTypedAhead, StayQueuedBehindTheKeyThatEndedTheWait) {
  const TypedAheadCase& c = GetParam();
  bool seen = false;
  std::vector<Logged> log;
  HWND w = runtimetest::logging_window(log, [&](HWND, UINT m, WPARAM wp) {
    if (m == c.ends_on && (wp == 'A' || wp == 'a')) seen = true;
  });
  pw::post_message(w, pw::WM_KEYDOWN, 'A', 0);
  pw::post_message(w, pw::WM_KEYDOWN, 'B', 0);
  int offered = 0;
  yorb::runtime::MessageHook hook;
  if (c.hooked)
    hook = [&](const pw::MSG&) {
      ++offered;
      return yorb::runtime::HookAnswer::Dispatch;
    };
  ASSERT_TRUE(yorb::runtime::pump_while_not([&] { return seen; }, hook));
  EXPECT_EQ(count(log, pw::WM_KEYDOWN), 1);
  EXPECT_EQ(count(log, pw::WM_CHAR), 1);  // the first key's character goes with it
  if (c.hooked) {
    EXPECT_EQ(offered, 2);  // the key and its character
  }
  pw::MSG next;
  ASSERT_TRUE(pw::peek_message(&next, 0, 0, 0, pw::PM_REMOVE));
  EXPECT_EQ(next.message, static_cast<UINT>(pw::WM_KEYDOWN));
  EXPECT_EQ(next.wParam, static_cast<WPARAM>('B'));
}

INSTANTIATE_TEST_SUITE_P(Waits, KeysTypedAhead,
                         ::testing::Values(TypedAheadCase{"EndsOnTheKey", pw::WM_KEYDOWN, false},
                                           TypedAheadCase{"EndsOnItsCharacter", pw::WM_CHAR, false},
                                           TypedAheadCase{"EndsOnTheKeyPastAHook", pw::WM_KEYDOWN, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
