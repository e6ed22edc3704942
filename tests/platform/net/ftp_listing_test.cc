/*
 * Checks that directory listings in Unix and DOS form are parsed into entries, and that a session
 * which never connects resolves paths and accepts or refuses timeouts.
 */
#include "platform/net/ftp_listing.h"

#include <gtest/gtest.h>

#include "platform/net/ftp_session.h"

namespace net = platform::net;

namespace {

TEST(FtpListing, UnixAndDosLinesWithTheirFolderFlags) {
  // Eight lines give six entries: the total and the garbage are skipped without ending the parse,
  // and a bare "\n" ends a line too.
  const char* listing =
      "total 12\r\n"
      "drwxr-xr-x   2 root     root         4096 Dec 17 04:10 data\r\n"
      "-rw-r--r--   1 root     root           12 Jan  1  2020 name with  blanks.txt\r\n"
      "lrwxrwxrwx   1 root     root            4 Jan  1  2020 link -> target\r\n"
      "-rw-r--r--   1 ftp            12 Jan  1  2020 nogroup.txt\n"
      "12-31-20  11:59PM       <DIR>          Dos Folder\r\n"
      "01-02-21  01:00AM                 1234 dos.txt\r\n"
      "garbage\r\n";
  auto e = net::parse_listing(listing);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].name, "data");
  EXPECT_TRUE(e[0].folder);
  // Blanks inside a name are kept as they are, so the name cannot be rebuilt from split words.
  EXPECT_EQ(e[1].name, "name with  blanks.txt");
  EXPECT_FALSE(e[1].folder);
  EXPECT_EQ(e[2].name, "link");
  EXPECT_TRUE(e[2].link);
  // This line has no group column, so counting a fixed number of columns would miss the name.
  EXPECT_EQ(e[3].name, "nogroup.txt");
  EXPECT_EQ(e[4].name, "Dos Folder");
  EXPECT_TRUE(e[4].folder);
  EXPECT_EQ(e[5].name, "dos.txt");
  EXPECT_FALSE(e[5].folder);
}

TEST(FtpSession, RelativeNamesResolveAsTheServerResolvesThem) {
  auto s = net::FtpSession::create("");
  ASSERT_TRUE(s);
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"", "/"},           {"/", "/"},         {"a/b", "/a/b"},   {"/a//b/", "/a/b"},
               {"a/../b", "/b"},    {"../..", "/"},     {"./a/./b", "/a/b"}};
  // Relative names start from the root here, and ".." at the root stays there.
  for (const auto& c : cases) EXPECT_EQ(s->resolve(c.path), c.expected) << c.path;
  EXPECT_FALSE(s->set_timeout(net::FtpTimeout::connect, 0));
  EXPECT_TRUE(s->set_timeout(net::FtpTimeout::send, 30000));
}

}  // namespace
