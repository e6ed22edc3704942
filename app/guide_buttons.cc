/*
 * Finds a guide button's label, flag bit and key by using its id as an index, so the rows must run
 * from 7001 to 7010 in order and without gaps.
 */
#include "app/guide_buttons.h"

#include "platform/win/keys.h"

namespace app4070 {

namespace {
using namespace platform::win;
const GuideButton kTable[] = {
    {7001, "ＯＫ", 512, VK_F3},    {7002, "訂正", 1024, VK_F4}, {7003, "取消", 64, VK_ESCAPE},
    {7004, "ｸﾘｱｰ", 32, VK_END},    {7005, "戻る", 8, VK_F12},   {7006, "終了", 16, VK_HOME},
    {7007, "前㌻", 4, VK_PRIOR},   {7008, "↑", 2048, VK_F7},   {7009, "↓", 4096, VK_F8},
    {7010, "次㌻", 2, VK_NEXT},
};
}  // namespace

std::optional<GuideButton> guide_button(int id) {
  if (id < kFirstGuide || id > kLastGuide) return std::nullopt;
  // 7004 reads entry 3, the row with bit 32 and VK_END; the caller gets a copy.
  return kTable[id - kFirstGuide];
}

}  // namespace app4070
