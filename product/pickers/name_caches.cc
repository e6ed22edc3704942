// The caches live in SharedSession; their lock in a small section beside it.
#include "product/pickers/name_caches.h"

#include <algorithm>
#include <cstring>

#include "platform/shm/section_lock.h"
#include "product/setup/session_state.h"

namespace pickers {
namespace {

platform::shm::SectionLock& lock() {
  static platform::shm::SectionLock l("SharedSessionCaches");
  return l;
}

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

NameCacheLock::NameCacheLock() { lock().lock(); }
NameCacheLock::~NameCacheLock() { lock().unlock(); }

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
