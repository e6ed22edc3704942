// The master-record picker's two name caches in the product's shared
// section (vehicle makers, aftermarket makers): entries 1 to the count,
// at most 999, each a code and a name. Every reader and writer holds one
// lock shared by all processes, so a load or an addition in one process is
// never seen half-done by another.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/shared_session.h"

namespace pickers {

inline constexpr unsigned kNameCacheEntries = kNameCacheSlots - 1;  // 999

enum class NameCache { Car, Part };

struct CachedName {
  uint16_t code;
  std::string name;
};

// Holds the caches' lock for a scope; a thread that holds it already
// takes it again at once.
class NameCacheLock {
 public:
  NameCacheLock();
  ~NameCacheLock();
  NameCacheLock(const NameCacheLock&) = delete;
  NameCacheLock& operator=(const NameCacheLock&) = delete;

 private:
  struct Held;
  std::unique_ptr<Held> m_held;
};

// These take the lock themselves.
uint8_t cache_switch(NameCache c);
std::optional<std::string> cache_find(NameCache c, uint16_t code);
// Adds one entry; false when the cache is full (nothing written).
bool cache_add(NameCache c, uint16_t code, const std::string& name);
std::vector<CachedName> cache_entries(NameCache c);

// For a load, with the lock held by the caller: the switch, and entry n
// (from 1) set to a whole 51-byte record image; the count.
void cache_set_switch(NameCache c, uint8_t value);
bool cache_put_image(NameCache c, unsigned n, const void* image51);
void cache_set_count(NameCache c, unsigned count);

}  // namespace pickers
