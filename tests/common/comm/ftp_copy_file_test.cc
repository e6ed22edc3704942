/*
 * Runs FtpCopyFile and FtpMemFile against live FTP peers and checks the returned code together
 * with the bytes that ended up on disk or in the buffer. The mode argument picks the direction: 1
 * sends, 2 fetches, and FtpCopyFile with 0 or 3 just logs in. The peers' folders are also
 * reachable as local directories, so the tests place and read remote files directly and FTP is
 * used for nothing but the call under test. Remote names are built from m_name, which holds the
 * test name and process id, so tests and parallel runs do not touch each other's files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/comm/ftp.h"
#include "tests/common/comm/comm_fixture.h"

namespace {

using commtest::FtpPeer;
using commtest::read_all;
using commtest::write_all;

// One peer paired with one kind of data connection. The passive value goes unchanged into the last
// argument of FtpCopyFile: 1 for passive, 0 for active.
struct Way {
  const FtpPeer* peer;
  BYTE passive;
};

// Failure output names the case.
void PrintTo(const Way& c, std::ostream* os) { *os << c.peer->label << (c.passive ? ", passive" : ", active"); }

class FtpCopyFileTest : public commtest::CommTest, public ::testing::WithParamInterface<Way> {};

// Up and down, byte for byte, by absolute and by relative remote names,
// on both peers, passive and active.
TEST_P(FtpCopyFileTest, FilesGoUpAndComeBackByteIdentical) {
  const FtpPeer& peer = *GetParam().peer;
  const auto& env = testsupport::net_env();
  // 3,145,745 bytes: the odd 17 at the end make the last block a partial one for any power-of-two
  // buffer above one byte, so a lost or padded tail shows up in the comparison.
  const std::string data = commtest::pattern_bytes(3 * 1024 * 1024 + 17);
  write_all(local("up\\source.bin"), data);
  auto folder = peer_folder(peer);
  HostPortRecord rec{};
  // The leading slash makes the name start at the peer's root, where peer_folder created the
  // directory. On the home peer that lies outside the login folder.
  const std::string remote = "/" + m_name + "/copy.bin";
  EXPECT_EQ(FtpCopyFile(m_owner, &rec, peer.address(), remote.c_str(), "C:\\up\\source.bin", 1, env.ftp_user.c_str(),
                        env.ftp_password.c_str(), GetParam().passive),
            kFtpDone);
  EXPECT_TRUE(read_all(folder / "copy.bin") == data);
  // The call fills the zeroed record. A plain address is its own alias, so both names are equal
  // here, and the port is the standard one.
  EXPECT_STREQ(rec.HostAlias, peer.address());
  EXPECT_STREQ(rec.HostName, peer.address());
  EXPECT_EQ(rec.FtpPort, 21);

  // The target already exists, so the download has to replace its content. write_all also creates
  // the "down" folder that the download writes into.
  write_all(local("down\\copy.bin"), "older and longer content that must go away");
  EXPECT_EQ(FtpCopyFile(m_owner, &rec, peer.address(), remote.c_str(), "C:\\down\\copy.bin", 2, env.ftp_user.c_str(),
                        env.ftp_password.c_str(), GetParam().passive),
            kFtpDone);
  EXPECT_TRUE(read_all(local("down\\copy.bin")) == data);

  // A relative name is taken from the login folder, as the server takes it.
  const std::string relative = m_name + "-relative.bin";
  // This file lies beside the test's own folder, not in it, so peer_folder does not clear it; it
  // is removed before and after. Removing a name that does not exist is no error.
  std::filesystem::remove(peer.login_path() / relative);
  EXPECT_EQ(FtpCopyFile(m_owner, &rec, peer.address(), relative.c_str(), "C:\\up\\source.bin", 1, env.ftp_user.c_str(),
                        env.ftp_password.c_str(), GetParam().passive),
            kFtpDone);
  EXPECT_TRUE(read_all(peer.login_path() / relative) == data);
  std::filesystem::remove(peer.login_path() / relative);
}

INSTANTIATE_TEST_SUITE_P(Peers, FtpCopyFileTest,
                         ::testing::Values(Way{&commtest::kRootPeer, 1}, Way{&commtest::kRootPeer, 0},
                                           Way{&commtest::kHomePeer, 1}, Way{&commtest::kHomePeer, 0}),
                         [](const auto& info) {
                           // The label becomes part of the test name, so it must be unique and use
                           // letters, digits and underscores. It also enters m_name, which gives
                           // each of the four cases its own remote folder.
                           return std::string(info.param.peer->label) + (info.param.passive ? "_passive" : "_active");
                         });

class FtpResultCodeTest : public commtest::CommTest {};

TEST_F(FtpResultCodeTest, EachCodeComesFromARealFailure) {
  const auto& env = testsupport::net_env();
  auto folder = peer_folder(commtest::kRootPeer);
  // here.txt exists so that the upload into a missing folder can fail for the remote side alone;
  // keep.txt is the target of a download that fails.
  write_all(local("here.txt"), "here");
  write_all(local("keep.txt"), "keep me");
  const std::string present = "/" + m_name + "/present.txt";
  write_all(folder / "present.txt", "there");
  const std::string missing = "/" + m_name + "/missing.txt";
  const std::string no_folder = "/" + m_name + "/no/such/folder.txt";
  const char* user = env.ftp_user.c_str();
  const char* pw = env.ftp_password.c_str();
  struct Case {
    const char* what;
    const char* server;
    std::string remote;
    const char* local;
    BYTE mode;
    const char* password;
    BYTE expected;
  } cases[] = {
      {"wrong password", commtest::host(1), present, "C:\\x.txt", 2, "wrong", kFtpConnectFailed},
      {"nobody at the address", commtest::host(9), present, "C:\\x.txt", 2, pw, kFtpConnectFailed},
      {"name that resolves nowhere", "no-such-host.invalid", present, "C:\\x.txt", 2, pw, kFtpConnectFailed},
      {"another service", commtest::with_host("http://", 1, ""), present, "C:\\x.txt", 2, pw, kFtpNotFtpUrl},
      {"no host", "ftp://", present, "C:\\x.txt", 2, pw, kFtpNotFtpUrl},
      {"no address at all", commtest::with_host("", 1, ":abc"), present, "C:\\x.txt", 2, pw, kFtpNotUrl},
      {"missing remote file", commtest::host(1), missing, "C:\\keep.txt", 2, pw, kFtpDownloadFailed},
      {"missing local file", commtest::host(1), present, "C:\\nothing.txt", 1, pw, kFtpUploadFailed},
      {"missing remote folder", commtest::host(1), no_folder, "C:\\here.txt", 1, pw, kFtpUploadFailed},
      {"mode 0 connects only", commtest::host(1), present, "C:\\x.txt", 0, pw, kFtpDone},
      {"mode 3 connects only", commtest::with_host("ftp://", 1, ":2121/ignored"), present, "C:\\x.txt", 3, pw, kFtpDone},
      {"mode 0 still fails to log in", commtest::host(1), present, "C:\\x.txt", 0, "wrong", kFtpConnectFailed},
  };
  for (const auto& c : cases) {
    HostPortRecord rec{};
    // The passive argument stays 1 throughout, so the outcome depends on the table row alone.
    EXPECT_EQ(FtpCopyFile(m_owner, &rec, c.server, c.remote.c_str(), c.local, c.mode, user, c.password, 1), c.expected)
        << c.what;
  }
  // Failed or empty calls leave local and remote files as they were.
  EXPECT_EQ(read_all(local("keep.txt")), "keep me");
  // x.txt is named by the rows that fail before a transfer or ask for none, so not even an empty
  // file may appear.
  EXPECT_FALSE(std::filesystem::exists(local("x.txt")));
  // The row with the missing local file names present.txt as its remote target, so a failed upload
  // must not have emptied it.
  EXPECT_EQ(read_all(folder / "present.txt"), "there");
}

TEST_F(FtpResultCodeTest, PassiveUsesTheServicePortActiveTheStandardOne) {
  const auto& env = testsupport::net_env();
  platform::settings::set_override("ServiceAliasPrefix", "yorbsv");
  platform::settings::set_override("ServiceTargetHost", commtest::host(2));
  const std::string remote = "/" + m_name + ".txt";
  // The same name holds different text in the two served trees, so the text that arrives tells
  // which port answered.
  write_all(env.ftp_service / (m_name + ".txt"), "from the service port");
  write_all(commtest::kHomePeer.root() / (m_name + ".txt"), "from the standard port");
  struct Case {
    BYTE passive;
    const char* expected;
  } cases[] = {{1, "from the service port"}, {0, "from the standard port"}};
  for (const auto& c : cases) {
    HostPortRecord rec{};
    // Each round starts without the local file, so what is read below comes from that round's
    // transfer.
    std::filesystem::remove(local("svc.txt"));
    EXPECT_EQ(FtpCopyFile(m_owner, &rec, "yorbsv05", remote.c_str(), "C:\\svc.txt", 2, env.ftp_user.c_str(),
                          env.ftp_password.c_str(), c.passive),
              kFtpDone);
    EXPECT_EQ(read_all(local("svc.txt")), c.expected);
    EXPECT_STREQ(rec.HostAlias, "yorbsv05");
    EXPECT_STREQ(rec.HostName, commtest::host(2));
    // The record holds the service port in both rounds, even though the active transfer was served
    // from the standard port. It does not tell which port was used.
    EXPECT_EQ(rec.FtpPort, 50105);
  }
}

class FtpMemFileTest : public commtest::CommTest {};

TEST_F(FtpMemFileTest, ReadsUpToTheBufferAndLeavesTheRestAlone) {
  const auto& env = testsupport::net_env();
  auto folder = peer_folder(commtest::kHomePeer);
  const std::string small = commtest::pattern_bytes(100, 5), large = commtest::pattern_bytes(200000, 9);
  write_all(folder / "small.bin", small);
  write_all(folder / "large.bin", large);
  // The 16 extra bytes are a guard zone: the fill value must survive behind whatever the call
  // writes.
  std::vector<char> buffer(65536 + 16, '\xEE');
  HostPortRecord rec{};
  const std::string base = "/" + m_name + "/";
  EXPECT_EQ(FtpMemFile(m_owner, &rec, commtest::host(2), (base + "small.bin").c_str(), buffer.data(), 2,
                       env.ftp_user.c_str(), env.ftp_password.c_str(), 1),
            kFtpDone);
  EXPECT_TRUE(std::string(buffer.data(), 100) == small);
  // Byte 100 is the first one past the small file; it keeps its fill, so no terminator is added
  // and the rest is not cleared.
  EXPECT_EQ(buffer[100], '\xEE');
  // The whole 65,536 bytes, however the data arrives; nothing past them.
  EXPECT_EQ(FtpMemFile(m_owner, &rec, commtest::host(2), (base + "large.bin").c_str(), buffer.data(), 2,
                       env.ftp_user.c_str(), env.ftp_password.c_str(), 0),
            kFtpDone);
  // The file has 200,000 bytes, yet the call returns kFtpDone after filling 65,536. The code alone
  // does not tell a caller that the content was cut.
  EXPECT_TRUE(std::string(buffer.data(), 65536) == large.substr(0, 65536));
  EXPECT_EQ(buffer[65536], '\xEE');
  // A read that fails is said so.
  EXPECT_EQ(FtpMemFile(m_owner, &rec, commtest::host(2), (base + "none.bin").c_str(), buffer.data(), 2,
                       env.ftp_user.c_str(), env.ftp_password.c_str(), 1),
            kFtpDownloadFailed);
  // Other modes read nothing.
  std::vector<char> untouched(65536, '\x11');
  EXPECT_EQ(FtpMemFile(m_owner, &rec, commtest::host(2), (base + "small.bin").c_str(), untouched.data(), 1,
                       env.ftp_user.c_str(), env.ftp_password.c_str(), 1),
            kFtpDone);
  // The small file begins with byte 5 (0 * 31 + 5 + 0), so a read would have replaced the 0x11
  // here. kFtpDone with another mode therefore does not mean the buffer was filled.
  EXPECT_EQ(untouched[0], '\x11');
  EXPECT_EQ(FtpMemFile(m_owner, &rec, commtest::host(2), (base + "small.bin").c_str(), untouched.data(), 2,
                       env.ftp_user.c_str(), "wrong", 1),
            kFtpConnectFailed);
}

}  // namespace
