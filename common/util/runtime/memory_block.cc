// GMemoryAlloc and GMemoryFree on the global memory table.
#include "common/util/runtime/memory_block.h"

#include <cstdio>
#include <cstring>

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

// Callers keep the handle in packed records (the Btrieve block's buffer
// handles), so it is read and written byte-wise.
HGLOBAL handle_at(const HGLOBAL* handle) {
  HGLOBAL h;
  std::memcpy(&h, static_cast<const void*>(handle), sizeof h);
  return h;
}

void set_handle(HGLOBAL* handle, HGLOBAL h) { std::memcpy(static_cast<void*>(handle), &h, sizeof h); }

}  // namespace

YORB_EXPORT void* GMemoryAlloc(HWND owner, const char* caption, WORD flags, DWORD size, const char* name,
                               HGLOBAL* handle) {
  HGLOBAL h = gm::alloc(flags, size);
  if (handle) set_handle(handle, h);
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
  const HGLOBAL h = handle_at(handle);
  gm::unlock(h);
  if (gm::free(h) != 0) fail(owner, caption, "fail GlobalFree\n", name);
  set_handle(handle, 0);
}
