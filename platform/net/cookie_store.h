// The user's own cookie store: one file in the Netscape cookie format
// (the one libcurl reads and writes), in a folder only the user may enter,
// the file itself owner-only. The requests of http_request.h read and
// update it, the cookie helpers read and write it directly.
//
// Where it lies: the setting "CookieStore", else
// $XDG_DATA_HOME/r77140/cookies.txt (~/.local/share when unset).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::net::cookies {

// The store's path; makes its folder (0700) when missing.
std::string store_path();

// Stores one cookie for the address. With a name, `data` is its value
// followed by its attributes ("v; expires=...; path=/; domain=...;
// secure"); without one, `data` holds "name=value" first. False for an
// address that is no http or https address, or a store that cannot be
// written.
bool set(std::string_view url, std::string_view name, std::string_view data);

// The cookies the address would be sent, "a=1; b=2", nullopt when none.
std::optional<std::string> get(std::string_view url);

// Makes the store owner-only again (after the transfer library rewrote it).
void keep_private();

}  // namespace platform::net::cookies
