// The exports of Tabulo32: the spreadsheet run and the component entry
// points. Each only converts its arguments and keeps exceptions inside.
#include <cstdint>
#include <exception>

#include "common/util/message_box.h"
#include "export/run/xls_run.h"
#include "export/tabulo32.h"

namespace {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);

}  // namespace

YORB_EXPORT void Tabulo32XlsCreate(HWND owner, const char* caption, XlsJob* job) {
  if (!job) return;
  try {
    yorb::tabulo::XlsRun(owner, caption, *job).run();
  } catch (const std::exception& e) {
    // Nothing may cross into a caller built apart; the user still hears.
    OkMessageBox(owner, caption ? caption : "Tabulo32", e.what());
  }
}

// The module defines no creatable class: no class object is ever found,
// nothing is alive to keep it loaded, and registering has nothing to add.
YORB_EXPORT HRESULT DllGetClassObject(const void* /*clsid*/, const void* /*iid*/, void** out) {
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

YORB_EXPORT HRESULT DllCanUnloadNow(void) { return S_OK; }

YORB_EXPORT HRESULT DllRegisterServer(void) { return S_OK; }
