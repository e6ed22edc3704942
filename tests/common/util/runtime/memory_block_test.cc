/*
 * Checks GMemoryAlloc, which returns a locked pointer along with its handle, and GMemoryFree,
 * which clears the handle. With owner 0 a failure shows only in the results; with an owner window
 * a fatal box appears and the program ends with code 1. The fatal cases therefore run as death
 * tests, whose child process reports on standard error whether the box had the right text.
 */
#include "common/util/runtime/memory_block.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "common/util/runtime/global_memory.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/window.h"

namespace pw = platform::win;
namespace gm = yorb::runtime::global_memory;

namespace {

class MemoryBlockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A count of 0 disarms the fault, so that one left unused cannot hit the next test.
    gm::fail_next(gm::Op::Alloc, 0);
    gm::fail_next(gm::Op::Lock, 0);
    gm::fail_next(gm::Op::Free, 0);
    pw::reset_window_system();
  }
};

TEST_F(MemoryBlockTest, AllocatedBlockStaysLockedUntilFreed) {
  HGLOBAL h = 0;
  auto* p = static_cast<unsigned char*>(GMemoryAlloc(0, "c", gm::GMEM_MOVEABLE | gm::GMEM_ZEROINIT, 4096, "work", &h));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(gm::size(h), 4096u);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(p[i], 0);
  std::memset(p, 0xAB, 4096);
  // The block is locked already; this second lock is paired with the unlock below, so the first
  // one stays until the free.
  EXPECT_EQ(gm::lock(h), p);  // blocks never move
  gm::unlock(h);
  // Compared with a count taken here, since other blocks may exist in the process.
  const size_t held = gm::count();
  GMemoryFree(0, "c", &h, "work");
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(gm::count(), held - 1);
  GMemoryFree(0, "c", &h, "work");  // a cleared handle frees nothing, silently
  EXPECT_EQ(gm::count(), held - 1);
}

TEST_F(MemoryBlockTest, WithoutOwnerFailuresAreSilent) {
  // Starts as a value other than 0, to show that a failed allocation clears the handle.
  HGLOBAL h = 77;
  EXPECT_EQ(GMemoryAlloc(0, "c", gm::GMEM_MOVEABLE, 0xFFFFFFFF, "huge", &h), nullptr);
  EXPECT_EQ(h, 0u);
  gm::fail_next(gm::Op::Lock, 1);
  EXPECT_EQ(GMemoryAlloc(0, "c", gm::GMEM_MOVEABLE, 16, "small", &h), nullptr);
  EXPECT_NE(h, 0u);  // allocated, but not locked: the caller decides
  // The fault was armed for one lock only, so this one succeeds. The block belongs to the caller,
  // who has to free it.
  EXPECT_NE(gm::lock(h), nullptr);
  GMemoryFree(0, "c", &h, "small");
  EXPECT_EQ(h, 0u);
}

// Closes each fatal box with Cancel and says on standard error whether its
// text is the one expected (the death test sees only that output).
class CancelAndCheck : public pw::AnswerSource {
 public:
  explicit CancelAndCheck(std::string expected) : m_expected(std::move(expected)) {}
  int answer(const pw::MessageBoxRequest& box) override {
    std::fprintf(stderr, box.text == m_expected ? "box as expected\n" : "box differs\n");
    return pw::IDCANCEL;
  }

 private:
  std::string m_expected;
};

// Runs in the child process of a death test, so the answer source and the window need no clean-up.
// The body must end the program: if it returned, EXPECT_EXIT would fail.
void fatal_run(const std::string& expected, const std::function<void(HWND)>& body) {
  pw::set_answer_source(std::make_shared<CancelAndCheck>(expected));
  HWND owner = pw::create_window({.class_name = "Frame", .cx = 10, .cy = 10});
  body(owner);
}

TEST_F(MemoryBlockTest, WithOwnerAFailedAllocationEndsTheProgram) {
  EXPECT_EXIT(fatal_run("[ハード　エラー]\nfail GlobalAlloc\n[KeyBuffer]",
                        [](HWND owner) {
                          HGLOBAL h = 0;
                          // This size fails by itself; no fault has to be armed.
                          GMemoryAlloc(owner, "R7714070", gm::GMEM_MOVEABLE, 0xFFFFFFFF, "KeyBuffer", &h);
                        }),
              ::testing::ExitedWithCode(1), "box as expected");
}

TEST_F(MemoryBlockTest, WithOwnerAFailedLockOrFreeEndsTheProgram) {
  EXPECT_EXIT(fatal_run("[ハード　エラー]\nfail GlobalLock\n[DataBuffer]",
                        [](HWND owner) {
                          // Armed before the allocation, because GMemoryAlloc allocates and locks
                          // in one call.
                          gm::fail_next(gm::Op::Lock, 1);
                          HGLOBAL h = 0;
                          GMemoryAlloc(owner, "R7714070", gm::GMEM_MOVEABLE, 64, "DataBuffer", &h);
                        }),
              ::testing::ExitedWithCode(1), "box as expected");
  EXPECT_EXIT(fatal_run("[ハード　エラー]\nfail GlobalFree\n[DataBuffer]",
                        [](HWND owner) {
                          HGLOBAL h = 0;
                          GMemoryAlloc(owner, "R7714070", gm::GMEM_MOVEABLE, 64, "DataBuffer", &h);
                          // Armed once the block exists, so that only the free fails.
                          gm::fail_next(gm::Op::Free, 1);
                          GMemoryFree(owner, "R7714070", &h, "DataBuffer");
                        }),
              ::testing::ExitedWithCode(1), "box as expected");
}

}  // namespace
