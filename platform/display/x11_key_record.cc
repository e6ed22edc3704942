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

#include <algorithm>
#include <condition_variable>
#include <cstring>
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
};

struct Record {
  std::mutex mutex;
  std::condition_variable arrived;
  bool running = false;
  std::map<unsigned, Symbols> keymap;  // key code -> its symbols, as changed
  std::deque<Reported> reported;       // the program's keys, not yet read
  size_t keys_reported = 0;
};

// Never destroyed: the reading thread runs to the program's end.
Record& record() {
  static Record* r = new Record;
  return *r;
}

// The program's keys the input method kept are not kept for ever.
constexpr size_t kMostKept = 64;
// However busy the machine, the report is there by then: the server sent
// it before it delivered the key.
constexpr auto kReportLag = std::chrono::milliseconds(200);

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

void on_request(Record& r, const unsigned char* data, size_t size) {
  if (size < 8 || data[0] != X_ChangeKeyboardMapping) return;
  unsigned count = data[1], first = data[4], per = data[5];
  if (size < 8 + 4ull * count * per) return;
  std::lock_guard lock(r.mutex);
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
    if (r.reported.size() > kMostKept) r.reported.pop_front();
    r.arrived.notify_all();
  }
}

// A request of the extension whose body is a client list and a range
// list (creating a context and registering clients share one layout).
void send_clients(Display* dpy, int major, int minor, XID context, long client, const xRecordRange& range) {
  xRecordCreateContextReq* req;
  GetReq(RecordCreateContext, req);
  req->reqType = static_cast<CARD8>(major);
  req->recordReqType = static_cast<CARD8>(minor);
  req->context = static_cast<CARD32>(context);
  req->elementHeader = 0;
  req->nClients = 1;
  req->nRanges = 1;
  req->length += (4 + sz_xRecordRange) >> 2;
  Data32(dpy, &client, 4);
  _XSend(dpy, reinterpret_cast<const char*>(&range), sz_xRecordRange);
}

// Creates the context: every client's keyboard-mapping changes, and the
// key events delivered to `ours` (the program's connection); enables it
// and reads its reports for good.
void read_record(Display* dpy, int major, XID ours) {
  Record& r = record();
  XID context = XAllocID(dpy);
  LockDisplay(dpy);
  xRecordRange changes{};
  changes.coreRequestsFirst = changes.coreRequestsLast = X_ChangeKeyboardMapping;
  send_clients(dpy, major, X_RecordCreateContext, context, XRecordAllClients, changes);
  xRecordRange own_keys = changes;
  own_keys.deliveredEventsFirst = KeyPress;
  own_keys.deliveredEventsLast = KeyRelease;
  send_clients(dpy, major, X_RecordRegisterClients, context, static_cast<long>(ours),
                                          own_keys);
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
    XID ours = program->resource_base;  // names the program's connection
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

bool keysym_as_sent(const XKeyEvent& ev, KeySym* keysym) {
  Record& r = record();
  std::unique_lock lock(r.mutex);
  if (!r.running) {
    auto bound = read_mapping().find(ev.keycode);
    if (bound == read_mapping().end()) return false;
    *keysym = symbol_of(bound->second, ev.state);
    return true;
  }
  auto match = [&] {
    for (auto it = r.reported.begin(); it != r.reported.end(); ++it)
      if (it->time == ev.time && it->keycode == ev.keycode && it->type == ev.type) return it;
    return r.reported.end();
  };
  auto it = match();
  if (it == r.reported.end() &&
      !r.arrived.wait_for(lock, kReportLag, [&] { return (it = match()) != r.reported.end(); }))
    return false;
  bool rebound = it->rebound;
  *keysym = it->keysym;
  // The input method hands keys back in order: those before it it kept.
  r.reported.erase(r.reported.begin(), it + 1);
  return rebound;
}

KeyRecordHeld key_record_held() {
  std::lock_guard lock(record().mutex);
  return {record().keys_reported, record().reported.size()};
}

}  // namespace platform::display
