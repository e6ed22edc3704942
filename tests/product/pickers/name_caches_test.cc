// The name caches are shared by every process of the user: two processes
// add at once and no entry is lost; the room of 999 entries is kept.
#include "product/pickers/name_caches.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "product/setup/session_state.h"

namespace {

using pickers::NameCache;

void clear(NameCache c) {
  pickers::NameCacheLock hold;
  pickers::cache_set_count(c, 0);
  pickers::cache_set_switch(c, 0);
}

pid_t adder(NameCache c, uint16_t first, int n) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int i = 0; i < n; ++i)
      if (!pickers::cache_add(c, static_cast<uint16_t>(first + i), "名前" + std::to_string(first + i))) _exit(2);
    _exit(0);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NameCachesTest, TwoProcessesAddingAtOnceLoseNothing) {
  clear(NameCache::Car);
  pid_t a = adder(NameCache::Car, 1000, 450);
  pid_t b = adder(NameCache::Car, 5000, 450);
  ASSERT_EQ(wait_for(a), 0);
  ASSERT_EQ(wait_for(b), 0);
  auto entries = pickers::cache_entries(NameCache::Car);
  ASSERT_EQ(entries.size(), 900u);
  std::set<uint16_t> codes;
  for (const auto& e : entries) {
    codes.insert(e.code);
    EXPECT_EQ(e.name, "名前" + std::to_string(e.code));
  }
  EXPECT_EQ(codes.size(), 900u);
  EXPECT_EQ(pickers::cache_find(NameCache::Car, 5449), "名前5449");
  EXPECT_EQ(pickers::cache_find(NameCache::Part, 5449), std::nullopt);
}

TEST(NameCachesTest, TheRoomOf999EntriesIsKept) {
  clear(NameCache::Part);
  for (int i = 1; i <= 999; ++i) ASSERT_TRUE(pickers::cache_add(NameCache::Part, static_cast<uint16_t>(i), "x"));
  EXPECT_FALSE(pickers::cache_add(NameCache::Part, 1000, "one too many"));
  EXPECT_EQ(setup::shared_session().PartNameCount, 999);
  EXPECT_EQ(setup::shared_session().MemberCode, 0);  // the field after the cache is untouched
  // A count beyond the room (left by an older program) reads only the room.
  setup::shared_session().PartNameCount = 4000;
  EXPECT_EQ(pickers::cache_entries(NameCache::Part).size(), 999u);
  EXPECT_EQ(pickers::cache_find(NameCache::Part, 1000), std::nullopt);
  clear(NameCache::Part);
}

}  // namespace
