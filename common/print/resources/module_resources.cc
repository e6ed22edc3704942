// The resource table's three steps.
#include "common/print/resources/module_resources.h"

namespace yorb::res {
namespace {

constexpr size_t kFileHeader = 14;
// Handles count table entries from 1; a loaded handle carries its bit.
constexpr ResourceHandle kLoaded = 0x8000;

const detail::ResourceEntry* entry_of(ResourceHandle h) {
  size_t i = (h & ~kLoaded) - 1;
  return h != 0 && i < detail::kEntryCount ? &detail::kEntries[i] : nullptr;
}

}  // namespace

ResourceHandle find_resource(int id, ResourceType type) {
  for (size_t i = 0; i < detail::kEntryCount; ++i) {
    const auto& e = detail::kEntries[i];
    if (e.id == id && e.type == type && e.size > kFileHeader) return static_cast<ResourceHandle>(i + 1);
  }
  return 0;
}

ResourceHandle load_resource(ResourceHandle found) {
  return (found & kLoaded) == 0 && entry_of(found) ? found | kLoaded : 0;
}

const void* lock_resource(ResourceHandle loaded) {
  const detail::ResourceEntry* e = (loaded & kLoaded) ? entry_of(loaded) : nullptr;
  return e ? e->file + kFileHeader : nullptr;
}

size_t sizeof_resource(ResourceHandle found) {
  const detail::ResourceEntry* e = entry_of(found);
  return e ? e->size - kFileHeader : 0;
}

}  // namespace yorb::res
