// Code conversions on strings, for tests and the other text functions.
#pragma once
#include <string>
#include <string_view>

namespace yorb::text {

std::string utf8_to_sjis(std::string_view utf8);
std::string sjis_to_euc(std::string_view sjis);
std::string euc_to_sjis(std::string_view euc);

}  // namespace yorb::text
