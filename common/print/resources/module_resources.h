// YORB32's own resources (the bitmaps of this folder, built into the
// module), reached in the platform's three steps (shared/resource_table.h).
#pragma once
#include "shared/resource_table.h"

namespace yorb::res {

// 0 when the module holds no such resource.
ResourceHandle find_resource(int id, ResourceType type);
// 0 when `found` is not a handle that find_resource gave.
ResourceHandle load_resource(ResourceHandle found);
// The resource's bytes, null for a handle that load_resource did not give.
const void* lock_resource(ResourceHandle loaded);
size_t sizeof_resource(ResourceHandle found);

namespace detail {

extern const yorb::res::ResourceEntry kEntries[];
extern const size_t kEntryCount;

}  // namespace detail
}  // namespace yorb::res
