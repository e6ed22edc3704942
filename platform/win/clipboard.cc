// The clipboard every program of the user's session shares: the open state,
// the owner and the text live in a named shared section (owner only, see
// platform/shm); handle formats stay with the process that put them there,
// because a handle names an object of that process only.
#include "platform/win/clipboard.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/proc/liveness.h"
#include "platform/shm/section_lock.h"
#include "platform/shm/shared_section.h"
#include "platform/proc/last_error.h"
#include "platform/win/messages.h"

namespace platform::win {
namespace {

// The layout's version is part of the name: another build never reads it.
constexpr const char* kSectionName = "win-clipboard-v1";
constexpr size_t kTextCapacity = 4 << 20;
constexpr int kLockWaitMs = 2000;

struct Shared {
  shm::SectionLock lock;
  // Who has it open (pid 0: nobody); a process that ended no longer does.
  int32_t open_pid;
  int32_t open_thread;
  uint64_t open_started;
  uint32_t open_window;
  uint32_t owner;
  // Bumped by every emptying: handle formats of an older one are gone.
  uint64_t generation;
  // The process whose handle formats belong to the current generation.
  int32_t handles_pid;
  uint32_t unused;
  uint64_t handles_started;
  uint32_t has_text;
  uint32_t text_length;
  char text[kTextCapacity];
};

// This process's side: its handle formats and the test hooks.
struct Local {
  std::mutex mutex;
  std::unique_ptr<Shared> private_board;  // when the section cannot be had
  Shared* board = nullptr;
  bool mapped = false;
  std::map<UINT, HANDLE32> handles;
  uint64_t handles_generation = 0;
  int failures = 0;
  std::function<void(UINT, HANDLE32)> release;
};

Local& local() {
  static Local l;
  return l;
}

struct Me {
  int32_t pid;
  int32_t thread;
  uint64_t started;
};

Me me() {
  static thread_local Me cached{};
  const int32_t pid = getpid();
  if (cached.pid != pid) {  // first use, or the child of a fork
    cached.pid = pid;
    cached.started = proc::process_start_time(pid).value_or(0);
  }
  cached.thread = static_cast<int32_t>(syscall(SYS_gettid));
  return cached;
}

Shared* board(Local& l) {
  if (!l.mapped) {
    l.mapped = true;
    auto* s = static_cast<Shared*>(shm::map_section(kSectionName, sizeof(Shared)));
    if (s && shm::ready_section_lock(&s->lock, kLockWaitMs)) {
      l.board = s;
    } else {
      // Value-initialised: zero-filled, as a new section is.
      l.private_board = std::make_unique<Shared>();
      shm::ready_section_lock(&l.private_board->lock, kLockWaitMs);
      l.board = l.private_board.get();
    }
  }
  return l.board;
}

// Open by a process that has ended counts as closed.
bool open_now(Shared& s) {
  if (s.open_pid == 0) return false;
  if (s.open_pid == getpid() || proc::process_alive(s.open_pid, s.open_started)) return true;
  s.open_pid = 0;
  s.open_window = 0;
  return false;
}

bool opened_here(Shared& s) {
  Me m = me();
  return open_now(s) && s.open_pid == m.pid && s.open_thread == m.thread;
}

bool handles_here(const Shared& s, const Local& l) {
  return s.handles_pid == getpid() && l.handles_generation == s.generation;
}

// Under both locks: this process's handles that another emptying made stale.
void take_stale(Shared& s, Local& l, std::map<UINT, HANDLE32>* released) {
  if (!l.handles.empty() && !handles_here(s, l)) {
    released->insert(l.handles.begin(), l.handles.end());
    l.handles.clear();
  }
}

// Runs `body` with this process's lock and the shared one (in that order);
// the handles it gives up are released after both are let go.
template <class Body>
auto with_board(Body body) {
  Local& l = local();
  std::map<UINT, HANDLE32> released;
  std::function<void(UINT, HANDLE32)> release;
  decltype(body(*static_cast<Shared*>(nullptr), l, released)) result{};
  {
    std::lock_guard lock(l.mutex);
    Shared* s = board(l);
    shm::SectionGuard shared(&s->lock, kLockWaitMs);
    if (!shared && s != l.private_board.get()) {
      set_last_error(ERROR_TIMEOUT);
      return result;
    }
    take_stale(*s, l, &released);
    result = body(*s, l, released);
    release = l.release;
  }
  if (release)
    for (auto [format, handle] : released) release(format, handle);
  return result;
}

}  // namespace

bool open_clipboard(HWND owner) {
  return with_board([owner](Shared& s, Local& l, auto&) {
    if (l.failures != 0) {
      if (l.failures > 0) --l.failures;
      set_last_error(ERROR_ACCESS_DENIED);
      return false;
    }
    Me m = me();
    if (open_now(s)) {
      if (s.open_pid == m.pid && s.open_thread == m.thread && s.open_window == owner) return true;
      set_last_error(ERROR_ACCESS_DENIED);
      return false;
    }
    s.open_pid = m.pid;
    s.open_thread = m.thread;
    s.open_started = m.started;
    s.open_window = owner;
    return true;
  });
}

bool close_clipboard() {
  return with_board([](Shared& s, Local&, auto&) {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return false;
    }
    s.open_pid = 0;
    s.open_window = 0;
    return true;
  });
}

bool empty_clipboard() {
  return with_board([](Shared& s, Local& l, std::map<UINT, HANDLE32>& released) {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return false;
    }
    s.has_text = 0;
    s.text_length = 0;
    ++s.generation;
    s.handles_pid = 0;
    released.insert(l.handles.begin(), l.handles.end());
    l.handles.clear();
    s.owner = s.open_window;
    return true;
  });
}

bool set_clipboard_text(const std::string& text) {
  return with_board([&text](Shared& s, Local&, auto&) {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return false;
    }
    const size_t n = std::min(text.size(), text.find('\0'));
    if (n >= kTextCapacity) {
      set_last_error(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    std::memcpy(s.text, text.data(), n);
    s.text[n] = '\0';
    s.text_length = static_cast<uint32_t>(n);
    s.has_text = 1;
    return true;
  });
}

bool set_clipboard_handle(UINT format, HANDLE32 handle) {
  return with_board([=](Shared& s, Local& l, std::map<UINT, HANDLE32>& released) {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return false;
    }
    if (format == CF_TEXT) {
      set_last_error(ERROR_INVALID_PARAMETER);
      return false;
    }
    if (!handles_here(s, l)) {
      s.handles_pid = getpid();
      s.handles_started = me().started;
      l.handles_generation = s.generation;
    }
    auto it = l.handles.find(format);
    if (it != l.handles.end() && it->second != handle) released[format] = it->second;
    l.handles[format] = handle;
    return true;
  });
}

std::optional<std::string> get_clipboard_text() {
  return with_board([](Shared& s, Local&, auto&) -> std::optional<std::string> {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return std::nullopt;
    }
    if (!s.has_text) return std::nullopt;
    return std::string(s.text, std::min<size_t>(s.text_length, kTextCapacity - 1));
  });
}

HANDLE32 get_clipboard_handle(UINT format) {
  return with_board([format](Shared& s, Local& l, auto&) -> HANDLE32 {
    if (!opened_here(s)) {
      set_last_error(ERROR_CLIPBOARD_NOT_OPEN);
      return 0;
    }
    auto it = l.handles.find(format);
    return handles_here(s, l) && it != l.handles.end() ? it->second : 0;
  });
}

bool is_clipboard_format_available(UINT format) {
  return with_board([format](Shared& s, Local& l, auto&) {
    if (format == CF_TEXT) return s.has_text != 0;
    return handles_here(s, l) && l.handles.count(format) != 0;
  });
}

HWND get_clipboard_owner() {
  return with_board([](Shared& s, Local&, auto&) -> HWND { return s.owner; });
}

HWND get_open_clipboard_window() {
  return with_board([](Shared& s, Local&, auto&) -> HWND { return open_now(s) ? s.open_window : 0; });
}

void set_clipboard_release(std::function<void(UINT, HANDLE32)> release) {
  Local& l = local();
  std::lock_guard lock(l.mutex);
  l.release = std::move(release);
}

void fail_clipboard_open(int count) {
  Local& l = local();
  std::lock_guard lock(l.mutex);
  l.failures = count;
}

void reset_clipboard() {
  with_board([](Shared& s, Local& l, std::map<UINT, HANDLE32>& released) {
    released.insert(l.handles.begin(), l.handles.end());
    l.handles.clear();
    l.failures = 0;
    s.open_pid = 0;
    s.open_window = 0;
    s.owner = 0;
    s.has_text = 0;
    s.text_length = 0;
    ++s.generation;
    s.handles_pid = 0;
    return true;
  });
}

}  // namespace platform::win
