// The mutex is set up once by the first process that finds the section
// fresh (or whose setter died half-way), as the window table's is.
#include "platform/shm/section_lock.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/shm/shared_section.h"

namespace platform::shm {

namespace {

constexpr uint32_t kReady = 0xFFFFFFFFu;

struct Layout {
  std::atomic<uint32_t> state;  // 0 fresh, a pid while set up, kReady
  pthread_mutex_t mutex;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

bool pid_exists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

Layout* open_layout(const std::string& name) {
  auto* l = static_cast<Layout*>(map_section(name, sizeof(Layout)));
  if (!l) return nullptr;
  const uint32_t me = static_cast<uint32_t>(getpid());
  for (int tries = 0; tries < 5000; ++tries) {
    uint32_t state = l->state.load(std::memory_order_acquire);
    if (state == kReady) return l;
    if (state == 0 || !pid_exists(static_cast<pid_t>(state))) {
      if (!l->state.compare_exchange_strong(state, me, std::memory_order_acq_rel)) continue;
      pthread_mutexattr_t attr;
      pthread_mutexattr_init(&attr);
      pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
      pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
      pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);  // a pump inside may call again
      pthread_mutex_init(&l->mutex, &attr);
      pthread_mutexattr_destroy(&attr);
      l->state.store(kReady, std::memory_order_release);
      return l;
    }
    ::usleep(1000);
  }
  return nullptr;
}

}  // namespace

struct SectionLock::State {
  Layout* layout = nullptr;
  std::recursive_mutex local;  // when the section is not there
};

SectionLock::SectionLock(std::string name) : m_name(std::move(name)) {}

SectionLock::State* SectionLock::state() {
  static std::mutex setting_up;
  std::lock_guard<std::mutex> g(setting_up);
  if (!m_state) {
    m_state = new State;  // lives as long as the process: other threads may hold it
    m_state->layout = open_layout(m_name);
  }
  return m_state;
}

void SectionLock::lock() {
  State* s = state();
  if (!s->layout) {
    s->local.lock();
    return;
  }
  int r = pthread_mutex_lock(&s->layout->mutex);
  if (r == EOWNERDEAD) pthread_mutex_consistent(&s->layout->mutex);  // its holder died; what it guards stays
}

void SectionLock::unlock() {
  State* s = state();
  if (!s->layout) {
    s->local.unlock();
    return;
  }
  pthread_mutex_unlock(&s->layout->mutex);
}

bool SectionLock::shared() { return state()->layout != nullptr; }

}  // namespace platform::shm
