// Persistence of the control base: one exchange sequence for the property
// bag (keys) and the byte stream (values in order, no keys).
#include "controls/control_base.h"

namespace yorbolec {

using com::Variant;
using com::VarType;

// One step per value; loading ones leave the default where a key is absent.
struct PersistExchange {
  virtual ~PersistExchange() = default;
  // Each answers false when a stream ends early (the bag never does).
  virtual bool u32(const char* key, uint32_t* v, uint32_t def) = 0;
  virtual bool u16(const char* key, int16_t* v, int16_t def) = 0;
  virtual bool color(const char* key, uint32_t* v, uint32_t def) = 0;
  // Text and font take no default: a bag without the key leaves *v as the caller set it, which is
  // why both loads call apply_defaults() first.
  virtual bool text(const char* key, std::string* v) = 0;
  virtual bool font(const char* key, com::FontDesc* v) = 0;
};

namespace {

struct BagLoad : PersistExchange {
  const com::PropertyBag& bag;
  explicit BagLoad(const com::PropertyBag& b) : bag(b) {}
  // Runs assign only when the key is present and its value converts to t. A value of the wrong
  // type that cannot be converted therefore counts as absent, and the default stays.
  template <class F>
  void get(const char* key, VarType t, F assign) {
    Variant raw, v;
    if (bag.read(key, &raw) && com::succeeded(com::change_type(raw, t, &v))) assign(v);
  }
  bool u32(const char* key, uint32_t* v, uint32_t def) override {
    *v = def;
    get(key, VarType::I4, [&](const Variant& x) { *v = static_cast<uint32_t>(x.as_i4()); });
    return true;
  }
  bool u16(const char* key, int16_t* v, int16_t def) override {
    *v = def;
    get(key, VarType::I2, [&](const Variant& x) { *v = x.as_i2(); });
    return true;
  }
  bool color(const char* key, uint32_t* v, uint32_t def) override {
    *v = def;
    get(key, VarType::Color, [&](const Variant& x) { *v = x.as_color(); });
    return true;
  }
  bool text(const char* key, std::string* v) override {
    get(key, VarType::Text, [&](const Variant& x) { *v = x.as_text(); });
    return true;
  }
  bool font(const char* key, com::FontDesc* v) override {
    get(key, VarType::Font, [&](const Variant& x) { *v = x.as_font(); });
    return true;
  }
};

// Writes every value it is handed, even one equal to its default, and ignores the default
// argument.
struct BagSave : PersistExchange {
  com::PropertyBag& bag;
  explicit BagSave(com::PropertyBag& b) : bag(b) {}
  bool u32(const char* key, uint32_t* v, uint32_t) override {
    // The bag holds a signed 32-bit value; BagLoad::u32 casts it back to unsigned.
    bag.write(key, Variant::i4(static_cast<int32_t>(*v)));
    return true;
  }
  bool u16(const char* key, int16_t* v, int16_t) override {
    bag.write(key, Variant::i2(*v));
    return true;
  }
  bool color(const char* key, uint32_t* v, uint32_t) override {
    bag.write(key, Variant::color(*v));
    return true;
  }
  bool text(const char* key, std::string* v) override {
    bag.write(key, Variant::text(*v));
    return true;
  }
  bool font(const char* key, com::FontDesc* v) override {
    bag.write(key, Variant::font(*v));
    return true;
  }
};

// Reads by position alone, ignoring keys and defaults. Each method must take the same width as its
// counterpart in StreamSave, or every later value is read from the wrong place.
struct StreamLoad : PersistExchange {
  com::ByteStream& s;
  explicit StreamLoad(com::ByteStream& st) : s(st) {}
  bool u32(const char*, uint32_t* v, uint32_t) override { return s.read_u32(v); }
  bool u16(const char*, int16_t* v, int16_t) override {
    // Read into a local first, so a stream that ends here leaves *v unchanged.
    uint16_t x;
    if (!s.read_u16(&x)) return false;
    *v = static_cast<int16_t>(x);
    return true;
  }
  bool color(const char*, uint32_t* v, uint32_t) override { return s.read_u32(v); }
  bool text(const char*, std::string* v) override { return s.read_text(v); }
  bool font(const char*, com::FontDesc* v) override { return s.read_font(v); }
};

struct StreamSave : PersistExchange {
  com::ByteStream& s;
  explicit StreamSave(com::ByteStream& st) : s(st) {}
  bool u32(const char*, uint32_t* v, uint32_t) override {
    s.write_u32(*v);
    return true;
  }
  bool u16(const char*, int16_t* v, int16_t) override {
    s.write_u16(static_cast<uint16_t>(*v));
    return true;
  }
  bool color(const char*, uint32_t* v, uint32_t) override {
    s.write_u32(*v);
    return true;
  }
  bool text(const char*, std::string* v) override {
    s.write_text(*v);
    return true;
  }
  bool font(const char*, com::FontDesc* v) override {
    s.write_font(*v);
    return true;
  }
};

}  // namespace

// Loading and saving share this one sequence, and x decides the direction; the loading flag only
// controls the trace. Values go straight into the members, so a stream that ends early leaves
// those already read in place. Adding, removing or reordering a step changes the stream layout.
bool ControlBase::exchange(PersistExchange& x, bool loading) {
  if (loading) trace("DoPropExchange", true);
  bool input = is_input(m_kind);
  uint32_t version = kPersistVersion;
  uint32_t mask = input ? kInputStockMask : kDisplayStockMask;
  uint32_t ux = static_cast<uint32_t>(m_extent_x), uy = static_cast<uint32_t>(m_extent_y);
  // Older versions carry the same sequence; they load as they stand.
  if (!x.u32("_Version", &version, kPersistVersion)) return false;
  // The current extents are passed by value as their own defaults, so a bag without these keys
  // keeps them. The members are set only after both reads succeed.
  if (!x.u32("_ExtentX", &ux, ux) || !x.u32("_ExtentY", &uy, uy)) return false;
  m_extent_x = static_cast<int32_t>(ux);
  m_extent_y = static_cast<int32_t>(uy);
  // On saving, the mask is the constant for this kind; on loading, the stored one replaces it and
  // decides which stock values follow. The tests below run in stream order, not bit order: for a
  // display control, 0x0B (0x02, 0x08 and 0x01) means Caption, ForeColor, BackColor, with no Font
  // or BorderStyle.
  if (!x.u32("_StockProps", &mask, mask)) return false;
  // A stream carries the stock values its mask names, in this order.
  if ((mask & (input ? 0x10u : 0x02u)) && !x.text(input ? "Text" : "Caption", &m_caption)) return false;
  if ((mask & 0x08) && !x.color("ForeColor", &m_fore, kDefaultForeColor)) return false;
  if ((mask & 0x01) && !x.color("BackColor", &m_back, kDefaultBackColor)) return false;
  if ((mask & 0x04) && !x.font("Font", &m_font)) return false;
  if ((mask & 0x20) && !x.u16("BorderStyle", &m_border_style, 0)) return false;
  auto& defs = custom_properties(m_kind);
  for (size_t i = 0; i < defs.size(); ++i) {
    // Properties without a key are not persisted. The index still advances, because m_values runs
    // parallel to the definitions.
    if (!defs[i].key) continue;
    int16_t v = m_values[i].as_i2();
    if (!x.u16(defs[i].key, &v, defs[i].default_value.as_i2())) return false;
    m_values[i] = Variant::i2(v);
  }
  return true;
}

com::HRESULT ControlBase::load(const com::PropertyBag& bag) {
  apply_defaults();
  BagLoad x(bag);
  // The result can be ignored, since no BagLoad method answers false.
  exchange(x, true);
  after_load();
  return com::S_OK;
}

com::HRESULT ControlBase::save(com::PropertyBag& bag) {
  BagSave x(bag);
  exchange(x, false);
  // Cleared only after the exchange has written the values, so the control then counts as saved.
  m_modified = false;
  return com::S_OK;
}

com::HRESULT ControlBase::load(com::ByteStream& stream) {
  apply_defaults();
  StreamLoad x(stream);
  bool ok = exchange(x, true);
  // Runs even after a failed read, so the control shows the values that did arrive, with defaults
  // for the rest, while the caller still gets the read error.
  after_load();
  return ok ? com::S_OK : com::STG_E_READFAULT;
}

com::HRESULT ControlBase::save(com::ByteStream& stream) {
  StreamSave x(stream);
  exchange(x, false);
  m_modified = false;
  return com::S_OK;
}

// The common end of both loads. exchange() writes the members directly, so the font, window text
// and border are brought into line with them here, and a repaint is requested last.
void ControlBase::after_load() {
  on_reset();
  on_font_changed();  // the font the control starts with
  sync_window_text();
  apply_border_style();
  invalidate();
}

}  // namespace yorbolec
