// The code-line block "WCD" of the record pickers: 1,000 lines of 41 bytes
// in a named global-memory block, line i holding the code of list line i as
// "%u" text. Lists stay unsorted so that both keep in step; a picker lists
// no more lines than the block holds.
#pragma once
#include <cstdio>

#include "common/util/runtime/memory_block.h"
#include "platform/win/types.h"

namespace pickers {

inline constexpr unsigned kCodeLines = 1000;
inline constexpr unsigned kCodeLineBytes = 41;

class CodeLines {
 public:
  // Allocates the block; a failure ends the program (GMemoryAlloc).
  CodeLines(HWND owner, const char* caption) : m_owner(owner), m_caption(caption) {
    m_base = static_cast<char*>(GMemoryAlloc(owner, caption, 2, kCodeLines * kCodeLineBytes, "WCD", &m_handle));
  }
  ~CodeLines() { GMemoryFree(m_owner, m_caption, &m_handle, "WCD"); }
  CodeLines(const CodeLines&) = delete;
  CodeLines& operator=(const CodeLines&) = delete;

  bool usable() const { return m_base != nullptr; }
  // False past the last line: nothing is written.
  bool set(unsigned line, unsigned code) {
    if (!m_base || line >= kCodeLines) return false;
    std::snprintf(m_base + line * kCodeLineBytes, kCodeLineBytes, "%u", code);
    return true;
  }
  const char* line(unsigned line) const {
    return m_base && line < kCodeLines ? m_base + line * kCodeLineBytes : "";
  }

 private:
  HWND m_owner;
  const char* m_caption;
  HGLOBAL m_handle = 0;
  char* m_base = nullptr;
};

}  // namespace pickers
