#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "common/comm/http.h"
#include "common/util/runtime/last_error.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::recorded_requests;

class CookieTest : public commtest::CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    m_store = m_drives->root() / "private" / "cookies.txt";
    platform::settings::set_override("CookieStore", m_store.string());
  }
  fs::path m_store;
};

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(CookieTest, StoredCookiesComeBackAndTheStoreIsPrivate) {
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/shop/cart"), "", "k=v1"));
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/shop/cart"), "other", "v2; path=/"));
  EXPECT_TRUE(SetCookie(commtest::with_host("https://", 1, "/"), "safe", "s; secure"));
  char buffer[64] = {};
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/shop/list"), "ignored", buffer, &size));
  EXPECT_STREQ(buffer, "k=v1; other=v2");
  EXPECT_EQ(size, std::strlen("k=v1; other=v2") + 1);
  size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("https://", 1, "/"), "", buffer, &size));
  EXPECT_STREQ(buffer, "other=v2; safe=s");
  EXPECT_EQ(mode_of(m_store), 0600u);
  EXPECT_EQ(mode_of(m_store.parent_path()), 0700u);
  // Expiring a cookie removes it.
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "other", "x; path=/; expires=Thu, 01 Jan 1970 00:00:01 GMT"));
  size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/shop/x"), "", buffer, &size));
  EXPECT_STREQ(buffer, "k=v1");
  // A site may not set cookies for another.
  EXPECT_FALSE(SetCookie(commtest::with_host("http://", 1, "/"), "bad", "x; domain=example.test"));
  EXPECT_FALSE(SetCookie(commtest::with_host("ftp://", 1, "/"), "k", "v"));
}

TEST_F(CookieTest, NoCookiesOrTooSmallABufferLeaveTheBufferAlone) {
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  DWORD size = sizeof buffer;
  EXPECT_FALSE(GetCookie(commtest::with_host("http://", 1, "/none"), "", buffer, &size));
  EXPECT_EQ(size, sizeof buffer);
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_EQ(yorb::runtime::last_error(), 259u);

  ASSERT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "long", "0123456789; path=/"));
  EXPECT_FALSE(GetCookie(commtest::with_host("http://", 1, "/"), "", buffer, &size));
  EXPECT_EQ(size, std::strlen("long=0123456789") + 1);
  EXPECT_EQ(yorb::runtime::last_error(), yorb::runtime::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'z'));
}

TEST_F(CookieTest, RequestsSendAndKeepTheStoresCookies) {
  const std::string marker = "/" + m_name;
  ASSERT_TRUE(SetCookie((commtest::with_host("http://", 1, "") + marker + "/").c_str(), "mine", "42"));
  std::vector<char> reply(10000, 0);
  std::string path = marker + "/setcookie?v=7";
  EXPECT_EQ(GetHtmlReturn1(0, "cap", commtest::host(1), path.data(), nullptr, reply.data(), 10000, "", "", 2, 80), 0);
  auto seen = recorded_requests(marker + "/setcookie");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("Cookie"), "mine=42");
  char buffer[128] = {};
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetCookie((commtest::with_host("http://", 1, "") + marker + "/page").c_str(), "", buffer, &size));
  EXPECT_STREQ(buffer, "mine=42; served=7");
  EXPECT_EQ(mode_of(m_store), 0600u);
  EXPECT_TRUE(GetCookieEx(1, 2, 3, 4, 5, 6));
  EXPECT_TRUE(SetCookieEx(1, 2, 3, 4, 5));
}

}  // namespace
