// GMemoryAlloc and GMemoryFree on the global memory table.
#include "common/util/runtime/memory_block.h"

#include <cstdio>

#include "common/util/message_box.h"
#include "common/util/runtime/global_memory.h"

namespace gm = yorb::runtime::global_memory;

namespace {

// Ends the program with the hardware-error message when an owner is given;
// without one the failure stays silent.
void fail(HWND owner, const char* caption, const char* step, const char* name) {
  if (!owner) return;
  static char message[16384];
  std::snprintf(message, sizeof message, "%s%s[%s]", "[ハード　エラー]\n", step, name ? name : "");
  AbnormalEndMessageBox(owner, caption, message);
}

}  // namespace

YORB_EXPORT void* GMemoryAlloc(HWND owner, const char* caption, WORD flags, DWORD size, const char* name,
                               HGLOBAL* handle) {
  HGLOBAL h = gm::alloc(flags, size);
  if (handle) *handle = h;
  if (!h) {
    fail(owner, caption, "fail GlobalAlloc\n", name);
    return nullptr;
  }
  void* p = gm::lock(h);
  if (!p) {
    fail(owner, caption, "fail GlobalLock\n", name);
    if (!handle) gm::free(h);  // nobody could free it later
  }
  return p;
}

YORB_EXPORT void GMemoryFree(HWND owner, const char* caption, HGLOBAL* handle, const char* name) {
  if (!handle) return;
  gm::unlock(*handle);
  if (gm::free(*handle) != 0) fail(owner, caption, "fail GlobalFree\n", name);
  *handle = 0;
}
