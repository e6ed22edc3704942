// A lock that lives inside a shared section and serves every process that
// maps it: process-shared and robust, so a holder that dies leaves it
// usable. The first process to map the section sets it up; the others wait
// for that (a setter-up that died is taken over).
#pragma once
#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace platform::shm {

struct SectionLock {
  // 0 fresh; kSectionLockReady; otherwise the id of the process setting it up.
  std::atomic<uint32_t> state;
  uint32_t unused;
  pthread_mutex_t mutex;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

inline constexpr uint32_t kSectionLockReady = 0xFFFFFFFF;

// Waits up to `wait_ms` for the lock to be set up, setting it up when this
// process comes first. False when it did not become ready in time.
bool ready_section_lock(SectionLock* lock, int wait_ms);

// Holds the lock for a scope, waiting up to `wait_ms`; a lock left by a
// holder that died is made consistent and taken. Test with operator bool.
class SectionGuard {
 public:
  SectionGuard(SectionLock* lock, int wait_ms);
  ~SectionGuard();
  SectionGuard(const SectionGuard&) = delete;
  SectionGuard& operator=(const SectionGuard&) = delete;
  explicit operator bool() const { return m_held; }

 private:
  SectionLock* m_lock;
  bool m_held = false;
};

}  // namespace platform::shm
