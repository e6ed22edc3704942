// Shared by the transfer tests: a temporary C: drive, scripted message
// boxes, an owner window, settings put back after each test, and a folder
// of the test's own on each FTP peer.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/fs/temp_drives.h"
#include "platform/net/ftp_session.h"
#include "platform/net/cookie_store.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/styles.h"
#include "platform/win/window.h"
#include "shared/host_port_record.h"
#include "tests/support/net_env.h"
#include "tests/support/scripted_boxes.h"

namespace commtest {

namespace fs = std::filesystem;

// The peers' addresses: 1 FTP (login folder "/") and HTTP, 2 FTP (login
// folder "/home/dealer", service port 50105), 3 TLS with a certificate
// nobody trusts, 9 nothing. The fixture draws the network of each run.
inline const char* host(int n) {
  static std::map<int, std::string> hosts;
  std::string& h = hosts[n];
  if (h.empty()) h = testsupport::net_env().network + "." + std::to_string(n);
  return h.c_str();
}

// `prefix` + host(n) + `suffix`, kept for the life of the process.
inline const char* with_host(const std::string& prefix, int n, const std::string& suffix) {
  static std::deque<std::string> texts;
  texts.push_back(prefix + host(n) + suffix);
  return texts.back().c_str();
}

// One FTP peer as the tests see it: its address, where its "/" lies on
// this machine and the folder a login starts in.
struct FtpPeer {
  const char* label;
  int number;
  bool home_login;  // login folder "/home/dealer" rather than "/"
  const char* address() const { return host(number); }
  fs::path root() const {
    return home_login ? testsupport::net_env().ftp_home : testsupport::net_env().ftp_root;
  }
  std::string login_dir() const { return home_login ? "/home/dealer" : "/"; }
  fs::path login_path() const { return home_login ? root() / "home" / "dealer" : root(); }
};

inline const FtpPeer kRootPeer{"root_login", 1, false};
inline const FtpPeer kHomePeer{"home_login", 2, true};

inline std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_all(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// `size` bytes that differ from one position to the next.
inline std::string pattern_bytes(size_t size, unsigned seed = 3) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xFF);
  return out;
}

// Seconds since 1970 of a universal date and time.
inline time_t utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return timegm(&t);
}

inline void set_mtime(const fs::path& p, time_t t) {
  utimbuf times{t, t};
  ::utime(p.c_str(), &times);
}

class CommTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    platform::settings::clear_overrides();
    testsupport::forget_recorded_requests();
    m_drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
    // The cookies the peers set stay with the test, out of the user's own store.
    platform::settings::set_override("CookieStore", (m_drives->root() / "cookies" / "cookies.txt").string());
    // Each test starts as a new program: no cookies of an earlier session.
    platform::net::cookies::end_session();
    m_owner = platform::win::create_window(
        {.class_name = "Frame", .text = "R7714070", .style = platform::win::WS_VISIBLE, .cx = 400, .cy = 300});
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid());
    for (char& c : m_name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  void TearDown() override {
    platform::settings::clear_overrides();
    m_drives.reset();
    platform::win::reset_window_system();
  }

  // A native path on drive C: for a path below "C:\".
  fs::path local(const std::string& below_c) const {
    std::string p = below_c;
    for (char& c : p)
      if (c == '\\') c = '/';
    return m_drives->folder('C') / p;
  }
  // The test's own folder on a peer (created, empty), as seen on disk.
  fs::path peer_folder(const FtpPeer& peer) const {
    fs::path p = peer.root() / m_name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }
  HostPortRecord record() const {
    HostPortRecord r{};
    return r;
  }

  std::unique_ptr<platform::fs::TempDrives> m_drives;
  HWND m_owner = 0;
  std::string m_name;
};

// An FTP session logged in to a loopback peer of the test's own at `port`,
// with limits far beyond what the peer needs.
inline std::unique_ptr<platform::net::FtpSession> loopback_ftp(int port, std::function<void()> waiting = {}) {
  namespace net = platform::net;
  auto s = net::FtpSession::create("test");
  for (auto t : {net::FtpTimeout::connect, net::FtpTimeout::receive, net::FtpTimeout::send}) s->set_timeout(t, 30000);
  if (waiting) s->set_waiting(std::move(waiting));
  EXPECT_EQ(s->connect("127.0.0.1", static_cast<uint16_t>(port), "u", "p", true), net::FtpResult::ok);
  return s;
}

}  // namespace commtest
