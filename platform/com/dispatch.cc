// The framework-style dispatch calls.
#include "platform/com/dispatch.h"

#include <cstdio>

namespace platform::com {
namespace {

std::string describe(DISPID id, HRESULT hr) {
  // The longest message has 44 characters: 14 and 11 of fixed text, up to 11 for the id and 8 hex
  // digits.
  char buf[80];
  std::snprintf(buf, sizeof buf, "dispatch call %d failed: 0x%08X", id, static_cast<unsigned>(hr));
  return buf;
}

}  // namespace

DispatchError::DispatchError(DISPID id, HRESULT hr) : std::runtime_error(describe(id, hr)), m_id(id), m_hr(hr) {}

Variant get_property(Dispatch& d, DISPID id, VarType type) {
  Variant v, out;
  HRESULT hr = d.get_property(id, &v);
  if (failed(hr)) throw DispatchError(id, hr);
  // The object may answer in any type. A failed conversion throws like a failed read, so the
  // caller gets a value of `type` or an exception.
  hr = change_type(v, type, &out);
  if (failed(hr)) throw DispatchError(id, hr);
  return out;
}

void set_property(Dispatch& d, DISPID id, const Variant& value) {
  HRESULT hr = d.put_property(id, value);
  if (failed(hr)) throw DispatchError(id, hr);
}

Variant invoke(Dispatch& d, DISPID id, const std::vector<Variant>& args) {
  Variant out;
  // The result is passed on in whatever type the method gave it, without conversion.
  HRESULT hr = d.invoke_method(id, args, &out);
  if (failed(hr)) throw DispatchError(id, hr);
  return out;
}

}  // namespace platform::com
