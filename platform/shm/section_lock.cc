// The process-shared robust lock of a shared section.
#include "platform/shm/section_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform::shm {
namespace {

// Signal 0 sends nothing and only checks the target; EPERM means that the process exists but
// belongs to someone else.
bool pid_exists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

void init_mutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

}  // namespace

bool ready_section_lock(SectionLock* lock, int wait_ms) {
  if (!lock) return false;
  const uint32_t me = static_cast<uint32_t>(getpid());
  for (int tries = 0; tries < wait_ms; ++tries) {
    uint32_t state = lock->state.load(std::memory_order_acquire);
    if (state == kSectionLockReady) return true;
    // Fresh, or the process that began setting it up has died.
    if (state == 0 || !pid_exists(static_cast<pid_t>(state))) {
      // Several processes may see the same old state, but the exchange lets only one of them
      // replace it; the losers go round and read the state again.
      if (!lock->state.compare_exchange_strong(state, me, std::memory_order_acq_rel)) continue;
      init_mutex(&lock->mutex);
      // Stored after the mutex is built: the release pairs with the acquire load above, so whoever
      // reads ready also sees the finished mutex.
      lock->state.store(kSectionLockReady, std::memory_order_release);
      return true;
    }
    usleep(1000);
  }
  return false;
}

SectionGuard::SectionGuard(SectionLock* lock, int wait_ms) : m_lock(lock) {
  if (!lock) return;
  timespec until;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += wait_ms / 1000;
  until.tv_nsec += (wait_ms % 1000) * 1000000L;
  // The deadline is an absolute time whose nanoseconds must stay below one second: 1500 ms from
  // 10.7 s gives 11 s and 1200000000 ns, carried to 12.2 s.
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  int rc = pthread_mutex_timedlock(&lock->mutex, &until);
  if (rc == EOWNERDEAD) {
    // Without this call, unlocking would leave the mutex unusable for good. It repairs the lock,
    // not the data the dead holder was changing.
    pthread_mutex_consistent(&lock->mutex);
    rc = 0;
  }
  m_held = rc == 0;
}

SectionGuard::~SectionGuard() {
  if (m_held) pthread_mutex_unlock(&m_lock->mutex);
}

}  // namespace platform::shm
