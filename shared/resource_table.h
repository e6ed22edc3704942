// A module's resources built into it (see cmake/YorbResources.cmake),
// reached in the platform's three steps: find a resource by number and
// type, load it, lock it for its bytes. A bitmap resource is its BMP file
// without the 14-byte file header (the 40-byte header, the colour table and
// the pixel rows); an icon resource is the one image of its ICO file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace yorb::res {

enum ResourceType : int { kBitmap = 2, kIcon = 3 };

using ResourceHandle = uint32_t;

struct ResourceEntry {
  int id;
  const unsigned char* file;  // the whole file
  size_t size;
  ResourceType type;
  size_t header;  // the file's own header, not part of the resource
};

// Handles count table entries from 1; a loaded handle carries its bit.
class ResourceTable {
 public:
  ResourceTable(const ResourceEntry* entries, size_t count) : m_entries(entries), m_count(count) {}

  // 0 when the module holds no such resource.
  ResourceHandle find(int id, ResourceType type) const {
    for (size_t i = 0; i < m_count; ++i) {
      const auto& e = m_entries[i];
      if (e.id == id && e.type == type && e.size > e.header) return static_cast<ResourceHandle>(i + 1);
    }
    return 0;
  }
  // 0 when `found` is not a handle that find gave.
  ResourceHandle load(ResourceHandle found) const {
    return (found & kLoaded) == 0 && entry_of(found) ? found | kLoaded : 0;
  }
  // The resource's bytes, null for a handle that load did not give.
  const void* lock(ResourceHandle loaded) const {
    const ResourceEntry* e = (loaded & kLoaded) ? entry_of(loaded) : nullptr;
    return e ? e->file + e->header : nullptr;
  }
  size_t size_of(ResourceHandle found) const {
    const ResourceEntry* e = entry_of(found);
    return e ? e->size - e->header : 0;
  }

 private:
  static constexpr ResourceHandle kLoaded = 0x8000;
  const ResourceEntry* entry_of(ResourceHandle h) const {
    size_t i = (h & ~kLoaded) - 1;
    return h != 0 && i < m_count ? &m_entries[i] : nullptr;
  }
  const ResourceEntry* m_entries;
  size_t m_count;
};

}  // namespace yorb::res
