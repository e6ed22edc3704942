// A thread of its own holds a connection of its own, which after enabling
// the record only reads the server's reports: every client's
// ChangeKeyboardMapping requests (with their key symbols), and the key
// events the server delivered to this program's own connection, in the
// server's order. Each of the program's keys is read with the mapping its
// code had when the server delivered it. Keys delivered to other programs
// are not asked for: they never reach this program. Without the extension
// a mapping note is followed by reading the mapping from the server.
#include "platform/display/x11_key_record.h"
#include "platform/display/x11_side_connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Xlib's internals, for the extension's requests (no client library of
// the extension is at hand); they define min and max as macros.
#include <X11/Xlibint.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/recordconst.h>
#include <X11/extensions/recordproto.h>
#undef min
#undef max

namespace platform::display {

namespace {

using Symbols = std::vector<KeySym>;

// One of the program's keys as the server delivered it.
struct Reported {
  Time time;
  unsigned keycode;
  int type;
  bool rebound;
  KeySym keysym;
  bool read = false;  // the program has read the key off its connection
};

bool same_key(const Reported& r, const XKeyEvent& ev) {
  return r.time == ev.time && r.keycode == ev.keycode && r.type == ev.type;
}

struct Record {
  std::mutex mutex;
  bool running = false;
  XID ours = 0;                        // the program's connection (its resource base)
  std::map<unsigned, Symbols> keymap;  // key code -> its symbols, as changed
  // The program's keys in the server's order: those read and not yet
  // looked up first, then those the program has not read yet.
  std::deque<Reported> reported;
  size_t keys_reported = 0;
  size_t keys_unreported = 0;  // keys read that no report was found for
  CARD32 marks_sent = 0;       // the program's marks, and the last one the
  CARD32 marks_seen = 0;       // record has passed
  int woken = -1;              // told of every mark passed, and of the record's end
  // Keys the server sent before it took the last mark passed (their serial
  // below this) have their reports before that mark, or none.
  unsigned long covered = 0;
  // A mark the record has not passed in good time: until it does, keys
  // without their report do not wait for one.
  CARD32 stalled_at = 0;
};

// However busy the machine, a record that runs passes a mark by then; one
// that does not has stopped passing on what the server records (seen
// after the program was stopped and continued).
constexpr int kRecordStallMs = 1000;
// A mark fills the server's output buffer for the record's connection,
// which it writes out when full.
constexpr size_t kMarkPadding = 4096;

// Never destroyed: the reading thread runs to the program's end.
Record& record() {
  static Record* r = new Record;
  return *r;
}

void wake(Record& r) {
  uint64_t one = 1;
  if (r.woken >= 0) (void)!::write(r.woken, &one, sizeof one);
}

// The symbol of a key code with the modifiers of the moment: the shifted
// column where there is one, else the plain one in its shifted case.
KeySym symbol_of(const Symbols& syms, unsigned state) {
  KeySym plain = syms.empty() ? NoSymbol : syms[0];
  if (!(state & ShiftMask)) return plain;
  if (syms.size() > 1 && syms[1] != NoSymbol) return syms[1];
  KeySym lower = NoSymbol, upper = NoSymbol;
  XConvertCase(plain, &lower, &upper);
  return upper;
}

void on_mapping_change(Record& r, const unsigned char* data, size_t size) {
  unsigned count = data[1], first = data[4], per = data[5];
  if (size < 8 + 4ull * count * per) return;
  for (unsigned k = 0; k < count; ++k) {
    Symbols syms(per);
    for (unsigned j = 0; j < per; ++j) {
      CARD32 s;
      std::memcpy(&s, data + 8 + 4 * (k * per + j), 4);
      syms[j] = s;
    }
    r.keymap[first + k] = std::move(syms);
  }
}

// One client's requests, one after another (a report may hold several).
void on_requests(Record& r, XID client, const unsigned char* data, size_t size) {
  std::lock_guard lock(r.mutex);
  for (size_t at = 0; at + 4 <= size;) {
    CARD16 words;
    std::memcpy(&words, data + at + 2, 2);
    size_t length = 4ull * words;
    if (length == 0 || at + length > size) break;
    if (data[at] == X_ChangeKeyboardMapping && length >= 8) {
      on_mapping_change(r, data + at, length);
    } else if (data[at] == X_NoOperation && length >= 8 && client == r.ours) {
      std::memcpy(&r.marks_seen, data + at + 4, 4);
      wake(r);
    }
    at += length;
  }
}

void on_events(Record& r, const unsigned char* data, size_t size) {
  for (size_t at = 0; at + 32 <= size; at += 32) {
    int type = data[at] & 0x7F;
    if (type != KeyPress && type != KeyRelease) continue;
    unsigned keycode = data[at + 1];
    CARD32 time;
    CARD16 state;
    std::memcpy(&time, data + at + 4, 4);
    std::memcpy(&state, data + at + 28, 2);
    std::lock_guard lock(r.mutex);
    ++r.keys_reported;
    auto bound = r.keymap.find(keycode);
    bool rebound = bound != r.keymap.end();
    r.reported.push_back({time, keycode, type, rebound, rebound ? symbol_of(bound->second, state) : NoSymbol});
  }
}

// A request of the extension whose body is a client list and a range
// list (creating a context and registering clients share one layout).
void send_clients(Display* dpy, int major, int minor, XID context, long client,
                  const std::vector<xRecordRange>& ranges) {
  xRecordCreateContextReq* req;
  GetReq(RecordCreateContext, req);
  req->reqType = static_cast<CARD8>(major);
  req->recordReqType = static_cast<CARD8>(minor);
  req->context = static_cast<CARD32>(context);
  req->elementHeader = 0;
  req->nClients = 1;
  req->nRanges = static_cast<CARD32>(ranges.size());
  req->length += (4 + sz_xRecordRange * ranges.size()) >> 2;
  Data32(dpy, &client, 4);
  for (const xRecordRange& range : ranges) _XSend(dpy, reinterpret_cast<const char*>(&range), sz_xRecordRange);
}

// Creates the context: every client's keyboard-mapping changes, and the
// key events delivered to `ours` (the program's connection) with its
// marks (empty requests that carry a number); enables it and reads its
// reports for good.
void read_record(Display* dpy, int major, XID ours) {
  Record& r = record();
  XID context = XAllocID(dpy);
  LockDisplay(dpy);
  xRecordRange changes{};
  changes.coreRequestsFirst = changes.coreRequestsLast = X_ChangeKeyboardMapping;
  send_clients(dpy, major, X_RecordCreateContext, context, XRecordAllClients, {changes});
  xRecordRange own_keys = changes;
  own_keys.deliveredEventsFirst = KeyPress;
  own_keys.deliveredEventsLast = KeyRelease;
  xRecordRange marks{};
  marks.coreRequestsFirst = marks.coreRequestsLast = X_NoOperation;
  send_clients(dpy, major, X_RecordRegisterClients, context, static_cast<long>(ours), {own_keys, marks});
  xRecordEnableContextReq* enable;
  GetReq(RecordEnableContext, enable);
  enable->reqType = static_cast<CARD8>(major);
  enable->recordReqType = X_RecordEnableContext;
  enable->context = static_cast<CARD32>(context);
  std::vector<unsigned char> data;
  for (;;) {
    xRecordEnableContextReply rep;
    if (!_XReply(dpy, reinterpret_cast<xReply*>(&rep), 0, xFalse)) break;
    data.resize(static_cast<size_t>(rep.length) * 4);
    if (!data.empty()) _XRead(dpy, reinterpret_cast<char*>(data.data()), static_cast<long>(data.size()));
    if (rep.category == XRecordStartOfData) {
      std::lock_guard lock(r.mutex);
      r.running = true;
    } else if (rep.category == XRecordFromClient) {
      on_requests(r, rep.idBase, data.data(), data.size());
    } else if (rep.category == XRecordFromServer) {
      on_events(r, data.data(), data.size());
    } else if (rep.category == XRecordEndOfData) {
      break;
    }
  }
  UnlockDisplay(dpy);
  std::lock_guard lock(r.mutex);
  r.running = false;
  wake(r);
}

// Without the record: the codes named by mapping notes, as the server has
// them when the note is read.
std::map<unsigned, Symbols>& read_mapping() {
  static auto* m = new std::map<unsigned, Symbols>;
  return *m;
}

int g_xkb_event = -1;  // XKB's event code, once its notes are asked for

}  // namespace

void start_key_record(Display* program) {
  static std::once_flag once;
  std::call_once(once, [&] {
    // The server gone, the record ends quietly: the program learns of it
    // on its own connection.
    Display* dpy = open_side_connection(DisplayString(program), [] {
      std::lock_guard lock(record().mutex);
      record().running = false;
      wake(record());
    });
    if (!dpy) return;
    int major = 0, event = 0, error = 0;
    int woken = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (woken < 0 || !XQueryExtension(dpy, "RECORD", &major, &event, &error)) {
      if (woken >= 0) ::close(woken);
      close_side_connection(dpy);
      return;
    }
    XID ours = program->resource_base;  // names the program's connection
    {
      std::lock_guard lock(record().mutex);
      record().ours = ours;
      record().woken = woken;
    }
    std::thread(read_record, dpy, major, ours).detach();
  });
}

void watch_mapping_changes(Display* dpy) {
  int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor)) return;
  // An XKB client of this server gets no core MappingNotify unless it asks
  // for the map notes.
  if (XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask)) g_xkb_event = event;
}

bool follow_mapping_change(Display* dpy, const XEvent& any) {
  int first = 0, count = 0;
  if (any.type == MappingNotify) {
    if (any.xmapping.request != MappingKeyboard) return true;
    first = any.xmapping.first_keycode;
    count = any.xmapping.count;
  } else if (g_xkb_event >= 0 && any.type == g_xkb_event &&
             reinterpret_cast<const XkbAnyEvent&>(any).xkb_type == XkbMapNotify) {
    const auto& mn = reinterpret_cast<const XkbMapNotifyEvent&>(any);
    if (!(mn.changed & XkbKeySymsMask)) return true;
    first = mn.first_key_sym;
    count = mn.num_key_syms;
  } else {
    return false;
  }
  {
    std::lock_guard lock(record().mutex);
    if (record().running || count <= 0) return true;
  }
  // A program that rebinds a code for one key may have taken it back
  // already: that key is then read with the later mapping.
  int per = 0;
  KeySym* syms = XGetKeyboardMapping(dpy, static_cast<KeyCode>(first), count, &per);
  if (!syms) return true;
  for (int k = 0; k < count; ++k)
    read_mapping()[static_cast<unsigned>(first + k)] = Symbols(syms + k * per, syms + (k + 1) * per);
  XFree(syms);
  return true;
}

namespace {

// Waits until the record has passed every key the server delivered to the
// program so far: a mark sent on the program's connection now comes
// after them in the server's order. Meanwhile the program's connection is
// read on (into Xlib's queue): a server whose output to the program waits
// to be read takes no more of its requests. Only a lost record (the
// server gone) ends the wait otherwise.
void catch_up(Display* dpy, std::unique_lock<std::mutex>& lock) {
  Record& r = record();
  CARD32 mark = ++r.marks_sent;
  lock.unlock();
  LockDisplay(dpy);
  unsigned long serial = NextRequest(dpy);
  auto* req = static_cast<unsigned char*>(_XGetRequest(dpy, X_NoOperation, 8 + kMarkPadding));
  std::memset(req + 4, 0, 4 + kMarkPadding);
  std::memcpy(req + 4, &mark, 4);
  UnlockDisplay(dpy);
  SyncHandle();
  // Read up to the server's answer: what it had for the program is out of
  // its way.
  XSync(dpy, False);
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const long long until = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + kRecordStallMs;
  for (;;) {
    lock.lock();
    if (!r.running) return;
    if (static_cast<int32_t>(r.marks_seen - mark) >= 0) {
      r.covered = serial;
      return;
    }
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = until - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
    if (left <= 0) {
      r.stalled_at = mark;
      return;
    }
    lock.unlock();
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {r.woken, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left)) < 0) continue;
    uint64_t count = 0;
    if (fds[1].revents & POLLIN) (void)!::read(r.woken, &count, sizeof count);
    if (fds[0].revents) XEventsQueued(dpy, QueuedAfterReading);
  }
}

}  // namespace

void note_key_read(Display* dpy, const XKeyEvent& ev) {
  // Key code 0 is no key: a text the input method committed.
  if (ev.keycode == 0) return;
  Record& r = record();
  std::unique_lock lock(r.mutex);
  if (!r.running) return;
  auto first_unread = [&] {
    return std::find_if(r.reported.begin(), r.reported.end(), [](const Reported& k) { return !k.read; });
  };
  auto it = first_unread();
  if (it == r.reported.end() || !same_key(*it, ev)) {
    // A key the input method handed back was read before.
    for (auto k = r.reported.begin(); k != it; ++k)
      if (same_key(*k, ev)) return;
    // Not reported yet, or taken from the queue out of turn: the record
    // catches up with the server first, unless a mark it passed came
    // after this key already (the rest of a backlog read at once).
    if (r.stalled_at && static_cast<int32_t>(r.marks_seen - r.stalled_at) >= 0) r.stalled_at = 0;
    if (it == r.reported.end() && ev.serial >= r.covered && !r.stalled_at) {
      catch_up(dpy, lock);
      if (!r.running) return;
      it = first_unread();
    }
    it = std::find_if(it, r.reported.end(), [&](const Reported& k) { return same_key(k, ev); });
    if (it == r.reported.end()) {
      ++r.keys_unreported;  // no report came (delivered before the record began)
      return;
    }
  }
  // The input method answers a key before the program reads the next one:
  // keys read before this one and not looked up since, it kept.
  it->read = true;
  r.reported.erase(r.reported.begin(), it);
}

bool keysym_as_sent(const XKeyEvent& ev, KeySym* keysym) {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  if (!r.running) {
    auto bound = read_mapping().find(ev.keycode);
    if (bound == read_mapping().end()) return false;
    *keysym = symbol_of(bound->second, ev.state);
    return true;
  }
  auto it = std::find_if(r.reported.begin(), r.reported.end(),
                         [&](const Reported& k) { return k.read && same_key(k, ev); });
  if (it == r.reported.end()) return false;
  bool rebound = it->rebound;
  *keysym = it->keysym;
  // The input method hands keys back in order: those before it it kept.
  r.reported.erase(r.reported.begin(), it + 1);
  return rebound;
}

KeyRecordHeld key_record_held() {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  return {r.keys_reported, r.reported.size(), r.keys_unreported, r.running};
}

}  // namespace platform::display
