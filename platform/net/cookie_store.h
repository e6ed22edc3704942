// The user's cookies, as the web requests (http_request.h) and the cookie
// helpers share them: lasting cookies in the user's own store
// (cookie_file.h), cookies without an expiry only in this program's
// memory, as a browser keeps them for its session.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net::cookies {

// Stores one cookie for the address. With a name, `data` is its value
// followed by its attributes ("v; expires=...; path=/; domain=...;
// secure"); without one, `data` holds "name=value" first. False for an
// address that is no http or https address or a malformed cookie, and,
// with the reason in `problem`, for a lasting cookie when there is no safe
// store or it cannot be written.
bool set(std::string_view url, std::string_view name, std::string_view data, std::string* problem = nullptr);

// The cookies the address would be sent, "a=1; b=2", nullopt when none.
std::optional<std::string> get(std::string_view url);

// Every live cookie as a line of the Netscape cookie format, for a transfer.
std::vector<std::string> transfer_lines();
// After a transfer: its whole cookie list (the same form) replaces ours.
void keep_transfer_lines(const std::vector<std::string>& lines);

// The program's session ends: the cookies kept in memory are forgotten.
void end_session();

}  // namespace platform::net::cookies
