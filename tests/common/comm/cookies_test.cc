/*
 * Exercises SetCookie and GetCookie against a cookie store file, together with an HTTP request
 * that sends and receives cookies through the same store. The fixture points the store into the
 * temporary drive; the tests then set cookies by URL and read them back by URL, so scheme, host
 * and path decide what matches. Several tests also inspect the store from outside: its mode, its
 * raw text and the entries of its folder. GetCookie's size argument goes in as the buffer's
 * capacity and comes back as a length, so it is set again before a call that follows a successful
 * one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "common/comm/http.h"
#include "common/util/runtime/last_error.h"
#include "platform/net/cookie_store.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::recorded_requests;

class CookieTest : public commtest::CommTest {
 protected:
  // The base SetUp has to run first: it creates m_drives, which the path is built from, and it
  // clears all overrides before setting its own CookieStore, which is replaced here.
  void SetUp() override {
    CommTest::SetUp();
    m_store = m_drives->root() / "private" / "cookies.txt";
    platform::settings::set_override("CookieStore", m_store.string());
  }
  fs::path m_store;
};

// The zeroed stat gives mode 0 for a missing file, so a check for 0600 also proves that the file
// exists.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(CookieTest, StoredCookiesComeBackAndTheStoreIsPrivate) {
  // With an empty name argument the data carries the name itself. No path is given, so the cookie
  // gets the folder of its URL, "/shop", and matches "/shop/list" but not "/".
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/shop/cart"), "", "k=v1"));
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/shop/cart"), "other", "v2; path=/"));
  EXPECT_TRUE(SetCookie(commtest::with_host("https://", 1, "/"), "safe", "s; secure"));
  char buffer[64] = {};
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/shop/list"), "ignored", buffer, &size));
  EXPECT_STREQ(buffer, "k=v1; other=v2");
  // The returned size counts the terminator: 14 characters give 15.
  EXPECT_EQ(size, std::strlen("k=v1; other=v2") + 1);
  size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("https://", 1, "/"), "", buffer, &size));
  // The secure cookie shows up only for https, and k is absent because "/" lies outside "/shop".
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

  // "long=0123456789" needs 15 characters and a terminator, 16 bytes, while the buffer holds 8.
  // The size still reads 8 because the failed call above left it alone.
  ASSERT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "long", "0123456789; path=/"));
  EXPECT_FALSE(GetCookie(commtest::with_host("http://", 1, "/"), "", buffer, &size));
  EXPECT_EQ(size, std::strlen("long=0123456789") + 1);
  EXPECT_EQ(yorb::runtime::last_error(), yorb::runtime::ERROR_INSUFFICIENT_BUFFER);
  // The buffer has no terminator, so all 8 bytes are compared by explicit length.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'z'));
}

TEST_F(CookieTest, RequestsSendAndKeepTheStoresCookies) {
  // The name holds the test name and the process id, which keeps this run's requests and cookies
  // apart from others on the same peer.
  const std::string marker = "/" + m_name;
  // The trailing slash matters: it makes the default path the marker folder. Without it the cookie
  // would get "/" and go to every path of the host.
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

// Stands in for a variable of the environment for one test.
class EnvVar {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
  // null value removes the variable.
  EnvVar(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

 private:
  // Not owned: the name must outlive the object, as a literal does.
  const char* m_name;
  // Empty when the variable was unset, which differs from set to an empty text; the destructor
  // then unsets it again.
  std::optional<std::string> m_old;
};

constexpr const char* kLasting = "v; max-age=3600; path=/";
constexpr uid_t kOtherAccount = 65534;

TEST_F(CookieTest, WithoutAPlaceOfTheUsersOwnLastingCookiesAreRefusedAndNothingIsWrittenToTheSharedFolder) {
  testsupport::ScriptedBoxes boxes{{platform::win::IDOK}};
  const fs::path shared = m_drives->root() / "shared-tmp";
  fs::create_directories(shared);
  platform::settings::set_override("CookieStore", "");
  // The three objects live until the test ends. TMPDIR names a folder the test can inspect, so a
  // fallback to temporary space would show there.
  EnvVar home("HOME", nullptr), data("XDG_DATA_HOME", nullptr), tmp("TMPDIR", shared.c_str());
  EXPECT_FALSE(SetCookie(commtest::with_host("http://", 1, "/"), "keep", kLasting));
  EXPECT_EQ(yorb::runtime::last_error(), yorb::runtime::ERROR_ACCESS_DENIED);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "SetCookie");
  EXPECT_TRUE(fs::is_empty(shared));
  EXPECT_FALSE(fs::exists("/tmp/.local/share/r77140/cookies.txt"));
  // A cookie of the session needs no store: it lives in the program.
  EXPECT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "session", "s1; path=/"));
  char buffer[64] = {};
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/x"), "", buffer, &size));
  EXPECT_STREQ(buffer, "session=s1");
  EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(CookieTest, APlantedStoreOrAFolderOpenToOthersIsNeitherReadNorWritten) {
  const fs::path folder = m_store.parent_path();
  const fs::path outside = m_drives->root() / "outside.txt";
  // One tab-separated store line for the peer's own host and path "/". If the store were read,
  // GetCookie below would return this cookie.
  const std::string planted = std::string(commtest::host(1)) + "\tFALSE\t/\tFALSE\t4102444800\tstolen\tyes\n";
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"folder others may write", [&] { fs::create_directories(folder); fs::permissions(folder, fs::perms::all); }},
      {"folder of another account", [&] { fs::create_directories(folder); ASSERT_EQ(::chown(folder.c_str(), kOtherAccount, kOtherAccount), 0); }},
      {"store is a link", [&] { fs::create_directories(folder); fs::permissions(folder, fs::perms::owner_all); fs::create_symlink(outside, m_store); }},
      {"store of another account", [&] {
         fs::create_directories(folder);
         // The folder itself is made private, so the file's owner is the only thing left to
         // refuse.
         fs::permissions(folder, fs::perms::owner_all);
         commtest::write_all(m_store, planted);
         // Giving a file to another account needs privileges, so this case depends on the account
         // that runs the test.
         ASSERT_EQ(::chown(m_store.c_str(), kOtherAccount, kOtherAccount), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from no folder. Removing a link leaves its target, so outside is rewritten
    // separately.
    fs::remove_all(folder);
    commtest::write_all(outside, planted);
    c.plant();
    // Empty when the case plants no store; for the link it is the text of the target.
    const std::string before = commtest::read_all(m_store);
    testsupport::ScriptedBoxes boxes{{platform::win::IDOK}};
    EXPECT_FALSE(SetCookie(commtest::with_host("http://", 1, "/"), "keep", kLasting));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(commtest::read_all(outside), planted);
    EXPECT_EQ(commtest::read_all(m_store), before);
    // Expects one entry where a store or link was planted and none otherwise, so a leftover
    // temporary file would fail too. The link is tested by itself because exists follows it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), fs::is_symlink(fs::symlink_status(m_store)) || fs::exists(m_store) ? 1 : 0);
    char buffer[64] = {};
    DWORD size = sizeof buffer;
    EXPECT_FALSE(GetCookie(commtest::with_host("http://", 1, "/"), "", buffer, &size)) << buffer;
  }
  fs::remove_all(folder);
}

TEST_F(CookieTest, SessionCookiesStayInTheProgramAndLastingOnesInTheStore) {
  ASSERT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "session", "s1; path=/"));
  ASSERT_TRUE(SetCookie(commtest::with_host("http://", 1, "/"), "lasting", kLasting));
  const std::string file = commtest::read_all(m_store);
  EXPECT_NE(file.find("lasting\tv"), std::string::npos) << file;
  EXPECT_EQ(file.find("session"), std::string::npos) << file;
  char buffer[64] = {};
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/"), "", buffer, &size));
  const std::string both = buffer;
  // Both cookies have path "/", so either order is accepted.
  EXPECT_TRUE(both == "session=s1; lasting=v" || both == "lasting=v; session=s1") << both;
  // The next program sees only the lasting one.
  platform::net::cookies::end_session();
  size = sizeof buffer;
  ASSERT_TRUE(GetCookie(commtest::with_host("http://", 1, "/"), "", buffer, &size));
  EXPECT_STREQ(buffer, "lasting=v");
}

}  // namespace
