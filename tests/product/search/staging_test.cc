// The staging record M080 of a work area: filled from a request (every
// answer field zero or blank, the number padded to its field) and
// cleared by M080_Clear, which leaves the fields it does not name alone.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "product/search/search_exports.h"
#include "product/search/tovx_bridge.h"
#include "tests/product/search/search_support.h"

namespace {

using searchtest::set_text;
using searchtest::WorkArea;

TEST(Staging, TheRequestRowTakesTheRequestAndBlankAnswerFields) {
  WorkArea pcc(allocate_work_area());
  F080Record& m = m080(pcc->RecordArea1);
  std::memset(&m, 0x33, sizeof m);
  auto request = std::make_unique<TovxRecord>();
  request->RequestId = 654321;
  request->RequestKind = 7;
  request->RequestCode = 4321;
  // A double-byte character that ends the field stays whole.
  set_text(request->RequestNumber, std::string(24, 'A') + "\x83\x5C");
  search::stage_request(*pcc, *request);

  EXPECT_EQ(m.f08001, 654321u);
  EXPECT_EQ(m.f08002, 0);
  EXPECT_EQ(m.f08003, 7);
  EXPECT_EQ(m.f08004, 4321);
  EXPECT_EQ(std::string(m.f08005), std::string(24, 'A') + "\x83\x5C");
  EXPECT_EQ(m.f08006 + m.f08007 + m.f08008 + m.f08009 + m.f08011, 0u);
  EXPECT_EQ(std::string(m.f08010), std::string(26, ' '));
  EXPECT_EQ(std::string(m.f08012), std::string(19, ' '));
  EXPECT_EQ(std::string(m.f08013), std::string(10, ' '));
  for (const auto& text : m.f08014) EXPECT_EQ(std::string(text), std::string(50, ' '));
  EXPECT_EQ(std::string(m.f08015), std::string(28, ' '));
  EXPECT_EQ(m.tempry, 0);
}

TEST(Staging, ClearingTouchesOnlyTheKeyAndRequestFields) {
  WorkArea pcc(allocate_work_area());
  F080Record& m = m080(pcc->RecordArea1);
  std::memset(&m, 0x33, sizeof m);
  M080_Clear(pcc.get());
  EXPECT_EQ(m.f08001, 0u);
  EXPECT_EQ(m.f08002, 0);
  EXPECT_EQ(m.f08003, 0);
  EXPECT_EQ(m.f08004, 0);
  EXPECT_EQ(std::string(m.f08010), std::string(26, ' '));
  EXPECT_EQ(m.tempry, 0);
  EXPECT_EQ(m.f08005[0], 0x33);
  EXPECT_EQ(m.f08011, 0x33333333u);
  EXPECT_EQ(m.f08015[28], 0x33);
  M080_Clear(nullptr);  // no work area: nothing to do
}

}  // namespace
