// Class ids and interface ids: 128-bit identifiers in the platform's layout,
// written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::com {

struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  friend bool operator==(const Guid&, const Guid&) = default;
};
static_assert(sizeof(Guid) == 16);

// Braces optional on input; case ignored.
std::optional<Guid> parse_guid(std::string_view text);
// Aborts on a malformed literal: for ids written into the code.
Guid guid(std::string_view text);
std::string format_guid(const Guid& g);

// The class-factory interface id the server entry points are asked for.
inline const Guid kIidClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// The id that asks an object for itself (any interface it has).
inline const Guid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace platform::com
