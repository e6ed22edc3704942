// Replay of pass-through spool files and the page brackets.
#include "common/print/spool_replay.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/print/pass_through.h"
#include "common/print/replayed_pages.h"
#include "common/util/file/file_handle.h"
#include "common/util/file/file_messages.h"
#include "common/util/text/pending_messages.h"
#include "platform/fs/regular_file.h"
#include "platform/gdi/printer.h"
#include "platform/win/focus.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace {

// The spool file read in large blocks: a record is a few bytes, and a
// read of the system for each count and each record was most of the time
// a replay took.
class SpoolReader {
 public:
  explicit SpoolReader(HFILE file) : m_file(file), m_buf(kBlock) {}
  // Up to `count` bytes, as many reads as it takes; -1 on an error before
  // any byte came.
  int64_t read(char* out, size_t count) {
    size_t done = 0;
    while (done < count) {
      if (m_at == m_end) {
        int64_t n = yorb::file::read_here(m_file, m_buf.data(), m_buf.size());
        if (n < 0) return done ? static_cast<int64_t>(done) : -1;
        if (n == 0) break;
        m_at = 0;
        m_end = static_cast<size_t>(n);
      }
      size_t take = std::min(count - done, m_end - m_at);
      std::memcpy(out + done, m_buf.data() + m_at, take);
      m_at += take;
      done += take;
    }
    return static_cast<int64_t>(done);
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  HFILE m_file;
  std::vector<char> m_buf;
  size_t m_at = 0, m_end = 0;
};

// The caller's windows get their messages between records, at the pace a
// person notices (every few milliseconds), not for each record of a few
// bytes: a page holds tens of thousands of them.
class MessagePace {
 public:
  void between_records() {
    int64_t now = now_ms();
    if (now - m_last < kEveryMs) return;
    yorb::text::let_messages_through();
    m_last = now_ms();
  }

 private:
  static int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  static constexpr int64_t kEveryMs = 10;
  int64_t m_last = INT64_MIN / 2;
};

// A spool file is a regular file; a FIFO or a device would hold the
// replay for ever, so it is refused like a file that cannot be opened.
HFILE open_spool(const char* path) {
  auto native = path ? yorb::file::native_path(path) : std::nullopt;
  int fd = native ? platform::fs::open_regular_for_read(native->c_str(), platform::fs::Links::kFollow) : -1;
  return fd < 0 ? HFILE_ERROR : fd;
}

BOOL damaged(HFILE file) {
  platform::win::message_box(platform::win::get_active_window(), "PlayPMeta()", "Fault _lread()", platform::win::MB_OK);
  if (file != HFILE_ERROR) yorb::file::close_file(file);
  return FALSE;
}

}  // namespace

static BOOL play_p_meta_file(HDC dc, const char* path) {
  // Noted before anything can fail: the page end after a replay, even a
  // failed one, is never taken for the end of a page being spooled.
  yorb::print::note_replay(dc);
  HFILE file = open_spool(path);
  if (file == HFILE_ERROR) return damaged(file);
  std::vector<char> record(2 + kSpoolRecordMax);
  SpoolReader reader(file);
  MessagePace pace;
  for (;;) {
    pace.between_records();
    int64_t got = reader.read(record.data(), 2);
    if (got < 0 || got == 1) return damaged(file);
    if (got == 0) break;
    unsigned count = static_cast<unsigned char>(record[0]) | static_cast<unsigned char>(record[1]) << 8;
    // A page end: the record of its eject follows, written with it.
    bool page_end = count == yorb::print::kSpoolPageEnd;
    if (page_end) {
      yorb::print::note_recorded_page_end(dc);
      got = reader.read(record.data(), 2);
      if (got != 2) return damaged(file);
      count = static_cast<unsigned char>(record[0]) | static_cast<unsigned char>(record[1]) << 8;
    }
    // Older spool files hold empty strings as records of no bytes; a page
    // end's eject may be none.
    if (count == 0) continue;
    // Longer than the replay buffer: the writers never make one.
    if (count > kSpoolRecordMax) return damaged(file);
    got = reader.read(record.data() + 2, count);
    if (got < 0) return damaged(file);
    if (got == 0 && !page_end) break;
    if (got < count) return damaged(file);
    if (platform::gdi::escape(dc, platform::gdi::PASSTHROUGH, static_cast<int>(count + 2), record.data(), nullptr) <=
        0) {
      yorb::file::close_file(file);
      return FALSE;
    }
  }
  yorb::file::close_file(file);
  return TRUE;
}

YORB_EXPORT BOOL PlayPMetaFile(HDC dc, const char* path) {
  return yorb::file::guarded<BOOL>(FALSE, [&] { return play_p_meta_file(dc, path); });
}

static int yorb_start_page(PrintContext* context) {
  return context ? platform::gdi::start_page(context->cDC1.hDC) : -1;
}

YORB_EXPORT int YorbStartPage(PrintContext* context) {
  return yorb::file::guarded<int>(-1, [&] { return yorb_start_page(context); });
}

namespace {

bool control_code_mode(const PrintContext& pc) { return pc.PrintMode == 1 || pc.PrintMode == 2; }

bool page_end_needed(const PrintContext& pc) {
  int type = pc.PrinterType;
  return pc.PrintMode == 3 || pc.PrintMode == 4 || (control_code_mode(pc) && (type == 1 || type == 2 || type == 4));
}

std::string_view form_feed(const PrintContext& pc) {
  return yorb::print::control_bytes(&pc.Codes.CodeFormFeed.count);
}

// Ends the page, the printer ejecting it first when `eject`.
int end_page(PrintContext& pc, bool eject) {
  std::string_view feed = form_feed(pc);
  if (eject && !feed.empty()) {
    int sent = yorb::print::pass_through(pc.cDC1.hDC, feed);
    if (sent <= 0) return sent;
  }
  return platform::gdi::end_page(pc.cDC1.hDC);
}

// Spooling (mode 2), the page end goes into the spool file with its
// eject, where the program ended the page; nothing goes to the printer.
// A page end the file cannot take leaves the page open.
int spool_page_end(PrintContext& pc) {
  if (!yorb::print::append_records(pc.OutputFile, yorb::print::make_page_end(form_feed(pc)))) return -1;
  return platform::gdi::end_page(pc.cDC1.hDC);
}

// A spool file of older writers holds no page ends: the eject of a page
// was left to the page end after its replay, which gives one when the
// replay left the page open (its last bytes are not the form feed).
bool replay_left_page_open(const PrintContext& pc) {
  std::string_view feed = form_feed(pc);
  if (feed.empty()) return false;
  std::string tail = platform::gdi::printer_raw_tail(pc.cDC1.hDC, feed.size());
  return !tail.empty() && tail != feed;
}

// The page end after a replay: the page's ejects were in a file that
// recorded its page ends, and only older files leave one owed.
int end_replayed_page(PrintContext& pc, const yorb::print::ReplayedPage& replayed) {
  return end_page(pc, !replayed.page_ends_recorded && replay_left_page_open(pc));
}

}  // namespace

int yorb::print::end_page_ejecting(PrintContext& pc) {
  if (!page_end_needed(pc)) return platform::gdi::end_page(pc.cDC1.hDC);
  if (pc.PrintMode == 2) return spool_page_end(pc);
  return end_page(pc, control_code_mode(pc));
}

static int yorb_end_page(PrintContext* context) {
  if (!context) return -1;
  if (!page_end_needed(*context)) return 1;
  if (context->PrintMode == 2) {
    if (auto replayed = yorb::print::take_replayed_page(context->cDC1.hDC)) return end_replayed_page(*context, *replayed);
    return spool_page_end(*context);
  }
  return end_page(*context, context->PrintMode == 1);
}

YORB_EXPORT int YorbEndPage(PrintContext* context) {
  return yorb::file::guarded<int>(-1, [&] { return yorb_end_page(context); });
}
