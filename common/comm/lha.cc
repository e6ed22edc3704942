// UnlhaExecute: one archiver command with its output in an 8 KiB block.
#include "common/comm/lha.h"

#include "common/util/message_box.h"
#include "common/util/runtime/memory_block.h"
#include "platform/archive/archiver.h"
#include "platform/win/system_metrics.h"

namespace pa = platform::archive;

namespace {

constexpr DWORD kOutputSize = 8192;
constexpr WORD kMovableZeroed = 0x0002 | 0x0040;
constexpr const char* kBlockName = "IOBuffer";

}  // namespace

BOOL UnlhaExecute(HWND owner, const char* caption, const char* command_line) {
  HGLOBAL block = 0;
  auto* output = static_cast<char*>(GMemoryAlloc(owner, caption, kMovableZeroed, kOutputSize, kBlockName, &block));
  if (!output) return FALSE;
  // Without an owner nothing is shown and the steps go on, but the caller
  // still learns of a failure: the result is the real one.
  BOOL ok = TRUE;
  if (!pa::set_background_mode(0)) {
    ok = FALSE;
    if (owner) OkMessageBox(owner, caption, "LhaSetBackGroundMode() Falut");
  }
  if (!(ok == FALSE && owner) && !pa::set_cursor_mode(0)) {
    ok = FALSE;
    if (owner) OkMessageBox(owner, caption, "LhaSetCursorMode() Falut");
  }
  if (!(ok == FALSE && owner)) {
    HWND window = owner ? owner : platform::win::get_desktop_window();
    if (pa::run(window, command_line, output, kOutputSize) != 0) {
      ok = FALSE;
      if (owner) OkMessageBox(owner, output, "Lha() Falut");
    }
  }
  GMemoryFree(owner, caption, &block, kBlockName);
  return ok;
}
