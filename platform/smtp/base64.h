// Base64 with the standard alphabet and "=" padding (RFC 4648).
#pragma once
#include <string>
#include <string_view>

namespace platform::smtp {

// `line_length` > 0 breaks the text into CR LF lines of that many characters.
std::string base64(std::string_view bytes, size_t line_length = 0);

}  // namespace platform::smtp
