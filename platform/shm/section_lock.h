// A lock shared by every process of the user: a robust process-shared mutex
// kept in a small named section of its own (owner-only, as every section).
// When the holder dies the next taker gets the lock. When the section cannot
// be mapped the lock falls back to one of this process alone.
#pragma once
#include <string>

namespace platform::shm {

class SectionLock {
 public:
  // Maps (or makes) the section "<name>" on first use.
  explicit SectionLock(std::string name);
  void lock();
  void unlock();
  // True when the lock is shared between processes.
  bool shared();

 private:
  struct State;
  State* state();
  std::string m_name;
  State* m_state = nullptr;
};

// Holds a SectionLock for a scope.
class SectionLockGuard {
 public:
  explicit SectionLockGuard(SectionLock& lock) : m_lock(lock) { m_lock.lock(); }
  ~SectionLockGuard() { m_lock.unlock(); }
  SectionLockGuard(const SectionLockGuard&) = delete;
  SectionLockGuard& operator=(const SectionLockGuard&) = delete;

 private:
  SectionLock& m_lock;
};

}  // namespace platform::shm
