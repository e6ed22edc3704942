// The caches live in SharedSession; their lock in a small section beside it.
#include "product/pickers/name_caches.h"

#include <algorithm>
#include <cstring>

#include <mutex>
#include <optional>

#include "platform/shm/section_lock.h"
#include "platform/shm/shared_section.h"
#include "product/setup/session_state.h"

namespace pickers {
namespace {

// A holder never waits longer than this for another process's load.
constexpr int kLockWaitMs = 30000;

// The lock beside SharedSession, in a section of its own; null when that
// section cannot be mapped (then a lock of this process serves).
platform::shm::SectionLock* section_lock() {
  static platform::shm::SectionLock* lock = [] {
    void* p = platform::shm::map_section("SharedSessionCaches", sizeof(platform::shm::SectionLock));
    auto* l = static_cast<platform::shm::SectionLock*>(p);
    return l && platform::shm::ready_section_lock(l, kLockWaitMs) ? l : nullptr;
  }();
  return lock;
}

std::mutex& local_lock() {
  static std::mutex m;
  return m;
}

// Nested holders on one thread (a load pumps messages) take it once.
thread_local int t_depth = 0;

struct View {
  uint8_t& sw;
  NameCacheEntry* entries;
  uint16_t& count;
};

View view(NameCache c) {
  SharedSession& s = setup::shared_session();
  if (c == NameCache::Car) return {s.T030Sw, s.CarNameCache, s.CarNameCount};
  return {s.PartCacheSw, s.PartNameCache, s.PartNameCount};
}

// The count as far as the room goes: a count written by an older program
// never sends a reader past the last entry.
unsigned used(const View& v) { return std::min<unsigned>(v.count, kNameCacheEntries); }

std::string name_of(const NameCacheEntry& e) { return std::string(e.Name, ::strnlen(e.Name, sizeof e.Name)); }

}  // namespace

struct NameCacheLock::Held {
  std::optional<platform::shm::SectionGuard> shared;
  std::unique_lock<std::mutex> local;
};

NameCacheLock::NameCacheLock() {
  if (t_depth++ > 0) return;
  m_held = std::make_unique<Held>();
  if (platform::shm::SectionLock* l = section_lock())
    m_held->shared.emplace(l, kLockWaitMs);  // a holder stuck that long: go on as the caches always did
  else
    m_held->local = std::unique_lock<std::mutex>(local_lock());
}

NameCacheLock::~NameCacheLock() {
  --t_depth;
  m_held.reset();
}

uint8_t cache_switch(NameCache c) {
  NameCacheLock hold;
  return view(c).sw;
}

std::optional<std::string> cache_find(NameCache c, uint16_t code) {
  NameCacheLock hold;
  View v = view(c);
  for (unsigned e = 1; e <= used(v); ++e)
    if (v.entries[e].Code == code) return name_of(v.entries[e]);
  return std::nullopt;
}

bool cache_add(NameCache c, uint16_t code, const std::string& name) {
  NameCacheLock hold;
  View v = view(c);
  unsigned n = used(v) + 1;
  if (n > kNameCacheEntries) return false;
  NameCacheEntry& e = v.entries[n];
  e.Code = code;
  setup::copy_bounded(e.Name, sizeof e.Name, name.c_str());
  v.count = static_cast<uint16_t>(n);
  return true;
}

std::vector<CachedName> cache_entries(NameCache c) {
  NameCacheLock hold;
  View v = view(c);
  std::vector<CachedName> out;
  for (unsigned e = 1; e <= used(v); ++e) out.push_back({v.entries[e].Code, name_of(v.entries[e])});
  return out;
}

void cache_set_switch(NameCache c, uint8_t value) { view(c).sw = value; }

bool cache_put_image(NameCache c, unsigned n, const void* image51) {
  if (n < 1 || n > kNameCacheEntries) return false;
  NameCacheEntry& e = view(c).entries[n];
  std::memcpy(&e, image51, sizeof e);
  e.Name[sizeof e.Name - 1] = '\0';
  return true;
}

void cache_set_count(NameCache c, unsigned count) {
  view(c).count = static_cast<uint16_t>(std::min(count, kNameCacheEntries));
}

}  // namespace pickers
