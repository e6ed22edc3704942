/*
 * Runs FtpCopyDirectory against real servers and compares the folder trees on both sides
 * afterwards. A case builds files directly in the server's folder or on the temporary drive,
 * queues the answers for the message boxes it expects, and copies with mode 1 for upload or 2 for
 * download. It then checks the result code, the boxes and what arrived. Several cases depend on
 * order: the files of a folder go before its sub-folders, and the first failure ends the copy.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "common/comm/ftp.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pw = platform::win;
using commtest::read_all;
using commtest::write_all;

// Every file below `top` (relative paths) with its bytes.
std::map<std::string, std::string> tree(const fs::path& top) {
  std::map<std::string, std::string> out;
  // A folder that does not exist counts as an empty tree; the iterator below would throw on it.
  // Empty folders do not appear in the map either, so cases that care about them check separately.
  if (!fs::exists(top)) return out;
  for (const auto& e : fs::recursive_directory_iterator(top))
    if (e.is_regular_file()) out[fs::relative(e.path(), top).string()] = read_all(e.path());
  return out;
}

// Unlike tree(), this expects the folder to exist and throws if it does not.
std::set<std::string> folders(const fs::path& top) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(top))
    if (e.is_directory()) out.insert(fs::relative(e.path(), top).string());
  return out;
}

class FtpCopyDirectoryTest : public commtest::CommTest {
 protected:
  // Wraps the call with a fresh HostPortRecord each time, so no connection data carries over
  // between copies. A null password means the valid one from the environment.
  BYTE copy(const char* server, const std::string& remote, const char* local_dir, BYTE mode, BYTE progress = 0,
            const char* password = nullptr) {
    const auto& env = testsupport::net_env();
    HostPortRecord rec{};
    return FtpCopyDirectory(m_owner, &rec, server, remote.c_str(), local_dir, mode, env.ftp_user.c_str(),
                            password ? password : env.ftp_password.c_str(), 1, progress);
  }
};

TEST_F(FtpCopyDirectoryTest, UploadsTheTreeWithoutHiddenNamesOrLinks) {
  testsupport::ScriptedBoxes boxes;
  write_all(local("up\\a.txt"), "alpha");
  write_all(local("up\\big.bin"), commtest::pattern_bytes(200000));
  write_all(local("up\\.hidden"), "no");
  write_all(local("up\\sub\\b.txt"), "beta");
  write_all(local("up\\sub\\deeper\\c.txt"), "gamma");
  write_all(local("up\\.dotdir\\d.txt"), "no");
  // Lies outside the uploaded folder and is reachable just through the two links, so its text on
  // the server would mean that a link had been followed.
  write_all(m_drives->root() / "outside" / "secret.txt", "secret");
  fs::create_directory_symlink(m_drives->root() / "outside", local("up\\linked-folder"));
  fs::create_symlink(m_drives->root() / "outside" / "secret.txt", local("up\\linked-file.txt"));
  for (auto* peer : {&commtest::kRootPeer, &commtest::kHomePeer}) {
    auto folder = peer_folder(*peer);
    // The dest folder does not exist on the server beforehand; the copy has to make it.
    EXPECT_EQ(copy(peer->address(), "/" + m_name + "/dest", "C:\\up", 1, 1), kFtpDone);
    std::map<std::string, std::string> expected{{"a.txt", "alpha"},
                                                {"big.bin", commtest::pattern_bytes(200000)},
                                                {"sub/b.txt", "beta"},
                                                {"sub/deeper/c.txt", "gamma"}};
    // Comparing the whole map catches extra files as well as missing ones, so the hidden names and
    // links need no checks of their own.
    EXPECT_TRUE(tree(folder / "dest") == expected) << peer->label;
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// The copy ends at the file it cannot send: what follows is not sent, and
// the result says the tree did not go up.
TEST_F(FtpCopyDirectoryTest, AnUnreadableLocalFileIsReportedAndEndsTheCopy) {
  write_all(local("up\\a.txt"), "alpha");
  write_all(local("up\\z.txt"), "zulu");
  write_all(local("up\\sub\\s.txt"), "sub");
  // A socket in the folder: listed as a file, but it cannot be opened.
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string where = local("up\\m.sock").string();
  // The socket address has a fixed-size path field, so the length is checked before the copy into
  // it. A long temporary folder name would fail here.
  ASSERT_LT(where.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, where.c_str());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  testsupport::ScriptedBoxes boxes({pw::IDOK});
  auto folder = peer_folder(commtest::kRootPeer);
  EXPECT_EQ(copy(commtest::host(1), "/" + m_name, "C:\\up", 1), kFtpUploadFailed);
  ::close(s);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "ftp");
  EXPECT_EQ(boxes.shown()[0].text, "ファイル[C:\\up\\m.sock]を、\nオープン出来ません。");
  // The name m.sock sorts between a.txt and z.txt. That a.txt alone arrived shows the stop at the
  // socket, before z.txt and before the sub-folder.
  EXPECT_EQ(tree(folder), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
}

TEST_F(FtpCopyDirectoryTest, DownloadsTheWholeTreeHiddenNamesIncluded) {
  for (auto* peer : {&commtest::kRootPeer, &commtest::kHomePeer}) {
    auto folder = peer_folder(*peer);
    write_all(folder / "src" / "a.txt", "alpha");
    write_all(folder / "src" / ".hidden", "server dot files come too");
    write_all(folder / "src" / "big.bin", commtest::pattern_bytes(300000));
    write_all(folder / "src" / "one" / "two" / "c.txt", "gamma");
    fs::create_directories(folder / "src" / "empty");
    // The local folder is named after the peer so that the second download does not mix with the
    // first. Below, substr(3) cuts off the drive part, since local() takes paths without it:
    // C:\down\X becomes down\X.
    const std::string target = std::string("C:\\down\\") + peer->label;
    fs::create_directories(local("down"));
    EXPECT_EQ(copy(peer->address(), "/" + m_name + "/src", target.c_str(), 2, 1), kFtpDone);
    EXPECT_TRUE(tree(local(target.substr(3))) == tree(folder / "src")) << peer->label;
    // Needed beside the tree comparison, which lists files and would miss a lost empty folder.
    EXPECT_TRUE(fs::is_directory(local(target.substr(3)) / "empty"));
  }
}

TEST_F(FtpCopyDirectoryTest, ARelativeRemoteFolderReachesOnlyItsOwnFiles) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "top.txt", "top");
  write_all(folder / "x" / "inner.txt", "inner");
  write_all(folder / "y" / "inner.txt", "inner");
  // Each sub-folder is looked up below the folder itself: the first one
  // fails and ends the copy.
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  // The remote path has no leading slash, so it is resolved from the current remote folder. That
  // works for the top folder, whose file arrives, but not for x once the copy has moved into the
  // folder.
  EXPECT_EQ(copy(commtest::host(1), m_name, "C:\\rel", 2), kFtpDownloadFailed);
  // Two answers are queued but one box is expected: the copy stops at the first sub-folder and
  // does not try the second.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "SetCurrentDirectory fault 1");
  EXPECT_EQ(boxes.shown()[0].caption, "FtpCopyDirectoryGet");
  EXPECT_EQ(tree(local("rel")), (std::map<std::string, std::string>{{"top.txt", "top"}}));
}

TEST_F(FtpCopyDirectoryTest, OnlyThreeHundredSubFoldersOfOneFolderAreCopied) {
  auto folder = peer_folder(commtest::kHomePeer);
  for (int i = 0; i < 302; ++i) {
    char name[16];
    // Three digits make the order by name the same as the order by number, so d000 to d299 are the
    // 300 that fit, and d300 and d301 are left out.
    std::snprintf(name, sizeof name, "d%03d", i);
    fs::create_directories(folder / name);
  }
  write_all(folder / "d299" / "last.txt", "kept");
  write_all(folder / "d300" / "lost.txt", "not kept");
  testsupport::ScriptedBoxes boxes({pw::IDOK, pw::IDOK});
  // Folders left out: the tree did not come down whole.
  EXPECT_EQ(copy(commtest::host(2), "/" + m_name, "C:\\many", 2), kFtpDownloadFailed);
  // One box for each folder over the limit: 302 - 300 = 2.
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& b : boxes.shown()) {
    EXPECT_EQ(b.text, "cSvrDir[] Max Cnt OVER & NO COPY");
    EXPECT_EQ(b.caption, "AA");
  }
  EXPECT_EQ(folders(local("many")).size(), 300u);
  // The last folder within the limit is copied with its contents, which guards against stopping
  // one too early.
  EXPECT_EQ(read_all(local("many\\d299\\last.txt")), "kept");
  EXPECT_FALSE(fs::exists(local("many\\d300")));
}

TEST_F(FtpCopyDirectoryTest, AHostileListingCannotWriteOutsideTheTarget) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "hostile" / "good.txt", "good");
  // A file left by an earlier run would make the check at the end fail.
  fs::remove("/tmp/absolute.txt");
  fs::create_directories(local("in"));
  // The one listed file that cannot be fetched asks Retry or Cancel;
  // Cancel ends the copy.
  testsupport::ScriptedBoxes boxes({pw::IDRETRY, pw::IDCANCEL});
  EXPECT_EQ(copy(commtest::host(1), "/" + m_name + "/hostile", "C:\\in\\target", 2), kFtpDownloadFailed);
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const auto& b : boxes.shown()) {
    EXPECT_EQ(b.caption, "listed-but-gone.txt");
    EXPECT_EQ(b.text.substr(0, 2), "2:");
    // The low four bits of a message box style hold the button set; the mask drops icon and other
    // flags.
    EXPECT_EQ(b.style & 0xF, pw::MB_RETRYCANCEL);
  }
  // Looks at the parent of the target, so a file written one level too high would show up here.
  EXPECT_EQ(tree(local("in")), (std::map<std::string, std::string>{{"target/good.txt", "good"}}));
  EXPECT_EQ(folders(local("in")), (std::set<std::string>{"target"}));
  EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
  EXPECT_FALSE(fs::exists(local("escape.txt")));
  EXPECT_FALSE(fs::exists(local("up")));
}

TEST_F(FtpCopyDirectoryTest, MissingFoldersAreMadeBeforeTheModeIsLookedAt) {
  auto folder = peer_folder(commtest::kHomePeer);
  // Mode 0 copies nothing, yet both folders are made, the remote one over two levels at once.
  EXPECT_EQ(copy(commtest::host(2), "/" + m_name + "/made/here", "C:\\fresh", 0), kFtpDone);
  EXPECT_TRUE(fs::is_directory(folder / "made" / "here"));
  EXPECT_TRUE(fs::is_directory(local("fresh")));
  // A download from a remote folder that does not exist creates it on the server and then succeeds
  // with nothing to fetch. A mistyped remote path therefore gives kFtpDone and an empty local
  // folder.
  EXPECT_EQ(copy(commtest::host(2), "/" + m_name + "/absent", "C:\\fresh2", 2), kFtpDone);
  EXPECT_TRUE(fs::is_directory(folder / "absent"));
  EXPECT_TRUE(fs::is_empty(local("fresh2")));
}

// A file that does not come down ends the copy at once: neither the
// files after it nor the sub-folders are fetched.
TEST_F(FtpCopyDirectoryTest, AFileThatFailsEndsTheDownload) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "src" / "a.txt", "alpha");
  write_all(folder / "src" / "c.txt", "gamma");
  write_all(folder / "src" / "sub" / "d.txt", "delta");
  // Listed as a file, but the server cannot read it.
  commtest::fs::create_symlink("/nonexistent/yorb-ftp-test", folder / "src" / "b.txt");
  testsupport::ScriptedBoxes boxes({pw::IDCANCEL});
  EXPECT_EQ(copy(commtest::host(1), "/" + m_name + "/src", "C:\\part", 2), kFtpDownloadFailed);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "b.txt");
  // Neither c.txt from the same folder nor sub/d.txt may arrive after the Cancel.
  EXPECT_EQ(tree(local("part")), (std::map<std::string, std::string>{{"a.txt", "alpha"}}));
}

// Each way to fail before the copy has its own code: a refused login, an address of another
// service and a text that is no address. The login failure shows no box, so the caller learns of
// it from the code alone.
TEST_F(FtpCopyDirectoryTest, FailuresBeforeTheCopyGiveTheirCodesAndBoxes) {
  struct Case {
    const char* server;
    const char* password;
    BYTE expected;
    const char* box;  // nullptr: none
    bool owned;
  } cases[] = {
      {commtest::host(1), "wrong", kFtpConnectFailed, nullptr, false},
      {commtest::with_host("http://", 1, ""), nullptr, kFtpNotFtpUrl, "INVALID URL", false},
      {commtest::with_host("", 1, ":abc"), nullptr, kFtpNotUrl, "INVALID URL", true},
  };
  for (const auto& c : cases) {
    // Cases without a box get no queued answers, and the count below must then be zero.
    testsupport::ScriptedBoxes boxes(c.box ? std::deque<int>{pw::IDOK} : std::deque<int>{});
    EXPECT_EQ(copy(c.server, "/" + m_name, "C:\\codes", 2, 0, c.password), c.expected) << c.server;
    ASSERT_EQ(boxes.shown().size(), c.box ? 1u : 0u) << c.server;
    if (c.box) {
      EXPECT_EQ(boxes.shown()[0].text, c.box);
      EXPECT_EQ(boxes.shown()[0].owner, c.owned ? m_owner : 0);
    }
  }
}

}  // namespace
