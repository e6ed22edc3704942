// YORB32's own resources (the bitmaps of this folder, built into the
// library), reached in the platform's three steps: find a resource by
// number and type, load it, lock it for its bytes. A bitmap resource is
// its BMP file without the 14-byte file header: the 40-byte header, the
// colour table and the pixel rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace yorb::res {

enum ResourceType : int { kBitmap = 2 };

using ResourceHandle = uint32_t;

// 0 when the library holds no such resource.
ResourceHandle find_resource(int id, ResourceType type);
// 0 when `found` is not a handle that find_resource gave.
ResourceHandle load_resource(ResourceHandle found);
// The resource's bytes, null for a handle that load_resource did not give.
const void* lock_resource(ResourceHandle loaded);
size_t sizeof_resource(ResourceHandle found);

namespace detail {

struct ResourceEntry {
  int id;
  ResourceType type;
  const unsigned char* file;  // the whole BMP file
  size_t size;
};

extern const ResourceEntry kEntries[];
extern const size_t kEntryCount;

}  // namespace detail
}  // namespace yorb::res
