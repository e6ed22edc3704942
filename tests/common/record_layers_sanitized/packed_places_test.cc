// The helpers that callers hand places inside packed records: the work
// area's computer-name size and the keyed-file block's buffer handles sit
// at odd addresses. Built with the alignment check, any typed load or
// store through such a place ends the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/util/runtime/memory_block.h"
#include "common/util/runtime/message_pump.h"
#include "common/util/sysinfo/identity.h"
#include "platform/proc/identity.h"
#include "shared/iocs_block.h"
#include "shared/work_area.h"

namespace {

template <typename T>
std::unique_ptr<T, decltype(&std::free)> zeroed() {
  return {static_cast<T*>(std::calloc(1, sizeof(T))), &std::free};
}

bool misaligned(const void* p, std::size_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment != 0; }

TEST(PackedPlaces, ComputerNameSizeInTheWorkArea) {
  auto pcc = zeroed<PCC>();
  ASSERT_TRUE(misaligned(&pcc->ComputerNameSize, alignof(DWORD)));
  const std::string name = platform::proc::computer_name();
  pcc->ComputerNameSize = 99;
  ASSERT_EQ(GetCompName(0, "c", pcc->ComputerName, &pcc->ComputerNameSize), TRUE);
  EXPECT_EQ(pcc->ComputerNameSize, name.size());
  EXPECT_EQ(std::string(pcc->ComputerName), name);
  pcc->ComputerNameSize = 1;
  EXPECT_EQ(GetCompName(0, "c", pcc->ComputerName, &pcc->ComputerNameSize), FALSE);
  EXPECT_EQ(pcc->ComputerNameSize, name.size() + 1);
}

TEST(PackedPlaces, BufferHandlesInTheKeyedFileBlock) {
  auto block = zeroed<IocsBlock>();
  ASSERT_TRUE(misaligned(&block->hBDataBuf[0], alignof(HGLOBAL)));
  void* p = GMemoryAlloc(0, "c", 0x0002, 64, "BDataBuf", &block->hBDataBuf[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(block->hBDataBuf[0], 0u);
  std::memset(p, 0x5A, 64);
  GMemoryFree(0, "c", &block->hBDataBuf[0], "BDataBuf");
  EXPECT_EQ(block->hBDataBuf[0], 0u);
}

// A flag word at an odd address that is already clear: the waits return
// at once, having read it.
TEST(PackedPlaces, WaitedForWordAtAnOddAddress) {
  alignas(4) unsigned char bytes[8] = {0xFF, 0, 0, 0xFF};
  WORD* word = reinterpret_cast<WORD*>(bytes + 1);
  ASSERT_TRUE(misaligned(word, alignof(WORD)));
  Waiting3(word);
  Waiting4(0, word);
  EXPECT_EQ(bytes[0], 0xFF);
}

}  // namespace
