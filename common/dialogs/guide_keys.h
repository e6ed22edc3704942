// The ten guide buttons 7001-7010: the action bit each stands for and the
// key a click posts to the waiting field.
#pragma once
#include "platform/win/keys.h"
#include "platform/win/types.h"

namespace yorb32 {

struct GuideKey {
  WORD bit;
  UINT vk;
};
// Index 0 is 7001 (ＯＫ, F3) ... index 9 is 7010 (次㌻, Page Down).
inline constexpr GuideKey kGuideKeys[10] = {
    {512, platform::win::VK_F3},   {1024, platform::win::VK_F4},  {64, platform::win::VK_ESCAPE},
    {32, platform::win::VK_END},   {8, platform::win::VK_F12},    {16, platform::win::VK_HOME},
    {4, platform::win::VK_PRIOR},  {2048, platform::win::VK_F7},  {4096, platform::win::VK_F8},
    {2, platform::win::VK_NEXT}};

}  // namespace yorb32
