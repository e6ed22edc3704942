// Transfers check what arrived: a download is read until its data
// connection ends and fails when its length differs from the size the
// server announced; an upload is checked with SIZE where the server knows
// it; a page cut before its declared length or its last chunk fails with
// its box. A download over an old file keeps the old file's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/comm/ftp_folder_copy.h"
#include "common/comm/http.h"
#include "platform/net/ftp_session.h"
#include "tests/common/comm/comm_fixture.h"
#include "tests/support/script_peers.h"

namespace {

namespace fs = std::filesystem;
namespace net = platform::net;
namespace pw = platform::win;

testsupport::ScriptPeers& peers() {
  static testsupport::ScriptPeers p(std::string(YORB_COMM_TEST_DIR) + "/slow_peers.py");
  return p;
}

// The file the peers hold: byte i is i * 7 mod 251.
std::string big_file() {
  std::string s(300000, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

class ArrivedSizeTest : public commtest::CommTest {
 protected:
  std::unique_ptr<net::FtpSession> ftp(const char* peer) { return commtest::loopback_ftp(peers().port(peer)); }
  testsupport::ScriptedBoxes m_boxes{std::deque<int>(16, pw::IDOK)};
};

TEST_F(ArrivedSizeTest, ADownloadThatDiffersFromItsAnnouncedSizeFails) {
  struct Case {
    const char* peer;
    net::FtpResult result;
    size_t arrives;
  };
  const std::string whole = big_file();
  for (const Case& k : {Case{"ftp_short_size", net::FtpResult::failed, 300000},
                        Case{"ftp_cut_data", net::FtpResult::failed, 200000},
                        Case{"ftp_true_size", net::FtpResult::ok, 300000}}) {
    SCOPED_TRACE(k.peer);
    auto s = ftp(k.peer);
    // Into memory: every byte until the data connection ends.
    std::string got;
    EXPECT_EQ(s->get("/d/big.bin", [&](const char* d, size_t n) { return got.append(d, n), true; }), k.result)
        << s->last_error();
    EXPECT_EQ(got.size(), k.arrives);
    EXPECT_TRUE(got == whole.substr(0, k.arrives));
    // Into a file: an old file stays as it was when the get fails.
    const fs::path file = local(std::string("get_") + k.peer);
    commtest::write_all(file, "old");
    EXPECT_EQ(s->get_file("/d/big.bin", file), k.result);
    EXPECT_TRUE(commtest::read_all(file) == (k.result == net::FtpResult::ok ? whole : std::string("old")));
    // A folder copy down fails with a box and leaves no part of the file.
    const std::string folder = std::string("copy_") + k.peer;
    fs::create_directories(local(folder));
    const size_t before = m_boxes.shown().size();
    yorb::comm::FolderCopy r = yorb::comm::copy_folder_down(m_owner, "/d", "C:\\" + folder, *s, false);
    if (k.result == net::FtpResult::ok) {
      EXPECT_EQ(r, yorb::comm::FolderCopy::whole);
      EXPECT_TRUE(commtest::read_all(local(folder) / "big.bin") == whole);
    } else {
      EXPECT_EQ(r, yorb::comm::FolderCopy::failed);
      EXPECT_GT(m_boxes.shown().size(), before);
      EXPECT_FALSE(fs::exists(local(folder) / "big.bin"));
    }
  }
}

TEST_F(ArrivedSizeTest, AnUploadTheServerKeptOnlyInPartFailsWhereItKnowsSize) {
  struct Case {
    const char* peer;
    net::FtpResult result;
  };
  const fs::path file = local("up.bin");
  commtest::write_all(file, commtest::pattern_bytes(100000));
  for (const Case& k : {Case{"ftp_half_upload", net::FtpResult::failed}, Case{"ftp_true_size", net::FtpResult::ok},
                        // Without SIZE nothing can be checked.
                        Case{"ftp_upload_no_size", net::FtpResult::ok}}) {
    SCOPED_TRACE(k.peer);
    auto s = ftp(k.peer);
    EXPECT_EQ(s->put_file("/d/up.bin", file), k.result) << s->last_error();
    std::string sent = commtest::pattern_bytes(100000);
    size_t at = 0;
    EXPECT_EQ(s->put("/d/up2.bin", [&](char* buf, size_t n) {
      n = std::min(n, sent.size() - at);
      std::memcpy(buf, sent.data() + at, n);
      at += n;
      return n;
    }), k.result);
  }
}

TEST_F(ArrivedSizeTest, APageCutBeforeItsEndFailsWithItsBox) {
  for (const char* peer : {"http_cut_length", "http_cut_chunked"}) {
    SCOPED_TRACE(peer);
    const size_t before = m_boxes.shown().size();
    std::vector<char> reply(300000, 0);
    char path[] = "/page";
    BYTE r = GetHtmlReturn1(m_owner, "cap", "127.0.0.1", path, nullptr, reply.data(), 300000, "", "", 2,
                            static_cast<WORD>(peers().port(peer)));
    EXPECT_EQ(r, 0);
    ASSERT_EQ(m_boxes.shown().size(), before + 1);
    EXPECT_EQ(m_boxes.shown()[before].caption, "cap");
    EXPECT_EQ(m_boxes.shown()[before].text, "InternetReadFile エラー\nページが途中で切れました");
  }
}

TEST_F(ArrivedSizeTest, ADownloadOverAnOldFileKeepsItsMode) {
  auto s = ftp("ftp_true_size");
  const fs::path file = local("kept.bin");
  commtest::write_all(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(s->get_file("/d/big.bin", file), net::FtpResult::ok);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(commtest::read_all(file) == big_file());
}

}  // namespace
