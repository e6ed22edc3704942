// The server entry points YORBOLEC exports, as a host or installer calls
// them (result codes of platform/com/hresult.h).
#pragma once
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "shared/export.h"

YORB_EXPORT platform::com::HRESULT DllRegisterServer();
YORB_EXPORT platform::com::HRESULT DllUnregisterServer();
YORB_EXPORT platform::com::HRESULT DllGetClassObject(const platform::com::Guid* clsid, const platform::com::Guid* iid,
                                                     void** out);
YORB_EXPORT platform::com::HRESULT DllCanUnloadNow();
