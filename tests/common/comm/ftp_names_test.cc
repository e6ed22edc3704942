// Names on the FTP road: Shift-JIS names (trail bytes 0x5C included) go
// up and come back byte for byte; names with line breaks never become
// FTP commands; a download never writes through a link in its target.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "common/comm/ftp.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

using commtest::read_all;
using commtest::write_all;

class FtpNamesTest : public commtest::CommTest {
 protected:
  BYTE copy_file(const std::string& remote, const char* local, BYTE mode) {
    const auto& env = testsupport::net_env();
    HostPortRecord rec{};
    return FtpCopyFile(m_owner, &rec, commtest::host(1), remote.c_str(), local, mode, env.ftp_user.c_str(),
                       env.ftp_password.c_str(), 1);
  }
  BYTE copy_folder(const std::string& remote, const char* local, BYTE mode) {
    const auto& env = testsupport::net_env();
    HostPortRecord rec{};
    return FtpCopyDirectory(m_owner, &rec, commtest::host(1), remote.c_str(), local, mode, env.ftp_user.c_str(),
                            env.ftp_password.c_str(), 1, 0);
  }
  // Every name below the peers' folders that holds `part`.
  static std::vector<std::string> names_holding(const std::string& part) {
    std::vector<std::string> found;
    for (const auto& root : {testsupport::net_env().ftp_root, testsupport::net_env().ftp_home}) {
      std::error_code ec;
      for (auto it = commtest::fs::recursive_directory_iterator(root, ec); !ec && it != decltype(it)(); it.increment(ec))
        if (it->path().filename().string().find(part) != std::string::npos) found.push_back(it->path().string());
    }
    return found;
  }
};

// ソフト (0x835C...), 能力 (0x945C...), 予定表 (0x975C... 0x955C): each holds
// a character whose trail byte is the backslash.
const std::string kFolder = "ソフト";
const std::string kFile = "能力予定表.csv";

TEST_F(FtpNamesTest, ShiftJisNamesTravelByteForByte) {
  auto folder = peer_folder(commtest::kRootPeer);
  commtest::fs::create_directories(folder / kFolder);
  write_all(local("up") / kFile, "1,2,3\r\n");
  const std::string remote = "/" + m_name + "/" + kFolder + "/" + kFile;
  ASSERT_EQ(copy_file(remote, ("C:\\up\\" + kFile).c_str(), 1), kFtpDone);
  EXPECT_EQ(read_all(folder / kFolder / kFile), "1,2,3\r\n");
  commtest::fs::create_directories(local("down"));
  ASSERT_EQ(copy_file(remote, ("C:\\down\\" + kFile).c_str(), 2), kFtpDone);
  EXPECT_EQ(read_all(local("down") / kFile), "1,2,3\r\n");

  // A whole tree down and up again.
  write_all(folder / kFolder / "十申構" / "表.txt", "deep");
  ASSERT_EQ(copy_folder("/" + m_name, "C:\\tree", 2), kFtpDone);
  EXPECT_EQ(read_all(local("tree") / kFolder / "十申構" / "表.txt"), "deep");
  ASSERT_EQ(copy_folder("/" + m_name + "/back", "C:\\tree", 1), kFtpDone);
  EXPECT_EQ(read_all(folder / "back" / kFolder / "十申構" / "表.txt"), "deep");
  EXPECT_EQ(read_all(folder / "back" / kFolder / kFile), "1,2,3\r\n");

  TmRecord t{};
  const auto& env = testsupport::net_env();
  EXPECT_TRUE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), ("/" + m_name + "/" + kFolder).c_str(),
                               kFile.c_str(), env.ftp_user.c_str(), env.ftp_password.c_str(), &t));
}

TEST_F(FtpNamesTest, LineBreaksInNamesNeverBecomeCommands) {
  testsupport::ScriptedBoxes boxes(std::deque<int>(20, platform::win::IDOK));
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "there.txt", "there");
  write_all(local("up\\a.txt"), "a");
  const std::string dir = "/" + m_name;
  const auto& env = testsupport::net_env();
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  char buffer[65536];
  std::vector<Case> cases = {
      {"upload remote name", [&] { EXPECT_EQ(copy_file(dir + "/x\r\nMKD INJECTED1", "C:\\up\\a.txt", 1), kFtpUploadFailed); }},
      {"download remote name", [&] { EXPECT_EQ(copy_file(dir + "/x\nMKD INJECTED2", "C:\\d\\x.txt", 2), kFtpDownloadFailed); }},
      {"memory remote name",
       [&] {
         HostPortRecord rec{};
         EXPECT_NE(FtpMemFile(m_owner, &rec, commtest::host(1), (dir + "/x\r\nMKD INJECTED3").c_str(), buffer, 2,
                              env.ftp_user.c_str(), env.ftp_password.c_str(), 1),
                   kFtpDone);
       }},
      {"folder copy remote folder", [&] { copy_folder(dir + "/d\r\nMKD INJECTED4", "C:\\f4", 2); }},
      // The refused part ends the walk: the rest of the name, taken as a
      // folder of its own, is never made.
      {"folder copy refused part",
       [&] {
         const size_t before = boxes.shown().size();
         EXPECT_EQ(copy_folder(dir + "/dest\r\nMKD /INJECTED8", "C:\\f8", 2), kFtpDownloadFailed);
         ASSERT_EQ(boxes.shown().size(), before + 1);
         EXPECT_EQ(boxes.shown()[before].text, "CreateDirectory(cServerDir[dest\r\nMKD ])が失敗しました。2");
       }},
      {"folder copy local name",
       [&] {
         write_all(local("up5\\ok.txt"), "ok");
         write_all(local("up5") / "b\r\nMKD INJECTED5", "b");
         // The name cannot be sent: the copy ends there and says so.
         EXPECT_EQ(copy_folder(dir + "/up5", "C:\\up5", 1), kFtpUploadFailed);
       }},
      {"time stamp folder",
       [&] {
         TmRecord t{};
         EXPECT_FALSE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), (dir + "\r\nMKD INJECTED6").c_str(),
                                       "there.txt", env.ftp_user.c_str(), env.ftp_password.c_str(), &t));
       }},
      {"time stamp name",
       [&] {
         TmRecord t{};
         EXPECT_FALSE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), dir.c_str(), "there.txt\r\nMKD INJECTED7",
                                       env.ftp_user.c_str(), env.ftp_password.c_str(), &t));
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    k.call();
  }
  EXPECT_EQ(names_holding("INJECTED"), std::vector<std::string>{});
}

// Every command line the peers received that holds `marker`.
std::vector<std::string> commands_holding(const std::string& marker) {
  std::vector<std::string> found;
  std::ifstream log(testsupport::net_env().root / "ftp-commands.log", std::ios::binary);
  for (std::string line; std::getline(log, line);)
    if (line.find(marker) != std::string::npos) found.push_back(line);
  return found;
}

// Each control byte (0x01-0x1F, 0x7F; a C text ends at 0x00) in every
// name the exports take: nothing of the call reaches a server, no folder
// is made, and each call answers a failure.
TEST_F(FtpNamesTest, EveryControlByteIsRefusedInEveryNameHostUserAndPassword) {
  testsupport::ScriptedBoxes boxes(std::deque<int>(2000, platform::win::IDCANCEL));
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "there.txt", "there");
  const std::string dir = "/" + m_name;
  const std::string marker = "CTL" + m_name;
  const auto& env = testsupport::net_env();
  const std::string user = env.ftp_user, password = env.ftp_password;
  std::vector<int> bytes;
  for (int b = 0x01; b < 0x20; ++b) bytes.push_back(b);
  bytes.push_back(0x7F);
  int calls = 0;
  for (int b : bytes) {
    const std::string c(1, static_cast<char>(b));
    const std::string bad = marker + c + "x";
    SCOPED_TRACE("byte " + std::to_string(b));
    HostPortRecord rec{};
    char buffer[65536];
    TmRecord t{};
    auto file = [&](const std::string& server, const std::string& remote, BYTE mode, const std::string& u,
                    const std::string& p) {
      HostPortRecord r{};
      return FtpCopyFile(m_owner, &r, server.c_str(), remote.c_str(), "C:\\up\\a.txt", mode, u.c_str(), p.c_str(), 1);
    };
    write_all(local("up\\a.txt"), "a");
    EXPECT_NE(file(commtest::host(1), dir + "/" + bad, 1, user, password), kFtpDone);
    EXPECT_NE(file(commtest::host(1), dir + "/" + bad, 2, user, password), kFtpDone);
    EXPECT_NE(file(std::string(commtest::host(1)) + c + marker, dir + "/f.txt", 1, user, password), kFtpDone);
    EXPECT_NE(file(commtest::host(1), dir + "/f.txt", 1, user + c + marker, password), kFtpDone);
    EXPECT_NE(file(commtest::host(1), dir + "/f.txt", 1, user, password + c + marker), kFtpDone);
    EXPECT_NE(FtpMemFile(m_owner, &rec, commtest::host(1), (dir + "/" + bad).c_str(), buffer, 2, user.c_str(),
                         password.c_str(), 1),
              kFtpDone);
    EXPECT_NE(copy_folder(dir + "/" + bad, "C:\\f", 2), kFtpDone);
    EXPECT_NE(copy_folder(dir + "/" + bad + "/below", "C:\\f", 1), kFtpDone);
    EXPECT_FALSE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), (dir + "/" + bad).c_str(), "there.txt",
                                  user.c_str(), password.c_str(), &t));
    EXPECT_FALSE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), dir.c_str(), bad.c_str(), user.c_str(),
                                  password.c_str(), &t));
    EXPECT_FALSE(FileTimeStampFTP(m_owner, "cap", commtest::host(1), dir.c_str(), "there.txt",
                                  (user + c + marker).c_str(), password.c_str(), &t));
    calls += 11;
  }
  // A local name with a control byte is never sent either.
  write_all(local("upc") / (marker + "\x09tab.txt"), "t");
  const size_t shown = boxes.shown().size();
  EXPECT_EQ(copy_folder(dir + "/upc", "C:\\upc", 1), kFtpUploadFailed);
  // The refusal is ours: a wrong parameter, not a file the server lacks.
  ASSERT_GT(boxes.shown().size(), shown);
  EXPECT_EQ(boxes.shown().back().text, "87:パラメータが間違っています。\r\n");
  EXPECT_EQ(calls, 32 * 11);
  // The peers do log what they get: the good logins are there.
  EXPECT_FALSE(commands_holding("USER " + user).empty());
  EXPECT_EQ(commands_holding(marker), std::vector<std::string>{});
  EXPECT_EQ(names_holding(marker), std::vector<std::string>{});
}

TEST_F(FtpNamesTest, ADownloadReplacesALinkInItsTargetAndNeverWritesThroughIt) {
  auto folder = peer_folder(commtest::kRootPeer);
  write_all(folder / "copy.bin", "from the server");
  write_all(folder / "tree" / "f.txt", "tree file");
  write_all(local("outside\\victim.txt"), "keep me");
  commtest::fs::create_directories(local("down"));
  commtest::fs::create_symlink(local("outside\\victim.txt"), local("down\\copy.bin"));
  commtest::fs::create_directories(local("tree"));
  commtest::fs::create_symlink(local("outside\\victim.txt"), local("tree\\f.txt"));

  // A link to a folder outside, named like a remote sub-folder.
  write_all(folder / "tree" / "sub" / "g.txt", "sub file");
  commtest::fs::create_directory_symlink(local("outside"), local("tree\\sub"));
  testsupport::ScriptedBoxes boxes({platform::win::IDOK});

  ASSERT_EQ(copy_file("/" + m_name + "/copy.bin", "C:\\down\\copy.bin", 2), kFtpDone);
  // The linked sub-folder is left out: the tree did not come down whole.
  ASSERT_EQ(copy_folder("/" + m_name + "/tree", "C:\\tree", 2), kFtpDownloadFailed);
  EXPECT_FALSE(commtest::fs::exists(local("outside\\g.txt")));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Make Directroy(nextstrSearchDir)が失敗しました。9");
  EXPECT_EQ(read_all(local("outside\\victim.txt")), "keep me");
  EXPECT_FALSE(commtest::fs::is_symlink(local("down\\copy.bin")));
  EXPECT_EQ(read_all(local("down\\copy.bin")), "from the server");
  EXPECT_FALSE(commtest::fs::is_symlink(local("tree\\f.txt")));
  EXPECT_EQ(read_all(local("tree\\f.txt")), "tree file");

  // A failed download leaves the local file as it was and nothing beside it.
  write_all(local("keep\\k.txt"), "local");
  EXPECT_EQ(copy_file("/" + m_name + "/missing.bin", "C:\\keep\\k.txt", 2), kFtpDownloadFailed);
  EXPECT_EQ(read_all(local("keep\\k.txt")), "local");
  std::vector<std::string> names;
  for (auto& e : commtest::fs::directory_iterator(local("keep"))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"k.txt"});
}

}  // namespace
