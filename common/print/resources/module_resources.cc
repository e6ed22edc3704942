// The resource table's three steps.
#include "common/print/resources/module_resources.h"

namespace yorb::res {
namespace {

// The four calls pass straight to a table view built anew over the module's entries; the handle
// from find goes to load, and load's result to lock.
yorb::res::ResourceTable table() { return {detail::kEntries, detail::kEntryCount}; }

}  // namespace

ResourceHandle find_resource(int id, ResourceType type) { return table().find(id, type); }
ResourceHandle load_resource(ResourceHandle found) { return table().load(found); }
const void* lock_resource(ResourceHandle loaded) { return table().lock(loaded); }
size_t sizeof_resource(ResourceHandle found) { return table().size_of(found); }

}  // namespace yorb::res
