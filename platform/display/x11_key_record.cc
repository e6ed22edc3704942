// A thread of its own holds a connection of its own, which after enabling
// the record only reads the server's reports: the ChangeKeyboardMapping
// requests of every client (with their key symbols) and the key events of
// the devices, in the server's order. The program's copy of a key is
// matched to its report by time, key code and kind.
#include "platform/display/x11_key_record.h"
#include "platform/display/x11_side_connection.h"


#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Xlib's internals, for the extension's requests (no client library of
// the extension is at hand); they define min and max as macros.
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/recordconst.h>
#include <X11/extensions/recordproto.h>
#undef min
#undef max

namespace platform::display {

namespace {

struct Reported {
  Time time;
  unsigned keycode;
  int type;
  KeySym keysym;
};

struct Record {
  std::mutex mutex;
  std::condition_variable arrived;
  bool running = false;
  std::map<unsigned, std::vector<KeySym>> keymap;  // key code → its symbols
  std::set<unsigned> rebound;                      // codes some program changed
  std::deque<Reported> reported;
  Time latest = 0;                                 // of the last key reported
};

// Never destroyed: the reading thread runs to the program's end.
Record& record() {
  static Record* r = new Record;
  return *r;
}

// Keys the program never asks about (kept by the input method, or of
// other programs' windows) are not kept for ever.
constexpr size_t kMostKept = 1024;
// However busy the machine, the report is there by then: the server sent
// it before it delivered the key.
constexpr auto kReportLag = std::chrono::milliseconds(200);

// The symbol of a key code with the modifiers of the moment: the shifted
// column where there is one, else the plain one in its shifted case.
KeySym symbol_of(const std::vector<KeySym>& syms, unsigned state) {
  KeySym plain = syms.empty() ? NoSymbol : syms[0];
  if (!(state & ShiftMask)) return plain;
  if (syms.size() > 1 && syms[1] != NoSymbol) return syms[1];
  KeySym lower = NoSymbol, upper = NoSymbol;
  XConvertCase(plain, &lower, &upper);
  return upper;
}

void on_request(Record& r, const unsigned char* data, size_t size) {
  if (size < 8 || data[0] != X_ChangeKeyboardMapping) return;
  unsigned count = data[1], first = data[4], per = data[5];
  if (size < 8 + 4ull * count * per) return;
  std::lock_guard lock(r.mutex);
  for (unsigned k = 0; k < count; ++k) {
    std::vector<KeySym> syms(per);
    for (unsigned j = 0; j < per; ++j) {
      CARD32 s;
      std::memcpy(&s, data + 8 + 4 * (k * per + j), 4);
      syms[j] = s;
    }
    r.keymap[first + k] = syms;
    r.rebound.insert(first + k);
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
    r.latest = std::max<Time>(r.latest, time);
    r.arrived.notify_all();
    if (!r.rebound.count(keycode)) continue;
    r.reported.push_back({time, keycode, type, symbol_of(r.keymap[keycode], state)});
    if (r.reported.size() > kMostKept) r.reported.pop_front();
  }
}

// Creates the context (all clients: their keyboard-mapping changes and
// the device's keys) and enables it; then reads its reports for good.
void read_record(Display* dpy, int major) {
  Record& r = record();
  XID context = XAllocID(dpy);
  LockDisplay(dpy);
  xRecordCreateContextReq* req;
  GetReq(RecordCreateContext, req);
  req->reqType = static_cast<CARD8>(major);
  req->recordReqType = X_RecordCreateContext;
  req->context = static_cast<CARD32>(context);
  req->elementHeader = 0;
  req->nClients = 1;
  req->nRanges = 1;
  req->length += (4 + sz_xRecordRange) >> 2;
  long clients = XRecordAllClients;
  Data32(dpy, &clients, 4);
  xRecordRange range{};
  range.coreRequestsFirst = range.coreRequestsLast = X_ChangeKeyboardMapping;
  range.deviceEventsFirst = KeyPress;
  range.deviceEventsLast = KeyRelease;
  _XSend(dpy, reinterpret_cast<const char*>(&range), sz_xRecordRange);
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
      on_request(r, data.data(), data.size());
    } else if (rep.category == XRecordFromServer) {
      on_events(r, data.data(), data.size());
    } else if (rep.category == XRecordEndOfData) {
      break;
    }
  }
  UnlockDisplay(dpy);
  std::lock_guard lock(r.mutex);
  r.running = false;
}

}  // namespace

void start_key_record(const char* display_name) {
  static std::once_flag once;
  std::call_once(once, [&] {
    // The server gone, the record ends quietly: the program learns of it
    // on its own connection.
    Display* dpy = open_side_connection(display_name, [] {
      {
        std::lock_guard lock(record().mutex);
        record().running = false;
      }
      record().arrived.notify_all();
    });
    if (!dpy) return;
    int major = 0, event = 0, error = 0;
    if (!XQueryExtension(dpy, "RECORD", &major, &event, &error)) {
      close_side_connection(dpy);
      return;
    }
    std::thread(read_record, dpy, major).detach();
  });
}

bool keysym_as_sent(const XKeyEvent& ev, KeySym* keysym) {
  Record& r = record();
  std::unique_lock lock(r.mutex);
  if (!r.running) return false;
  // The record has come as far as this key (a rebinding just before it
  // is known then).
  r.arrived.wait_for(lock, kReportLag, [&] { return r.latest >= ev.time; });
  if (!r.rebound.count(ev.keycode)) return false;
  auto match = [&] {
    for (auto it = r.reported.begin(); it != r.reported.end(); ++it)
      if (it->time == ev.time && it->keycode == ev.keycode && it->type == ev.type) return it;
    return r.reported.end();
  };
  auto it = match();
  if (it == r.reported.end() &&
      !r.arrived.wait_for(lock, kReportLag, [&] { return (it = match()) != r.reported.end(); }))
    return false;
  *keysym = it->keysym;
  r.reported.erase(it);
  return true;
}

}  // namespace platform::display
