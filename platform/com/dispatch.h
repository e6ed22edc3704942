// Dispatch by id: the late-bound interface through which hosts get and set
// a control's properties and call its methods, and events reach a host's
// sink. Property pages find ids by property name.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/variant.h"

namespace platform::com {

using DISPID = int32_t;

// Stock property and method ids.
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_BORDERSTYLE = -504;
inline constexpr DISPID DISPID_FONT = -512;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_TEXT = -517;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_ABOUTBOX = -552;

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual HRESULT get_property(DISPID id, Variant* out) = 0;
  // The value is converted to the property's type (change_type).
  virtual HRESULT put_property(DISPID id, const Variant& value) = 0;
  virtual HRESULT invoke_method(DISPID id, const std::vector<Variant>& args, Variant* result) = 0;
  virtual HRESULT get_id_of_name(std::string_view name, DISPID* id) = 0;
};

// What a failing framework dispatch call throws: the id and the result.
class DispatchError : public std::runtime_error {
 public:
  DispatchError(DISPID id, HRESULT hr);
  DISPID id() const { return m_id; }
  HRESULT result() const { return m_hr; }

 private:
  DISPID m_id;
  HRESULT m_hr;
};

// The framework's property calls: get converts the answer to `type`, set
// passes the value as it is; both throw DispatchError on failure.
Variant get_property(Dispatch& d, DISPID id, VarType type);
void set_property(Dispatch& d, DISPID id, const Variant& value);
Variant invoke(Dispatch& d, DISPID id, const std::vector<Variant>& args = {});

// Receives a control's events, synchronously on the firing thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void on_event(DISPID id, const std::vector<Variant>& args) = 0;
};

}  // namespace platform::com
