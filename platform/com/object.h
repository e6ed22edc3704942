// The objects of in-process servers: every object an instance of
// ComObject (asked for an interface by casting its shared pointer), class
// factories that make them, and the two kinds this suite serves: controls
// (a window, dispatch, events, persistence, property pages) and property
// pages (a page dialog that exchanges properties with the selected
// controls by name).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/persist.h"
#include "platform/win/types.h"

namespace platform::com {

class ComObject {
 public:
  virtual ~ComObject() = default;
};

// Class factories live as long as their server module.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual Guid class_id() const = 0;
  virtual HRESULT create_instance(std::shared_ptr<ComObject>* out) = 0;
  // Writes (true) or removes (false) the class's registration entries.
  virtual bool update_registry(bool register_it) = 0;
};

// OLE miscellaneous status bits.
inline constexpr uint32_t OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr uint32_t OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr uint32_t OLEMISC_INSIDEOUT = 0x80;
inline constexpr uint32_t OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;

// The verb that shows a control's property pages.
inline constexpr int OLEIVERB_PROPERTIES = -7;

class OleControl : public virtual ComObject {
 public:
  virtual Dispatch& dispatch() = 0;
  virtual Guid class_id() const = 0;
  virtual uint32_t misc_status() const = 0;
  // In the order the control reports them.
  virtual std::vector<Guid> property_pages() const = 0;

  // Initial state: defaults, or stored values (absent bag keys give the
  // defaults; a short stream fails with STG_E_READFAULT).
  virtual HRESULT init_new() = 0;
  virtual HRESULT load(const PropertyBag& bag) = 0;
  virtual HRESULT save(PropertyBag& bag) = 0;
  virtual HRESULT load(ByteStream& stream) = 0;
  virtual HRESULT save(ByteStream& stream) = 0;

  // Takes over the window the host made for it (its procedure replaces the
  // window's); the control lives in it until it is destroyed.
  virtual bool attach(HWND wnd) = 0;
  virtual HWND window() const = 0;
  virtual void set_event_sink(std::shared_ptr<EventSink> sink) = 0;
  virtual HRESULT do_verb(int verb, HWND parent) = 0;
};

struct PageInfo {
  std::string title;  // Shift-JIS
  int cx = 0, cy = 0;  // dialog units
};

class PropertyPage : public virtual ComObject {
 public:
  virtual PageInfo info() = 0;
  // The controls whose properties the page shows and changes.
  virtual void set_objects(std::vector<std::shared_ptr<Dispatch>> objects) = 0;
  // Creates the page's dialog as a child of `parent` and reads the
  // properties in; deactivate destroys it.
  virtual HWND activate(HWND parent) = 0;
  virtual void deactivate() = 0;
  virtual bool is_dirty() = 0;
  // Writes the page's fields to every object by property name.
  virtual HRESULT apply() = 0;
};

}  // namespace platform::com
