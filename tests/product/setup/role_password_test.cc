// The run command's role password: random, and short enough that the
// shared state's login member keeps it whole, so the logins made from that
// state carry the password the role has.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "product/setup/session_exports.h"
#include "tests/product/setup/session_tool.h"

namespace {

std::string role_password(const std::string& kept) {
  std::string command = std::string("bash ") + R77140_ROLE_PASSWORD_SCRIPT + " '" + kept + "'";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[128];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(p ? pclose(p) : -1, 0);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

bool letters_and_digits(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isalnum(c)) return false;
  return true;
}

TEST(RolePassword, FreshOnesAreRandomAndSurviveTheSharedState) {
  std::string file = ::testing::TempDir() + "role-session-" + std::to_string(getpid()) + ".conf";
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    std::string pw = role_password("");
    EXPECT_GE(pw.size(), 16u);
    EXPECT_LE(pw.size(), 21u);
    EXPECT_TRUE(letters_and_digits(pw)) << pw;
    seen.insert(pw);
    // As the run command hands it to 4070: through the session tool.
    ASSERT_EQ(setuptest::set_session_from(file, "LoginPW=" + pw + "\n"), 0);
    EXPECT_EQ(std::string(GetLoginPW()), pw);
  }
  EXPECT_EQ(seen.size(), 4u);
  std::remove(file.c_str());
}

struct KeptCase {
  const char* kept;
  bool stays;
};

TEST(RolePassword, AKeptOneStaysOnlyWhenItFits) {
  const KeptCase cases[] = {
      {"abc", true},
      {"A1b2C3d4E5f6G7h8I9j0K", true},             // 21
      {"A1b2C3d4E5f6G7h8I9j0Kx", false},           // 22
      {"q1W2e3R4t5Y6u7I8o9P0a1S2d3F4g5H6", false},  // 32, as the run command made them before
      {"with/slash", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::string pw = role_password(c.kept);
    if (c.stays) {
      EXPECT_EQ(pw, c.kept);
    } else {
      EXPECT_NE(pw, c.kept);
      EXPECT_LE(pw.size(), 21u);
      EXPECT_TRUE(letters_and_digits(pw)) << pw;
    }
  }
}

}  // namespace
