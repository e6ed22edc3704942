/*
 * Reads the memory counters of the running process, asked for with id 0, and checks how they
 * relate and grow.
 */
#include "common/util/process/process_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProcessMemoryTest, CountersOfTheOwnProcess) {
  ProcessMemoryRecord r = ProcessMemoryInfo(0);
  EXPECT_EQ(r.cb, 40u);
  EXPECT_GT(r.WorkingSetSize, 0u);
  EXPECT_GE(r.PeakWorkingSetSize, r.WorkingSetSize);
  EXPECT_GE(r.PeakPagefileUsage, r.PagefileUsage);
  EXPECT_EQ(r.QuotaPagedPoolUsage, 0u);  // no such pools here
}

TEST(ProcessMemoryTest, TheWorkingSetGrowsWithTouchedMemory) {
  const DWORD before = ProcessMemoryInfo(0).WorkingSetSize;
  std::vector<char> big(64 << 20, 1);
  // Filling the vector touches all 64 MiB; asking for half of that leaves room for pages dropped
  // meanwhile.
  EXPECT_GE(ProcessMemoryInfo(0).WorkingSetSize, before + (32u << 20));
  EXPECT_EQ(big[12345], 1);
}

}  // namespace
