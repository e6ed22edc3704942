// The archiver's output text: one CR LF line per message.
#pragma once
#include <string>

namespace platform::archive {

inline void out_line(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
}

// Reports a result code with its message line; returns the code.
inline int fail(std::string& out, int code, const std::string& text) {
  out_line(out, "Error: " + text);
  return code;
}

}  // namespace platform::archive
