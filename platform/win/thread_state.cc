// Per-thread queues and input state, created on first use and marked dead
// when the thread ends so that senders from other threads stop waiting.
#include "platform/win/thread_state.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform::win::detail {
namespace {

// Gives each thread a ThreadState on first use, owned by a thread_local Holder and found by other
// threads through a registry of weak pointers. The registry keeps no state alive; a state lasts as
// long as its Holder or another shared_ptr to it does. When the thread ends, the Holder marks the
// state dead and takes away the sent messages still queued. The eventfd in each state lets other
// threads interrupt its wait.
std::mutex g_registry_mutex;
std::vector<std::weak_ptr<ThreadState>>& registry() {
  static std::vector<std::weak_ptr<ThreadState>> list;
  return list;
}

// Ends the thread's state with the thread: pending senders get 0.
struct Holder {
  std::shared_ptr<ThreadState> state;
  ~Holder() {
    if (!state) return;
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
      // alive and sent change under one lock, so a sender that checks alive under this mutex
      // before queuing can't leave a message behind after the swap.
      std::lock_guard lock(state->mutex);
      state->alive = false;
      orphans.swap(state->sent);
    }
    for (auto& s : orphans) {
      std::lock_guard lock(s->sender->mutex);
      s->done = true;
      s->result = 0;
      s->sender->wake();
    }
  }
};

Holder& holder() {
  thread_local Holder h;
  if (!h.state) {
    h.state = std::make_shared<ThreadState>();
    std::lock_guard lock(g_registry_mutex);
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](auto& w) { return w.expired(); }), r.end());
    r.push_back(h.state);
  }
  return h;
}

}  // namespace

ThreadState::ThreadState() : id(std::this_thread::get_id()), wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadState::~ThreadState() {
  if (wake_fd >= 0) close(wake_fd);
}

void ThreadState::wake() {
  uint64_t one = 1;
  if (wake_fd >= 0) {
    [[maybe_unused]] auto n = write(wake_fd, &one, sizeof one);
  }
}

void ThreadState::drain_wake() {
  uint64_t v;
  if (wake_fd >= 0) {
    // One read takes the eventfd's whole count and sets it to 0, so several wakes collapse into
    // one; with nothing pending the non-blocking read returns at once.
    [[maybe_unused]] auto n = read(wake_fd, &v, sizeof v);
  }
}

ThreadState& this_thread() { return *holder().state; }

std::shared_ptr<ThreadState> this_thread_ptr() { return holder().state; }

std::vector<std::shared_ptr<ThreadState>> all_threads() {
  std::lock_guard lock(g_registry_mutex);
  std::vector<std::shared_ptr<ThreadState>> out;
  for (auto& w : registry())
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

void reset_thread_states() {
  for (auto& s : all_threads()) {
    {
      std::lock_guard lock(s->mutex);
      // Entries in sent are kept, since their senders may still be waiting for a result.
      s->posted.clear();
      s->quit = false;
      s->quit_code = 0;
    }
    s->timers.clear();
    s->focus = s->told_focus = s->last_lost = s->active = s->capture = 0;
    s->focus_moving = false;
    std::memset(s->keys, 0, sizeof s->keys);
    std::memset(s->async_keys, 0, sizeof s->async_keys);
    s->boxes.clear();
    s->watches.clear();
  }
}

}  // namespace platform::win::detail
