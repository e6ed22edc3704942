// The printer family: device modes and paper, ports, folder delivery,
// CUPS delivery, the driver entry and the user-defined characters.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/fs/temp_drives.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/user_chars.h"
#include "platform/print/driver_entry.h"
#include "platform/print/ports.h"
#include "platform/print/printer_dc.h"
#include "platform/print/printers.h"
#include "platform/profile/win_ini.h"
#include "platform/settings/settings.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "tests/platform/print/cutting_scheduler.h"
#include "tests/support/cups_env.h"
#include "tests/support/scripted_boxes.h"

namespace pp = platform::print;
namespace gdi = platform::gdi;
namespace fs = std::filesystem;

namespace {

TEST(DevModeTest, PaperExtents) {
  struct Case {
    DWORD fields;
    short size, length, width;
    int want_width, want_length;
    const char* media;
  };
  for (Case c :
       {Case{pp::DM_PAPERSIZE, pp::DMPAPER_A4, 0, 0, 2100, 2970, "iso_a4_210x297mm"},
        Case{pp::DM_PAPERSIZE, pp::DMPAPER_B4, 0, 0, 2570, 3640, "jis_b4_257x364mm"},
        Case{pp::DM_PAPERSIZE, pp::DMPAPER_JAPANESE_POSTCARD, 0, 0, 1000, 1480, "jpn_hagaki_100x148mm"},
        Case{pp::DM_PAPERSIZE, 74, 0, 0, 900, 2050, "jpn_chou4_90x205mm"},
        Case{pp::DM_PAPERSIZE, 71, 0, 0, 2400, 3320, "jpn_kaku2_240x332mm"},
        Case{pp::DM_PAPERSIZE, 69, 0, 0, 2000, 1480, "jpn_oufuku_148x200mm"},
        Case{pp::DM_PAPERSIZE, 86, 0, 0, 2350, 1200, "jpn_chou3_120x235mm"},
        Case{pp::DM_PAPERSIZE | pp::DM_PAPERLENGTH | pp::DM_PAPERWIDTH, pp::DMPAPER_USER, 2160, 3060, 3060, 2160,
             "Custom.306x216mm"},
        Case{pp::DM_PAPERSIZE, pp::DMPAPER_USER, 1200, 900, 900, 1200, "Custom.90x120mm"},
        Case{pp::DM_PAPERSIZE, pp::DMPAPER_USER, 1485, 1005, 1005, 1485, "Custom.100.5x148.5mm"},
        Case{pp::DM_PAPERSIZE, pp::DMPAPER_USER, 0, 0, 2100, 2970, "iso_a4_210x297mm"}}) {
    pp::DevMode m = pp::default_dev_mode("x").pub;
    m.dmFields = c.fields;
    m.dmPaperSize = c.size;
    m.dmPaperLength = c.length;
    m.dmPaperWidth = c.width;
    auto p = pp::paper_of(m);
    ASSERT_TRUE(p) << c.size;
    EXPECT_EQ(p->extent.width, c.want_width) << c.size;
    EXPECT_EQ(p->extent.length, c.want_length) << c.size;
    EXPECT_EQ(p->media, c.media) << c.size;
  }
  pp::DevMode m = pp::default_dev_mode("x").pub;
  for (short unknown : {0, 2, 999, -1}) {
    m.dmPaperSize = unknown;
    EXPECT_FALSE(pp::paper_of(m)) << unknown;
  }
  // A user size asked for with measures no paper has; none at all is the
  // default paper.
  m.dmFields = pp::DM_PAPERSIZE | pp::DM_PAPERLENGTH | pp::DM_PAPERWIDTH;
  m.dmPaperSize = pp::DMPAPER_USER;
  for (auto [length, width] : {std::pair<short, short>{-10, 900}, {1200, -1}, {0, 1000}, {1000, 0}, {-1, -1}}) {
    m.dmPaperLength = length;
    m.dmPaperWidth = width;
    EXPECT_FALSE(pp::paper_of(m)) << length << "x" << width;
  }
  m.dmPaperLength = m.dmPaperWidth = 0;
  ASSERT_TRUE(pp::paper_of(m));
  EXPECT_EQ(pp::paper_of(m)->media, "iso_a4_210x297mm");
}

TEST(DevModeTest, DeviceNameIsCutOnACharacterBoundary) {
  std::string name(30, 'a');
  name += "漢";  // would end at byte 32
  auto m = pp::default_dev_mode(name);
  EXPECT_EQ(std::string(m.pub.dmDeviceName), std::string(30, 'a'));
  EXPECT_EQ(m.pub.dmSize, 124);
}

TEST(PortTest, Names) {
  platform::fs::TempDrives drives("C:fixed");
  auto cups = pp::parse_port("cups:office");
  ASSERT_TRUE(cups);
  EXPECT_EQ(cups->kind, pp::Port::Kind::Cups);
  EXPECT_EQ(cups->queue, "office");
  EXPECT_FALSE(pp::parse_port("CUPS:"));
  EXPECT_FALSE(pp::parse_port(""));
  EXPECT_FALSE(pp::parse_port("Q:\\OUT\\"));
  auto folder = pp::parse_port("C:\\OUT\\");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->kind, pp::Port::Kind::Folder);
  EXPECT_EQ(folder->folder, drives.folder('C') / "OUT");
  EXPECT_EQ(pp::parse_port("/var/spool/x")->folder, fs::path("/var/spool/x"));
}

TEST(PortTest, FolderGetsWholeFiles) {
  platform::fs::TempDrives drives("C:fixed");
  fs::path out = drives.folder('C') / "OUT";
  fs::create_directories(out);
  ASSERT_TRUE(pp::write_to_folder(out, {"doc", true, std::string("\x1B\x40\x00", 3)}));
  ASSERT_TRUE(pp::write_to_folder(out, {"doc", false, "%PDF-1.5"}));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
  // Names carry a random part: the PDF sorts first by its extension.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.extension().string() > b.extension().string(); });
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].extension(), ".prn");
  EXPECT_EQ(fs::file_size(files[0]), 3u);
  EXPECT_EQ(files[1].extension(), ".pdf");
  EXPECT_FALSE(pp::write_to_folder(out / "missing", {"doc", true, "x"}));
}

// A document appears under its name only whole: written under a hidden
// temporary name and renamed; a write cut short leaves nothing behind.
TEST(PortTest, FolderFilesAppearByRenameOnly) {
  platform::fs::TempDrives drives("C:fixed");
  fs::path out = drives.folder('C') / "OUT";
  fs::create_directories(out);
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_TRUE(pp::write_to_folder(out, {"doc", true, std::string(4096, 'x')}));
  std::vector<std::pair<uint32_t, std::string>> events;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
    for (char* p = buf; p < buf + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      events.push_back({e->mask & (IN_CREATE | IN_MOVED_TO), e->len ? e->name : ""});
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, static_cast<uint32_t>(IN_CREATE));
  EXPECT_EQ(events[0].second.front(), '.');  // hidden while written
  EXPECT_EQ(events[1].first, static_cast<uint32_t>(IN_MOVED_TO));
  EXPECT_EQ(fs::path(events[1].second).extension(), ".prn");

  // A write the file-size limit cuts short: no file, whole or part.
  fs::remove_all(out);
  fs::create_directories(out);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool written = pp::write_to_folder(out, {"doc", false, std::string(5000, 'y')});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_TRUE(fs::is_empty(out));
}

// Two writers that share a process number (each the first process of a
// PID namespace of its own, as in two containers) write into one folder
// at once: every document keeps its own file.
TEST(PortTest, TwoWritersWithOnePidKeepEveryFile) {
  platform::fs::TempDrives drives("C:fixed");
  fs::path out = drives.folder('C') / "OUT";
  fs::create_directories(out);
  constexpr int kJobs = 100;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  // Each writer: a process in new user and PID namespaces, whose child is
  // process 1 there; it waits for the start, writes its jobs and answers
  // 0 when every write said it was done.
  auto writer = [&]() -> pid_t {
    pid_t outer = ::fork();
    if (outer != 0) return outer;
    ::close(go[1]);
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) ::_exit(77);
    pid_t inner = ::fork();
    if (inner == 0) {
      if (::getpid() != 1) ::_exit(78);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(79);
      for (int i = 0; i < kJobs; ++i)
        if (!pp::write_to_folder(out, {"doc", true, "job " + std::to_string(i)})) ::_exit(1);
      ::_exit(0);
    }
    int status = 0;
    if (inner < 0 || ::waitpid(inner, &status, 0) != inner) ::_exit(80);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 81);
  };
  pid_t a = writer(), b = writer();
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ::close(go[0]);
  ::close(go[1]);  // both start together
  int sa = 0, sb = 0;
  ASSERT_EQ(::waitpid(a, &sa, 0), a);
  ASSERT_EQ(::waitpid(b, &sb, 0), b);
  if (WIFEXITED(sa) && WEXITSTATUS(sa) == 77) GTEST_SKIP() << "no PID namespaces here";
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
  int files = 0;
  for (const auto& e : fs::directory_iterator(out)) files += e.path().extension() == ".prn";
  EXPECT_EQ(files, 2 * kJobs);
}

TEST(PortTest, ACupsJobCutOffIsCancelled) {
  char dir_template[] = "/tmp/yorb-cut-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  fs::path dir = dir_template;
  {
    printtest::CuttingScheduler scheduler(dir / "cups.sock");
    platform::settings::set_override("CupsServer", (dir / "cups.sock").string());
    EXPECT_FALSE(pp::send_to_cups("cut", {"cut-off", true, std::string(200000, 'x')}));
    platform::settings::clear_overrides();
    std::vector<int> ops = scheduler.operations();
    // libcups asks for the queue's attributes first; then the job, the
    // document that was cut off, and the cancel.
    auto create = std::find(ops.begin(), ops.end(), 5);
    ASSERT_NE(create, ops.end());
    EXPECT_EQ(std::vector<int>(create, ops.end()), (std::vector<int>{5, 6, 8})) << "the job was not cancelled";
  }
  fs::remove_all(dir);
}

// A job for the scheduler at `server`, with CupsTimeout 1: it is given
// up after about that second and reported as failed, and a message posted
// before it is dispatched meanwhile (`stage` names what it waited on).
void expect_given_up_while_messages_flow(const std::string& server, const char* stage) {
  platform::settings::set_override("CupsServer", server);
  platform::settings::set_override("CupsTimeout", "1");
  constexpr UINT kPing = 0x8000 + 46;
  ASSERT_TRUE(platform::win::post_message(0, kPing, 0, 0));
  timespec t0{}, t1{};
  ::clock_gettime(CLOCK_MONOTONIC, &t0);
  bool sent = pp::send_to_cups("stalled", {"stalled", true, "x"});
  ::clock_gettime(CLOCK_MONOTONIC, &t1);
  platform::settings::clear_overrides();
  double seconds = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
  EXPECT_FALSE(sent);
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 10.0);
  platform::win::MSG msg{};
  EXPECT_FALSE(platform::win::peek_message(&msg, 0, kPing, kPing)) << "the message waited for the " << stage;
}

// A scheduler that takes the connection and never answers.
TEST(PortTest, AStalledSchedulerIsGivenUpWhileMessagesFlow) {
  char dir_template[] = "/tmp/yorb-stall-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  fs::path sock = fs::path(dir_template) / "cups.sock";
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // connections wait in the backlog, never read
  expect_given_up_while_messages_flow(sock.string(), "answer");
  ::close(listener);
  fs::remove_all(dir_template);
}

// A scheduler that does not take the connection at all (its queue of
// connections is full): reaching it is given up the same way.
TEST(PortTest, AnUnreachableSchedulerIsGivenUpWhileMessagesFlow) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // One connection fills the queue (never accepted); the next one waits.
  int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  expect_given_up_while_messages_flow("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), "connection");
  ::close(filler);
  ::close(listener);
}

// In a mount namespace of the caller's own: `target` shows `text`.
bool show_file_as(const char* target, const std::string& text) {
  char file[] = "/tmp/yorb-etc-XXXXXX";
  int fd = ::mkstemp(file);
  if (fd < 0) return false;
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  bool mounted = written && ::mount(file, target, nullptr, MS_BIND, nullptr) == 0;
  ::unlink(file);
  return mounted;
}

// A scheduler named by a host whose name lookup hangs (a name server that
// takes each question and never answers): the lookup is part of reaching
// the scheduler, given up at CupsTimeout with messages flowing. Run in a
// child process with a network, a resolv.conf and a host lookup of its
// own (DNS only, no name cache), so that the silent name server is on a
// loopback of its own and no question leaves it.
TEST(PortTest, ASchedulerNameWhoseLookupHangsIsGivenUpInTime) {
  struct Report {
    int stage;  // 0 when the child got to the send; else where it stopped
    bool sent, message_waited, asked;
    double seconds;
  };
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    Report r{};
    auto done = [&](int stage) {
      r.stage = stage;
      (void)!::write(report[1], &r, sizeof r);
      ::_exit(0);
    };
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) done(1);
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, IFNAMSIZ, "lo");
    if (::ioctl(s, SIOCGIFFLAGS, &ifr) != 0) done(2);
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    if (::ioctl(s, SIOCSIFFLAGS, &ifr) != 0) done(2);
    // The name server: a socket on the DNS port that is never read.
    int name_server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(53);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(name_server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) done(3);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) done(4);
    if (!show_file_as("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:20 attempts:1\n") ||
        !show_file_as("/etc/nsswitch.conf", "hosts: dns\n"))
      done(5);
    for (const char* cache : {"/run/nscd", "/var/run/nscd"})
      if (::access(cache, F_OK) == 0 && ::mount("none", cache, "tmpfs", 0, nullptr) != 0) done(5);
    platform::settings::set_override("CupsServer", "cups.yorb.invalid:631");
    platform::settings::set_override("CupsTimeout", "1");
    constexpr UINT kPing = 0x8000 + 47;
    if (!platform::win::post_message(0, kPing, 0, 0)) done(6);
    timespec t0{}, t1{};
    ::clock_gettime(CLOCK_MONOTONIC, &t0);
    r.sent = pp::send_to_cups("q", {"lookup", true, "x"});
    ::clock_gettime(CLOCK_MONOTONIC, &t1);
    r.seconds = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    platform::win::MSG msg{};
    r.message_waited = platform::win::peek_message(&msg, 0, kPing, kPing);
    char question[512];
    r.asked = ::recv(name_server, question, sizeof question, MSG_DONTWAIT) > 0;
    done(0);
  }
  ::close(report[1]);
  Report r{};
  ssize_t got = ::read(report[0], &r, sizeof r);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof r)) << "the child ended without its report";
  if (r.stage == 1) GTEST_SKIP() << "no user and network namespaces here";
  ASSERT_EQ(r.stage, 0) << "the child's network or name lookup could not be set up";
  EXPECT_TRUE(r.asked) << "the name server was never asked";
  EXPECT_FALSE(r.sent);
  EXPECT_GE(r.seconds, 0.9);
  EXPECT_LT(r.seconds, 10.0) << "the lookup alone hangs for 20 s";
  EXPECT_FALSE(r.message_waited) << "the message waited for the lookup";
}

// A CupsTimeout that is no whole number of seconds from 1 to a day is said
// once, when the scheduler is first asked with it; a usable one is not.
TEST(PortTest, AnUnusableCupsTimeoutIsSaidOnce) {
  testsupport::ScriptedBoxes boxes;
  platform::settings::set_override("CupsServer", "/nonexistent/cups.sock");
  struct Case {
    const char* value;
    bool usable;
  };
  for (Case c : {Case{"0", false}, Case{"-5", false}, Case{"99999999", false}, Case{"abc", false}, Case{"3s", false},
                 Case{"1.5", false}, Case{"86401", false}, Case{"5", true}, Case{"86400", true}, Case{"1", true}}) {
    const char* value = c.value;
    const bool usable = c.usable;
    SCOPED_TRACE(value);
    platform::settings::set_override("CupsTimeout", value);
    size_t before = boxes.shown().size();
    if (!usable) boxes.script().push(platform::win::IDOK);
    EXPECT_FALSE(pp::send_to_cups("q", {"t", true, "x"}));
    EXPECT_FALSE(pp::send_to_cups("q", {"t", true, "x"}));  // said once
    ASSERT_EQ(boxes.shown().size(), before + (usable ? 0 : 1));
    if (usable) continue;
    EXPECT_EQ(boxes.shown().back().caption, "CupsTimeout");
    EXPECT_EQ(boxes.shown().back().text, std::string("設定CupsTimeoutの値[") + value +
                                             "]は、使えません。\n1から86400までの秒数で指定して下さい。\n60秒で待ちます。");
  }
  platform::settings::clear_overrides();
}

TEST(PortTest, CupsTakesARawJob) {
  platform::settings::set_override("CupsServer", testsupport::cups_env().socket);
  std::string title = "family-" + std::to_string(::getpid());
  EXPECT_TRUE(pp::send_to_cups(testsupport::cups_env().queue, {title, true, std::string("\x1B@\x00\xFF", 4)}));
  EXPECT_EQ(testsupport::wait_for_cups_job(title).data, std::string("\x1B@\x00\xFF", 4));
  EXPECT_FALSE(pp::send_to_cups("nosuchqueue", {title, true, "x"}));
  platform::settings::set_override("CupsServer", "/nonexistent/cups.sock");
  EXPECT_FALSE(pp::send_to_cups(testsupport::cups_env().queue, {title, true, "x"}));
  platform::settings::clear_overrides();
}

// A job the scheduler cancels while its document is still coming in
// prints nothing, though the scheduler takes the rest of the document:
// the send is reported as failed. The document comes from a FIFO, so that
// the job is cancelled (by another connection, as a person at the
// scheduler would) while the transfer is under way, then the rest is sent.
TEST(PortTest, AJobCancelledWhileItIsSentIsReportedNotPrinted) {
  const testsupport::CupsEnv& env = testsupport::cups_env();
  char dir_template[] = "/tmp/yorb-cancel-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  fs::path fifo = fs::path(dir_template) / "body";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::settings::set_override("CupsServer", env.socket);
  const std::string title = "cancelled-" + std::to_string(::getpid());
  std::atomic<bool> finished{false};
  bool sent = true;
  int body = -1;
  http_t* http = nullptr;
  // A sender that gave up closes its end: the writes then fail, not kill.
  auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
  std::thread sender([&] {
    sent = pp::send_to_cups(env.queue, {title, true, {}, {}, fifo.string()});
    finished = true;
  });
  // Whatever happens below, the body ends and the sender is waited for.
  struct Finish {
    std::function<void()> run;
    ~Finish() { run(); }
  } finish{[&] {
    if (body >= 0) ::close(body);
    if (sender.joinable()) sender.join();
    std::signal(SIGPIPE, old_pipe);
    if (http) httpClose(http);
    platform::settings::clear_overrides();
    fs::remove_all(dir_template);
  }};
  // The body is opened once the job is made and its document started.
  while (body < 0 && !finished) {
    body = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (body < 0) sched_yield();
  }
  ASSERT_GE(body, 0) << "the document was never started";
  ::fcntl(body, F_SETFL, 0);
  const std::string piece(1 << 20, 'x');
  auto send_pieces = [&](int n) {
    for (int i = 0; i < n; ++i)
      for (size_t at = 0; at < piece.size();) {
        ssize_t w = ::write(body, piece.data() + at, piece.size() - at);
        if (w <= 0) return false;
        at += static_cast<size_t>(w);
      }
    return true;
  };
  // Once 8 MiB went into the FIFO the sender is in the middle of the
  // document (the FIFO holds far less).
  bool first = send_pieces(8);
  http = httpConnect2(env.socket.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000,
                      nullptr);
  ASSERT_NE(http, nullptr);
  int job = 0;
  cups_job_t* jobs = nullptr;
  int count = cupsGetJobs2(http, &jobs, env.queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
  for (int i = 0; i < count; ++i)
    if (title == jobs[i].title) job = jobs[i].id;
  cupsFreeJobs(count, jobs);
  ASSERT_GT(job, 0) << "the job is not at the scheduler";
  EXPECT_EQ(cupsCancelJob2(http, env.queue.c_str(), job, 0), IPP_STATUS_OK) << cupsLastErrorString();
  bool rest = send_pieces(24);
  ::close(body);
  body = -1;
  sender.join();
  EXPECT_TRUE(first && rest) << "the sender stopped taking the document";
  EXPECT_FALSE(sent) << "a cancelled job was reported printed";
  // The scheduler holds the job as cancelled: nothing of it printed.
  count = cupsGetJobs2(http, &jobs, env.queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  for (int i = 0; i < count; ++i)
    if (jobs[i].id == job) state = jobs[i].state;
  cupsFreeJobs(count, jobs);
  EXPECT_EQ(state, IPP_JSTATE_CANCELED);
}

// A document already on disk goes from its file, in pieces, to either
// road, whole; a body file that cannot be read delivers nothing.
TEST(PortTest, ABodyFileReachesEitherRoadWhole) {
  platform::fs::TempDrives drives("C:fixed");
  fs::path out = drives.folder('C') / "OUT";
  fs::create_directories(out);
  std::string body;
  for (int i = 0; i < 200000; ++i) body += static_cast<char>((i * 7919) >> 3);  // over three pieces
  fs::path file = drives.folder('C') / "body.bin";
  std::ofstream(file, std::ios::binary) << body;
  gdi::FinishedDocument doc{"body", true, {}, {}, file.string()};
  ASSERT_TRUE(pp::write_to_folder(out, doc));
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == body) << "the folder's file differs";

  platform::settings::set_override("CupsServer", testsupport::cups_env().socket);
  doc.name = "body-file-" + std::to_string(::getpid());
  EXPECT_TRUE(pp::send_to_cups(testsupport::cups_env().queue, doc));
  EXPECT_TRUE(testsupport::wait_for_cups_job(doc.name).data == body) << "the queue's job differs";

  doc.body_file = (drives.folder('C') / "missing.bin").string();
  fs::remove_all(out);
  fs::create_directories(out);
  EXPECT_FALSE(pp::write_to_folder(out, doc));
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_FALSE(pp::send_to_cups(testsupport::cups_env().queue, doc));
  platform::settings::clear_overrides();
}

TEST(PrinterTest, DeclaredPrintersOpenAndMakeDcs) {
  platform::fs::TempDrives drives("C:fixed");
  fs::create_directories(drives.folder('C') / "WINDOWS");
  fs::create_directories(drives.folder('C') / "OUT");
  ASSERT_TRUE(platform::profile::declare_printer({"Page", "YPDF", "C:\\OUT\\"}));
  auto info = pp::open_printer("PAGE");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "Page");
  EXPECT_EQ(info->driver, "YPDF");
  EXPECT_FALSE(pp::open_printer("Other"));
  EXPECT_TRUE(pp::driver_module_exists("ypdf.drv"));
  EXPECT_FALSE(pp::driver_module_exists("YPDF"));
  EXPECT_EQ(pp::ext_device_mode("YPDF.DRV", "Page", "", nullptr, nullptr, 0), sizeof(pp::PrinterDevMode));
  EXPECT_EQ(pp::ext_device_mode("OTHER.DRV", "Page", "", nullptr, nullptr, 0), -1);
  pp::PrinterDevMode in = info->dev_mode, out{};
  in.pub.dmFields = pp::DM_ORIENTATION;
  in.pub.dmOrientation = 2;
  in.pub.dmPaperSize = 8;  // not in the mask: not taken
  EXPECT_EQ(pp::ext_device_mode("YPDF.DRV", "Page", "", &out, &in, pp::DM_COPY | pp::DM_MODIFY), pp::IDOK_ENTRY);
  EXPECT_EQ(out.pub.dmOrientation, 2);
  EXPECT_EQ(out.pub.dmPaperSize, 9);
  HDC dc = pp::create_dc("YPDF", "Page", "", &out.pub);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(gdi::get_device_caps(dc, gdi::PHYSICALWIDTH), 3508);
  gdi::start_doc(dc, "t");
  gdi::start_page(dc);
  gdi::end_page(dc);
  EXPECT_GT(gdi::end_doc(dc), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(drives.folder('C') / "OUT"), fs::directory_iterator()), 1);
  gdi::delete_dc(dc);
  EXPECT_EQ(pp::create_dc("OTHER", "Page", "", nullptr), 0u);
  EXPECT_EQ(pp::create_dc("", "Page", "CUPS:", nullptr), 0u);
}

TEST(UserCharTest, InstalledCharactersDrawFromTheirFonts) {
  EXPECT_EQ(gdi::user_char_link(0xF049)->family, "OCR B");
  EXPECT_EQ(gdi::user_char_link(0xF068)->utf8, "\xE2\x91\xA0");  // ①
  EXPECT_FALSE(gdi::user_char_link(0xF140));
  // Drawn: the OCR-B zero leaves ink, an unlinked code only the missing glyph's box.
  HDC mem = gdi::create_compatible_dc(0);
  HBITMAP bmp = gdi::create_bitmap(48, 48);
  gdi::select_object(mem, bmp);
  HFONT font = gdi::create_font(48, 24, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0x30, "ＭＳ 明朝");
  gdi::select_object(mem, font);
  auto ink = [&](const char* text) {
    gdi::text_out(mem, 0, 0, text, 2);
    int n = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) n += gdi::red_of(gdi::get_pixel(mem, x, y)) < 128;
    return n;
  };
  int zero = ink("\xF0\x49");
  gdi::link_user_char(0xF049, gdi::UserCharLink{"OCR B", "Regular", "8"});
  int eight = ink("\xF0\x49");
  gdi::link_user_char(0xF049, gdi::UserCharLink{"OCR B", "Regular", "0"});
  EXPECT_GT(zero, 50);
  EXPECT_NE(eight, zero);  // the glyph drawn is the one linked
  gdi::select_object(mem, gdi::get_stock_object(gdi::SYSTEM_FONT));
  gdi::delete_object(font);
  gdi::delete_dc(mem);
  gdi::delete_object(bmp);
}

}  // namespace
