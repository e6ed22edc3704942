/*
 * Checks the process list, memory counters and identity names against facts the test binary knows
 * about itself, such as its own pid and parent.
 */
#include "platform/proc/process_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/proc/identity.h"
#include "platform/settings/settings.h"

namespace pr = platform::proc;

namespace {

TEST(ProcessListTest, ContainsThisProcess) {
  auto list = pr::list_processes();
  auto self = std::find_if(list.begin(), list.end(), [](const pr::ProcessInfo& p) { return p.pid == getpid(); });
  // Must be fatal: the lines below dereference self, which would be the end iterator.
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->parent, getppid());
  EXPECT_EQ(self->name, std::string("platform_proc_tests").substr(0, 15));  // the kernel keeps 15 characters
  // Unlike name, cut to "platform_proc_t", exe must hold the full program name.
  EXPECT_NE(self->exe.find("platform_proc_tests"), std::string::npos);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](auto& a, auto& b) { return a.pid < b.pid; }));
}

TEST(ProcessListTest, OwnMemoryCounters) {
  auto m = pr::own_memory();
  EXPECT_GT(m.working_set, 0u);
  EXPECT_GE(m.peak_working_set, m.working_set);
  EXPECT_GT(m.page_faults, 0u);
  EXPECT_GT(m.peak_pagefile_usage, 0u);
  // A negative pid yields an empty result.
  EXPECT_FALSE(pr::process_info(-5));
}

TEST(IdentityTest, ComputerNameIsUpperCaseAndShort) {
  platform::settings::set_override("ComputerName", "dealer-pc-tokyo-01.example");
  // Upper-cased and cut to 15 characters, which drops "-01.example".
  EXPECT_EQ(pr::computer_name(), "DEALER-PC-TOKYO");
  platform::settings::set_override("ComputerName", "ｓｖ1");
  EXPECT_EQ(pr::computer_name(), "ＳＶ1");
  // Without this, the calls below would still see the overridden name.
  platform::settings::clear_overrides();
  std::string host = pr::computer_name();
  EXPECT_FALSE(host.empty());
  EXPECT_LE(host.size(), 15u);
  EXPECT_EQ(host.find('.'), std::string::npos);
  EXPECT_FALSE(pr::user_name().empty());
}

}  // namespace
