// Writing statements into a connection block's SqlBuffer without ever
// running past its end.
#pragma once
#include <cstring>
#include <string_view>

#include "shared/dbms_block.h"

namespace tables {

// Replaces the buffer's text; false (buffer unchanged) when it does not fit.
inline bool sql_assign(DbmsBlock& block, std::string_view text) {
  if (text.size() >= sizeof block.SqlBuffer) return false;
  std::memcpy(block.SqlBuffer, text.data(), text.size());
  block.SqlBuffer[text.size()] = '\0';
  return true;
}

// Appends to the buffer's text; false (buffer unchanged) when it does not fit.
inline bool sql_append(DbmsBlock& block, std::string_view text) {
  size_t used = strnlen(block.SqlBuffer, sizeof block.SqlBuffer);
  if (used + text.size() >= sizeof block.SqlBuffer) return false;
  std::memcpy(block.SqlBuffer + used, text.data(), text.size());
  block.SqlBuffer[used + text.size()] = '\0';
  return true;
}

}  // namespace tables
