// Number format codes as the Japanese spreadsheet application shows them
// (NumberFormatLocal) turned into the file's own codes: colour words
// ("[赤]" -> "[Red]"), "G/標準" -> "General", Japanese literal text quoted,
// the yen sign (0x5C in front of an amount) written as a quoted "¥", and
// the Japanese locale tag in front of era and weekday codes, so that any
// office program shows what the local code meant.
#pragma once
#include <string>
#include <string_view>

namespace platform::sheet {

// `local_utf8` and the result are UTF-8.
std::string format_code_of_local(std::string_view local_utf8);

}  // namespace platform::sheet
